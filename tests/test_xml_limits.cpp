// The bounds every XML reader checks before QXmlStreamReader reads a document, and the visible
// form of file text quoted in messages.
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

#include "HostileXml.h"
#include "compat/VisibleText.h"
#include "compat/XmlLimits.h"
#include "compat/XmlText.h"

using compat::XmlLimits;
using Kind = XmlLimits::Excess::Kind;

namespace {

QString describe(const std::optional<XmlLimits::Excess>& e)
{
    if (!e)
        return QStringLiteral("none");
    static const char* const kinds[] = {"attributes", "depth", "namespaces", "declarations", "elements",
                                        "references"};
    return QStringLiteral("%1 of \"%2\" on line %3").arg(QLatin1String(kinds[int(e->kind)]), e->element).arg(e->line);
}

// What QXmlStreamReader itself meets in the bytes: the most attributes (namespace declarations
// included) on one element and the deepest element, up to the end or its first fault.
struct Seen {
    qsizetype attributes = 0;
    int depth = 0;
};

Seen seenByQt(const QByteArray& bytes)
{
    Seen seen;
    QXmlStreamReader r(bytes);
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            seen.depth = std::max(seen.depth, ++depth);
            seen.attributes = std::max(seen.attributes, r.attributes().size() + r.namespaceDeclarations().size());
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return seen;
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

} // namespace

// Each bound lets its limit through and refuses one more, wherever the element is, and names the
// element and its line. Markup inside comments, CDATA, processing instructions, quoted values and
// the document type's literals is not counted.
TEST(XmlLimits, EachBoundTakesItsLimitAndRefusesOneMore)
{
    const QByteArray withinAttributes = "<r>\n<e" + hostilexml::attributes(32) + "/></r>";
    // One declaration on the root, 30 on its child and one on the grandchild: 32 in force there.
    const QByteArray nestedNamespaces = "<r xmlns='u'><n" + [] {
        QByteArray a;
        for (int i = 0; i < 30; ++i)
            a += " xmlns:p" + QByteArray::number(i) + "='u'";
        return a;
    }() + "><e xmlns:q='u'/></n></r>";
    struct Case {
        const char* what;
        QByteArray xml;
        QString expected;
    };
    const Case cases[] = {
        {"32 attributes", withinAttributes, "none"},
        {"33 attributes", "<r>\n<e" + hostilexml::attributes(33) + "/></r>", "attributes of \"e\" on line 2"},
        {"33 attributes, single quotes and spaces", "<r\n\n b = 'x'" + QByteArray(" a='0'").repeated(32) + "></r>",
         "attributes of \"r\" on line 1"},
        {"quoted markup", "<r a='<x/>' b=\"'>/\"" + hostilexml::attributes(30) + "/>", "none"},
        {"markup in comments, CDATA and instructions",
         "<r><!-- <e" + hostilexml::attributes(40) + "> --><![CDATA[<e" + hostilexml::attributes(40)
             + ">]]><?p <e" + hostilexml::attributes(40) + ">?></r>",
         "none"},
        {"256 levels", hostilexml::nested(256), "none"},
        {"257 levels", "<r>\n" + hostilexml::nested(256), "depth of \"x\" on line 2"},
        {"an empty element at level 257", QByteArray("<x>").repeated(256) + "<y/>" + QByteArray("</x>").repeated(256),
         "depth of \"y\" on line 1"},
        {"many elements side by side", "<r>" + QByteArray("<x><y/></x>").repeated(100000) + "</r>", "none"},
        {"32 namespace declarations in force", nestedNamespaces, "none"},
        {"33 namespace declarations in force", QByteArray(nestedNamespaces).replace("<e ", "<e xmlns:z='u' "),
         "namespaces of \"e\" on line 1"},
        {"namespace declarations of closed elements",
         "<r>" + QByteArray("<e xmlns='u' xmlns:p='v'/>").repeated(100) + "</r>", "none"},
        {"a document type without declarations",
         "<!DOCTYPE r SYSTEM \"r.dtd\" [\n<!ELEMENT r ANY>\n<!NOTATION n SYSTEM \"<!ENTITY x 'y'>\">\n"
         "<!-- <!ENTITY x 'y'> --><?p <!ATTLIST r a CDATA #IMPLIED>?>]>\n<r/>",
         "none"},
        {"an entity", "<!DOCTYPE r [\n<!ENTITY e \"<x a='1'/>\">]>\n<r>&e;</r>", "declarations of \"r\" on line 2"},
        {"an attribute list", "<!DOCTYPE r [<!ELEMENT r ANY>\n\n<!ATTLIST r a CDATA 'd'>]><r/>",
         "declarations of \"r\" on line 3"},
        {"line breaks of every kind", "<r>\r\n\n\r<e" + hostilexml::attributes(33) + "/></r>",
         "attributes of \"e\" on line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(XmlLimits::find(QString::fromUtf8(c.xml))).toStdString(), c.expected.toStdString());
        EXPECT_EQ(describe(XmlLimits::find(QByteArrayView(c.xml))).toStdString(), c.expected.toStdString());
        if (c.expected == QLatin1String("none")) {
            // What passes is within the bounds for QXmlStreamReader too.
            const Seen seen = seenByQt(c.xml);
            EXPECT_LE(seen.attributes, XmlLimits::MAX_ATTRIBUTES + XmlLimits::MAX_NAMESPACES);
            EXPECT_LE(seen.depth, XmlLimits::MAX_DEPTH);
        }
    }
    // An element budget, when one is given, counts every element, empty or not, at any depth.
    const QString three = QStringLiteral("<r><a/>\n<b></b></r>");
    EXPECT_EQ(describe(XmlLimits::find(three, 3)).toStdString(), "none");
    EXPECT_EQ(describe(XmlLimits::find(three, 2)).toStdString(), "elements of \"b\" on line 2");
    EXPECT_EQ(describe(XmlLimits::find(QByteArrayView("<r><a/><b/></r>"), 0)).toStdString(), "elements of \"r\" on line 1");
    // A reference budget, when one is given, counts the references in text and in values, not
    // those in comments, CDATA or instructions, and names the element that holds the one past it.
    const QString refs = QStringLiteral("<r a='&amp;'>&#65;<!-- &amp; --><![CDATA[&amp;]]><?p &amp;?>\n<e b=\"&lt;\"/>&gt;</r>");
    EXPECT_EQ(describe(XmlLimits::find(refs, -1, 4)).toStdString(), "none");
    EXPECT_EQ(describe(XmlLimits::find(refs, -1, 3)).toStdString(), "references of \"r\" on line 2");
    EXPECT_EQ(describe(XmlLimits::find(refs, -1, 2)).toStdString(), "references of \"e\" on line 2");
    EXPECT_EQ(describe(XmlLimits::find(QByteArrayView("<r>&amp;</r>"), -1, 0)).toStdString(),
              "references of \"r\" on line 1");
    EXPECT_EQ(describe(XmlLimits::find(QStringView(u"&amp;<r/>"), -1, 0)).toStdString(), "references of \"\" on line 1");
    // The element named in a message is shown as text.
    const auto odd = XmlLimits::find(QString(QStringLiteral("<a\x01" "b") + QString::fromUtf8(hostilexml::attributes(33))
                                             + QStringLiteral("/>")));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->element.toStdString(), "aU+0001b");
    EXPECT_EQ(XmlLimits::said(*odd), QStringLiteral("has more than 32 attributes, the most an element may have"));
}

// Bytes are read in the encoding QXmlStreamReader reads them in, whatever the document does to
// hide its markup from a reader of ASCII: an attribute flood is found where Qt would meet it.
TEST(XmlLimits, BytesAreJudgedInTheEncodingTheReaderDecodesThemIn)
{
    const QString flood = QStringLiteral("<r>\n<e") + QString::fromLatin1(hostilexml::attributes(40)) + QStringLiteral("/></r>");
    // An ASCII declaration that names UTF-16: the reader decodes all bytes again and goes on at
    // the same character position, here the byte twice as far in.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";
    QByteArray switched = declaration + QByteArray(declaration.size(), ' ');
    switched += encoded(flood, QStringConverter::Utf16LE, false);
    // The markup of UTF-7 is not ASCII.
    QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    utf7 += "+ADw-r+AD4-\n+ADw-e" + hostilexml::attributes(40).replace('=', "+AD0-").replace('"', '\'') + "/+AD4-"
        + "+ADw-/r+AD4-";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", flood.toUtf8()},
        {"UTF-16 with a byte-order mark", encoded(flood, QStringConverter::Utf16BE, true)},
        {"UTF-16LE without a mark", encoded(flood, QStringConverter::Utf16LE, false)},
        {"UTF-32 with a byte-order mark", encoded(flood, QStringConverter::Utf32LE, true)},
        {"an ASCII declaration naming UTF-16LE", switched},
        {"UTF-7", utf7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(seenByQt(c.bytes).attributes, 40) << "the reader does not see the flood";
        const auto excess = XmlLimits::find(QByteArrayView(c.bytes));
        ASSERT_TRUE(excess);
        EXPECT_EQ(excess->kind, Kind::Attributes);
        EXPECT_EQ(excess->element, QStringLiteral("e"));
    }
    // A name the reader does not know ends its reading: nothing is read that could cost.
    EXPECT_FALSE(XmlLimits::find(QByteArrayView("<?xml version=\"1.0\" encoding=\"no-such-code\"?><r" +
                                                hostilexml::attributes(40) + "/>")));
    // Fewer than four bytes are not read at all.
    EXPECT_FALSE(XmlLimits::find(QByteArrayView("<r>")));
}

TEST(VisibleText, CharactersThatPrintAsNothingAreShownAsTheirCode)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("a\x01" "b"), QStringLiteral("aU+0001b")},
        {QStringLiteral("\t\n\r\x7F"), QStringLiteral("U+0009U+000AU+000DU+007F")},
        {QString(QChar(0x85)) + QChar(0xA0) + QChar(0x200B) + QChar(0x2028) + QChar(0xFEFF),
         QStringLiteral("U+0085U+00A0U+200BU+2028U+FEFF")},
        {QString(QChar(0xD800)) + QChar(u'x') + QChar(0xFFFE) + QChar(0xFDD0),
         QStringLiteral("U+D800xU+FFFEU+FDD0")},
        {QString::fromUcs4(U"\U000E0001\U0001F3F0"), QStringLiteral("U+E0001") + QString::fromUcs4(U"\U0001F3F0")},
        {QStringLiteral("Caf\u00e9 <town> & \"sons\""), QStringLiteral("Caf\u00e9 <town> & \"sons\"")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compat::visibleText(c.text), c.shown) << qPrintable(c.shown);
}

// Where Qt's message quotes nothing for a character that may not stand where it stands, the
// character is named by its code; whatever else it quotes is shown as text.
TEST(XmlText, TheReadersMessagesNameTheCharacterAtFault)
{
    const struct {
        QString xml;
        QString message;
    } cases[] = {
        {QStringLiteral("<r a=\"x\x01y\"/>"), QStringLiteral("Unexpected 'U+0001'.")},
        {QStringLiteral("<r>ab\ncd\x02</r>"), QStringLiteral("Unexpected 'U+0002'.")},
        {QStringLiteral("<r>\uFFFE</r>"), QStringLiteral("Unexpected 'U+FFFE'.")},
        {QStringLiteral("<r a=\x01\"1\"/>"), QStringLiteral("Expected ''' or '\"', but got 'U+0001'.")},
        {QStringLiteral("<r><!-- \x1F --></r>"), QStringLiteral("Invalid XML character (U+001F).")},
        {QStringLiteral("<r a='1' a='2'/>"), QStringLiteral("Attribute 'a' redefined.")},
        {QStringLiteral("<r a\u200B='1' a\u200B='2'/>"), QStringLiteral("Attribute 'aU+200B' redefined.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        const QByteArray bytes = c.xml.toUtf8();
        for (const bool asBytes : {false, true}) {
            QXmlStreamReader reader;
            if (asBytes)
                reader.addData(bytes);
            else
                reader.addData(c.xml);
            while (!reader.atEnd())
                reader.readNext();
            ASSERT_TRUE(reader.hasError());
            const QString message = asBytes ? compat::XmlText::errorString(reader, QByteArrayView(bytes))
                                            : compat::XmlText::errorString(reader, QStringView(c.xml));
            EXPECT_EQ(message.toStdString(), c.message.toStdString());
        }
    }
}
