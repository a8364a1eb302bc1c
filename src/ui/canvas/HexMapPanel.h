#pragma once
// The hex-grid canvas: the document's cells in true columns or true rows, painted through the
// renderer; the canvas's size is the map's extent at the current cell size.
#include <QMenuBar>
#include <QPoint>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "canvas/MapPanel.h"
#include "model/UndoAction.h"
#include "render/HexGeometry.h"
#include "base/GenericFileFilter.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace mapgen {

class HexNumberSettings;

class HexMapPanel : public MapPanel {
    Q_OBJECT
public:
    HexMapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, ToolApplication* sketcher,
                ShowHidePanel* showHidePanel, const QString& tracingImageName);

    void recalculateAndSetSizes() override;
    bool isTrueColumns() const override { return trueColumns; }
    // The layout items of the window ("True columns" / "True rows").
    void setTrueColumns(bool columns);
    bool isIcosahedral() const { return icosahedral; }
    void setIcosahedral(bool on) { icosahedral = on; }

    RenderState renderState() const override;
    // Why the tracing image named at construction could not be read; empty when it was read or
    // none was named.
    const QString& tracingImageError() const { return tracingImageError_; }

    // ---- grid geometry and the snapped-line click ----
    std::optional<QPoint> getSelectedHex(int x, int y) const override;
    int getHexPointX(int column, int row) const override;
    int getHexPointY(int column, int row) const override;
    QPoint normalizePoint(QPointF pixel) const override;
    void drawSnap(QMouseEvent* e) override;

    // ---- the window's actions: menus, the palette's editing buttons, the zoom buttons ----

    // Files of the JPG image format: folders, and names whose text after the last "." (neither
    // the first nor the last character) is "jpg" in any case.
    class JPGFileFilter : public util::GenericFileFilter {
    public:
        JPGFileFilter()
            : GenericFileFilter(QStringLiteral("jpg"), QStringLiteral("JPG image format."))
        {
        }
    };

    // The notes exports' page files.
    static util::GenericFileFilter htmlFileFilter()
    {
        return util::GenericFileFilter(QStringLiteral("html"), QStringLiteral("HTML Files"));
    }

    // The one text of every item whose feature is not built ("Beta Feature").
    static QString notImplementedText() { return QStringLiteral("This feature is not yet implemented.\n\n"); }

    // The one handler: compares the event's source with the menu items, the palette's buttons
    // and the settings bar's zoom buttons.
    void actionPerformed(const util::ActionEvent& e) override;
    // The hex-map tool's menu bar, set on the frame. The city canvas builds its own instead.
    virtual void createMenu(QMainWindow* frame);
    // "Export Notes as basic HTML".
    virtual void exportNotes();
    // The hex notes page: a heading per note with its title and cell label, then its text.
    static QString notesHtml(const MapData& data, const NumberSettings& numbers);
    // A note's cell label: column and row plus the first numbers, each with a leading "0" below
    // 10, in the numbering order, with nothing between them.
    static QString noteCellLabel(const NumberSettings& numbers, int column, int row);
    // The numbering settings the number painter and the notes export read; none by default.
    void setNumberSettings(HexNumberSettings* settings);
    HexNumberSettings* getNumberSettings() const;
    // The "Paste" popup at the pointer; the column and row are not used.
    void rightMouseClicked(QMouseEvent* e, int column, int row) override;
    // Shows the component in a new window of that title and size, centred over the map window.
    QWidget* popupFrame(const QString& title, QWidget* component, int width = 800, int height = 400);
    // A window centred over the map window that holds the container and kept fully on its
    // screen (the primary screen without one).
    static void centerComponentOverContainer(QWidget* component, QWidget* container);

    // The menu listener: a menu closed without a choice drops the selected cell.
    void menuSelected() {}
    void menuDeselected() {}
    void menuCanceled();

    // The state of the terrain-icon item; true when there is none.
    static bool getShowHexTerrainIcons();
    void generateHexes() {}

    // The popup of the last right click (null before the first one).
    QMenu* getPastePopup() const;
    QMenuBar* getMenuBar() const { return menuBar; }

    // Whether the next save would write something else than the map was loaded, saved or shown
    // here first with: a step of the undo history, a change the history does not hold (a note, a
    // point taken off the current line, the map items' game-master flags), the cell size or the
    // style tables in force.
    bool hasUnsavedChanges() const;
    void markSaved();
    // After an edit made outside the handler: the window's unsaved mark follows at once.
    void afterEdit();

protected:
    // The city canvas builds its own menu bar once it is complete: a base constructor cannot
    // reach the derived menu.
    HexMapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, ToolApplication* sketcher,
                ShowHidePanel* showHidePanel, const QString& tracingImageName, bool buildMenu);

    // A menu item that reports to actionPerformed; menu null: made but put in no menu.
    QAction* addItem(QMenu* menu, const QString& text, QAction** field = nullptr, bool checkable = false);
    // Runs the handler as a slot: a failure is shown in a message box and the program goes on.
    void dispatch(QObject* source, const QString& command);
    // The File menu's items from "Save" to "Select and Print Area", as the hex and city canvases
    // offer them; withJpgExport adds "Export as JPG Image" after the PNG exports.
    void addFileMenuItems(QMenu* file, bool withJpgExport);
    // Watches a top-level menu for the menu listener.
    void listenToMenu(QMenu* menu);
    void takeMenuBar(QMainWindow* frame);

    // Targets of items whose windows are made elsewhere; each shows the not-implemented box
    // until its window is wired in.
    void showNotImplemented();
    virtual void openExportDialog(const QString& cellWord, bool areaSelection, bool upload);
    virtual void openPrintDialog(const QString& cellWord, bool areaSelection);
    virtual void exportImage(const QString& extension, const util::GenericFileFilter& filter);
    virtual void quickUpload();
    virtual void openMapKeySetup();
    virtual void openLineStylesDialog();
    virtual void openTextStylesDialog();
    virtual void openTexturesDialog();
    virtual void openMapItemsDialog();
    virtual void openGridSettings(int height);

    void showAbout() const;
    void showVersion() const;
    void showBugReport() const;
    void save(bool useCurrentFile);

    QAction* saveMI = nullptr;
    QAction* saveAsMI = nullptr;
    QAction* exportPngAsIsMI = nullptr;
    QAction* exportPngMI = nullptr;
    QAction* exportAreaPngMI = nullptr;
    QAction* exportJpgMI = nullptr;
    QAction* exportHtmlMI = nullptr;
    QAction* uploadMI = nullptr;
    QAction* quickUploadMI = nullptr;
    QAction* printMI = nullptr;
    QAction* printAreaMI = nullptr;
    QAction* undoMI = nullptr;
    QAction* redoMI = nullptr;
    QAction* selectMI = nullptr;
    QAction* cutMI = nullptr;
    QAction* copyMI = nullptr;
    QAction* setAllGMOnlyMI = nullptr;
    QAction* unsetAllGMOnlyMI = nullptr;
    QAction* verticalStackHexesMI = nullptr;
    QAction* horizontalRowHexesMI = nullptr;
    QAction* icosahedralMI = nullptr;
    QAction* lineWidthsIndependentMI = nullptr;
    QAction* numberingMI = nullptr;
    QAction* makeChildMapMI = nullptr;
    QAction* resizeNumHexesMI = nullptr;
    QAction* terrainWizardMI = nullptr;
    QAction* terrainWizardRandomMI = nullptr;
    QAction* undoTerrainWizardMI = nullptr;
    QAction* mapKeySetupMI = nullptr;
    QAction* aboutMI = nullptr;
    QAction* versionMI = nullptr;
    QAction* bugReportMI = nullptr;
    QActionGroup* layoutGroup = nullptr;
    QMenuBar* menuBar = nullptr;
    // A canvas made without a window keeps its menu bar and frees it with itself.
    std::unique_ptr<QMenuBar> unownedMenuBar;

private:
    void connectPalette();
    void restyleText(const QString& key);
    bool restyleLine(QObject* source);
    void setAllGMOnly(bool on);
    // Undo history position: the mark from the history's start and the entry at the mark. Undoing
    // back to a saved position makes the document clean again. The entry is held, not only its
    // address: a later entry made where a freed one lay must not look like the saved one.
    struct HistoryMark {
        qint64 mark = 0;
        std::shared_ptr<const model::UndoAction> top;
        bool operator==(const HistoryMark&) const = default;
    };
    HistoryMark historyMark() const;
    // What a save writes besides the content lists, the cells and the notes: the root's values,
    // and the settings elements (the style tables, the generator data and the interior-map folder
    // in force). None of it is in the undo history.
    struct SavedValues {
        QString title;
        int hexWidth = 0, hexHeight = 0, numHexesWide = 0, numHexesHigh = 0;
        std::optional<QString> generatorData;
        QString interiorDir;
        // The four style tables' revisions; their settings text is taken again only when one moved.
        std::array<quint64, 4> tableRevisions{};
        std::vector<std::pair<QString, QByteArray>> settings;
        bool sameRoot(const SavedValues& o) const
        {
            return title == o.title && hexWidth == o.hexWidth && hexHeight == o.hexHeight
                && numHexesWide == o.numHexesWide && numHexesHigh == o.numHexesHigh
                && generatorData == o.generatorData && interiorDir == o.interiorDir;
        }
    };
    SavedValues currentValues(bool withSettings) const;
    static std::array<quint64, 4> tableRevisions();
    bool valuesChangedSinceSave() const;
    HexGeometry geometry() const;

    bool trueColumns = true;
    bool icosahedral = false;
    QString tracingImageError_;
    QPointer<HexNumberSettings> numberSettings_;
    QPointer<QMenu> pastePopup;
    QPoint pastePoint;
    bool menuChoiceMade = false;
    HistoryMark savedMark;
    SavedValues savedValues;
    // The table revisions last compared with the saved settings, and whether those differed.
    mutable std::array<quint64, 4> comparedRevisions{};
    mutable bool comparedSettingsDiffer = false;
};

} // namespace mapgen
