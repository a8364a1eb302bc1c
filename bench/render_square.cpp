// Renders a small seeded dungeon on the square grid: the plan with squares, with each hex overlay
// and with rooms hidden; the plan with its map key right of and below it; and the one-page
// handout (PNG at 10 squares per inch and 300 dots per inch, and its HTML page).
//
//   render_square [output folder] [window]
// With "window" it also opens the square-grid canvas in an editor-like window with its menu bar
// and the map key window, for trying it by hand (closing the canvas window quits).
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <cstdio>
#include <memory>

#include "canvas/SquareMapPanel.h"
#include "compat/Random.h"
#include "dialogs/MapKeyFrame.h"
#include "io/NotesHtml.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/MapData.h"
#include "model/MapKeySettings.h"
#include "model/Note.h"
#include "palette/HexBar.h"
#include "panels/ShowHidePanel.h"
#include "render/MapKeyPainter.h"
#include "render/MapRenderer.h"

using namespace mapgen;

namespace {

// Builds a room as a closed polygon contour with the given fill and a dark brown outline, its
// corners at cell indices scaled by 300 map units. Example: room(1, 1, 6, 5, floor) puts its
// corners at (300, 300), (1800, 300), (1800, 1500) and (300, 1500), taken clockwise from the top
// left.
ContourPtr room(int c0, int r0, int c1, int r1, QColor fill)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, true, true, Fill(fill), Fill(QColor(40, 30, 20)),
                                       1.0, 20.0, false, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(c0, r0), QPoint(c1, r0), QPoint(c1, r1), QPoint(c0, r1)})
        c->addPtx(makePoint(p * 300));
    return c;
}

// Builds an open line through the given cells, each point at its index times 300 plus 150, halfway
// across the cell's span; cell (10, 9) becomes (3150, 2850).
LinePtr line(const QString& tags, QColor color, double width, Line::Style style, std::initializer_list<QPoint> cells)
{
    auto l = std::make_shared<Line>(tags, color, width, style, false, Line::Creation_Style::BASIC);
    for (const QPoint& p : cells)
        l->addPtx(makePoint(p.x() * 300 + 150, p.y() * 300 + 150));
    return l;
}

// A 16 by 12 dungeon with four rooms, two corridors, a water line, a rubble line, four numbered
// notes and one background note. The contour order matters, as main hides contours 0 and 4 by
// index.
std::shared_ptr<MapData> dungeon()
{
    auto doc = std::make_shared<MapData>(16, 12, QString());
    doc->setTitle(QStringLiteral("The Sunken Crypt"));
    const QColor floor(235, 225, 200);
    doc->addContour(room(1, 1, 6, 5, floor));
    doc->addContour(room(9, 1, 15, 6, floor));
    doc->addContour(room(2, 7, 7, 11, floor));
    doc->addContour(room(9, 8, 14, 11, floor));
    doc->addContour(room(6, 2, 9, 3, QColor(215, 205, 180))); // corridor
    doc->addContour(room(4, 5, 5, 7, QColor(215, 205, 180)));
    doc->addLine(line(QStringLiteral("natural water"), QColor(40, 90, 200), 40.0, Line::Style::SOLID,
                      {QPoint(10, 9), QPoint(12, 10), QPoint(13, 9)}));
    doc->addLine(line(QStringLiteral("rubble"), QColor(120, 60, 20), 25.0, Line::Style::DASHED,
                      {QPoint(3, 8), QPoint(6, 10)}));
    // Notes are keyed by cell, so a second note on the same cell replaces the first.
    auto add = [&](QPoint cell, const QString& title, const QString& text) {
        doc->getNotesMap()[cell] = std::make_shared<model::Note>(cell.x(), cell.y(), title, QString(),
                                                                 model::NoteDescription{text});
    };
    add(QPoint(3, 2), QStringLiteral("1 Entry Hall"), QStringLiteral("Dust lies thick; footprints lead east."));
    add(QPoint(11, 3), QStringLiteral("2 Chapel"), QStringLiteral("A cracked altar hides a stair."));
    add(QPoint(4, 9), QStringLiteral("3 Ossuary"), QStringLiteral("Bones in niches, one skull glows."));
    add(QPoint(11, 9), QStringLiteral("4 Flooded Vault"), QStringLiteral("Knee-deep water; eels."));
    doc->getPreNotesMap().append(std::make_shared<model::Note>(0, 0, QStringLiteral("Background"), QString(),
                                                               model::NoteDescription{QStringLiteral("Long sealed.")}));
    return doc;
}

// Builds the map key that goes beside the plan and into the canvas window. The line entries come
// from the document and are then relabelled, and a floor terrain entry is added last.
MapKeySettings keySettings(MapData& doc)
{
    MapKeySettings key;
    key.titleText = QStringLiteral("Legend");
    key.scaleText = QStringLiteral("1 Square = 5 Feet");
    key.setupLineData(doc, false, false);
    // Any line type containing "water" is labelled as the channel; every other line, here only the
    // rubble, gets the passage label.
    for (auto& [k, e] : key.entries)
        e.label = e.lineType.contains(QLatin1String("water")) ? QStringLiteral("Flooded channel")
                                                                : QStringLiteral("Collapsed passage");
    MapKeyEntry floor(MapKeyEntry::MapKeyType::EE_TERRAIN, QStringLiteral("floor"), QStringLiteral("Flagstone floor"), 1,
                      std::nullopt);
    // Keyed by the entry's own mapKey(), so an existing entry with the same key would be replaced.
    key.entries[floor.mapKey()] = floor;
    return key;
}

// Writes the PNG with the given resolution stamped in, 72 dots per inch unless stated, and prints
// its path and size.
void save(const QImage& image, const QString& path, int dpi = 72)
{
    Util::writePngFile(image, path, dpi);
    std::printf("%s: %dx%d\n", qPrintable(path), image.width(), image.height());
}

} // namespace

int main(int argc, char** argv)
{
    // Only an exact second argument of "window" opens windows; anything else renders and exits.
    const bool window = argc > 2 && QByteArray(argv[2]) == "window";
    if (!window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render-out");
    QDir().mkpath(out);
    // A fixed seed keeps any random choice made while rendering the same from run to run.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(7));
    std::shared_ptr<MapData> doc = dungeon();
    const int cell = 40;
    doc->setHexWidth(cell);
    doc->setHexHeight(cell);
    // Both the document and the global CellSize are set, as the renderers read the global values.
    CellSize::setHexSize(cell, cell);

    RenderState state;
    state.squareCanvas = true;
    state.trueColumns = false;
    state.showGrid = true;
    // Measured once and reused for the overlay and hidden-room images.
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(*doc, state, cell, cell));
    save(MapRenderer::renderImage(*doc, state, whole, cell, cell), out + QStringLiteral("/square-grid.png"));
    // Each overlay draws a hex grid over the squares. The state keeps whatever was set last, so
    // the later plan and handout use the Squares overlay.
    state.squareOverlay = SquareOverlay::HexTrueColumns;
    save(MapRenderer::renderImage(*doc, state, whole, cell, cell), out + QStringLiteral("/square-hex-columns.png"));
    state.squareOverlay = SquareOverlay::HexTrueRows;
    save(MapRenderer::renderImage(*doc, state, whole, cell, cell), out + QStringLiteral("/square-hex-rows.png"));
    state.squareOverlay = SquareOverlay::Squares;
    // Contour 0 is the first room and contour 4 the first corridor, in the order dungeon() added
    // them.
    doc->getRoomsToHide().append(doc->getContoursx().at(0));
    doc->getRoomsToHide().append(doc->getContoursx().at(4));
    save(MapRenderer::renderImage(*doc, state, whole, cell, cell), out + QStringLiteral("/square-hidden-rooms.png"));
    // Cleared so every later image shows all rooms again.
    doc->getRoomsToHide().clear();

    // The plan with its key beside and below it.
    const MapKeySettings key = keySettings(*doc);
    const QImage plan = MapRenderer::renderImage(*doc, state, whole, cell, cell);
    // The east key is built to the plan's height, so the two sit side by side in one image.
    const QImage east = MapKeyPainter::createMapKeyEast(key, cell, cell, doc->getNumHexesHigh(), plan.height());
    QImage beside(plan.width() + east.width(), plan.height(), QImage::Format_ARGB32);
    beside.fill(Qt::white);
    // Each temporary QPainter ends with its statement, so both drawings are finished before save.
    QPainter(&beside).drawImage(0, 0, plan);
    QPainter(&beside).drawImage(plan.width(), 0, east);
    save(beside, out + QStringLiteral("/square-key-right.png"));
    // The south key is built to the plan's width and placed under it.
    const QImage south = MapKeyPainter::createMapKeySouth(key, cell, cell, plan.width());
    QImage below(plan.width(), plan.height() + south.height(), QImage::Format_ARGB32);
    below.fill(Qt::white);
    QPainter(&below).drawImage(0, 0, plan);
    QPainter(&below).drawImage(0, plan.height(), south);
    save(below, out + QStringLiteral("/square-key-below.png"));

    // The handout at 10 squares per inch, 300 dots per inch: 30-pixel cells.
    const int c = 300 / 10;
    // Rendered with 30-pixel cells and saved at 300 dots per inch, so each cell prints a tenth of
    // an inch wide.
    const QImage handout = MapRenderer::renderImage(*doc, state, QRect(QPoint(0, 0), MapRenderer::mapSize(*doc, state, c, c)),
                                                    c, c);
    save(handout, out + QStringLiteral("/handout.png"), 300);
    QFile page(out + QStringLiteral("/handout.html"));
    // The page refers to the image by its bare name, so the two files must stay in the same
    // folder.
    if (page.open(QIODevice::WriteOnly))
        page.write(NotesHtml::onePagePage(*doc, QStringLiteral("handout.png"), handout.size(), 300).toUtf8());
    std::printf("%s\n", qPrintable(page.fileName()));

    // Without "window" the program ends here, with every file written.
    if (!window)
        return 0;
    auto* frame = new QMainWindow;
    frame->setWindowTitle(QStringLiteral("Square-grid canvas"));
    auto* palette = new HexBar(0, false);
    auto* showHide = new ShowHidePanel;
    // Hands the key built above to the canvas as saved values, so its map key window starts with
    // the same entries, title and scale text.
    MapKeySettings::SavedValues values = {{QStringLiteral("entries"), key.entries},
                                          {QStringLiteral("title-text"), key.titleText},
                                          {QStringLiteral("scale-text"), key.scaleText}};
    // The canvas gets the same 16 by 12 grid and 40-pixel cells as the document it shows.
    auto* canvas = new SquareMapPanel(16, 12, cell, cell, frame, palette, nullptr, doc, std::nullopt, &values, showHide,
                                      QStringLiteral("None Set"));
    // Both the palette and the show/hide panel reach the canvas through its square-canvas link.
    palette->setMapPanel(canvas->squareCanvasLink());
    showHide->setMapPanel(canvas->squareCanvasLink());
    auto* scroll = new QScrollArea;
    scroll->setWidget(canvas);
    frame->setCentralWidget(scroll);
    auto* dock = new QDockWidget(QStringLiteral("Show/Hide"));
    dock->setWidget(showHide);
    frame->addDockWidget(Qt::LeftDockWidgetArea, dock);
    frame->resize(900, 700);
    frame->move(10, 10);
    frame->show();
    // The key window builds its interface before it is shown beside the main window.
    canvas->getMapKeyFrame()->setupUI();
    canvas->getMapKeyFrame()->move(930, 10);
    canvas->getMapKeyFrame()->show();
    // Closing the last window quits the event loop.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
