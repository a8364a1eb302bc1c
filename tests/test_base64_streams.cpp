// The Base64 stream filters against the one-shot codec, their errors, and the file helpers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "compat/Base64.h"
#include "compat/Base64InputStream.h"
#include "compat/Base64OutputStream.h"
#include "compat/IntMath.h"
#include "compat/Random.h"

using util::Base64;

namespace {

// Builds `length` bytes from the process random source, which the tests swap for a seeded one so
// the data repeats; each draw is scaled by 256 and truncated, so a draw of 0.5 gives byte 128.
QByteArray randomBytes(int length)
{
    QByteArray b;
    for (int k = 0; k < length; ++k) {
        const double draw = compat::mathRandom();
        b.append(char(compat::jtrunc(draw * 256)));
    }
    return b;
}

// Pushes the input through an encoding or decoding OutputStream into a memory buffer, `chunk`
// bytes per write, so group boundaries fall at different places from call to call; the sink is
// read only after close(), so anything the stream holds until closing is included.
QByteArray throughOutput(const QByteArray& input, int options, int chunk = 1)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    Base64::OutputStream out(sink, options);
    // mid() clips the last piece: 7 bytes in chunks of 3 are written as 3, 3 and 1.
    for (qsizetype i = 0; i < input.size(); i += chunk)
        out.write(input.mid(i, chunk));
    out.close();
    return sink.data();
}

// The input is taken by value because the QBuffer keeps a pointer to it, so the byte array must
// outlive the buffer; the local copy does.
QByteArray throughInput(QByteArray input, int options)
{
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    Base64::InputStream in(source, options);
    QByteArray got;
    char buffer[7]; // odd size: groups straddle reads
    // Stops on the first read that gives 0 or less, so an error return ends the loop the same way
    // as the end of the data.
    for (qsizetype n; (n = in.read(buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    return got;
}

// Runs `fn` and returns the text of a Base64::Error, or an empty string if nothing was thrown, so
// callers compare against "" to require a throw; other exception types are not caught and fail the
// test.
std::string errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Base64::Error& e) {
        return e.what();
    }
    return {};
}

} // namespace

// Checks all four stream paths (output and input filters, encoding and decoding) against the
// one-shot encodeBytes for every length from 0 to 300 under each option; write sizes vary with the
// length, so length 7 is encoded in chunks of 3 and decoded in chunks of 2.
TEST(Base64Streams, MatchOneShotCodecForEveryLength)
{
    // Seed 19 fixes the random bytes, so a failure repeats with the same data.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(19));
    for (int options : {Base64::NO_OPTIONS, Base64::DONT_BREAK_LINES, Base64::URL_SAFE, Base64::ORDERED}) {
        for (int length = 0; length <= 300; ++length) {
            SCOPED_TRACE(testing::Message() << "options " << options << ", length " << length);
            const QByteArray bytes = randomBytes(length);
            // The one-shot encoder returns a QString; converting it to bytes lets it be compared
            // with the streams' byte output.
            const QByteArray text = Base64::encodeBytes(bytes, options).toLatin1();
            EXPECT_EQ(throughOutput(bytes, options | Base64::ENCODE, 1 + length % 5), text);
            EXPECT_EQ(throughInput(bytes, options | Base64::ENCODE), text);
            EXPECT_EQ(throughOutput(text, options | Base64::DECODE, 1 + length % 3), bytes);
            EXPECT_EQ(throughInput(text, options | Base64::DECODE), bytes);
        }
    }
}

// The filter decoders skip space, tab, CR and LF between characters and ignore everything after
// the group that holds padding; the block decoder tested below expects a different result for this
// same text.
TEST(Base64Streams, DecodingSkipsWhiteSpaceAndStopsAfterPadding)
{
    const QByteArray text = " YW\tJj\r\nYQ==ZZZZ";
    EXPECT_EQ(throughOutput(text, Base64::DECODE), QByteArray("abca"));
    EXPECT_EQ(throughInput(text, Base64::DECODE), QByteArray("abca"));
}

TEST(Base64Streams, ErrorTexts)
{
    // The invalid-character text is shared by both filters, but padding errors are worded
    // differently by the output and input filters, and each text is checked exactly.
    EXPECT_EQ(errorOf([] { throughOutput("YW*j", Base64::DECODE); }), "Invalid character in Base64 data.");
    // Six characters leave a last group of only two, which the output filter refuses as unpadded.
    EXPECT_EQ(errorOf([] { throughOutput("YWJjYQ", Base64::DECODE); }), "Base64 input not properly padded.");
    EXPECT_EQ(errorOf([] { throughInput("YWJjYQ", Base64::DECODE); }), "Improperly padded Base64 input.");
    EXPECT_EQ(errorOf([] { throughInput("YW*j", Base64::DECODE); }), "Invalid character in Base64 data.");
    // A group cannot start with padding.
    EXPECT_EQ(errorOf([] { throughInput("=AAA", Base64::DECODE); }), "Improperly padded Base64 input.");
}

// Bytes written while suspended go straight to the sink; the expected text shows the pending
// two-byte group finished with padding before the raw bytes, and a fresh group started after
// resuming.
TEST(Base64Streams, SuspendedEncodingPassesBytesThrough)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    Base64::OutputStream out(sink, Base64::ENCODE);
    out.write("ab");
    out.suspendEncoding();
    out.write("<raw>");
    out.resumeEncoding();
    out.write("abc");
    out.close();
    EXPECT_EQ(sink.data(), QByteArray("YWI=<raw>YWJj"));
}

// A QBuffer opened read-only refuses writes; the test expects write() itself to throw a
// Base64::Error with some text, since three bytes make a whole group.
TEST(Base64Streams, AFailingDeviceIsReported)
{
    QBuffer sink;
    sink.open(QIODevice::ReadOnly); // not writable
    Base64::OutputStream out(sink, Base64::ENCODE);
    EXPECT_NE(errorOf([&] { out.write("abc"); }), "");
}

// Round-trips 10000 random bytes through each file helper; the bool helpers report success, the
// optional ones carry the result.
TEST(Base64Files, RoundTripsThroughFiles)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = randomBytes(10000);
    const QString raw = dir.filePath("raw.bin"), text = dir.filePath("text.txt"), back = dir.filePath("back.bin");

    ASSERT_TRUE(Base64::encodeToFile(bytes, text));
    // Only checked to give a value; its contents are not compared.
    const auto encoded = Base64::encodeFromFile(text); // encoding the text file itself
    ASSERT_TRUE(encoded.has_value());
    const auto decoded = Base64::decodeFromFile(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, bytes);

    // Chains the helpers: raw bytes are written by decoding their own text, then encoded file to
    // file and decoded back, and the final file must equal the original bytes.
    ASSERT_TRUE(Base64::decodeToFile(Base64::encodeBytes(bytes), raw));
    ASSERT_TRUE(Base64::encodeFileToFile(raw, text));
    ASSERT_TRUE(Base64::decodeFileToFile(text, back));
    QFile f(back);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// Failed helpers return false or an empty optional and fill `error`; a failed decode must not
// touch an existing target, so the helper may not truncate it before decoding succeeds.
TEST(Base64Files, FailuresAreReportedAndLeaveNoPartFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("out.bin");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QString error;
    // Bad text: the earlier file stays as it was.
    EXPECT_FALSE(Base64::decodeToFile("YWJj*", target, &error));
    EXPECT_NE(error, "");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old content"));

    // Cleared so each check sees only the text of the helper just called.
    error.clear();
    EXPECT_FALSE(Base64::decodeFromFile(dir.filePath("missing.txt"), &error).has_value());
    EXPECT_TRUE(error.startsWith("Error decoding from file ")) << error.toStdString();
    error.clear();
    EXPECT_FALSE(Base64::encodeFromFile(dir.filePath("missing.txt"), &error).has_value());
    EXPECT_TRUE(error.startsWith("Error encoding from file ")) << error.toStdString();

    // A truncated text file is a failure, not a shorter success.
    const QString cut = dir.filePath("cut.txt");
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // The second line holds only three characters, an unfinished group, so the decode must fail
    // rather than return the first six characters' worth of bytes.
    c.write("YWJjZGVm\nYWJ");
    c.close();
    EXPECT_FALSE(Base64::decodeFileToFile(cut, dir.filePath("x.bin"), &error));
    // No partial output file may remain after the failed decode.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.bin")));
    // A folder that does not exist cannot be written to.
    EXPECT_FALSE(Base64::encodeToFile("abc", dir.filePath("no/such/dir/out.txt"), &error));
}

namespace {

// A pipe-like source: sequential, and each read gives at most a few bytes, as a FIFO may.
class TricklingDevice : public QIODevice {
public:
    // Serves `data` at most `step` bytes per read and reports itself sequential, so readers cannot
    // seek and must keep reading until a read returns 0; it opens itself read-only on
    // construction.
    TricklingDevice(QByteArray data, qint64 step) : data_(std::move(data)), step_(step) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Gives the smallest of the caller's room, the step and what is left: 13 bytes with step 5
        // are served as 5, 5, 3 and then 0 at the end.
        const qint64 n = std::min({max, step_, qint64(data_.size()) - pos_});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    // Writes are refused with -1; the device is a source only.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    // Offset of the next byte not yet served.
    qint64 pos_ = 0;
};

// With `step` above 0 the input trickles through a TricklingDevice, otherwise a QBuffer gives it
// whole; each device lives only inside its branch, so encodeStream must finish with it there.
QByteArray encodeStreamed(const QByteArray& bytes, int options, qint64 step = 0)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    if (step > 0) {
        TricklingDevice in(bytes, step);
        Base64::encodeStream(in, sink, options);
    } else {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Base64::encodeStream(in, sink, options);
    }
    return sink.data();
}

QByteArray decodeStreamed(const QByteArray& text, int options = Base64::NO_OPTIONS, qint64 step = 0)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    if (step > 0) {
        TricklingDevice in(text, step);
        Base64::decodeStream(in, sink, options);
    } else {
        QBuffer in;
        in.setData(text);
        in.open(QIODevice::ReadOnly);
        Base64::decodeStream(in, sink, options);
    }
    return sink.data();
}

} // namespace

TEST(Base64BlockStreams, GiveTheOneShotTextAcrossBlockSeams)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(23));
    // The encoder's block is 8192 lines of 57 bytes; lengths around one and two blocks cross its seams.
    const qsizetype block = 57 * 8192;
    // Every length listed below is a prefix of this one buffer; with a block of 466944 bytes,
    // lengths block-1, block and block+1 straddle the first seam.
    const QByteArray big = randomBytes(int(2 * block + 60));
    for (int options : {Base64::NO_OPTIONS, Base64::DONT_BREAK_LINES, Base64::URL_SAFE, Base64::ORDERED}) {
        for (qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(56), qsizetype(57), qsizetype(58),
                                 block - 1, block, block + 1, 2 * block + 59}) {
            SCOPED_TRACE(testing::Message() << "options " << options << ", length " << length);
            const QByteArray bytes = big.left(length);
            const QByteArray text = Base64::encodeBytes(bytes, options).toLatin1();
            EXPECT_EQ(encodeStreamed(bytes, options), text);
            EXPECT_EQ(decodeStreamed(text, options), bytes);
        }
    }
    // Short reads of a pipe fill the block before it is encoded: same line breaks.
    const QByteArray bytes = big.left(5000);
    const QByteArray text = Base64::encodeBytes(bytes).toLatin1();
    // Reads of 7 bytes for encoding and 5 for decoding must still give the one-shot text with its
    // line breaks in the same places.
    EXPECT_EQ(encodeStreamed(bytes, Base64::NO_OPTIONS, 7), text);
    EXPECT_EQ(decodeStreamed(text, Base64::NO_OPTIONS, 5), bytes);
}

// Unlike the filters, decodeStream keeps going after a padded group, so concatenated texts decode
// whole, and each refusal names the zero-based offset of the fault: in "YWJj*" the star sits at
// byte 4.
TEST(Base64BlockStreams, DecodingGoesOnAfterPaddingAndRefusesWithTheOffset)
{
    struct Case {
        const char* text;
        const char* decoded; // nullptr: refused
        const char* error;   // part of the refusal
    };
    const Case cases[] = {
        {"YQ==YmNk", "abcd", nullptr},             // concatenated texts decode whole
        {"YQ==\nYg==\n", "ab", nullptr},
        {" YW\tJj\r\nYQ==ZZZZ", "abcae\x96Y", nullptr},
        {"YWJj", "abc", nullptr},
        {"", "", nullptr},
        {" \n\t", "", nullptr},
        {"QQ=A", "A", nullptr},                    // padding third: one byte, as one-shot decoding gives
        {"YWJj*", nullptr, "Invalid character in Base64 data at byte 4 (code 42)."},
        {"YQ==\xc3\xa9", nullptr, "at byte 4 (code 195)"},
        {"YQ==Y", nullptr, "the text ends inside the group at byte 4."},
        {"YWJjYQ", nullptr, "the text ends inside the group at byte 4."},
        {"YQ===", nullptr, "the text ends inside the group at byte 4."},
        {"YWJj\n=AAA", nullptr, "the group at byte 5 has padding in its first two characters."},
        {"Y===", nullptr, "the group at byte 0 has padding"},
    };
    // Each accepted text is decoded both from a QBuffer and through 3-byte reads, which must
    // agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.decoded) {
            EXPECT_EQ(decodeStreamed(c.text), QByteArray(c.decoded));
            EXPECT_EQ(decodeStreamed(c.text, Base64::NO_OPTIONS, 3), QByteArray(c.decoded));
        } else {
            // The expected text only has to appear somewhere in the refusal.
            const std::string error = errorOf([&] { decodeStreamed(c.text); });
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // The offset counts across blocks.
    QByteArray text = Base64::encodeBytes(QByteArray(600000, 'x')).toLatin1();
    const qsizetype bad = text.size() - 10;
    text[bad] = '*';
    const std::string error = errorOf([&] { decodeStreamed(text); });
    // The trailing space keeps a longer number that starts with the same digits from matching.
    EXPECT_NE(error.find("at byte " + std::to_string(bad) + " "), std::string::npos) << error;
}

// DeviceError::writing tells which side failed: writes to the read-only buffer fail on the output
// side, and a buffer that was never opened fails on the input side before anything is written.
TEST(Base64BlockStreams, DeviceFailuresAreTold)
{
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly); // not writable
    QBuffer in;
    in.setData("YWJj");
    in.open(QIODevice::ReadOnly);
    try {
        Base64::decodeStream(in, readOnly);
        ADD_FAILURE() << "a failing output was not reported";
    } catch (const Base64::DeviceError& e) {
        EXPECT_TRUE(e.writing);
    }
    QBuffer closed; // not open: reading fails
    try {
        Base64::encodeStream(closed, readOnly);
        ADD_FAILURE() << "a failing input was not reported";
    } catch (const Base64::DeviceError& e) {
        EXPECT_FALSE(e.writing);
    }
}
