#include "app/EditorWindow.h"

#include <QCloseEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "canvas/HexMapPanel.h"
#include "compat/Trace.h"

namespace mapgen {

QSize EditorWindow::frameSizeFor(QSize screen)
{
    return QSize(int(screen.width() * 0.94), int(screen.height() * 0.94));
}

EditorWindow::EditorWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(baseTitle());
    plainTitle_ = baseTitle();
    setAttribute(Qt::WA_DeleteOnClose, false);

    scrollPane_ = new QScrollArea;
    scrollPane_->setWidgetResizable(false);
    scrollPane_->setBackgroundRole(QPalette::Window);

    palettePlace_ = new QWidget;
    palettePlace_->setObjectName(QStringLiteral("palettePlace"));
    settingsBarPlace_ = new QWidget;
    settingsBarPlace_->setObjectName(QStringLiteral("settingsBarPlace"));
    auto* barLayout = new QVBoxLayout(settingsBarPlace_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addStretch();

    splitA_ = new QSplitter(Qt::Horizontal);
    splitA_->setOpaqueResize(true);
    splitA_->setChildrenCollapsible(true);
    splitA_->addWidget(scrollPane_);
    splitA_->addWidget(palettePlace_);

    // A drag of the divider leaves the palette at least its least width (or folds it away).
    connect(splitA_, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = splitA_->sizes();
        if (sizes.size() < 2 || sizes[1] <= 0 || sizes[1] >= paletteDragMinimum_)
            return;
        const int room = sizes[0] + sizes[1];
        const int palette = std::min(room, paletteDragMinimum_);
        splitA_->setSizes({room - palette, palette});
    });

    splitB_ = new QSplitter(Qt::Horizontal);
    splitB_->setOpaqueResize(true);
    splitB_->addWidget(settingsBarPlace_);
    splitB_->addWidget(splitA_);
    setCentralWidget(splitB_);

    // The menu bar gives a corner widget its size hint, which for a bare progress bar is a
    // stub that cuts the status text; a layout around it hints the bar's own width.
    progressBox_ = new QWidget;
    auto* progressLayout = new QHBoxLayout(progressBox_);
    progressLayout->setContentsMargins(0, 0, 4, 0);
    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(true);
    progressBar_->setMinimumWidth(320);
    progressBar_->setMaximumWidth(420);
    progressLayout->addWidget(progressBar_);
    progressBox_->hide();
    menuBar()->setCornerWidget(progressBox_, Qt::TopRightCorner);

    // Edits come from many places (tools, palette, menus); a light poll keeps the mark honest.
    unsavedTimer_ = new QTimer(this);
    unsavedTimer_->setInterval(400);
    connect(unsavedTimer_, &QTimer::timeout, this, &EditorWindow::updateUnsavedMark);
    unsavedTimer_->start();

    auto* refreshKey = new QShortcut(QKeySequence(QStringLiteral("*")), this);
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this, &EditorWindow::refresh);
}

void EditorWindow::setCanvas(MapPanel* canvas)
{
    canvas_ = canvas;
    scrollPane_->setWidget(canvas);
    traceLine(QStringLiteral("added panel to scrollpane"));
}

void EditorWindow::replacePlace(QWidget*& place, QWidget* replacement, int index, QSplitter* splitter)
{
    QWidget* old = splitter->replaceWidget(index, replacement);
    if (old == place && old != replacement)
        old->deleteLater();
    place = replacement;
}

void EditorWindow::setSettingsBar(QWidget* bar)
{
    replacePlace(settingsBarPlace_, bar, 0, splitB_);
    hasSettingsBar_ = true;
}

void EditorWindow::setPalette(QWidget* palette)
{
    replacePlace(palettePlace_, palette, 1, splitA_);
    hasPalette_ = true;
    // The palette's least width bounds only the user's drags of the divider (see the splitter's
    // handler): the window itself places the divider 500 pixels from its right edge, also where
    // that leaves the palette narrower.
    paletteDragMinimum_ = palette->minimumWidth();
    palette->setMinimumWidth(0);
}

void EditorWindow::setOverviewNavigator(QWidget* navigator)
{
    overviewNavigator_ = navigator;
    if (auto* layout = qobject_cast<QVBoxLayout*>(settingsBarPlace_->layout()))
        layout->insertWidget(0, navigator, 0, Qt::AlignHCenter);
}

void EditorWindow::placeDividers()
{
    // Sizes that add up to the room each splitter has, so that neither is scaled.
    const int roomB = std::max(0, splitB_->width() - splitB_->handleWidth());
    const int bar = std::min(settingsBarFixed_ ? settingsBarPlace_->sizeHint().width() : 250, roomB);
    splitB_->setSizes({bar, roomB - bar});
    const int roomA = std::max(0, roomB - bar - splitA_->handleWidth());
    const int left = std::clamp(width() - 500, 0, roomA);
    splitA_->setSizes({left, roomA - left});
}

void EditorWindow::fixSettingsBar()
{
    settingsBarFixed_ = true;
    splitB_->setChildrenCollapsible(false);
    // Growing or shrinking the window changes the map's share only.
    splitB_->setStretchFactor(0, 0);
    splitB_->setStretchFactor(1, 1);
    if (QSplitterHandle* handle = splitB_->handle(1)) {
        handle->setEnabled(false);
        handle->unsetCursor();
    }
    placeDividers();
}

void EditorWindow::setEditingBlocked(bool blocked)
{
    editingBlocked_ = blocked;
    // The scroll area stays live so the user can look around the city while it grows.
    menuBar()->setEnabled(!blocked);
    settingsBarPlace_->setEnabled(!blocked);
    palettePlace_->setEnabled(!blocked);
}

void EditorWindow::progressStart(int total, const QString& status)
{
    progressBar_->setRange(0, std::max(0, total));
    progressBar_->setValue(0);
    progressBar_->setFormat(status.isEmpty() ? QStringLiteral("%p%") : status);
    progressBox_->show();
}

void EditorWindow::progressUpdate(int value, const QString& status)
{
    progressBar_->setValue(value);
    if (!status.isEmpty())
        progressBar_->setFormat(status);
}

void EditorWindow::progressEnd()
{
    progressBox_->hide();
}

void EditorWindow::refresh()
{
    if (canvas_ && canvas_->parentWidget()) {
        QWidget* parent = canvas_->parentWidget();
        parent->hide();
        repaint();
        parent->show();
    }
    traceLine(QStringLiteral("refresh"));
}

void EditorWindow::installMenuBar(QMenuBar* bar)
{
    if (!bar || bar == menuBar())
        return;
    // The old bar is deleted with setMenuBar; the progress bar (in its box) must not go with it.
    progressBox_->setParent(nullptr);
    setMenuBar(bar);
    bar->setCornerWidget(progressBox_, Qt::TopRightCorner);
    progressBox_->hide();
}

void EditorWindow::updateUnsavedMark()
{
    const auto* hex = qobject_cast<const HexMapPanel*>(canvas_);
    const bool unsaved = hex && hex->hasUnsavedChanges();
    if (unsaved == unsavedShown_)
        return;
    unsavedShown_ = unsaved;
    settingTitle_ = true;
    setWindowTitle(unsaved ? QStringLiteral("* ") + plainTitle_ : plainTitle_);
    settingTitle_ = false;
}

void EditorWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && !settingTitle_) {
        // A new title from outside: keep it as the plain title and put the mark back in front.
        plainTitle_ = windowTitle();
        if (unsavedShown_) {
            settingTitle_ = true;
            setWindowTitle(QStringLiteral("* ") + plainTitle_);
            settingTitle_ = false;
        }
    }
    QMainWindow::changeEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    // Closing does nothing by itself: the handler asks and ends the program on Yes.
    event->ignore();
    if (closeHandler_)
        closeHandler_();
}

} // namespace mapgen
