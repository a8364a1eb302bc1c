#pragma once
// Text labels: laid out where they can be seen, their text measured once per distinct text and
// font, drawn outlined then filled, and what each paints whole for the hiding step. A label longer
// than a few hundred characters, or reaching far beyond the painted area, is drawn only where it
// can be seen.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>

#include "model/Text.h"
#include "render/DrawingPrimitives.h"
#include "render/Occlusion.h"

namespace mapgen {

class LabelDrawing {
public:
    LabelDrawing() = delete;

    using Clip = DrawingPrimitives::Clip;
    using Options = DrawingPrimitives::TextOptions;

    // Where a label is painted in one paint.
    struct Layout {
        QFont font;
        double x = 0.0, y = 0.0;
        float outlineSize = 0.0f;
        QPen outlinePen;
        // The square that holds the label at any rotation, widened by its outline.
        QRectF square;
        QTransform place;
        // The clip in the label's own coordinates, widened by the outline's reach.
        std::optional<QRectF> local;
        bool whole = true;
    };

    // The scaled font of a label: its family and style at truncate(size x sy) pixels.
    static QFont font(const Text& text, double sy);
    // The label laid out in the clip; none when it paints nothing there (no text, a font of no
    // pixels, hidden by its tags, or out of reach of the clip).
    static std::optional<Layout> layout(const Text& text, double sx, double sy, const Options& options,
                                        const Clip& clip);
    // The outline of the label's glyphs that can reach the clip, in the label's own coordinates:
    // those of the run of its text `run`, laid out from `x` along the baseline; `whole` when they are
    // all of its text's.
    struct Glyphs {
        QPainterPath local;
        QString run;
        double x = 0.0;
        bool whole = false;
    };
    static Glyphs glyphs(const Text& text, const Layout& label);

    // Draws the label, outlined then filled. `bounded`: its outline and letters are filled by
    // coverage, whose cost follows the pixels they cover rather than their curves and width (the
    // painter's own stroke of a wide outline round a few letters takes tens of milliseconds), and
    // only within `within` when it is given (where the label can be seen).
    static void draw(QPainter& g, const Text& text, const Layout& label, const Glyphs& glyphs,
                     const Options& options, const Clip& clip, bool bounded = false,
                     const QRegion& within = QRegion());

    // The frame and anchor handle of the label being edited, `outline` its glyphs where they stand.
    static void drawFrame(QPainter& g, const Text& text, const Layout& label, const QPainterPath& outline);
    // The turned box that holds all the label paints, `local` its glyphs in its own coordinates.
    static QPolygonF bounds(const Layout& label, const QPainterPath& local);

    // Where the label may paint, the tiles it paints whole and what shows through it there, as
    // painted with `g`'s opacity and composition.
    static void footprint(const QPainter& g, const Text& text, const Layout& label, const Glyphs& glyphs,
                          const Options& options, const Occlusion& occlusion, Occlusion::Footprint& footprint);

    // How far at most a label reaches from its position, in pixels, without laying it out.
    static double reach(const Text& text, double sy);
    // About how many pixels of the clip the label's drawing touches, `local` its glyphs in its own
    // coordinates: the box of its letters within the clip, and the length of their outline times
    // the outline's width (a wide outline round many curves overlaps itself many times over).
    static double paintedPixels(const Layout& label, const QPainterPath& local, const QRectF& clip);
    // Whether two labels paint the same pixels in the same colours.
    static bool sameDrawing(const Text& a, const Text& b);

    // Labels longer than this are painted only where they can be seen.
    static constexpr qsizetype kShortLabel = 256;
};

} // namespace mapgen
