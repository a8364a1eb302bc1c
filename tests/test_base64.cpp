// Base64 text, alphabets, gzip and the serialised-string settings blobs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

#include "TestSupport.h"
#include "compat/Base64.h"
#include "compat/IntMath.h"
#include "compat/Random.h"

using util::Base64;

namespace {

// Builds bytes from integers so that zero and values of 128 and above can be written literally.
// char(v) keeps the low 8 bits.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Runs fn and returns the message of the Base64::Error it throws ("" when it throws nothing).
std::string errorOf(const std::function<void()>& fn)
{
    // Only Base64::Error is caught. Any other exception escapes and fails the calling test.
    try {
        fn();
    } catch (const Base64::Error& e) {
        return e.what();
    }
    return {};
}

// The reason a one-shot decoding, given where to put it, refused its input ("" when it gave a
// result); it writes nothing on the error stream then.
template <typename Decoding>
std::string refusalOf(Decoding decoding)
{
    // The decoding gets a string to fill with its reason and returns something testable as a
    // boolean, such as an optional.
    QString why;
    testing::internal::CaptureStderr();
    const auto result = decoding(why);
    // Checks that the variant that reports its reason writes nothing to the error stream, unlike
    // the one-shot calls tested at the end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // An empty result means the input was accepted, so callers use EXPECT_NE(..., "") to mean
    // "refused".
    return result ? std::string() : why.toStdString();
}

} // namespace

TEST(Base64Encode, GroupsAndPadding)
{
    EXPECT_EQ(Base64::encodeBytes("abc"), "YWJj");
    EXPECT_EQ(Base64::encodeBytes("ab"), "YWI=");
    EXPECT_EQ(Base64::encodeBytes("a"), "YQ==");
    EXPECT_EQ(Base64::encodeBytes(""), "");
    // Offset 2 and length 3 select "abc" from "xxabcxx".
    EXPECT_EQ(Base64::encodeBytes("xxabcxx", 2, 3), "YWJj");
    // Offset 2 plus length 2 runs past the 3 bytes given. Unlike the one-shot decode, encoding
    // throws here.
    EXPECT_THROW(Base64::encodeBytes("abc", 2, 2), Base64::Error);
}

TEST(Base64Encode, LineFeedAfterEvery76Characters)
{
    // 57 bytes are 19 groups of 3, which encode to 76 characters, one full line. A feed follows at
    // index 76, giving 77 characters.
    const QByteArray b57(57, 'z');
    const QString lines = Base64::encodeBytes(b57);
    ASSERT_EQ(lines.size(), 77);
    EXPECT_EQ(lines.indexOf('\n'), 76);
    EXPECT_EQ(Base64::encodeBytes(b57, Base64::DONT_BREAK_LINES).size(), 76);

    // A final padded group completes the line without a feed; a full group always gets one.
    EXPECT_FALSE(Base64::encodeBytes(QByteArray(56, 'z')).contains('\n'));
    // 114 bytes are 38 groups, or 152 characters. That makes two full lines, each followed by a
    // feed, for 154 characters.
    const QString twoLines = Base64::encodeBytes(QByteArray(114, 'z'));
    EXPECT_EQ(twoLines.size(), 154);
    EXPECT_EQ(twoLines.count('\n'), 2);
    EXPECT_TRUE(twoLines.endsWith('\n'));
    // The first 57 bytes fill a line and its feed (77 characters). The 58th byte becomes one
    // padded group of 4, which ends the text without a feed: 81 characters.
    const QString spill = Base64::encodeBytes(QByteArray(58, 'z'));
    EXPECT_EQ(spill.size(), 81);
    EXPECT_EQ(spill.mid(76, 1), "\n");

    const QByteArray big(10000, '\x5a');
    // The round trip covers many lines, so decoding has to skip every feed.
    EXPECT_EQ(Base64::decode(Base64::encodeBytes(big)), big);
}

TEST(Base64Alphabets, EncodeAndDecodeEachAlphabet)
{
    struct Case {
        int options;
        const char* encoded;
    };
    // FB FF BF has every 6-bit value at 62 or 63, where the alphabets differ.
    const QByteArray input = bytesOf({0xfb, 0xff, 0xbf, 0x00, 0x10, 0x83});
    // URL_SAFE | ORDERED encodes like URL_SAFE alone. In both of those rows, bytes 00 10 83 give
    // "ABCD" as in the standard alphabet.
    const Case cases[] = {
        {Base64::NO_OPTIONS, "+/+/ABCD"},
        {Base64::URL_SAFE, "-_-_ABCD"},
        {Base64::ORDERED, "yzyz-012"},
        {Base64::URL_SAFE | Base64::ORDERED, "-_-_ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Base64::encodeBytes(input, c.options), QString::fromLatin1(c.encoded));
        EXPECT_EQ(Base64::decode(QString::fromLatin1(c.encoded), c.options), input);
    }
    // Characters of another alphabet are refused.
    for (const auto& [text, options] : {std::pair{"+/+/", Base64::URL_SAFE}, std::pair{"-_-_", Base64::NO_OPTIONS}}) {
        // Uses the variant that reports its reason, with the default size limit.
        EXPECT_NE(refusalOf([&](QString& why) {
                      return Base64::decode(QString::fromLatin1(text), options, Base64::MAX_GUNZIPPED_SIZE, why);
                  }),
                  "");
    }
}

TEST(Base64Alphabets, OrderedTextsSortLikeTheirBytes)
{
    // A fixed seed makes the 200 inputs the same on every run.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    std::vector<QByteArray> inputs;
    for (int i = 0; i < 200; ++i) {
        QByteArray b;
        for (int k = 0; k < 9; ++k) {
            const double draw = compat::mathRandom();
            b.append(char(compat::jtrunc(draw * 256)));
        }
        inputs.push_back(b);
    }
    std::vector<std::pair<QString, QByteArray>> encoded;
    for (const QByteArray& b : inputs)
        encoded.emplace_back(Base64::encodeBytes(b, Base64::ORDERED), b);
    // Pairs sort by their encoded text first. Every input is 9 bytes, three full groups, so no
    // padding takes part in the comparison.
    std::sort(encoded.begin(), encoded.end());
    for (size_t i = 1; i < encoded.size(); ++i)
        EXPECT_LE(encoded[i - 1].second, encoded[i].second);
}

TEST(Base64Decode, WhiteSpacePaddingAndTrailingGroups)
{
    // Spaces, tabs, CR and LF between characters are skipped.
    EXPECT_EQ(Base64::decode(QStringLiteral(" Y W\tJ\r\nj ")), "abc");
    EXPECT_EQ(Base64::decode(QStringLiteral("YQ==")), "a");
    EXPECT_EQ(Base64::decode(QStringLiteral("YWI=")), "ab");
    // Everything after a completed padded group is ignored, even characters outside the alphabet.
    EXPECT_EQ(Base64::decode(QStringLiteral("YQ==YWJj*")), "a");
    // An incomplete trailing group is dropped.
    EXPECT_EQ(Base64::decode(QStringLiteral("YWJjYW")), "abc");
    // Empty text decodes to empty bytes; it is not refused.
    EXPECT_EQ(Base64::decode(QStringLiteral("")), "");
    const QByteArray raw = "..YWJj..";
    // Offset 2 and length 4 read only "YWJj". The dots outside that part would otherwise be
    // refused.
    EXPECT_EQ(Base64::decode(raw, 2, 4, Base64::NO_OPTIONS), "abc");
}

TEST(Base64Decode, BadInputIsRefusedWithItsPosition)
{
    struct Case {
        const char* name;
        QByteArray input;
        const char* message;
    };
    // Each message gives the position in the input and the offending byte's decimal value.
    const Case cases[] = {
        {"asterisk", "YW*j", "Bad Base64 input character at 2: 42(decimal)"},
        {"DEL", bytesOf({'Y', 'W', 127, 'j'}), "Bad Base64 input character at 2: 127(decimal)"},
        // 0xC1 must not be read as 'A' (0x41) by dropping its high bit.
        {"high bit", bytesOf({'Y', 'W', 0xc1, 'j'}), "Bad Base64 input character at 2: 193(decimal)"},
        {"0xFF", bytesOf({0xff, 'W', 'J', 'j'}), "Bad Base64 input character at 0: 255(decimal)"},
        {"vertical tab", bytesOf({'Y', 11, 'W', 'J', 'j'}), "Bad Base64 input character at 1: 11(decimal)"},
        {"padding first", "=AAA", "Bad Base64 padding at 0"},
        {"padding second", "YWJjA===", "Bad Base64 padding at 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message =
            refusalOf([&](QString& why) { return Base64::decode(c.input, 0, c.input.size(), 0, why); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Text with characters outside ASCII is refused too (their UTF-8 bytes are all >= 128).
    const QString accented = QStringLiteral("YW\u00c1j");
    // U+00C1 is at index 2. Its UTF-8 bytes are all 128 or above, so neither can pass for an ASCII
    // letter.
    EXPECT_NE(refusalOf([&](QString& why) {
                  return Base64::decode(accented, Base64::NO_OPTIONS, Base64::MAX_GUNZIPPED_SIZE, why);
              }).find("Bad Base64 input character at 2"),
              std::string::npos);
    // Offset 3 plus length 2 ends at 5, past the 4 bytes given.
    EXPECT_NE(refusalOf([](QString& why) { return Base64::decode(QByteArray("abcd"), 3, 2, 0, why); }), "");
}

TEST(Base64Gzip, CompressedDataDecodesTransparently)
{
    QByteArray text;
    for (int i = 0; i < 500; ++i)
        text += "key" + QByteArray::number(i) + "=value\n";
    const QString packed = Base64::encodeBytes(text, Base64::GZIP);
    // The byte-array overload returns the compressed bytes unchanged, which the gzip magic 1f 8b
    // below confirms. The QString overload at the next check unpacks them.
    const QByteArray raw = Base64::decode(packed.toUtf8(), 0, packed.toUtf8().size(), 0).value();
    ASSERT_GE(raw.size(), 4);
    EXPECT_EQ(uchar(raw[0]), 0x1f);
    EXPECT_EQ(uchar(raw[1]), 0x8b);
    // The repetitive text must shrink below a quarter of its size.
    EXPECT_LT(raw.size(), text.size() / 4);
    EXPECT_EQ(Base64::decode(packed), text);
    // Options do not switch decompression off.
    EXPECT_EQ(Base64::decode(Base64::encodeBytes(text, Base64::GZIP | Base64::URL_SAFE), Base64::URL_SAFE), text);
}

TEST(Base64Gzip, DataThatOnlyLooksLikeGzipIsKept)
{
    // Decompressing this fails, and decoding then returns the bytes as they are instead of
    // refusing them.
    const QByteArray fake = bytesOf({0x1f, 0x8b, 0x00, 0x00, 0x41});
    EXPECT_EQ(Base64::decode(Base64::encodeBytes(fake)), fake);
    const QByteArray gz = Base64::gzip(QByteArray(1000, 'q'));
    // Cutting 3 bytes off the trailer leaves a stream that does not unpack, so it is kept as is.
    const QByteArray truncated = gz.left(gz.size() - 3);
    EXPECT_EQ(Base64::decode(Base64::encodeBytes(truncated)), truncated);
    // Two members read as one stream; junk after the last member is ignored.
    EXPECT_EQ(Base64::gunzip(Base64::gzip("one ") + Base64::gzip("two") + "junk").value(), "one two");
}

TEST(Base64Gzip, DecompressedSizeIsBounded)
{
    const QByteArray gz = Base64::gzip(QByteArray(1000, '\0'));
    EXPECT_EQ(Base64::gunzip(gz, 1000).value().size(), 1000);
    // Unlike decode, gunzip throws its refusal.
    const std::string message = errorOf([&] { Base64::gunzip(gz, 999); });
    EXPECT_NE(message.find("exceeds the limit of 999 bytes"), std::string::npos) << message;
}

TEST(Base64Gzip, DecodeRefusesABombOverTheDefaultLimit)
{
    // About 256 KiB of gzip that would expand to one byte over 256 MiB.
    z_stream zs{};
    // A windowBits value of 16 + MAX_WBITS makes zlib write a gzip header and trailer. The fastest
    // level keeps the test quick.
    ASSERT_EQ(deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray gz;
    // Output is collected 64 KiB at a time.
    std::vector<char> chunk(1 << 16);
    // Feeds one input block and deflates until a pass leaves room in the output chunk, which means
    // all pending output has been drained.
    auto pump = [&](const char* data, uInt size, int flush) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zs.avail_in = size;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            gz.append(chunk.data(), qsizetype(chunk.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    // 256 blocks of 1 MiB are 268435456 bytes. The single byte added with Z_FINISH makes
    // 268435457, one over the default limit named in the message.
    for (int i = 0; i < 256; ++i)
        pump(zeros.constData(), uInt(zeros.size()), Z_NO_FLUSH);
    pump(zeros.constData(), 1, Z_FINISH);
    deflateEnd(&zs);

    const std::string message = refusalOf([&](QString& why) {
        return Base64::decode(Base64::encodeBytes(gz), Base64::NO_OPTIONS, Base64::MAX_GUNZIPPED_SIZE, why);
    });
    EXPECT_NE(message.find("exceeds the limit of 268435456 bytes"), std::string::npos) << message;
}

TEST(Base64Blob, StringBlobBytes)
{
    // The blob for "A" is the four header bytes, type 0x74, a two-byte length of 1, then the
    // character.
    EXPECT_EQ(Base64::encodeObject(QStringLiteral("A")), "rO0ABXQAAUE=");
    EXPECT_EQ(Base64::decodeToObject(QStringLiteral("rO0ABXQAAUE=")), "A");
    // A null QString serialises like an empty one, with a length of 0.
    EXPECT_EQ(Base64::serialiseString(QString()), bytesOf({0xac, 0xed, 0x00, 0x05, 0x74, 0x00, 0x00}));

    // U+0000 is two bytes, a character above U+FFFF two 3-byte surrogate codes.
    const QString nul(QChar(0));
    EXPECT_EQ(Base64::serialiseString(nul), bytesOf({0xac, 0xed, 0x00, 0x05, 0x74, 0x00, 0x02, 0xc0, 0x80}));
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The length field is 6: two surrogate codes of 3 bytes each.
    EXPECT_EQ(Base64::serialiseString(grin),
              bytesOf({0xac, 0xed, 0x00, 0x05, 0x74, 0x00, 0x06, 0xed, 0xa0, 0xbd, 0xed, 0xb8, 0x80}));

    const QString mixed = QStringLiteral("a") + nul + QStringLiteral("b\u00e9\u4e2d") + grin
        + QStringLiteral("\nkey=value");
    EXPECT_EQ(Base64::decodeToObject(Base64::encodeObject(mixed)), mixed);
    // A lone surrogate survives too.
    const QString lone(QChar(0xd800));
    // A lone surrogate is written as its own 3-byte code, so it round-trips.
    EXPECT_EQ(Base64::decodeToObject(Base64::encodeObject(lone)), lone);
}

TEST(Base64Blob, LongStringsUseTheLongForm)
{
    // 65535 bytes of modified UTF-8 still fit the short form; one more byte does not.
    const QString shortest = QString(65533, 'x') + QStringLiteral("\u00e9");
    const QByteArray s = Base64::serialiseString(shortest);
    EXPECT_EQ(s.size(), 4 + 3 + 65535);
    EXPECT_EQ(uchar(s[4]), 0x74);

    // Type 0x7c is followed by an eight-byte big-endian length, here 0x10000 = 65536.
    const QString longest(32768, QChar(0xe9)); // 32768 characters, 65536 bytes
    const QByteArray l = Base64::serialiseString(longest);
    ASSERT_EQ(l.size(), 4 + 9 + 65536);
    EXPECT_EQ(l.mid(4, 9), bytesOf({0x7c, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}));

    const QString text = QString(70000, 'y') + QChar(0) + QStringLiteral("end");
    const QString blob = Base64::encodeObject(text);
    // A blob this long spans several 76-character lines, and decoding has to skip the feeds.
    EXPECT_TRUE(blob.contains('\n'));
    EXPECT_EQ(Base64::decodeToObject(blob), text);
}

TEST(Base64Blob, GzippedBlobs)
{
    EXPECT_EQ(Base64::decodeToObject(Base64::encodeObject(QStringLiteral("hello"), Base64::GZIP)), "hello");
    // Written by another gzip implementation, with 76-character lines.
    const QString blob = QString::fromLatin1(testsupport::readFixture("codec/gzip-settings-blob.txt"));
    EXPECT_EQ(Base64::decodeToObject(blob), "Gzipped settings\nline=2");
}

TEST(Base64Blob, BlobsThatAreNotAStringAreRefused)
{
    // The magic and version bytes that serialiseString writes first.
    const QByteArray head = bytesOf({0xac, 0xed, 0x00, 0x05});
    struct Case {
        const char* name;
        QByteArray stream;
        const char* message;
    };
    // The two long-length cases show the eight-byte length is read as an unsigned 64-bit value and
    // is not truncated to 32 bits, so 4 GiB is refused instead of being read as 0.
    const Case cases[] = {
        {"empty", QByteArray(), "truncated"},
        {"no header", bytesOf({0xac, 0xed, 0x00}), "truncated"},
        {"wrong magic", bytesOf({0xca, 0xfe, 0x00, 0x05, 0x74, 0x00, 0x00}), "not a serialised object"},
        {"wrong version", bytesOf({0xac, 0xed, 0x00, 0x04, 0x74, 0x00, 0x00}), "unsupported stream version 4"},
        {"no object", head, "no object"},
        {"object record", head + bytesOf({0x73, 0x72}), "does not hold a string: type code 0x73"},
        {"null", head + bytesOf({0x70}), "does not hold a string: type code 0x70"},
        {"short length cut", head + bytesOf({0x74, 0x00}), "string length is incomplete"},
        {"short string cut", head + bytesOf({0x74, 0x00, 0x05, 'a', 'b'}), "needs 5 bytes, only 2 remain"},
        {"long length cut", head + bytesOf({0x7c, 0, 0, 0}), "string length is incomplete"},
        {"long length oversized", head + bytesOf({0x7c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'}),
         "needs 18446744073709551615 bytes, only 1 remain"},
        {"long length 4 GiB", head + bytesOf({0x7c, 0, 0, 0, 1, 0, 0, 0, 0, 'a'}), "needs 4294967296 bytes"},
        {"bad continuation", head + bytesOf({0x74, 0x00, 0x02, 0xc3, 0x41}), "malformed modified UTF-8 at byte 1"},
        {"cut sequence", head + bytesOf({0x74, 0x00, 0x02, 0xe4, 0xb8}), "malformed modified UTF-8 at byte 2"},
        {"four-byte lead", head + bytesOf({0x74, 0x00, 0x04, 0xf0, 0x9f, 0x98, 0x80}),
         "malformed modified UTF-8 at byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message =
            refusalOf([&](QString& why) { return Base64::decodeToObject(Base64::encodeBytes(c.stream), why); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Bad Base64 is refused before any stream parsing takes place.
    EXPECT_NE(refusalOf([](QString& why) { return Base64::decodeToObject(QStringLiteral("rO0A*XQAAUE="), why); })
                  .find("Bad Base64 input"),
              std::string::npos);
}

// One-shot decoding never throws to its caller: what it refuses gives nothing, and one line on
// the error stream says why.
TEST(Base64Decode, ARefusalReturnsNothingAndWritesItsOneLine)
{
    // 1000 zeros, gzipped. Decoding refuses them only when given a limit below 1000.
    const QString bomb = Base64::encodeBytes(Base64::gzip(QByteArray(1000, '\0')));
    struct Case {
        const char* what;
        std::function<void()> decoding;
        const char* line;
    };
    // Each expected line ends in '\n': a refusal writes exactly one line.
    const Case cases[] = {
        {"a character outside the alphabet", [] { Base64::decode(QStringLiteral("YW*j")); },
         "Bad Base64 input character at 2: 42(decimal)\n"},
        {"a character of another alphabet", [] { Base64::decode(QStringLiteral("YW_j"), Base64::NO_OPTIONS); },
         "Bad Base64 input character at 2: 95(decimal)\n"},
        {"a byte array's part", [] { Base64::decode(QByteArray("YW\x80j"), 0, 4, 0); },
         "Bad Base64 input character at 2: 128(decimal)\n"},
        {"padding first", [] { Base64::decode(QStringLiteral("=AAA")); },
         "Bad Base64 padding at 0: a group needs at least two data characters\n"},
        {"a part outside the array", [] { Base64::decode(QByteArray("abcd"), 3, 2, 0); },
         "Base64: offset 3 and length 2 lie outside the 4 bytes given\n"},
        {"data that unpacks past its limit", [&] { Base64::decode(bomb, Base64::NO_OPTIONS, 999); },
         "gzip: decompressed data exceeds the limit of 999 bytes\n"},
        {"a settings blob with a bad character", [] { Base64::decodeToObject(QStringLiteral("rO0A*XQAAUE=")); },
         "Bad Base64 input character at 4: 42(decimal)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        // One-shot decoding catches its own errors, unlike gunzip and encodeBytes, which throw.
        EXPECT_NO_THROW(c.decoding());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // The result is nothing; what decodes writes nothing.
    testing::internal::CaptureStderr();
    // Stderr is captured and discarded here so the refusal lines do not clutter the output.
    EXPECT_FALSE(Base64::decode(QStringLiteral("YW*j")).has_value());
    EXPECT_FALSE(Base64::decode(QByteArray("abcd"), 3, 2, 0).has_value());
    EXPECT_FALSE(Base64::decodeToObject(QStringLiteral("rO0A*XQAAUE=")).has_value());
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    // A successful decode writes nothing to the error stream.
    EXPECT_EQ(Base64::decode(QStringLiteral("YWJj")), "abc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
