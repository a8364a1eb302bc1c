#pragma once
// The narrow panel at the left of the editor window: zoom and pan, the cell height, the note tool
// with its building-type filter, the map's opacity, the game-master-only display, the show/hide
// panel and the tool guide in which the tools describe themselves. It never changes the document:
// the canvas listens to its controls and reads them when it zooms, resizes cells and paints.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include "util/ButtonGroupWithListener.h"

namespace mapgen {

class ShowHidePanel;

class SettingsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEX = 0;
    static constexpr int SQUARE = 1;
    static inline const QString NATURAL_FEATURE = QStringLiteral("natural");
    static inline const QString POLITICAL_FEATURE = QStringLiteral("political");
    static inline const QString INFRASTRUCTURE_FEATURE = QStringLiteral("infrastructure");
    static inline const QString GM_ONLY_FEATURE = QStringLiteral("gm_only");
    static constexpr Qt::CursorShape HAND_CURSOR = Qt::PointingHandCursor;
    static constexpr Qt::CursorShape DEFAULT_CURSOR = Qt::ArrowCursor;

    // type: HEX or SQUARE. group: the palette's tool group (required); the pan, note and
    // elevation toggles join it, and choosing one tells its listeners as the palette's tools do.
    // container: the window whose cursor follows the pan tool.
    SettingsBar(int type, util::ButtonGroupWithListener* group, QWidget* container, int cellWidth,
                int cellHeight, ShowHidePanel* showHidePanel, QWidget* parent = nullptr);

    QAbstractButton* getPanButton() const { return panButton; }
    QCheckBox* getShowGMOnlyCheckBox() const { return showGMOnlyCheckBox; }
    QRadioButton* getClassicIconsButton() const { return classicIconsButton; }
    QRadioButton* getBattlematIconsButton() const { return battlematIconsButton; }
    ShowHidePanel* getShowHidePanel() const { return showHidePanel; }
    bool isGMOnly() const { return showGMOnlyCheckBox->isChecked(); }
    bool isPreserveRatio() const { return preserveRatioCheckBox->isChecked(); }
    bool isClassicIconsSet() const { return classicIconsButton->isChecked(); }
    // The opacity spinner as a fraction (0.2 at first).
    float getOpacity() const { return static_cast<float>(opacitySpinner->value()) / 100.0f; }

    // The controls the canvas listens to and reads directly.
    QSpinBox* getHexWidthSpinner() const { return hexWidthSpinner; }
    QSpinBox* getHexHeightSpinner() const { return hexHeightSpinner; }
    QSpinBox* getOpacitySpinner() const { return opacitySpinner; }
    QSpinBox* getUnderlayXSpinner() const { return underlayXSpinner; }
    QSpinBox* getUnderlayYSpinner() const { return underlayYSpinner; }
    QDoubleSpinBox* getUnderlayWidthSpinner() const { return underlayWidthSpinner; }
    QDoubleSpinBox* getUnderlayHeightSpinner() const { return underlayHeightSpinner; }
    QCheckBox* getPreserveRatioCheckBox() const { return preserveRatioCheckBox; }
    QPushButton* getZoomInButton() const { return zoomInButton; }
    QPushButton* getZoomOutButton() const { return zoomOutButton; }
    QAbstractButton* getAddNoteButton() const { return addNoteButton; }
    QAbstractButton* getSetElevationButton() const { return setElevationButton; }
    QComboBox* getAddNoteCombo() const { return addNoteCombo; }
    // The tool-guide text area; the palette writes its hints here.
    QPlainTextEdit* getToolGuide() const { return toolGuide; }
    int getType() const { return type; }

    // A row of the bar: the label (or a ready widget), the spinner and a unit text.
    static QWidget* createSpinnerEditSubPanel(const QString& label, QWidget* spinner, const QString& unit,
                                              QWidget* parent = nullptr);
    static QWidget* createSpinnerEditSubPanel(QWidget* label, QWidget* spinner, const QString& unit,
                                              QWidget* parent = nullptr);

private:
    void panToggled(bool selected);
    void noteToggled(bool selected);
    void noteComboChosen();

    int type;
    QPointer<util::ButtonGroupWithListener> group;
    QPointer<QWidget> container;
    QSpinBox* hexWidthSpinner = nullptr;
    QSpinBox* hexHeightSpinner = nullptr;
    QSpinBox* opacitySpinner = nullptr;
    QSpinBox* underlayXSpinner = nullptr;
    QSpinBox* underlayYSpinner = nullptr;
    QDoubleSpinBox* underlayWidthSpinner = nullptr;
    QDoubleSpinBox* underlayHeightSpinner = nullptr;
    QCheckBox* preserveRatioCheckBox = nullptr;
    QAbstractButton* panButton = nullptr;
    QPlainTextEdit* toolGuide = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QAbstractButton* addNoteButton = nullptr;
    QAbstractButton* setElevationButton = nullptr;
    QComboBox* addNoteCombo = nullptr;
    QCheckBox* showGMOnlyCheckBox = nullptr;
    QRadioButton* classicIconsButton = nullptr;
    QRadioButton* battlematIconsButton = nullptr;
    ShowHidePanel* showHidePanel = nullptr;
};

} // namespace mapgen
