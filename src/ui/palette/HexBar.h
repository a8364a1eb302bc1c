#pragma once
// The tool palette: the tabbed side panel at the right of the editor window. Its toggle buttons
// form the one tool group whose selected member is the canvas's current tool; its property
// widgets give new lines, texts and map items their look, and apply their changes at once to the
// text being edited and the current map item through the document's undoable setters.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <optional>

#include "model/Line.h"
#include "model/MapItem.h"
#include "model/Text.h"
#include "panels/CanvasLink.h"

class QVBoxLayout;

namespace util {
class ButtonGroupWithListener;
class ColorChooser;
class MessageDialog;
}

namespace mapgen {

class EditShapePanel;
class ImageToggleButton;

class HexBar : public QTabWidget {
    Q_OBJECT
public:
    // Tab indexes, in the order the tabs are built.
    enum Tab { STYLED_LINES = 0, CUSTOM_LINES = 1, SHAPES = 2, STYLED_TEXT = 3, CUSTOM_TEXT = 4, MAP_ITEMS = 5 };

    // The first argument is ignored; squaremap changes two tab titles.
    HexBar(int unused, bool squaremap, QWidget* parent = nullptr);
    ~HexBar() override;

    // Binds the canvas: the shape panel gets it, the canvas becomes a listener of the tool group,
    // every styled-line button gets it and a freshly painted icon.
    void setMapPanel(const CanvasLink& link);
    // The settings bar's tool-guide area, into which the tools write their hints.
    void setToolGuide(QPlainTextEdit* label) { toolGuide = label; }
    QPlainTextEdit* getToolGuide() const { return toolGuide; }

    // ---- readers (live widget state) ----
    const QList<ImageToggleButton*>& getLineButtons() const { return lineButtons; }
    ImageToggleButton* getFreehandLineButton() const { return freehandLineButton; }
    QAbstractButton* getSelectLineButton() const { return selectLineButton; }
    QAbstractButton* getNewLineButton() const { return newLineButton; }
    QAbstractButton* getUndoLinePtButton() const { return undoLinePtButton; }
    QAbstractButton* getToFrontButton() const { return toFrontButton; }
    QAbstractButton* getToBackButton() const { return toBackButton; }
    QAbstractButton* getDeleteLineButton() const { return deleteLineButton; }
    Line::Creation_Style getStyledLineCreationTypeCombo() const;
    QAbstractButton* getStyledLineHashInvertButton() const { return styledLineHashInvertButton; }
    Line::Creation_Style getArbLineCreationTypeCombo() const;
    util::ColorChooser* getArbLineColorChooser() const { return arbLineColorChooser; }
    double getArbLineWidth() const { return arbLineWidthSpinner->value(); }
    QDoubleSpinBox* getArbLineWidthSpinner() const { return arbLineWidthSpinner; }
    QComboBox* getArbLineStrokeList() const { return arbLineStrokeList; }
    Line::Style getArbLineStyle() const;
    QString getArbLineTexture() const { return lineTextureComboBox->currentText(); }
    QComboBox* getLineTextureComboBox() const { return lineTextureComboBox; }
    // The custom-line tags: "natural ", "political ", "infrastructure ", "gm_only " for each
    // ticked box, in that order ("" when none is ticked).
    QString getArbLineFeatureTypes() const;
    QCheckBox* getLNaturalFeatureCB() const { return lNaturalFeatureCB; }
    QCheckBox* getLPoliticalFeatureCB() const { return lPoliticalFeatureCB; }
    QCheckBox* getLInfrastructureFeatureCB() const { return lInfrastructureFeatureCB; }
    QCheckBox* getGMOnlyCheckBox() const { return gmOnlyCB; }
    QCheckBox* getLineSnapCheckBox() const { return lineSnapCheckBox; }
    bool isLineSnap() const { return lineSnapCheckBox->isChecked(); }
    bool isGMOnly() const { return gmOnlyCB->isChecked(); }

    const QList<QToolButton*>& getTextButtons() const { return textButtons; }
    QAbstractButton* getTextButton() const { return arbTextButton; }
    QAbstractButton* getArbTextButton() const { return arbTextButton; }
    QAbstractButton* getSelectTextButton() const { return selectTextButton; }
    QAbstractButton* getDeleteTextButton() const { return deleteTextButton; }
    QAbstractButton* getDeleteArbTextButton() const { return arbDeleteTextButton; }
    QAbstractButton* getNewTextButton() const { return newTextButton; }
    QAbstractButton* getArbTextSaveButton() const { return arbTextSaveButton; }
    QLineEdit* getTextField() const { return textField; }
    QLineEdit* getArbTextField() const { return arbTextField; }
    // The custom-text field's text while "Start New Text" is selected, else the styled one's.
    QString getText() const;
    float getTextRotation() const { return static_cast<float>(styledTextRotationSpinner->value()); }
    QDoubleSpinBox* getTextRotationSpinner() const { return styledTextRotationSpinner; }
    QString getArbFontFace() const { return arbTextFontFaceList->currentText(); }
    // Pixels at the current cell height.
    double getArbFontSize() const { return arbTextFontSizeSpinner->value(); }
    QDoubleSpinBox* getArbTextFontSizeSpinner() const { return arbTextFontSizeSpinner; }
    // 0 "Normal", 1 "Bold", 2 "Italic".
    int getArbFontStyle() const { return arbTextFontStyleList->currentIndex(); }
    QComboBox* getArbTextFontStyleList() const { return arbTextFontStyleList; }
    QComboBox* getArbTextFontFaceList() const { return arbTextFontFaceList; }
    double getArbTextOutlineSize() const { return arbTextOutlineSizeSpinner->value(); }
    QDoubleSpinBox* getArbTextOutlineSizeSpinner() const { return arbTextOutlineSizeSpinner; }
    util::ColorChooser* getArbTextColorChooser() const { return arbTextColorChooser; }
    util::ColorChooser* getArbTextOutlineColorChooser() const { return arbTextOutlineColorChooser; }
    QString getArbTextFeatureTypes() const;
    QCheckBox* getTNaturalFeatureCB() const { return tNaturalFeatureCB; }
    QCheckBox* getTPoliticalFeatureCB() const { return tPoliticalFeatureCB; }
    QCheckBox* getTInfrastructureFeatureCB() const { return tInfrastructureFeatureCB; }
    TextPtr getTextBeingEdited() const { return textBeingEdited; }

    QAbstractButton* getSelectMapItemButton() const { return selectMapItemButton; }
    bool isSelectingMapItem() const { return selectMapItemButton->isChecked(); }
    // The first selected map-item button in list order, or null.
    QAbstractButton* getSelectedMapItemButton() const;
    const QList<QToolButton*>& getMapItemButtons() const { return mapItemButtons; }
    // A new map item for a map-item button, with the widgets' look and "GM Only". Unless
    // `preview`, its note is made from the generator data into the canvas's document; a hover
    // preview leaves the document alone.
    MapItemPtr getNewBuilding(QAbstractButton* button, bool preview = false) const;
    QAbstractButton* getNewMapItemButton() const { return newMapItemButton; }
    QAbstractButton* getDeleteMapItemButton() const { return deleteMapItemButton; }
    bool isSnapToGridQuadrant() const { return snapToGridQuadrantCB->isChecked(); }
    QSpinBox* getBuildingWidthSpinner() const { return buildingWidthSpinner; }
    QSpinBox* getBuildingHeightSpinner() const { return buildingHeightSpinner; }
    QSpinBox* getBuildingRotationSpinner() const { return buildingRotationSpinner; }
    QLineEdit* getMapItemLabel() const { return mapItemLabel; }
    util::ColorChooser* getMiLabelTextColor() const { return miLabelTextColor; }
    util::ColorChooser* getMiLabelBGColor() const { return miLabelBGColor; }
    util::ColorChooser* getBuildingFillColorChooser() const { return buildingFillColorChooser; }
    util::ColorChooser* getBuildingOutlineColorChooser() const { return buildingOutlineColorChooser; }
    QLineEdit* getMapItemFilterField() const { return mapItemFilterField; }
    QAbstractButton* getMapItemFilterButton() const { return mapItemFilterButton; }
    // The map-item buttons the panel shows now (after filtering).
    QList<QToolButton*> getShownMapItemButtons() const;

    EditShapePanel* getEditShapePanel() const { return editShapePanel; }
    QAbstractButton* getDeleteShapeButton() const;
    util::ButtonGroupWithListener* getButtonGroup() const { return group; }
    QButtonGroup* getGroup() const;

    // The help buttons of the tabs, in tab order (the shapes tab has none).
    QList<QAbstractButton*> getHelpButtons() const { return helpButtons; }
    // The centre panel of a tab (the map items tab: its edit panel).
    QWidget* centrePanel(Tab tab) const;
    QWidget* getMapItemPanel() const { return mapItemPanel; }

    // Never created in this program; always false.
    bool isCosmicShowTerrainIcon() const { return false; }
    bool isIconFillHexBottom() const { return false; }
    bool isIconShowTerrainIcon() const { return false; }

    // ---- writers and refreshers ----
    // Makes the text the one being edited and shows it in the widgets; null only clears it.
    // Loading never changes the text.
    void setTextBeingEdited(const TextPtr& text);
    // A selected custom line shown in the widgets (substring tests of the tags); loading never
    // changes the line.
    void setArbLineTypes(const QString& tags);
    void setArbLineStyle(Line::Style style);
    void setArbLineWidth(double width);
    // Shows the current map item in the map-item widgets; loading never changes the item.
    void currentMapItemChanged();
    // Rebuilds the map-item buttons from the catalogue.
    void updateMapItems();
    // "Remove Custom Map Item": asks which custom catalogue entry goes, then removes it. The key
    // removed, or nothing.
    std::optional<QString> removeCustomMapItem();
    // Removes the custom entry of that key: its button, the entry, and every map item of that key
    // from the map as one undo step. False when no custom entry has that key.
    bool removeCustomMapItem(const QString& key);
    static QString removeCustomMapItemText();
    // Rebuild the style buttons from their tables; the old buttons leave the tool group.
    void updateStyledLinesPanel();
    void updateStyledTextsPanel();
    // Refresh the style buttons in place from their tables.
    void updateImageButtons();
    void updateStyledTextButtons();
    void updateTextureOptions();
    void useSimpleIcons(bool flag);
    void setMapItemGraphics(bool simple);
    // The "Filter" button's work: shows the map-item buttons whose tooltip holds every word of
    // the filter field, compared without regard to case.
    void filterMapItems();

    // The icon size of a catalogue image: a side above 74 pixels scales the longer side to 75.
    static QSize mapItemIconSize(const QSize& image);
    // The font of a styled-text button for a style: family (the default when missing), style
    // (plain when outside 0..3) and the size without fraction, at most `cap` pixels when cap > 0.
    static QFont styledTextFont(const QString& family, int style, float size, int cap);

    // The tool-guide texts.
    static const QString FREEHAND_GUIDE;
    static const QString SNAP_GUIDE;
    static const QString STYLED_TEXT_GUIDE;
    static const QString START_TEXT_GUIDE;
    static const QString SELECT_LINE_GUIDE;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shape tool panel's width where the palette gives it room.
    static constexpr int kShapePanelWidth = 250;

    // A tab's help button at the top of its column; a click shows helpText() under the title.
    void addHelpButton(QWidget* tab, QVBoxLayout* column, const QString& helpTitle, QString (*helpText)());
    // A tab with its help button above a scrolling flow panel, which is returned in centre.
    QWidget* createTab(const QString& helpTitle, QString (*helpText)(), QWidget** centre);
    void createAndAddStyledLinesPanel();
    void createAndAddArbitraryLinesPanel();
    void createAndAddShapesPanel();
    void createAndAddStyledTextPanel();
    void createAndAddArbitraryTextPanel();
    void createAndAddMapItemsPane();
    void createStyledLinesButtons();
    void createStyledTextsButtons();
    template <typename Button>
    void rebuildStyleButtons(QWidget* panel, QList<Button*>& buttons, void (HexBar::*create)());
    void showHelp(const QString& title, const QString& html);
    void tabChanged(int index);
    void moveSharedControls(int index);
    void addToPanel(QWidget* panel, QWidget* w);
    void takeFromPanel(QWidget* w);
    void setGuide(const QString& text);
    void repaintWindow();
    MapData* document() const;
    void applyToText(const std::function<void(MapData&, const TextPtr&)>& edit);
    void applyToMapItem(const std::function<void(MapData&, const MapItemPtr&)>& edit);

    bool squaremap;
    CanvasLink mapPanel;
    QPointer<QPlainTextEdit> toolGuide;
    TextPtr textBeingEdited;
    util::ButtonGroupWithListener* group = nullptr;
    EditShapePanel* editShapePanel = nullptr;
    // The "Shapes" tab's visible area, which the shape tool panel's width follows.
    QWidget* shapesViewport = nullptr;

    QList<QToolButton*> mapItemButtons;
    QList<ImageToggleButton*> lineButtons;
    QList<QToolButton*> textButtons;
    QList<QAbstractButton*> helpButtons;

    QToolButton* selectLineButton = nullptr;
    ImageToggleButton* freehandLineButton = nullptr;
    QToolButton* arbTextButton = nullptr;
    QToolButton* arbDeleteTextButton = nullptr;
    QToolButton* selectTextButton = nullptr;
    QToolButton* selectMapItemButton = nullptr;
    QToolButton* newLineButton = nullptr;
    QToolButton* undoLinePtButton = nullptr;
    QToolButton* deleteLineButton = nullptr;
    QToolButton* toFrontButton = nullptr;
    QToolButton* toBackButton = nullptr;
    QToolButton* newTextButton = nullptr;
    QToolButton* deleteTextButton = nullptr;
    QToolButton* arbTextSaveButton = nullptr;
    QToolButton* newMapItemButton = nullptr;
    QToolButton* deleteMapItemButton = nullptr;
    QToolButton* styledLineHashInvertButton = nullptr;

    QComboBox* styledLineCreationTypeCombo = nullptr;
    QComboBox* arbLineCreationTypeCombo = nullptr;
    util::ColorChooser* arbLineColorChooser = nullptr;
    QDoubleSpinBox* arbLineWidthSpinner = nullptr;
    QComboBox* arbLineStrokeList = nullptr;
    QComboBox* lineTextureComboBox = nullptr;
    QCheckBox* lNaturalFeatureCB = nullptr;
    QCheckBox* lPoliticalFeatureCB = nullptr;
    QCheckBox* lInfrastructureFeatureCB = nullptr;

    QLineEdit* textField = nullptr;
    QLineEdit* arbTextField = nullptr;
    util::ColorChooser* arbTextColorChooser = nullptr;
    util::ColorChooser* arbTextOutlineColorChooser = nullptr;
    QDoubleSpinBox* arbTextFontSizeSpinner = nullptr;
    QDoubleSpinBox* arbTextOutlineSizeSpinner = nullptr;
    QComboBox* arbTextFontStyleList = nullptr;
    QComboBox* arbTextFontFaceList = nullptr;
    QCheckBox* tNaturalFeatureCB = nullptr;
    QCheckBox* tPoliticalFeatureCB = nullptr;
    QCheckBox* tInfrastructureFeatureCB = nullptr;
    QDoubleSpinBox* styledTextRotationSpinner = nullptr;
    QWidget* textRotationPanel = nullptr;
    QWidget* styledTextEditRow = nullptr;

    QSpinBox* buildingWidthSpinner = nullptr;
    QSpinBox* buildingHeightSpinner = nullptr;
    QSpinBox* buildingRotationSpinner = nullptr;
    QLineEdit* mapItemLabel = nullptr;
    util::ColorChooser* miLabelTextColor = nullptr;
    util::ColorChooser* miLabelBGColor = nullptr;
    util::ColorChooser* buildingFillColorChooser = nullptr;
    util::ColorChooser* buildingOutlineColorChooser = nullptr;
    QCheckBox* buildingShowRoofline = nullptr;
    QCheckBox* snapToGridQuadrantCB = nullptr;
    QRadioButton* textureRB = nullptr;
    QRadioButton* solidRB = nullptr;
    QComboBox* textureList = nullptr;
    QLineEdit* mapItemFilterField = nullptr;
    QToolButton* mapItemFilterButton = nullptr;

    QCheckBox* gmOnlyCB = nullptr;
    QCheckBox* lineSnapCheckBox = nullptr;

    QWidget* styledLinesPanel = nullptr;
    QWidget* arbLinesPanel = nullptr;
    QWidget* styledTextPanel = nullptr;
    QWidget* arbTextPanel = nullptr;
    QWidget* mapItemPanel = nullptr;
    QWidget* mapItemEditPanel = nullptr;
    QScrollArea* mapItemScroll = nullptr;
    QSplitter* mapItemSplit = nullptr;
};

} // namespace mapgen
