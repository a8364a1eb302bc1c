#pragma once
// The outlines of label texts, and of their outlines' strokes, made once per distinct text, font
// and pen for the whole process within a bound: labels piled by the thousand share a few texts,
// and each outline of a wide stroke round their letters costs as much again as filling it.
#include <QByteArray>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <QTransform>

namespace mapgen {

class GlyphOutlines {
public:
    GlyphOutlines() = delete;

    // The glyphs of the text in the font, its baseline starting at 0,0 (moved and turned by
    // `place`), as QPainterPath::addText makes them.
    static QPainterPath text(const QString& text, const QFont& font, const QTransform& place = QTransform());
    // Those glyphs stroked with `pen` (its width, caps, joins and mitre limit), as
    // QPainterPathStroker makes the stroke, then moved and turned by `place`.
    static QPainterPath stroke(const QString& text, const QFont& font, const QPen& pen,
                               const QTransform& place = QTransform());
    // The same stroke where it stands, shared with every other caller: only to be read (its
    // elements walked, or placed by QTransform::map), never painted or measured, which would write
    // into what it shares.
    static QPainterPath sharedStroke(const QString& text, const QFont& font, const QPen& pen);

    // A name for the glyphs of the text in the font, and one for their stroke with `pen`: outlines
    // of one name are the same.
    static QByteArray name(const QString& text, const QFont& font);
    static QByteArray strokeName(const QString& text, const QFont& font, const QPen& pen);

    // Forgets every outline (for tests).
    static void clear();
};

} // namespace mapgen
