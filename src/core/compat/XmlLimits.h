#pragma once
// Bounds on the shape of an XML document, checked in one linear pass before a document is handed
// to QXmlStreamReader. Qt's reader compares each attribute of an element with every one before it,
// each element with every attribute list a document type declares and every namespace
// declaration in force, and keeps every open element: a file of a few megabytes shaped to that
// takes minutes or gigabytes. Every XML reader of the program checks these bounds first, so that
// what follows costs time in proportion to the file.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace compat {

class XmlLimits {
public:
    XmlLimits() = delete;

    // The most attributes one element may have. The program's files have at most 13 on an element
    // (a map file's shape) and generator data 8 (a building); the rest is room for hand-written
    // additions. At the limit an element costs a few hundred comparisons.
    static constexpr int MAX_ATTRIBUTES = 32;
    // The deepest an element may lie, the root element at depth 1. The program's files nest at
    // most 4 deep.
    static constexpr int MAX_DEPTH = 256;
    // The most namespace declarations in force at once, on an element and the elements around it.
    // The program's files declare none.
    static constexpr int MAX_NAMESPACES = 32;

    struct Excess {
        enum class Kind {
            Attributes, // an element with more than MAX_ATTRIBUTES attributes
            Depth,      // an element deeper than MAX_DEPTH
            Namespaces, // more than MAX_NAMESPACES namespace declarations in force at an element
            // A document type that declares entities or attribute lists: what they expand to, and
            // the defaults they add to elements, escape the bounds above. No file of the program
            // has a document type declaration.
            Declarations,
            // More elements than the caller's budget: the element past it.
            Elements,
            // More character and entity references ("&amp;", "&#65;") in values and text than the
            // caller's budget: the element whose tag or content holds the one past it.
            References,
        };
        Kind kind;
        // The element's name (for Declarations, the name the document type gives), shown as
        // visibleText shows it, at most 80 characters.
        QString element;
        // The line of the element's start tag (for References, of the reference), counted from 1.
        qint64 line;
        // The bound that was passed: MAX_ATTRIBUTES, MAX_DEPTH, MAX_NAMESPACES, the element or
        // reference budget, or 0.
        qint64 limit;
    };

    // The first place where a document's text goes beyond one of the bounds, or nothing. The text
    // is read as QXmlStreamReader reads it as far as the bounds go: comments, CDATA sections,
    // processing instructions, quoted values and the document type are skipped whole. Nothing is
    // judged past the first fault that makes the text not well-formed XML (read by
    // QXmlStreamReader up to the excess, which then costs it time in proportion to what it
    // reads): the XML reader refuses the text for that fault, as it would without the bounds.
    // With an element budget, a document of more elements is refused too: Qt's reader spends a few
    // hundred nanoseconds on each, and a reader whose format holds a known number of them need not
    // read millions. A reference budget does the same for character and entity references, which
    // cost Qt's reader as much each.
    static std::optional<Excess> find(QStringView text, qint64 maxElements = -1, qint64 maxReferences = -1);
    // The same for a document's bytes, decoded as QXmlStreamReader decodes bytes: by their
    // byte-order mark or first character, else as UTF-8, and from the end of an XML declaration
    // on in the encoding it names. Bytes that are not text in that encoding are not judged: the
    // reader refuses them before their first element.
    static std::optional<Excess> find(QByteArrayView bytes, qint64 maxElements = -1, qint64 maxReferences = -1);
    // What is wrong, said of the element: "has more than 32 attributes, the most an element may
    // have". Each reader puts it after the element's name and its line, in its own words.
    static QString said(const Excess& excess);
};

} // namespace compat
