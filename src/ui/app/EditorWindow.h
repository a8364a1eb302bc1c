#pragma once
// The map editor window around the city canvas: settings bar on the left, the canvas in a scroll
// area in the middle, the tool palette on the right, each side in a split pane.
//
// The settings bar (with the show/hide panel and the overview navigator in it) and the tool
// palette are built elsewhere and slot into their places with setSettingsBar and setPalette;
// until then each place holds an empty panel.
#include <QMainWindow>
#include <functional>

#include "base/MapWindowControls.h"

class QLabel;
class QMenuBar;
class QProgressBar;
class QTimer;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace mapgen {

class MapPanel;

class EditorWindow : public QMainWindow, public MapWindowControls {
    Q_OBJECT
public:
    static QString baseTitle() { return QStringLiteral("Townsketcher Map Editor"); }
    // 94 % of the screen, each side truncated to whole pixels.
    static QSize frameSizeFor(QSize screen);

    explicit EditorWindow(QWidget* parent = nullptr);

    // Puts the canvas into the scroll area (the window does not own the document).
    void setCanvas(MapPanel* canvas);
    MapPanel* getCanvas() const { return canvas_; }
    QScrollArea* getScrollPane() const { return scrollPane_; }
    QSplitter* getSplitA() const { return splitA_; }
    QSplitter* getSplitB() const { return splitB_; }

    // ---- the places of the side panels ----
    QWidget* getSettingsBarPlace() const { return settingsBarPlace_; }
    QWidget* getPalettePlace() const { return palettePlace_; }
    void setSettingsBar(QWidget* bar);
    void setPalette(QWidget* palette);
    // The overview navigator goes first into the settings bar, centred horizontally.
    void setOverviewNavigator(QWidget* navigator);
    // Which places still hold their empty stand-in panel.
    bool hasSettingsBar() const { return hasSettingsBar_; }
    bool hasPalette() const { return hasPalette_; }

    // Split pane A's divider at the frame's width minus 500, B's at 250 (at the settings bar's own
    // width when the bar is fixed); the palette may then be narrower than its least width, which
    // bounds only the user's drags.
    void placeDividers();
    // The settings bar keeps its own width on the left, with no divider to drag beside it, also
    // when the window changes size.
    void fixSettingsBar();
    bool isSettingsBarFixed() const { return settingsBarFixed_; }

    // While a job changes the document the menus and side panels take no input.
    void setEditingBlocked(bool blocked) override;
    bool isEditingBlocked() const { return editingBlocked_; }

    // The long-phase progress bar in the menu bar.
    void progressStart(int total, const QString& status) override;
    void progressUpdate(int value, const QString& status) override;
    void progressEnd() override;
    QProgressBar* getProgressBar() const { return progressBar_; }

    // The canvas's menu bar replaces the window's; the progress bar moves over to it.
    void installMenuBar(QMenuBar* bar) override;

    // The title shows "* " in front while the canvas's document has unsaved changes. The title
    // set from outside stays the plain one (plainTitle).
    QString plainTitle() const { return plainTitle_; }
    bool isUnsavedMarkShown() const { return unsavedShown_; }
    // Asks the canvas again (also done on a short timer, so edits by any tool show).
    Q_INVOKABLE void updateUnsavedMark() override;

    // Asked when the window system requests closing; the window closes only through the handler.
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // '*' in the window: hide and show the canvas's parent, repaint, print "refresh".
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void replacePlace(QWidget*& place, QWidget* replacement, int index, QSplitter* splitter);

    MapPanel* canvas_ = nullptr;
    QScrollArea* scrollPane_ = nullptr;
    QSplitter* splitA_ = nullptr;
    QSplitter* splitB_ = nullptr;
    QWidget* settingsBarPlace_ = nullptr;
    QWidget* palettePlace_ = nullptr;
    QWidget* overviewNavigator_ = nullptr;
    bool hasSettingsBar_ = false;
    bool hasPalette_ = false;
    // The palette's least width for drags of the divider.
    int paletteDragMinimum_ = 0;
    bool editingBlocked_ = false;
    bool settingsBarFixed_ = false;
    QWidget* progressBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::function<void()> closeHandler_;
    QString plainTitle_;
    bool unsavedShown_ = false;
    bool settingTitle_ = false;
    QTimer* unsavedTimer_ = nullptr;
};

} // namespace mapgen
