#include "render/LayerPainters.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "compat/IntMath.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "render/HexMapPainter.h"
#include "render/LabelDrawing.h"
#include "render/Occlusion.h"
#include "render/StackedLayer.h"
#include "render/TopDownLayer.h"

namespace mapgen {

namespace {

const QString kGmOnly = QStringLiteral("gm_only");

QPen widePen(double width)
{
    QPen pen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::SvgMiterJoin);
    pen.setMiterLimit(10.0);
    return pen;
}

} // namespace

LayerPainters::LayerPainters(QPainter& g, MapData& data, const RenderState& state, int W, int H,
                             DrawingPrimitives::Clip clip, CellOrigin cellOrigin)
    : g_(g), data_(data), state_(state), W_(W), H_(H), clip_(std::move(clip)), cellOrigin_(std::move(cellOrigin)),
      tiles_(data.getScaledTextures(), W, H), budget_(clip_)
{
}

bool LayerPainters::gmHidden(const QString& tags) const
{
    return !state_.gmOnly && tags.contains(kGmOnly);
}

void LayerPainters::paintUnderlay()
{
    if (!state_.underlay.isNull() && state_.showUnderlay) {
        int x = compat::jtrunc(state_.underlayXPercent * W_ / 100.0);
        int y = compat::jtrunc(state_.underlayYPercent * H_ / 100.0);
        if (state_.trueColumns)
            x = x * 3 / 4;
        else
            y = y * 3 / 4;
        if (state_.underlayScale == 1.0)
            g_.drawImage(QPoint(x, y), state_.underlay);
        else
            g_.drawImage(QRectF(x, y, state_.underlay.width() * state_.underlayScale,
                                state_.underlay.height() * state_.underlayScale),
                         state_.underlay);
    }
    if (state_.hasSettingsBar)
        g_.setOpacity(state_.opacity);
}

namespace {

// When the drawings of a layer together would paint the clip more than this many times over, those
// hidden under the drawings after them are found first and left out.
constexpr double kPiledDrawings = 64.0;

// Tiles along each side of the clip when labels pile up: outlines of a hundred pixels or so hold
// whole tiles only when the tiles are a fraction of that.
constexpr int kLabelTiles = 128;

// The pixels of the tiles in `tiles`.
double paintedTiles(const Occlusion& occlusion, const Occlusion::Tiles& tiles)
{
    const QRectF tile = occlusion.tile(0, 0);
    return tiles.count(occlusion.side()) * tile.width() * tile.height();
}

// About how much of `clip` a stroke of the points `width` wide paints, at most all of it.
double paintedArea(const QList<Point>& points, double width, double sx, double sy, const QRectF& clip)
{
    const double half = std::max(std::abs(width), 1.0) / 2.0;
    const QRectF near = clip.adjusted(-half, -half, half, half);
    const double all = clip.width() * clip.height();
    double area = 0.0;
    for (qsizetype i = 0; i + 1 < points.size() && area < all; ++i) {
        const QPointF a(points[i]->x() * sx, points[i]->y() * sy), b(points[i + 1]->x() * sx, points[i + 1]->y() * sy);
        if (const auto part = DrawingPrimitives::segmentRange(a, b, near))
            area += (QLineF(a, b).length() * (part->second - part->first) + 2.0 * half) * 2.0 * half;
    }
    return std::min(area, all);
}

// Where a line's drawings may paint: its points' bounds widened by its stroke's mitres and caps
// (a sidewalk's too), its hash ticks and its rail ties.
QRectF reachOf(const Line& line, double sx, double sy, int W)
{
    const QList<Point>& points = line.getPoints();
    if (points.isEmpty())
        return QRectF();
    double left = points[0]->x() * sx, right = left, top = points[0]->y() * sy, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p->x() * sx);
        right = std::max(right, p->x() * sx);
        top = std::min(top, p->y() * sy);
        bottom = std::max(bottom, p->y() * sy);
    }
    const double reach = (std::abs(line.getWidth()) * 1.3 * 5.0 + 50.0 + 2.0 * W) * std::max(sx, sy) + 2.0;
    return QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
}

} // namespace

void LayerPainters::paintContours(double sx, double sy, int layer)
{
    const QPen kept = g_.pen();
    const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
    const QList<ContourPtr> shapes = data_.getContoursx();
    const qsizetype n = shapes.size();
    // The outline being drawn to pick objects lies among the shapes, but it is no content.
    const ContourPtr marking = state_.screenMarks ? nullptr : data_.getMarkingPolygon();
    // Which shapes of the layer are painted: those that can reach the clip, and when they pile up
    // over it, of those only the ones that the shapes after them do not hide.
    std::vector<bool> shown(std::size_t(n), false);
    // Where each shape may paint, for a pile laid from the top down to pass over those it hides.
    std::vector<QRectF> reached(static_cast<std::size_t>(n));
    double piled = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const ContourPtr& shape = shapes[i];
        if (!shape || shape->getLayer() != layer || (marking && shape == marking))
            continue;
        if (clip_) {
            const auto outline = shape->getShape(fsx, fsy);
            if (!outline)
                continue;
            // The border's mitred corners reach beyond the outline's bounds.
            const double reach = std::abs(fsx * shape->getWidth()) * 5.0 + 2.0;
            const QRectF bounds = outline->controlPointRect().adjusted(-reach, -reach, reach, reach);
            if (!clip_->intersects(bounds))
                continue;
            const QRectF seen = bounds.intersected(*clip_);
            piled += seen.width() * seen.height();
            reached[std::size_t(i)] = bounds;
        }
        shown[std::size_t(i)] = true;
    }
    if (clip_ && piled > kPiledDrawings * clip_->width() * clip_->height()) {
        Occlusion occlusion(*clip_);
        piled = 0.0;
        for (qsizetype i = n - 1; i >= 0; --i) {
            // Once the shapes left take the frame past its budget, a pile laid from the top down
            // hides the rest as it goes.
            if (budget_.exceededBy(piled))
                break;
            if (!shown[std::size_t(i)])
                continue;
            Occlusion::Footprint footprint;
            DrawingPrimitives::contourFootprint(g_, *shapes[i], fsx, fsy, tiles_, occlusion, footprint);
            shown[std::size_t(i)] = occlusion.offer(footprint);
            if (shown[std::size_t(i)])
                piled += paintedTiles(occlusion, footprint.reached);
        }
    }
    const bool bounded = budget_.exceededBy(piled);
    if (bounded && clip_ && TopDownLayer::fits(g_)) {
        TopDownLayer pile(g_, *clip_, budget_.layerShare(), &pilePixels_, state_.picture);
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (shown[std::size_t(i)] && !pile.hides(reached[std::size_t(i)]))
                pile.under([&](QPainter& p) { DrawingPrimitives::drawContour(p, *shapes[i], fsx, fsy, tiles_, true); });
        }
        pile.paint(g_);
        budget_.spend(pile.visits());
        budget_.spendLaid(pile.spent());
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            if (shown[std::size_t(i)])
                DrawingPrimitives::drawContour(g_, *shapes[i], fsx, fsy, tiles_, bounded);
        }
        budget_.spend(piled);
    }
    g_.setPen(kept);
}

void LayerPainters::paintLines(double sx, double sy)
{
    const QPen kept = g_.pen();
    const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
    const QList<LinePtr> lines = data_.getLinesx();
    const qsizetype n = lines.size();
    // A switched-off feature hides the whole line: its sidewalk and texture as well as the plain
    // drawing under them, or every street would stay on the map.
    auto hidden = [&](const Line& line) {
        return gmHidden(line.getTags())
               || !DrawingPrimitives::isFeatureShown(line.getTags(), state_.showNatural, state_.showInfrastructure,
                                                     state_.showPolitical);
    };
    // The drawing of each line in each pass: its sidewalk or texture with this stroke, or none for
    // its plain drawing.
    auto strokeOf = [&](const Line& line, int pass) -> std::optional<QPen> {
        const auto style = line.getStyle();
        if (pass == 0 && style == Line::Style::TEXTURED_W_SIDEWALK)
            return widePen(line.getWidth() * 1.3 * sx);
        if (pass == 1 && (style == Line::Style::TEXTURED || style == Line::Style::TEXTURED_W_SIDEWALK))
            return widePen(line.getWidth() * sx);
        return std::nullopt;
    };
    // Which drawings (pass by pass, line by line) are painted, and as how many copies of themselves:
    // when they pile up over the clip, those that the drawings after them hide are left out, and a
    // stack of identical drawings is painted once, as deep as it is.
    std::optional<Occlusion> occlusion;
    std::optional<Occlusion::Pile> pile;
    double piled = 0.0;
    if (clip_ && n > 0) {
        std::vector<double> painted(std::size_t(2 * n), 0.0);
        for (int pass = 0; pass < 2; ++pass) {
            for (qsizetype i = 0; i < n; ++i) {
                const LinePtr& line = lines[i];
                if (!line || hidden(*line))
                    continue;
                const auto stroke = strokeOf(*line, pass);
                const double width = stroke ? stroke->widthF() / sx : line->getWidth();
                painted[std::size_t(pass * n + i)] = paintedArea(line->getPoints(), width * sx, sx, sy, *clip_);
                piled += painted[std::size_t(pass * n + i)];
            }
        }
        if (piled > kPiledDrawings * clip_->width() * clip_->height()) {
            occlusion.emplace(*clip_);
            pile.emplace(*occlusion, 2 * n);
            piled = 0.0;
            for (qsizetype k = 2 * n - 1; k >= 0; --k) {
                // As with shapes, the hiding step ends once the drawings left take the frame past
                // its budget.
                if (budget_.exceededBy(piled))
                    break;
                const int pass = int(k / n);
                const LinePtr& line = lines[k % n];
                if (!line || hidden(*line))
                    continue;
                const qsizetype above = pile->above();
                if (above >= 0 && int(above / n) == pass && DrawingPrimitives::sameLine(*line, *lines[above % n])) {
                    pile->stack(k);
                    continue;
                }
                Occlusion::Footprint footprint;
                if (const auto stroke = strokeOf(*line, pass))
                    DrawingPrimitives::texturedLineFootprint(g_, *line, *stroke, sx, sy, pass == 0, tiles_, *occlusion,
                                                             footprint);
                else
                    DrawingPrimitives::lineFootprint(g_, *line, fsx, fsy, W_, *occlusion, footprint);
                if (pile->offer(k, footprint))
                    piled += painted[std::size_t(k)];
            }
        }
    }
    const bool bounded = budget_.exceededBy(piled);
    const auto copiesOf = [&](int pass, qsizetype i) {
        const LinePtr& line = lines[i];
        return !line || hidden(*line) ? 0 : pile ? pile->depth(pass * n + i) : 1;
    };
    const auto drawing = [&](int pass, qsizetype i, bool form) {
        return [&, pass, i, form](QPainter& g) {
            const Line& line = *lines[i];
            if (const auto stroke = strokeOf(line, pass))
                DrawingPrimitives::drawTexturedLine(g, line, *stroke, sx, sy, pass == 0, tiles_, clip_);
            else
                DrawingPrimitives::drawLine(g, line, fsx, fsy, state_.showNatural, state_.showInfrastructure,
                                            state_.showPolitical, W_, clip_, form);
        };
    };
    if (bounded && clip_ && TopDownLayer::fits(g_)) {
        TopDownLayer layer(g_, *clip_, budget_.layerShare(), &pilePixels_, state_.picture);
        for (qsizetype k = 2 * n - 1; k >= 0; --k) {
            const int pass = int(k / n);
            const qsizetype i = k % n;
            const int copies = copiesOf(pass, i);
            if (copies > 0 && !layer.hides(reachOf(*lines[i], sx, sy, W_)))
                layer.under(drawing(pass, i, true), copies);
        }
        layer.paint(g_);
        budget_.spend(layer.visits());
        budget_.spendLaid(layer.spent());
        g_.setPen(kept);
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < n; ++i) {
            const int copies = copiesOf(pass, i);
            if (copies == 0)
                continue;
            if (copies > 1)
                StackedLayer::paint(g_, *clip_, copies, drawing(pass, i, bounded));
            else
                drawing(pass, i, bounded)(g_);
            g_.setPen(kept);
        }
    }
    budget_.spend(piled);
    g_.setPen(kept);
}

void LayerPainters::paintSymbols()
{
    const auto symbols = data_.getSymbolMap();
    if (!symbols)
        return;
    for (const auto& [location, symbol] : *symbols) {
        if (symbol && (!symbol->isGmonly() || state_.gmOnly))
            DrawingPrimitives::drawSymbol(symbol->getType(), location, symbol->getColor(), g_, W_, H_);
    }
}

void LayerPainters::paintMapItems(double sx, double sy)
{
    QList<MapItemPtr>& items = data_.getMapItemsx();
    const qsizetype count = items.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i >= items.size()) {
            std::puts("Map Item repaint out out bounds of array.");
            continue;
        }
        const MapItemPtr item = items[i];
        if (!item || (item->isGmOnly() && !state_.gmOnly))
            continue;
        item->paintMapItem(g_, false, sx, sy, state_.showLabels);
        if (state_.screenMarks)
            item->paintMapItemHandle(g_, data_, state_.selectingMapItem);
    }
}

void LayerPainters::paintTexts(double sx, double sy)
{
    const QPen kept = g_.pen();
    DrawingPrimitives::TextOptions options;
    options.gmOnly = state_.gmOnly;
    options.showNatural = state_.showNatural;
    options.showInfrastructure = state_.showInfrastructure;
    options.showPolitical = state_.showPolitical;
    options.beingEdited = state_.screenMarks ? state_.textBeingEdited.get() : nullptr;
    const QList<TextPtr> texts = data_.getTextsx();
    const qsizetype n = texts.size();
    // Which labels are painted, and as how many copies of themselves: when they pile up over the
    // clip, those hidden under the labels after them are left out, and a stack of identical labels
    // is painted once, as deep as it is. Those painted keep how they were laid out then.
    struct Shown {
        LabelDrawing::Layout label;
        LabelDrawing::Glyphs glyphs;
        Occlusion::Tiles seen;
    };
    std::vector<std::optional<Shown>> shown;
    std::optional<Occlusion> occlusion;
    std::optional<Occlusion::Pile> pile;
    double piled = 0.0;
    // Labels piled past the frame's budget are laid from the top down, unless those the hiding step
    // leaves can be seen over no more than the budget: those, and labels that do not pile up, are
    // drawn one by one in bounded form.
    bool past = false;
    if (clip_) {
        const double all = clip_->width() * clip_->height();
        for (const TextPtr& text : texts) {
            if (!text)
                continue;
            const double reach = LabelDrawing::reach(*text, sy);
            const QRectF around(text->getX() * sx - reach, text->getY() * sy - reach, 2 * reach, 2 * reach);
            const QRectF near = around.intersected(*clip_);
            piled += near.width() * near.height();
        }
        if (piled > kPiledDrawings * all) {
            occlusion.emplace(*clip_, kLabelTiles);
            pile.emplace(*occlusion, n);
            shown.resize(std::size_t(n));
            piled = 0.0;
            // Drawn one by one, the labels left are worked out where they can be seen. The hiding
            // step ends once that takes the frame past its budget: from there on, the pile laid from
            // the top down hides what it hides at no more cost.
            double seenPixels = 0.0;
            for (qsizetype i = n - 1; i >= 0 && !past; --i) {
                if (!texts[i])
                    continue;
                const Text& text = *texts[i];
                const auto label = LabelDrawing::layout(text, sx, sy, options, clip_);
                if (!label) {
                    pile->leaveOut(i);
                    continue;
                }
                const qsizetype above = pile->above();
                if (above >= 0 && &text != options.beingEdited && texts[above].get() != options.beingEdited
                    && LabelDrawing::sameDrawing(text, *texts[above])) {
                    pile->stack(i);
                    continue;
                }
                Occlusion::Footprint footprint;
                const LabelDrawing::Glyphs glyphs = LabelDrawing::glyphs(text, *label);
                LabelDrawing::footprint(g_, text, *label, glyphs, options, *occlusion, footprint);
                const Occlusion::Tiles seen = occlusion->seen(footprint.reached);
                if (pile->offer(i, footprint)) {
                    piled += LabelDrawing::paintedPixels(*label, glyphs.local, *clip_);
                    shown[std::size_t(i)] = Shown{*label, glyphs, seen};
                    seenPixels += paintedTiles(*occlusion, seen);
                    past = budget_.exceededBy(seenPixels);
                }
            }
        }
        // The reach of a label overstates what it paints: when that would take the frame past its
        // budget, the labels are measured as they are drawn.
        if (!occlusion && budget_.exceededBy(piled)) {
            piled = 0.0;
            for (const TextPtr& text : texts) {
                if (!text)
                    continue;
                if (const auto label = LabelDrawing::layout(*text, sx, sy, options, clip_))
                    piled += LabelDrawing::paintedPixels(*label, LabelDrawing::glyphs(*text, *label).local, *clip_);
            }
        }
    }
    if (past && TopDownLayer::fits(g_)) {
        layTexts(texts, sx, sy, options);
        g_.setPen(kept);
        return;
    }
    const bool bounded = past || budget_.exceededBy(piled);
    for (qsizetype i = 0; i < n; ++i) {
        const int copies = pile && !past ? pile->depth(i) : 1;
        if (!texts[i] || copies == 0)
            continue;
        const Text& text = *texts[i];
        if (copies == 1 && !bounded) {
            DrawingPrimitives::drawText(g_, text, sx, sy, options, clip_);
            continue;
        }
        std::optional<Shown> fresh;
        const Shown* laidOut = !shown.empty() && shown[std::size_t(i)] ? &*shown[std::size_t(i)] : nullptr;
        if (!laidOut) {
            const auto label = LabelDrawing::layout(text, sx, sy, options, clip_);
            if (!label)
                continue;
            laidOut = &fresh.emplace(Shown{*label, LabelDrawing::glyphs(text, *label), {}});
        }
        // Drawn in bounded form, a label is worked out only where it can be seen.
        const QRegion where = bounded && pile ? occlusion->region(laidOut->seen) : QRegion();
        const QRectF area = where.isEmpty() ? *clip_ : clip_->intersected(QRectF(where.boundingRect()));
        StackedLayer::paint(g_, area, copies, [&](QPainter& p) {
            LabelDrawing::draw(p, text, laidOut->label, laidOut->glyphs, options, area, bounded, where);
        });
    }
    budget_.spend(piled);
    g_.setPen(kept);
}

void LayerPainters::layTexts(const QList<TextPtr>& texts, double sx, double sy,
                             const DrawingPrimitives::TextOptions& options)
{
    // The label being edited is laid as the others are; its frame goes over the pile.
    DrawingPrimitives::TextOptions laid = options;
    laid.beingEdited = nullptr;
    TopDownLayer layer(g_, *clip_, budget_.layerShare(), &pilePixels_, state_.picture);
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        if (!texts[i])
            continue;
        const Text& text = *texts[i];
        // Identical labels one after another are one drawing painted as many times.
        int copies = 1;
        for (qsizetype j = i - 1; j >= 0 && (!texts[j] || LabelDrawing::sameDrawing(*texts[j], text)); --j) {
            if (texts[j])
                ++copies;
            i = j;
        }
        const auto label = LabelDrawing::layout(text, sx, sy, laid, clip_);
        if (!label || layer.hides(label->square))
            continue;
        const LabelDrawing::Glyphs glyphs = LabelDrawing::glyphs(text, *label);
        if (layer.hides(LabelDrawing::bounds(*label, glyphs.local)))
            continue;
        layer.under([&](QPainter& p) { LabelDrawing::draw(p, text, *label, glyphs, laid, clip_, true); }, copies);
    }
    layer.paint(g_);
    budget_.spend(layer.visits());
    budget_.spendLaid(layer.spent());
    if (const Text* edited = options.beingEdited) {
        for (const TextPtr& text : texts) {
            if (text.get() != edited)
                continue;
            if (const auto label = LabelDrawing::layout(*text, sx, sy, options, clip_))
                LabelDrawing::drawFrame(g_, *text, *label, label->place.map(LabelDrawing::glyphs(*text, *label).local));
            break;
        }
    }
}

void LayerPainters::paintCenterDots(QRect box)
{
    if (!state_.showCenterDot || !cellOrigin_)
        return;
    g_.setPen(Qt::NoPen);
    g_.setBrush(centerDotColor());
    for (int c = 0; c < data_.getNumHexesWide(); ++c) {
        for (int r = 0; r < data_.getNumHexesHigh(); ++r) {
            box.moveTopLeft(cellOrigin_(c, r));
            if (clip_ && !clip_->intersects(QRectF(box)))
                continue;
            g_.drawEllipse(QRect(box.x() + W_ / 2 - 3, box.y() + H_ / 2 - 3, 5, 5));
        }
    }
    g_.setBrush(Qt::NoBrush);
    g_.setPen(QPen(centerDotColor()));
}

void LayerPainters::paintNumbers(const NumberBox& numberBox, bool top, int topGap, int bottomGap)
{
    if (!state_.showGridNumbers || !state_.numberSettings)
        return;
    const NumberSettings& settings = *state_.numberSettings;
    const QFont kept = g_.font();
    QFont font(settings.fontFace);
    font.setPixelSize(std::max(1, settings.fontSize));
    font.setBold((settings.fontStyle & 1) != 0);
    font.setItalic((settings.fontStyle & 2) != 0);
    g_.setFont(font);
    g_.setPen(QPen(settings.fontColor));
    const QFontMetricsF metrics(font);
    for (int c = 0; c < data_.getNumHexesWide(); ++c) {
        for (int r = 0; r < data_.getNumHexesHigh(); ++r) {
            const std::optional<QPoint> box = numberBox(c, r);
            if (!box)
                continue;
            const QString label = HexMapPainter::numberLabel(settings, c, r);
            const QRectF bounds = metrics.boundingRect(label);
            const int x = box->x() + compat::jtrunc((W_ - bounds.width()) / 2.0);
            const int y = top ? box->y() + compat::jtrunc(bounds.height()) + topGap : box->y() + H_ - bottomGap;
            g_.drawText(QPoint(x, y), label);
        }
    }
    g_.setFont(kept);
}

void LayerPainters::paintTextSelectionHandles(double sx, double sy)
{
    if (!state_.selectTextTool || !state_.screenMarks)
        return;
    const QList<TextPtr> texts = data_.getTextsx();
    for (const TextPtr& text : texts) {
        if (!text)
            continue;
        const int px = compat::jtrunc(text->getX() * sx), py = compat::jtrunc(text->getY() * sy);
        const QRect handle(px - 3, py - 3, 6, 6);
        g_.fillRect(handle, Qt::black);
        g_.setPen(QPen(DrawingPrimitives::handleColor(), 1.0));
        g_.setBrush(Qt::NoBrush);
        g_.drawRect(handle);
    }
}

} // namespace mapgen
