#pragma once
// A document's text as QXmlStreamReader reads it, and that reader's messages in a form a user can
// read: the readers of the program check bounds on the text Qt will read, and quote Qt's messages.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class QXmlStreamReader;

namespace compat {

class XmlText {
public:
    XmlText() = delete;

    struct Decoded {
        // What the reader reads: up to resumeAt in the encoding it took first, then in the one the
        // declaration names.
        QString text;
        // Where the reader goes on after an XML declaration that names an encoding: it decodes all
        // the bytes again in that encoding and resumes at the same character position. 0 otherwise.
        qsizetype resumeAt = 0;
        // Some bytes are not text in the encoding read last. The reader then stops right after
        // the start of the document with "Encountered incorrectly encoded content.", wherever
        // those bytes lie.
        bool malformed = false;
    };

    // The bytes decoded as QXmlStreamReader decodes them: by their byte-order mark or first
    // character, else as UTF-8, and in the encoding an XML declaration names. Nothing when the
    // reader reads nothing of them (fewer than four bytes, or an encoding it does not know).
    static std::optional<Decoded> decode(QByteArrayView bytes);

    // The reader's message for its fault, with what it quotes shown as visibleText shows it. Where
    // Qt names no character for one that may not stand where it stands ("Unexpected ''.",
    // "Invalid XML character."), the character at the fault is named by its code. `text` is the
    // document as the reader decoded it.
    static QString errorString(const QXmlStreamReader& reader, QStringView text);
    // The same for a document given as bytes.
    static QString errorString(const QXmlStreamReader& reader, QByteArrayView bytes);
};

} // namespace compat
