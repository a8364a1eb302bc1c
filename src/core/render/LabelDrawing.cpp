#include "render/LabelDrawing.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "render/CoverageFill.h"
#include "render/DenseStrokes.h"
#include "render/GlyphOutlines.h"
#include "render/OutlineFill.h"
#include "render/TextMeasure.h"
#include "render/TopDownLayer.h"

namespace mapgen {

using namespace outlines;
using namespace strokes;

namespace {

const QString kGmOnly = QStringLiteral("gm_only");

// The painted outline of a label is at most as wide as its letters are tall, or 100 pixels (the
// widest the text styles offer), and a label longer than kShortLabel at most 10 pixels then: a
// wider one only hides the letters, and its cost grows with its width times the characters within
// its reach.
float paintedOutline(float outline, int fontPixels, qsizetype length)
{
    const int floor = length > LabelDrawing::kShortLabel ? 10 : 100;
    return std::min(outline, static_cast<float>(std::max(fontPixels, floor)));
}

// Outlines at least this many device pixels wide are filled as their stroke's outline by coverage:
// the painter's own filler takes tens of milliseconds for one such outline round a few letters.
constexpr double kWideOutline = 256.0;

// The glyphs of the label's characters that can reach `local` (label coordinates, the baseline's
// start at 0,0): the whole label when it is short and near, else the run of characters whose
// advances meet it, an em to spare on each side. Empty when nothing of the label can be seen.
LabelDrawing::Glyphs visibleGlyphs(const QString& value, const QFont& font, const std::optional<QRectF>& local,
                                   bool whole)
{
    LabelDrawing::Glyphs glyphs;
    auto all = [&] {
        glyphs.local = GlyphOutlines::text(value, font);
        glyphs.run = value;
        glyphs.whole = true;
        return glyphs;
    };
    if (whole || !local)
        return all();
    const QFontMetricsF metrics(font);
    const double em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height();
    if (local->bottom() < -metrics.ascent() - em || local->top() > metrics.descent() + em)
        return glyphs;
    // Right-to-left text does not lay out as one run from the left; it is painted whole.
    if (TextMeasure::rightToLeft(value))
        return all();
    // The glyphs of a run of characters, made once for every label that shows that run.
    auto run = [&](double x, int first, int last) {
        glyphs.run = value.mid(first, last - first);
        glyphs.x = x;
        glyphs.local = GlyphOutlines::text(glyphs.run, font, QTransform::fromTranslate(x, 0));
        return glyphs;
    };
    // A long text is measured piece by piece, and only as far as the area reaches.
    if (value.size() > LabelDrawing::kShortLabel) {
        if (const auto seen = TextMeasure::within(value, font, local->left() - em, local->right() + em))
            return run(seen->x, seen->first, seen->last);
        return glyphs;
    }
    QTextLayout layout(value, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return glyphs;
    int first = line.xToCursor(local->left() - em, QTextLine::CursorBetweenCharacters);
    int last = line.xToCursor(local->right() + em, QTextLine::CursorBetweenCharacters);
    while (first > 0 && !layout.isValidCursorPosition(first))
        --first;
    while (last < value.size() && !layout.isValidCursorPosition(last))
        ++last;
    if (last <= first)
        return glyphs;
    if (first == 0 && last == value.size())
        return all();
    return run(line.cursorToX(first), first, last);
}

// Calls corner(at, in, out) at each point of the path's outlines where one piece meets the next,
// with the unit directions arriving and leaving there (a curve's from its control points); a
// closed outline's last piece meets its first.
template <typename Corner>
void eachCorner(const QPainterPath& path, Corner corner)
{
    struct Piece {
        QPointF from, to, start, end;
    };
    auto unit = [](const QPointF& d) -> std::optional<QPointF> {
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 1e-9) || !std::isfinite(length))
            return std::nullopt;
        return d / length;
    };
    QList<Piece> pieces;
    auto finish = [&] {
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            corner(pieces[i].to, pieces[i].end, pieces[i + 1].start);
        if (pieces.size() > 1 && pieces.last().to == pieces.first().from)
            corner(pieces.last().to, pieces.last().end, pieces.first().start);
        pieces.clear();
    };
    QPointF at;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            finish();
            at = e;
        } else if (e.isLineTo()) {
            if (const auto d = unit(QPointF(e) - at))
                pieces.append({at, e, *d, *d});
            at = e;
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF c1 = e, c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            auto start = unit(c1 - at);
            if (!start)
                start = unit(c2 - at);
            if (!start)
                start = unit(to - at);
            auto end = unit(to - c2);
            if (!end)
                end = unit(to - c1);
            if (!end)
                end = unit(to - at);
            if (start && end)
                pieces.append({at, to, *start, *end});
            at = to;
            i += 2;
        }
    }
    finish();
}

// The closed pieces of the path (its glyphs' outlines) whose bounds meet the region: each fills
// only within its bounds, so within the region the fill is the path's.
QPainterPath piecesMeeting(const QPainterPath& path, const QRegion& region)
{
    QPainterPath kept;
    kept.setFillRule(path.fillRule());
    const int n = path.elementCount();
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && !path.elementAt(end).isMoveTo())
            ++end;
        double left = path.elementAt(start).x, right = left, top = path.elementAt(start).y, bottom = top;
        for (int i = start + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            left = std::min(left, e.x);
            right = std::max(right, e.x);
            top = std::min(top, e.y);
            bottom = std::max(bottom, e.y);
        }
        if (region.intersects(QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect().adjusted(-1, -1, 1, 1))) {
            for (int i = start; i < end; ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (e.isMoveTo()) {
                    kept.moveTo(e);
                } else if (e.isLineTo()) {
                    kept.lineTo(e);
                } else if (e.isCurveTo() && i + 2 < end) {
                    kept.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                    i += 2;
                }
            }
        }
        start = end;
    }
    return kept;
}

} // namespace

QFont LabelDrawing::font(const Text& text, double sy)
{
    QFont font(text.getFontName());
    const int pixels = compat::jtrunc(text.getFontSize() * sy);
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setBold((text.getFontStyle() & 1) != 0);
    font.setItalic((text.getFontStyle() & 2) != 0);
    return font;
}

std::optional<LabelDrawing::Layout> LabelDrawing::layout(const Text& text, double sx, double sy,
                                                         const Options& options, const Clip& clip)
{
    const QString& value = text.getText();
    if (value.isEmpty())
        return std::nullopt;
    if (text.getTags().contains(kGmOnly) && !options.gmOnly)
        return std::nullopt;
    if (!DrawingPrimitives::isFeatureShown(text.getTags(), options.showNatural, options.showInfrastructure,
                                           options.showPolitical))
        return std::nullopt;
    // A font of no pixels shows nothing.
    const int fontPixels = compat::jtrunc(text.getFontSize() * sy);
    if (fontPixels <= 0)
        return std::nullopt;
    Layout label;
    label.font = font(text, sy);
    label.x = text.getX() * sx;
    label.y = text.getY() * sy;
    label.outlineSize = paintedOutline(text.getOutlineSize(), fontPixels, value.size());
    label.outlinePen = makePen(QBrush(text.getOutlineColor()), label.outlineSize, Qt::SquareCap, Qt::SvgMiterJoin);

    const QFontMetricsF metrics(label.font);
    // A long label is not measured whole: its characters are at most two of its letters' height
    // wide, or the font's widest.
    const double w = value.size() <= kShortLabel
                         ? TextMeasure::advance(value, label.font)
                         : double(value.size()) * std::max(2.0 * fontPixels, metrics.maxWidth());
    const double h = metrics.height();
    bool near = true;
    if (clip) {
        // The circle that holds the label at any rotation, widened by its outline.
        const double r = std::hypot(w, h) + std::max(0.0f, label.outlineSize) + 1.0;
        // The side in double: a huge stored outline saturates the truncation, and one more must not overflow.
        const double side = static_cast<double>(compat::jtrunc(2 * r)) + 1.0;
        label.square = QRectF(compat::jtrunc(label.x - r), compat::jtrunc(label.y - r), side, side);
        if (!clip->intersects(label.square))
            return std::nullopt;
        near = !reachesFar(label.square, *clip);
    }

    label.place.translate(label.x, label.y);
    label.place.rotate(text.getRotation());
    if (clip) {
        bool invertible = false;
        const QTransform back = label.place.inverted(&invertible);
        if (invertible)
            label.local = back.mapRect(*widened(clip, label.outlineSize > 0 ? strokeReach(label.outlinePen) : 1.0));
    }
    label.whole = near && value.size() <= kShortLabel;
    return label;
}

LabelDrawing::Glyphs LabelDrawing::glyphs(const Text& text, const Layout& label)
{
    return visibleGlyphs(text.getText(), label.font, label.local, label.whole);
}

void LabelDrawing::draw(QPainter& g, const Text& text, const Layout& label, const Glyphs& glyphs,
                        const Options& options, const Clip& clip, bool bounded, const QRegion& within)
{
    // A pile laid from the top down takes the label's outlines where they stand in its own
    // coordinates, named: those of labels alike are worked out once.
    if (TopDownLayer* pile = TopDownLayer::of(g); pile && options.beingEdited != &text) {
        if (!glyphs.local.isEmpty()) {
            if (label.outlineSize > 0)
                pile->fill(g, GlyphOutlines::sharedStroke(glyphs.run, label.font, label.outlinePen),
                           label.outlinePen.brush(), QTransform::fromTranslate(glyphs.x, 0) * label.place,
                           GlyphOutlines::strokeName(glyphs.run, label.font, label.outlinePen));
            pile->fill(g, glyphs.local, QBrush(text.getColor()), label.place,
                       GlyphOutlines::name(glyphs.run, label.font) + '@' + QByteArray::number(glyphs.x, 'g', 17));
        }
        g.setPen(QPen(text.getColor()));
        return;
    }
    const QPainterPath outline = label.place.map(glyphs.local);
    if (options.beingEdited == &text)
        drawFrame(g, text, label, outline);
    const bool byCoverage = clip && bounded && BandFiller::fits(g);
    if (label.outlineSize > 0 && !outline.isEmpty()) {
        if (clip && (byCoverage || label.outlineSize * painterScale(g) >= kWideOutline)) {
            // The stroke of a run of text is made once for every label that shows that run, and
            // placed as the filler reads it.
            CoverageFill::fill(g, GlyphOutlines::sharedStroke(glyphs.run, label.font, label.outlinePen),
                               label.outlinePen.brush(), *clip, byCoverage ? within : QRegion(),
                               QTransform::fromTranslate(glyphs.x, 0) * label.place);
        } else
            g.strokePath(outline, label.outlinePen);
    }
    if (!outline.isEmpty())
        g.fillPath(byCoverage && !within.isEmpty() ? piecesMeeting(outline, within) : outline, text.getColor());
    g.setPen(QPen(text.getColor()));
}

void LabelDrawing::drawFrame(QPainter& g, const Text& text, const Layout& label, const QPainterPath& outline)
{
    // The frame goes round the whole label, also where it is not painted.
    QRectF frame;
    if (label.whole || !label.local) {
        frame = outline.boundingRect();
    } else {
        QPainterPath all;
        all.addText(0, 0, label.font, text.getText());
        frame = label.place.map(all).boundingRect();
    }
    g.setPen(QPen(DrawingPrimitives::editedTextFrameColor(), 1.0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(frame);
    const QRectF handle(label.x - 3, label.y - 3, 6, 6);
    g.fillRect(handle, Qt::black);
    g.setPen(QPen(DrawingPrimitives::handleColor(), 1.0));
    g.drawRect(handle);
}

QPolygonF LabelDrawing::bounds(const Layout& label, const QPainterPath& local)
{
    // The outline's mitres reach at most the mitre limit of half widths beyond the letters.
    const double half = std::max(0.0f, label.outlineSize) / 2.0;
    const double reach = half * std::max(1.0, label.outlinePen.miterLimit()) + 2.0;
    return label.place.map(QPolygonF(local.controlPointRect().adjusted(-reach, -reach, reach, reach)));
}

double LabelDrawing::reach(const Text& text, double sy)
{
    const int fontPixels = compat::jtrunc(text.getFontSize() * sy);
    if (fontPixels <= 0 || text.getText().isEmpty())
        return 0.0;
    // Letters are at most about two of their height wide.
    const double outline = std::max(0.0f, paintedOutline(text.getOutlineSize(), fontPixels, text.getText().size()));
    return 2.0 * fontPixels * text.getText().size() + outline + 1.0;
}

double LabelDrawing::paintedPixels(const Layout& label, const QPainterPath& local, const QRectF& clip)
{
    const double half = std::max(0.0f, label.outlineSize) / 2.0 + 1.0;
    const QRectF seen = label.place.mapRect(local.controlPointRect().adjusted(-half, -half, half, half))
                            .intersected(clip);
    double pixels = seen.isValid() ? seen.width() * seen.height() : 0.0;
    if (label.outlineSize > 0) {
        double length = 0.0;
        for (int i = 1; i < local.elementCount(); ++i) {
            const QPainterPath::Element e = local.elementAt(i);
            if (!e.isMoveTo())
                length += std::hypot(e.x - local.elementAt(i - 1).x, e.y - local.elementAt(i - 1).y);
        }
        pixels += length * label.outlineSize;
    }
    return pixels;
}

bool LabelDrawing::sameDrawing(const Text& a, const Text& b)
{
    return a.getX() == b.getX() && a.getY() == b.getY() && a.getRotation() == b.getRotation()
           && a.getFontSize() == b.getFontSize() && a.getOutlineSize() == b.getOutlineSize()
           && a.getFontStyle() == b.getFontStyle() && a.getColor() == b.getColor()
           && a.getOutlineColor() == b.getOutlineColor() && a.getFontName() == b.getFontName()
           && a.getTags() == b.getTags() && a.getText() == b.getText();
}

void LabelDrawing::footprint(const QPainter& g, const Text& text, const Layout& label, const Glyphs& glyphs,
                             const Options& options, const Occlusion& occlusion, Occlusion::Footprint& footprint)
{
    const QPainterPath& local = glyphs.local;
    if (options.beingEdited == &text) {
        footprint.reached.setAll();
        return;
    }
    if (local.isEmpty())
        return;
    // Where the letters and their outline reach: the box of the letters, turned, widened by half
    // the outline; and from each corner where the outline's mitre reaches further, its tip.
    const double half = std::max(0.0f, label.outlineSize) / 2.0 + 2.0;
    const QRectF around = local.controlPointRect().adjusted(-half, -half, half, half);
    occlusion.meeting(footprint.reached, label.place.map(QPolygonF(around)));
    if (label.outlineSize > 0) {
        const double limit = label.outlinePen.miterLimit() * label.outlineSize;
        eachCorner(local, [&](const QPointF& at, const QPointF& in, const QPointF& out) {
            const double c = std::clamp(QPointF::dotProduct(in, out), -1.0, 1.0);
            const double cosHalf = std::sqrt((1.0 + c) / 2.0);
            const QPointF outward = in - out;
            const double length = std::hypot(outward.x(), outward.y());
            if (!(length > 0) || !(cosHalf > 0))
                return;
            // The mitre's tip lies 1 / cos(turn / 2) half widths from the corner, along the bisector
            // away from the turn; beyond the limit the corner is bevelled and reaches no further. A
            // mitre whose tip lies in the box lies in it whole: the box holds its other corners.
            const double tip = label.outlineSize / 2.0 / cosHalf;
            const QPointF end = at + outward / length * tip;
            if (tip > half && tip <= limit && !around.contains(end))
                occlusion.near(footprint.reached, label.place.map(at), label.place.map(end), half);
        });
    }
    footprint.through = Occlusion::through(g, label.outlinePen.brush());
    if (occlusion.hides(footprint.reached) || !(label.outlineSize > 0) || !(footprint.through < 1.0))
        return;
    // The tiles whose middles lie within the outline's stroke narrowed by a tile's half diagonal
    // and half a tile more (the aliased fill takes a pixel whose middle is inside), drawn one pixel a
    // tile: the stroke holds all of each.
    const QRectF first = occlusion.tile(0, 0);
    const double narrowing = std::hypot(first.width(), first.height()) / 2.0
                             + std::max(first.width(), first.height()) / 2.0 + 1.0;
    const double width = label.outlineSize - 2.0 * narrowing;
    if (!(width > 0))
        return;
    QPen narrow = label.outlinePen;
    narrow.setWidthF(width);
    narrow.setCapStyle(Qt::FlatCap);
    const QPainterPath stroke =
        GlyphOutlines::stroke(glyphs.run, label.font, narrow, QTransform::fromTranslate(glyphs.x, 0) * label.place);
    occlusion.painted(footprint.covered, false, 255, [&](QPainter& p) { p.fillPath(stroke, Qt::black); });
}

} // namespace mapgen
