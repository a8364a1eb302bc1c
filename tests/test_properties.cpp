#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

#include "compat/Properties.h"

using compat::Properties;
using compat::PropertiesFormatException;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Comparing entries() with a Pairs vector checks both the contents and the order, so every
// expectation below also fixes where each key stands.
Pairs pairsOf(const Properties& p)
{
    return p.entries();
}

} // namespace

TEST(Properties, ReadsTheGrammar)
{
    // One grammar case: a trace label, the input text, and the pairs in the order they must come
    // out.
    struct Case {
        const char* what;
        QString text;
        Pairs expected;
    };
    // Worked case: in "  a \t = \f b c  \n" the leading blanks are skipped, the key ends at the
    // blank, and the blanks and form feed around '=' are dropped, but the value keeps its trailing
    // blanks, giving "b c  ". In "a =:b" the blank already separates, so only one further '=' is
    // absorbed and ':' starts the value.
    const std::vector<Case> cases = {
        {"equals separator", "a=b\n", {{"a", "b"}}},
        {"colon separator", "a:b", {{"a", "b"}}},
        {"blank separator", "a b", {{"a", "b"}}},
        {"blanks around the separator", "  a \t = \f b c  \n", {{"a", "b c  "}}},
        {"blank then colon then blank", "a : b", {{"a", "b"}}},
        {"second separator belongs to the value", "a==b", {{"a", "=b"}}},
        {"blank separator then equals", "a =:b", {{"a", ":b"}}},
        {"key alone", "lonely\n", {{"lonely", ""}}},
        {"key with separator and no value", "a=\n", {{"a", ""}}},
        {"hash comment", "# a=b\nc=d", {{"c", "d"}}},
        {"bang comment after blanks", "   ! a=b\nc=d", {{"c", "d"}}},
        {"hash inside a value", "a=b#c", {{"a", "b#c"}}},
        {"comment does not continue", "#x\\\na=b", {{"a", "b"}}},
        {"blank lines", "\n\n  \t\na=b\n\n", {{"a", "b"}}},
        {"CR and CRLF line ends", "a=1\rb=2\r\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"continuation skips leading blanks", "a=one \\\n    two", {{"a", "one two"}}},
        {"continuation over CRLF", "a=x\\\r\n  y\r\nb=z", {{"a", "xy"}, {"b", "z"}}},
        {"continued line starting with hash is not a comment", "a=x\\\n#y", {{"a", "x#y"}}},
        {"continuation in a key", "ke\\\n  y=v", {{"key", "v"}}},
        {"even backslashes do not continue", "a=x\\\\\nb=y", {{"a", "x\\"}, {"b", "y"}}},
        {"backslash at end of text dropped", "a=x\\", {{"a", "x"}}},
        {"empty continuation line ends the entry", "a=x\\\n\nb=y", {{"a", "x"}, {"b", "y"}}},
        {"escapes", "a=\\t\\n\\r\\f\\\\\\q\\=", {{"a", "\t\n\r\f\\q="}}},
        {"unicode escapes", "a=\\u00e9\\u20AC", {{"a", QString::fromUtf8("é€")}}},
        {"escaped separators in a key", "a\\=b\\:c\\ d=e", {{"a=b:c d", "e"}}},
        {"escaped leading blank of a value", "a=\\  b", {{"a", "  b"}}},
        {"TAB inside a value kept", "h=\tx\ty\t", {{"h", "x\ty\t"}}},
        {"later key replaces in place", "a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}},
    };
    // Every case text is plain ASCII, so toLatin1 loses nothing, and both entry points must
    // produce the same pairs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pairsOf(Properties::fromText(c.text)), c.expected);
        EXPECT_EQ(pairsOf(Properties::fromLatin1(c.text.toLatin1())), c.expected);
    }
}

TEST(Properties, ReadsBytesAsLatin1)
{
    // The bytes above 0x7f must each become the one character with that code, which is why the
    // expectation is spelled with é, ü and ÿ.
    const QByteArray bytes("caf\xe9=\xfc\xff\n", 9);
    const auto p = Properties::fromLatin1(bytes);
    EXPECT_EQ(p.value(QString::fromUtf8("café")), QString::fromUtf8("üÿ"));
}

TEST(Properties, MalformedUnicodeEscapeIsAClearError)
{
    for (const char* text : {"a=\\u12", "a=\\u12G4", "\\uXYZW=1", "a=\\u"}) {
        SCOPED_TRACE(text);
        try {
            Properties::fromText(QString::fromLatin1(text));
            FAIL() << "no exception";
        } catch (const PropertiesFormatException& e) {
            // Only a substring of the message is required, so the exact quoting around it may
            // vary.
            EXPECT_NE(std::string(e.what()).find("Malformed \\uxxxx encoding"), std::string::npos) << e.what();
        }
    }
    // What the message quotes of the text shows a character that prints as nothing by its code.
    try {
        // The literal is split after \x01 because C++ would otherwise read the following 2 as one
        // more hex digit of that escape.
        Properties::fromText(QStringLiteral("a=\\u1\x01" "2"));
        FAIL() << "no exception";
    } catch (const PropertiesFormatException& e) {
        EXPECT_NE(std::string(e.what()).find("\"\\u1U+00012\""), std::string::npos) << e.what();
    }
}

TEST(Properties, DistinguishesAbsentFromEmpty)
{
    // "empty=" has a separator and nothing after it, which stores an empty string rather than
    // leaving the key out.
    const auto p = Properties::fromText("empty=\n");
    ASSERT_TRUE(p.get("empty").has_value());
    EXPECT_TRUE(p.get("empty")->isEmpty());
    // get returns an optional, so a missing key can be told apart from one whose value is empty.
    EXPECT_FALSE(p.get("missing").has_value());
    // value falls back to its second argument only when the key is absent.
    EXPECT_EQ(p.value("missing", "fallback"), "fallback");
}

TEST(Properties, WriterEscapesSoThatEverythingReadsBack)
{
    // Each entry targets one thing the writer must escape: separators and comment marks in keys,
    // leading blanks and tabs in values, line breaks, characters beyond Latin-1, control
    // characters, an empty key and a trailing backslash.
    const Pairs entries = {
        {"image", "C:\\Users\\me\\maps\\tree.png"},
        {"old stone.image", "x"},
        {"a=b", "1"},
        {"a:b", "2"},
        {"#not a comment", "3"},
        {"!bang", "4"},
        {"tab\tkey", "5"},
        {"lead", "  two leading blanks"},
        {"leadtab", "\tleading tab\tinner tab"},
        {"lines", "one\ntwo\r\nthree\fend"},
        {"wide", QString::fromUtf8("€ and 日本 and 😀")},
        {QString::fromUtf8("ключ"), QString::fromUtf8("latin1: é")},
        {"ctrl", QString(QChar(1)) + "x" + QChar(0x1f)},
        {"", "empty key"},
        {"trailing", "ends with backslash\\"},
        {"headers", "a\tb\tc"},
    };
    // setProperty adds the keys in listing order, so the read-back comparison also checks that the
    // order survives.
    Properties p;
    for (const auto& [k, v] : entries)
        p.setProperty(k, v);
    // Text written by toText must parse back to exactly the entries that were set.
    const QString text = p.toText();
    EXPECT_EQ(pairsOf(Properties::fromText(text)), entries);
    // Every character fits one Latin-1 byte.
    EXPECT_EQ(pairsOf(Properties::fromLatin1(p.toLatin1())), entries);
    // Every character of the text is at most 0xff, so characters beyond Latin-1 must have been
    // written as escapes.
    for (const QChar c : text)
        EXPECT_LE(c.unicode(), 0xff);
}

TEST(Properties, WriterLeavesPlainTextAlone)
{
    // Texts without special characters are written exactly as the unescaped writers wrote them.
    EXPECT_EQ(Properties::formatLine("linesettings", "dirt-road\thighway"), "linesettings=dirt-road\thighway\n");
    // A dot, a hyphen and a blank inside a value need no escape and pass through as they are.
    EXPECT_EQ(Properties::formatLine("dirt-road.tags", "infrastructure road"), "dirt-road.tags=infrastructure road\n");
    // Slashes in a value are left alone.
    EXPECT_EQ(Properties::formatLine("Tree-Cluster.file", "resources/othermapobjects/semi-real-tree-cluster.png"),
        "Tree-Cluster.file=resources/othermapobjects/semi-real-tree-cluster.png\n");
    // An empty value still writes its separator and the line end.
    EXPECT_EQ(Properties::formatLine("shipping-route.texture", ""), "shipping-route.texture=\n");
    // é fits in Latin-1, so it is written as the character itself and not as an escape.
    EXPECT_EQ(Properties::formatLine("k", QString::fromUtf8("Café")), QString::fromUtf8("k=Café\n"));
    EXPECT_EQ(Properties::formatLine("old stone.image", "C:\\x"), "old\\ stone.image=C:\\\\x\n");
    EXPECT_EQ(Properties::formatLine("k", QString::fromUtf8("€")), "k=\\u20AC\n");
}

TEST(Properties, KeepsOrderOfFirstAppearance)
{
    Properties p;
    p.setProperty("z", "1");
    p.setProperty("a", "2");
    p.setProperty("z", "3");
    // Setting z again changes its value but not its position.
    EXPECT_EQ(p.keys(), (QStringList{"z", "a"}));
    // toText writes the keys in the same order that keys() returns.
    EXPECT_EQ(p.toText(), "z=3\na=2\n");
    // remove returns true when the key was present.
    EXPECT_TRUE(p.remove("z"));
    EXPECT_EQ(p.keys(), QStringList{"a"});
    EXPECT_EQ(p.value("a"), "2");
}

// The key index holds up as a text of many keys fills it: every key is found, a repeated key
// replaces its value where it first stood, and removal leaves the rest reachable.
TEST(Properties, ManyKeysStayReachable)
{
    // A count large enough that the index grows well past any small starting size.
    constexpr int n = 20000;
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("k%1=%2\n").arg(i).arg(i);
    // Short and empty keys, and keys that differ only by trailing NUL characters.
    text += QStringLiteral("=empty\nk=short\nk\\u0000=nul\nk7=again\n");
    Properties p = Properties::fromText(text);
    // The 20000 numbered keys plus three new ones: the empty key, "k" and "k" followed by one NUL;
    // "k7=again" replaces an existing key and adds nothing.
    ASSERT_EQ(p.size(), n + 3);
    // The replaced key stays at index 7, where k7 was first read.
    EXPECT_EQ(p.keys().at(7), "k7");
    EXPECT_EQ(p.value("k7"), "again");
    EXPECT_EQ(p.value(""), "empty");
    EXPECT_EQ(p.value("k"), "short");
    EXPECT_EQ(p.value(QStringLiteral("k") + QChar(0)), "nul");
    // A key with two trailing NULs is a different key from the one with a single NUL, so it must
    // not be found.
    EXPECT_FALSE(p.contains(QStringLiteral("k") + QChar(0) + QChar(0)));
    // A step of 997 samples keys spread across the whole range.
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(p.value(QStringLiteral("k%1").arg(i)), i == 7 ? QStringLiteral("again") : QString::number(i));
    int removed = 0;
    // Removes k0, k400, … k19600, which is 50 keys, so the size falls to 19953.
    for (int i = 0; i < n; i += 400, ++removed)
        ASSERT_TRUE(p.remove(QStringLiteral("k%1").arg(i)));
    EXPECT_EQ(p.size(), n + 3 - removed);
    // Starts at 1 because k0 was removed, and skips the removed multiples of 400 and k7, whose
    // value is now "again".
    for (int i = 1; i < n; ++i) {
        if (i % 400 != 0 && i != 7) {
            ASSERT_EQ(p.value(QStringLiteral("k%1").arg(i)), QString::number(i));
        }
    }
    EXPECT_FALSE(p.contains("k0"));
    // A key that was removed and then set again goes to the end, so its old position is not kept.
    p.setProperty("k0", "back");
    EXPECT_EQ(p.keys().last(), "k0");
    EXPECT_EQ(p.value("k0"), "back");
}
