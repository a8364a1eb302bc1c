// The bounds every XML reader checks before QXmlStreamReader reads a document, and the visible
// form of file text quoted in messages.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include "HostileXml.h"
#include "compat/Base64.h"
#include "compat/VisibleText.h"
#include "compat/XmlLimits.h"
#include "compat/XmlText.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "world/WorldMapFiles.h"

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
        {"33 attributes, single quotes and spaces",
         "<r\n\n b = 'x'" + hostilexml::attributes(32).replace('"', '\'') + "></r>",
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
    // The element named in a message is shown as text. The reader checks an element's name when
    // it reads it, a document type's name only later.
    const auto odd = XmlLimits::find(QStringView(u"<!DOCTYPE a\x01" "b [\n<!ENTITY e 'x'>]><a\x01" "b/>"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->element.toStdString(), "aU+0001b");
    const auto many = XmlLimits::find(QString(QStringLiteral("<a") + QString::fromUtf8(hostilexml::attributes(33))
                                              + QStringLiteral("/>")));
    ASSERT_TRUE(many);
    EXPECT_EQ(XmlLimits::said(*many), QStringLiteral("has more than 32 attributes, the most an element may have"));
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

// Nothing is judged past the first point where the text stops being well-formed: there the
// reader refuses it for its own fault. An excess met before any fault, or in a text that is only
// cut short, is still refused.
TEST(XmlLimits, NothingIsJudgedPastTheFirstFault)
{
    const QByteArray flood = "<e" + hostilexml::attributes(40) + "/>";
    struct Case {
        const char* what;
        QByteArray xml;
        const char* expected;
        int faultLine; // where QXmlStreamReader meets the first fault; 0: none but the end
    };
    const Case cases[] = {
        {"a mismatched end tag, then deep nesting", "<r>\n<a>\n</b>\n" + hostilexml::nested(300), "none", 3},
        {"a redefined attribute, then a flood", "<r>\n<a b='1' b='2'/>\n" + flood + "</r>", "none", 2},
        {"text before the root, then deep nesting", "\x89PNG\r\n\x1A\n" + hostilexml::nested(300), "none", 1},
        {"a reference before the root", "\n&amp;" + flood, "none", 2},
        {"a name that may not be one, at the excess", QByteArray("<x>").repeated(256) + "\n<\x01y>", "none", 2},
        // The reader reads a start tag whole before it finds that its element follows the root:
        // the excess in the tag is met first.
        {"a second root with a flood", "<r/>\n" + flood, "attributes of \"e\" on line 2", 2},
        {"a control character in a value before a flood", "<r a='\x02'>" + flood + "</r>", "none", 1},
        {"deep nesting, then a mismatched end tag", "<r>\n" + hostilexml::nested(256) + "</wrong>",
         "depth of \"x\" on line 2", 2},
        {"a flood in a text cut short", "<r>\n<e" + hostilexml::attributes(40), "attributes of \"e\" on line 2", 0},
        {"an entity, then a second root", "<!DOCTYPE r [\n<!ENTITY e 'x'>]><r/><s/>", "declarations of \"r\" on line 2",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(XmlLimits::find(QString::fromUtf8(c.xml))).toStdString(), c.expected);
        EXPECT_EQ(describe(XmlLimits::find(QByteArrayView(c.xml))).toStdString(), c.expected);
        // The fault is the reader's own, where the table says.
        QXmlStreamReader reader(c.xml);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_EQ(reader.error() == QXmlStreamReader::PrematureEndOfDocumentError ? 0 : reader.lineNumber(),
                  c.faultLine)
            << reader.errorString().toStdString();
    }
    // Bytes that are not text in their encoding are refused by the reader before its first
    // element, wherever they lie: nothing of them is judged.
    const QByteArray badByte = "<r>\n" + flood + "</r>\xFF";
    EXPECT_EQ(describe(XmlLimits::find(QByteArrayView(badByte))).toStdString(), "none");
    EXPECT_EQ(describe(XmlLimits::find(QString::fromLatin1(badByte))).toStdString(), "attributes of \"e\" on line 2");
    // Named in a declaration, the encoding the reader reads in last decides.
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r>\xFF\n" + flood + "</r>";
    EXPECT_EQ(describe(XmlLimits::find(QByteArrayView(latin1))).toStdString(), "attributes of \"e\" on line 3");
}

namespace {

// Bytes that look like nothing: about one in 256 is a '<', which a pass reading them as markup
// takes for an element nested in the one before.
QByteArray noise(qsizetype size, unsigned seed)
{
    std::mt19937 draw(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(draw() & 0xFF);
    return bytes;
}

QByteArray pictureOfNoise()
{
    const QByteArray pixels = noise(600 * 600 * 3, 7);
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), 600, 600, 600 * 3, QImage::Format_RGB888);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The message a reader refuses the bytes with, or "read".
template <typename Error>
std::string refusal(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Error& e) {
        return e.what();
    }
    return "read";
}

} // namespace

// A picture, a gzip file or noise given to any XML reader is reported for the first fault that
// makes it not XML, where the reader meets it, not for an excess the markup-like bytes further on
// would make.
TEST(XmlLimits, EveryReaderReportsAFileThatIsNotXmlForItsFirstFault)
{
    const QByteArray png = pictureOfNoise();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QByteArray gzip = util::Base64::gzip(noise(1000000, 11));
    ASSERT_TRUE(gzip.startsWith("\x1F\x8B"));
    const QByteArray random = noise(1000000, 13);
    struct Reader {
        const char* name;
        std::function<std::string(const QByteArray&)> read;
        // The map file reader reads text (UTF-8, else Latin-1); the others read bytes, which
        // the XML reader refuses at their start when they are not UTF-8.
        const char* says;
    };
    const Reader readers[] = {
        {"map file",
         [](const QByteArray& b) {
             return refusal<mapgen::MapFileException>([&] { mapgen::MapLoadSave::loadFromBytes(b, "picture.twx"); });
         },
         "line 1: not a well-formed XML file: Start tag expected."},
        {"generator data",
         [](const QByteArray& b) {
             return refusal<mapgen::model::GeneratorDataException>(
                 [&] { mapgen::model::GeneratorData::parseSettings(b, QStringLiteral("picture.xml")); });
         },
         "picture.xml: not well-formed XML at line 1, column 1: Encountered incorrectly encoded content."},
        {"world design",
         [](const QByteArray& b) {
             return refusal<worldbook::DesignFileError>([&] { worldbook::WorldMapFiles::readDesign(b); });
         },
         "The file is not readable XML (line 1): Encountered incorrectly encoded content."},
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {{"PNG", png}, {"gzip", gzip}, {"random bytes", random}};
    for (const Reader& reader : readers) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(reader.name) + ", " + file.what);
            EXPECT_EQ(reader.read(file.bytes), reader.says);
        }
    }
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
