#pragma once
// The tools suites' fixture: the real city canvas with its palette, settings bar and shape panel,
// driven by synthesized mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "canvas/CityMapPanel.h"
#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "io/MapLoadSave.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ActionEvent.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "test_ui_shell_support.h"

using namespace mapgen;

namespace {

// The city canvas with the two hooks the window fills in recorded instead.
class RecordingCanvas : public CityMapPanel {
public:
    using CityMapPanel::CityMapPanel;
    QList<model::NotePtr> openedNotes;
    QList<QPoint> rightClicks;
    void openNoteEditor(const model::NotePtr& note) override { openedNotes << note; }
    void rightMouseClicked(QMouseEvent*, int column, int row) override { rightClicks << QPoint(column, row); }
};

// Cells of 30 x 30 pixels: a pixel coordinate times 10 is its model coordinate.
constexpr int kCell = 30;

class Tools : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        model::TableLoader::setupTextures();
        model::TableLoader::setupLineStyles();
        model::TableLoader::setupTextStyles();
        model::TableLoader::setupMapItems();
        model::GeneratorData::parseResource(QStringLiteral("city-medieval-gensettings.properties"));
    }

    // The map's size in cells.
    virtual QSize cells() const { return QSize(20, 15); }

    void SetUp() override
    {
        Contour::resetStatics();
        MapItem::resetStatics();
        doc = std::make_shared<MapData>(cells().width(), cells().height(), QString());
        doc->setHexWidth(kCell);
        doc->setHexHeight(kCell);
        frame = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(frame.get());
        bar = new HexBar(0, false);
        showHide = new ShowHidePanel;
        canvas = new RecordingCanvas(doc, frame.get(), bar, nullptr, showHide, QString());
        bar->setMapPanel(canvas->canvasLink());
        settings = new SettingsBar(SettingsBar::HEX, bar->getButtonGroup(), frame.get(), kCell, kCell, showHide);
        canvas->setDrawBar(settings);
        canvas->setTrueColumns(true);
        scroll = new QScrollArea;
        scroll->setWidget(canvas);
        canvas->finishOverviewSetup(scroll);
        layout->addWidget(scroll, 1);
        layout->addWidget(bar);
        layout->addWidget(settings);
        layout->addWidget(showHide);
        frame->resize(1200, 700);
        frame->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        frame.reset();
        Contour::resetStatics();
        MapItem::resetStatics();
        QApplication::processEvents();
    }

    // ---- input ----
    void press(QPoint px, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(canvas, b, m, px);
    }
    void release(QPoint px, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(canvas, b, m, px);
    }
    void click(QPoint px, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseClick(canvas, b, m, px);
    }
    // A move with buttons held (QTest's own move carries no buttons of its choosing).
    void moveHeld(QPoint px, Qt::MouseButtons held, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(px), canvas->mapToGlobal(QPointF(px)), Qt::NoButton, held, m);
        QApplication::sendEvent(canvas, &e);
    }
    // Press at the first point, drag through the middle ones, release at the last.
    void drag(const QList<QPoint>& path, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(path.front(), b, m);
        for (qsizetype i = 1; i + 1 < path.size(); ++i)
            moveHeld(path[i], b, m);
        release(path.back(), b, m);
    }
    void choose(QAbstractButton* tool)
    {
        if (!tool->isChecked())
            tool->click();
        ASSERT_TRUE(tool->isChecked());
    }
    QAbstractButton* mapItemButton(const QString& key) const
    {
        for (QToolButton* b : bar->getMapItemButtons())
            if (util::actionCommand(b) == key)
                return b;
        return nullptr;
    }
    QAbstractButton* textButton(const QString& name) const
    {
        for (QToolButton* b : bar->getTextButtons())
            if (util::actionCommand(b) == name)
                return b;
        return nullptr;
    }

    // ---- saved text and the history ----
    std::string saved() const { return MapLoadSave::toXml(*doc).toStdString(); }
    int mark() const { return doc->getUndoStack().getCurrentMark(); }
    // Undo back to `from` must give `before` again; redo up to `to` must give `after` again.
    void expectUndoRedo(int from, const std::string& before, int to, const std::string& after)
    {
        ASSERT_GT(to, from);
        while (mark() > from)
            doc->undo();
        EXPECT_EQ(saved(), before);
        while (mark() < to)
            doc->redo();
        EXPECT_EQ(saved(), after);
    }
    // A custom line through four points along model y 100, added to the map (one recorded step).
    LinePtr addFourPointLine(Line::Style style)
    {
        auto line = std::make_shared<Line>(QString(), QColor(10, 20, 30), 15.0, style, false,
                                           Line::Creation_Style::BASIC);
        line->setPointsx({makePoint(100, 100), makePoint(400, 100), makePoint(700, 100), makePoint(1000, 100)});
        doc->addLine(line);
        return line;
    }
    static QList<QPoint> coords(const QList<Point>& points)
    {
        QList<QPoint> out;
        for (const Point& p : points)
            out << *p;
        return out;
    }

    // Failures reach the user through the prompter: recorded here instead of shown.
    shelltest::ShellGuard guard;
    std::shared_ptr<MapData> doc;
    std::unique_ptr<QWidget> frame;
    HexBar* bar = nullptr;
    ShowHidePanel* showHide = nullptr;
    RecordingCanvas* canvas = nullptr;
    SettingsBar* settings = nullptr;
    QScrollArea* scroll = nullptr;
};


} // namespace
