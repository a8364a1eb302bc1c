#pragma once
// A developer tool: gives line drawings (SVG files) a black background rectangle under their
// first layer, thicker strokes and a blue line colour, asking before each file is written.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace devtools {

class SVGBackFill {
public:
    // The drawing's bytes with the background inserted after the opening tag of the element whose
    // id is layer1, strokes of 2 and 4 widened to 10 and 16, and black turned blue. Every other
    // byte stays as it was, whatever the file's encoding; time and memory grow linearly.
    static QByteArray backFill(const QByteArray& bytes);
    // For every file of the source folder ending with `ending`: ask on `out`, read one answer line
    // from `in`, and write the new bytes into the target folder when the answer is "y" in any
    // case. Returns how many files were written. Throws std::runtime_error on a file error.
    static int run(const QString& source, const QString& target, const QString& ending, QTextStream& in,
                   QTextStream& out);
    static int main(const QStringList& arguments);
};

} // namespace devtools
