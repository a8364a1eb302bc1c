// The editor window's side panels around a generated city: settings bar at the left, the map in
// the middle, the tool palette at the right. The map view here is a stand-in for the canvas: it
// fills the render state from the panels on every paint, as the canvas does.
//
//   palette_window [output-folder] [seed]
// With an output folder it saves one screenshot of the screen per palette tab and quits.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <cstdio>

#include "GeneratedCity.h"
#include "compat/Random.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "model/CellSize.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"
#include "util/ButtonGroupWithListener.h"
#include <QColorDialog>

#include "util/ColorChooser.h"
#include "util/FixedSwatchChooserPanel.h"

using namespace mapgen;

namespace {

// Paints the city by asking MapRenderer for the damaged part of the map. It rebuilds the render
// state from the show/hide panel, the settings bar and the palette on each call, so a change in
// any of them needs only an update() to show.
class MapView : public QWidget {
public:
    MapView(MapData& data, HexBar& palette, ShowHidePanel& showHide) : data(data), palette(palette), showHide(showHide)
    {
    }
    // Set by main after construction, because the settings bar is built from the palette's button
    // group after the view exists; while it is null, gmOnly stays false.
    SettingsBar* bar = nullptr;

    // Called on every paint and size query, so the panels' current choices are never cached here.
    RenderState state() const
    {
        RenderState s;
        s.showNatural = showHide.isShowNatural();
        s.showPolitical = showHide.isShowPolitical();
        s.showInfrastructure = showHide.isShowInfrastructure();
        s.showGrid = showHide.isShowHexBorders();
        s.showNotes = showHide.isShowNotes();
        s.showLabels = showHide.isShowLabels();
        s.showGridNumbers = showHide.isNumberHexes();
        s.showElevation = showHide.isShowElevation();
        s.showCenterDot = showHide.isShowCenterDot();
        s.showUnderlay = showHide.isShowUnderlay();
        s.gmOnly = bar && bar->isGMOnly();
        s.opacity = 1.0; // no tracing image: the map is painted whole
        s.textBeingEdited = palette.getTextBeingEdited();
        s.selectTextTool = palette.getSelectTextButton()->isChecked();
        s.selectingMapItem = palette.isSelectingMapItem();
        // Hexes are laid out in true columns, matching the settings bar built in its HEX mode.
        s.trueColumns = true;
        return s;
    }

    // The whole map's pixel size at the global cell size; main resizes the view to it before
    // placing it in the scroll area.
    QSize sizeHint() const override
    {
        return MapRenderer::mapSize(data, state(), CellSize::getHexWidth(), CellSize::getHexHeight());
    }

protected:
    // Only the exposed rectangle is rendered, so scrolling repaints just the strip that comes into
    // view.
    void paintEvent(QPaintEvent* e) override
    {
        QPainter g(this);
        MapRenderer::render(g, data, state(), e->rect(), CellSize::getHexWidth(), CellSize::getHexHeight());
    }

private:
    MapData& data;
    HexBar& palette;
    ShowHidePanel& showHide;
};

} // namespace

// Builds a seeded default city at 44 by 40 pixels per cell and assembles the three panels in
// nested splitters. It then either runs for use by hand or steps through the palette tabs, saving
// a screenshot of each.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // A seed that is not a number converts to 0.
    const quint64 seed = argc > 2 ? QByteArray(argv[2]).toULongLong() : 7;
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    auto data = generated::defaultCity();
    const int h = 40, w = 44;
    data->setHexWidth(w);
    data->setHexHeight(h);
    // The document and the global CellSize must agree, since the view renders with the global
    // values.
    CellSize::setHexSize(w, h);

    // The application sets the colour buttons' palette picture at start-up; so does this window.
    util::ColorChooser::setPaletteIcon(QPixmap::fromImage(model::TableLoader::packagedImage(QStringLiteral("resources/palette.png"))));
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("Townsketcher"));
    auto* palette = new HexBar(0, false);
    auto* showHide = new ShowHidePanel;
    auto* view = new MapView(*data, *palette, *showHide);
    // The scroll area keeps the widget at the widget's own size, so the view is sized to the whole
    // map first.
    view->resize(view->sizeHint());
    auto* scroll = new QScrollArea;
    scroll->setWidget(view);

    // The lambdas capture the local document pointer and the view, and both stay alive until main
    // returns.
    CanvasLink link;
    link.canvas = view;
    link.document = [&data] { return data.get(); };
    link.repaint = [view] { view->update(); };
    link.clearCurrentLine = [&data] { data->setCurrentLine(nullptr); };
    link.toolAction = [](const util::ActionEvent& e) { std::printf("tool: %s\n", qPrintable(e.command)); };
    palette->setMapPanel(link);
    // Created after the palette has its link, as it needs the palette's button group and the
    // show/hide panel; the view then learns of it through bar.
    auto* bar = new SettingsBar(SettingsBar::HEX, palette->getButtonGroup(), &frame, w, h, showHide);
    view->bar = bar;
    palette->setToolGuide(bar->getToolGuide());
    showHide->setMapPanel(link);
    // GM-only is read from the bar at paint time, so a click needs only a repaint.
    QObject::connect(bar->getShowGMOnlyCheckBox(), &QCheckBox::clicked, view, [view] { view->update(); });

    auto* inner = new QSplitter(Qt::Horizontal);
    inner->addWidget(scroll);
    inner->addWidget(palette);
    auto* outer = new QSplitter(Qt::Horizontal, &frame);
    outer->addWidget(bar);
    outer->addWidget(inner);
    auto* layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
    frame.resize(1600, 1000);
    outer->setSizes({250, 1350});
    // The map gets 950 pixels: 1600 minus 250 for the bar and 400 for the palette.
    inner->setSizes({1600 - 250 - 400, 400});
    frame.show();
    // Centre the view on the city.
    if (const auto c = data->getIntersectionPt())
        scroll->ensureVisible(c->x() * w / 300, c->y() * h / 300, 600, 400);

    // Without an output folder the window stays open for use by hand.
    if (out.isEmpty())
        return app.exec();

    QDir().mkpath(out);
    int tab = 0;
    QTimer timer;
    // Each 1.5-second tick saves the current tab first and then moves on. With three tabs it saves
    // tab0, tab1 and tab2 and quits on the third tick.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QString name = out + QStringLiteral("/palette-tab%1.png").arg(tab);
        // grabWindow(0) captures the whole screen, not only the frame.
        frame.screen()->grabWindow(0).save(name);
        std::printf("saved %s\n", qPrintable(name));
        if (++tab >= palette->count()) {
            app.quit();
            return;
        }
        palette->setCurrentIndex(tab);
        // On the shapes tab the place-polygon button is clicked, so the screenshot shows that tool
        // active.
        if (tab == HexBar::SHAPES)
            palette->getEditShapePanel()->getPlacePolygonButton()->click();
    });
    timer.start(1500);
    return app.exec();
}
