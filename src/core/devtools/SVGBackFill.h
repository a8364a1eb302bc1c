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
    // The change below made block by block, so that a drawing of any size is changed in a few MB:
    // feed appends to `out` the new bytes that each block settles, finish the rest. Fed a drawing
    // in any pieces, it gives what backFill gives for the whole, and holds at most a few bytes
    // between blocks.
    class Stream {
    public:
        void feed(const char* data, qsizetype size, QByteArray& out);
        void finish(QByteArray& out);

    private:
        // Looks for the end of the layer's opening tag in data[0, size): its offset just past
        // the ">", or -1 when the block does not hold it.
        qsizetype findLayerTagEnd(const char* data, qsizetype size);
        // Reads one byte of the markup; true when it is the ">" that ends the layer's opening tag.
        bool step(char c);
        void replace(const char* data, qsizetype size, QByteArray& out);
        void flush(QByteArray& out);

        // Where the reading of the markup stands, one state per byte, so that blocks may be cut
        // anywhere.
        enum class State {
            Text,
            Open,              // after "<"
            Bang,              // after "<!"
            BangDash,          // after "<!-"
            CdataOpen,         // after "<![", matching "CDATA["
            Comment,           // up to "-->"
            Cdata,             // up to "]]>"
            Instruction,       // up to "?>"
            Declaration,       // "<!" of anything else, up to a ">" outside quotes
            DeclarationQuoted,
            EndTag,            // up to ">"
            TagName,
            InTag,             // between the attributes of an opening tag
            AttributeName,
            AfterName,         // blanks before "="
            AfterEquals,       // blanks before the value's quote
            Value,
            StrayValue,        // a quoted text that follows no "="
        };
        bool inserted_ = false;
        State state_ = State::Text;
        char quote_ = 0;       // the quote that ends the value being read
        int run_ = 0;          // closing characters seen ("-", "]", "?"), or "CDATA[" matched
        int nameMatched_ = 0;  // characters of "id" the attribute's name matches, -1: another name
        int valueMatched_ = 0; // characters of "layer1" the value matches, -1: another value
        bool isLayer_ = false; // the opening tag read holds id="layer1"
        QByteArray pending_;   // bytes that may begin a replaced pattern
    };

    // The drawing's bytes with the background inserted after the opening tag of the element whose
    // id is layer1 (the attribute named exactly "id", its value in either quote, outside comments,
    // CDATA sections, instructions, declarations and other attributes' values; the tag ends at
    // its own ">", not at one in a quoted value), strokes of 2 and 4 widened to 10 and 16, and
    // black turned blue. Every other byte stays as it was, whatever the file's encoding; time and
    // memory grow linearly.
    static QByteArray backFill(const QByteArray& bytes);
    // For every file of the source folder ending with `ending`: ask on `out`, read one answer line
    // from `in`, and write the new bytes into the target folder when the answer is "y" in any
    // case, reading and writing in blocks. Returns how many files were written. Throws
    // std::runtime_error when a folder name is empty or on a file error.
    static int run(const QString& source, const QString& target, const QString& ending, QTextStream& in,
                   QTextStream& out);
    // The entry point: all three arguments are required; "--help" (or "-h") shows the usage.
    static int main(const QStringList& arguments);
};

} // namespace devtools
