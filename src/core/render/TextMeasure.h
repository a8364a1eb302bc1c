#pragma once
// Label text measured once per distinct text and font (family, style and pixel size), for the whole
// process within a bound: labels piled by the thousand share a few texts, and each measurement of a
// text of thousands of characters shapes all of them. A long text is measured piece by piece from
// its start, and only as far as a paint needs it.
#include <QFont>
#include <QString>
#include <optional>

namespace mapgen {

class TextMeasure {
public:
    TextMeasure() = delete;

    // The advance of the whole text in the font, as the font's metrics give it.
    static double advance(const QString& text, const QFont& font);

    // The characters [first, last) of a text whose advances meet [left, right] (in the text's own
    // coordinates, its baseline starting at 0), and where the first one starts.
    struct Run {
        int first = 0;
        int last = 0;
        double x = 0.0;
    };
    // The run of `text` within [left, right], or none when no character reaches it: from the last
    // cursor position at or before `left` to the first at or after `right`. The text is laid out in
    // pieces of about kPiece characters, cut after a space where there is one, as far as `right`
    // only.
    static std::optional<Run> within(const QString& text, const QFont& font, double left, double right);

    // Whether the text holds a character written right to left (it does not lay out as one run
    // from the left).
    static bool rightToLeft(const QString& text);

    // Characters in a piece measured at once.
    static constexpr int kPiece = 256;

    // Forgets every measurement (for tests).
    static void clear();
    // How many characters of long texts have been laid out to measure them (for tests).
    static qint64 laidOut();
};

} // namespace mapgen
