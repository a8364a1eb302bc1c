/*
 * Converts bytes to and from Base64 text in three alphabets chosen by option flags, with optional
 * gzip packing through zlib, and wraps a string record in an object-stream header for settings.
 * One-shot work runs through encodeRaw and decodeRange. Their refusals are thrown as Base64::Error
 * and turned into an empty optional by refusedAsNothing at the public entry points. Streaming
 * works block by block over QIODevices and carries a partial group from one block to the next. The
 * file helpers route every path through streamToFile or streamFromFile, so failures come back as a
 * message with false or nothing. The encoder's block size and line breaking are chosen so that
 * streamed and one-shot text match.
 */
#include "compat/Base64.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "compat/OutputFile.h"

#include "compat/Base64InputStream.h"
#include "compat/Base64OutputStream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <zlib.h>

namespace util {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Its characters are in ascending code order, from '-' through '9', 'Z' and '_' to 'z'.
constexpr char kOrdered[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

constexpr char kEquals = '=';
constexpr char kNewLine = '\n';

// Decoding table entries besides the 6-bit values.
constexpr int8_t kWhiteSpace = -5;
constexpr int8_t kEqualsSign = -1;
constexpr int8_t kInvalid = -9;

// Indexed by character codes 0 to 126; codes from 127 up are invalid and never looked up.
using DecodeTable = std::array<int8_t, 127>;

// Every entry starts as kInvalid. Then each alphabet character maps to its index 0..63, and tab,
// line feed, carriage return, space and '=' get their markers. Being constexpr, the tables are
// built at compile time.
constexpr DecodeTable makeTable(const char* alphabet)
{
    DecodeTable t{};
    for (auto& v : t)
        v = kInvalid;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    t['\t'] = kWhiteSpace;
    t['\n'] = kWhiteSpace;
    t['\r'] = kWhiteSpace;
    t[' '] = kWhiteSpace;
    t['='] = kEqualsSign;
    return t;
}

constexpr DecodeTable kStandardTable = makeTable(kStandard);
constexpr DecodeTable kUrlSafeTable = makeTable(kUrlSafe);
constexpr DecodeTable kOrderedTable = makeTable(kOrdered);

// When both URL_SAFE and ORDERED are set, URL_SAFE wins; tableFor and wideTableFor use the same
// order, so encoding and decoding agree.
const char* alphabetFor(int options)
{
    if (options & Base64::URL_SAFE)
        return kUrlSafe;
    if (options & Base64::ORDERED)
        return kOrdered;
    return kStandard;
}

const DecodeTable& tableFor(int options)
{
    if (options & Base64::URL_SAFE)
        return kUrlSafeTable;
    if (options & Base64::ORDERED)
        return kOrderedTable;
    return kStandardTable;
}

// Written as length > size - offset so that offset + length is never computed. For example size
// 10, offset 8 and length 3 throws, because only 2 bytes remain.
void checkRange(qsizetype size, qsizetype offset, qsizetype length)
{
    if (offset < 0 || length < 0 || offset > size || length > size - offset)
        throw Base64::Error("Base64: offset " + std::to_string(offset) + " and length " + std::to_string(length)
                            + " lie outside the " + std::to_string(size) + " bytes given");
}

// Encoded size of `length` bytes: four characters per started group, and a line feed after every
// full 76-character line unless lines are not broken.
qsizetype encodedSize(qsizetype length, int options)
{
    // Example: 100 bytes give 33 full groups and 1 leftover byte, so 132 + 4 characters. 33 / 19
    // adds 1 line feed, for 137 in total. With 57 bytes the text ends in a line feed.
    const qsizetype groups = length / 3;
    const qsizetype lineFeeds = (options & Base64::DONT_BREAK_LINES) ? 0 : groups / (Base64::MAX_LINE_LENGTH / 4);
    return groups * 4 + (length % 3 ? 4 : 0) + lineFeeds;
}

// Encodes `length` bytes into dst (encodedSize bytes), starting at the beginning of a line.
void encodeRaw(const unsigned char* src, qsizetype length, int options, char* dst)
{
    const char* alphabet = alphabetFor(options);
    const bool breakLines = (options & Base64::DONT_BREAK_LINES) == 0;
    const qsizetype groups = length / 3;
    const qsizetype rest = length % 3;
    qsizetype lineLength = 0;
    for (qsizetype g = 0; g < groups; ++g, src += 3) {
        // Three bytes form one 24-bit value whose four 6-bit slices, highest first, index the
        // alphabet.
        const uint32_t v = (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        *dst++ = alphabet[(v >> 18) & 0x3f];
        *dst++ = alphabet[(v >> 12) & 0x3f];
        *dst++ = alphabet[(v >> 6) & 0x3f];
        *dst++ = alphabet[v & 0x3f];
        lineLength += 4;
        // A line feed follows each full group that completes a 76-character line (19 groups).
        if (breakLines && lineLength == Base64::MAX_LINE_LENGTH) {
            *dst++ = kNewLine;
            lineLength = 0;
        }
    }
    if (rest) {
        // One leftover byte gives two characters and "==", two give three characters and "=".
        // Missing bytes count as zero, so src[1] is read only when it exists.
        const uint32_t v = (uint32_t(src[0]) << 16) | (rest == 2 ? uint32_t(src[1]) << 8 : 0);
        *dst++ = alphabet[(v >> 18) & 0x3f];
        *dst++ = alphabet[(v >> 12) & 0x3f];
        *dst++ = rest == 2 ? alphabet[(v >> 6) & 0x3f] : kEquals;
        *dst++ = kEquals;
    }
}

QString encodePlain(const QByteArray& bytes, qsizetype offset, qsizetype length, int options)
{
    // The buffer is sized exactly, and every character written is ASCII, so Latin-1 reads it back
    // unchanged.
    QByteArray out(encodedSize(length, options), Qt::Uninitialized);
    encodeRaw(reinterpret_cast<const unsigned char*>(bytes.constData()) + offset, length, options, out.data());
    return QString::fromLatin1(out);
}

// Modified UTF-8: each UTF-16 unit on its own, U+0000 as two bytes, surrogates as three bytes each.
QByteArray toModifiedUtf8(const QString& text)
{
    // First pass: sizes only. U+0000 falls outside the one-byte range and so takes two bytes (0xC0
    // 0x80), so the output never holds a zero byte.
    qsizetype size = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        size += (u >= 0x0001 && u <= 0x007f) ? 1 : (u <= 0x07ff ? 2 : 3);
    }
    QByteArray out(size, Qt::Uninitialized);
    char* d = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0001 && u <= 0x007f) {
            *d++ = char(u);
        } else if (u <= 0x07ff) {
            *d++ = char(0xc0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3f));
        } else {
            *d++ = char(0xe0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3f));
            *d++ = char(0x80 | (u & 0x3f));
        }
    }
    return out;
}

// Decodes one-, two- and three-byte forms to single UTF-16 units, so surrogate pairs come back as
// written. A plain zero byte is also accepted. Lead bytes of longer forms, and stray continuation
// bytes, throw.
QString fromModifiedUtf8(const unsigned char* p, qsizetype n)
{
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    auto malformed = [&](qsizetype at) {
        return Base64::Error("Settings blob: malformed modified UTF-8 at byte " + std::to_string(at)
                             + " of the string");
    };
    auto continuation = [&](qsizetype at) {
        // Checks the bound before the read, so a sequence cut off at the end throws instead of
        // reading past n.
        if (at >= n || (p[at] & 0xc0) != 0x80)
            throw malformed(at);
        return char16_t(p[at] & 0x3f);
    };
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(char16_t(b)));
            i += 1;
        } else if ((b & 0xe0) == 0xc0) {
            const char16_t c1 = continuation(i + 1);
            out.append(QChar(char16_t(((b & 0x1f) << 6) | c1)));
            i += 2;
        } else if ((b & 0xf0) == 0xe0) {
            const char16_t c1 = continuation(i + 1);
            const char16_t c2 = continuation(i + 2);
            out.append(QChar(char16_t(((b & 0x0f) << 12) | (c1 << 6) | c2)));
            i += 3;
        } else {
            throw malformed(i);
        }
    }
    return out;
}

constexpr unsigned char kStreamMagic0 = 0xac;
constexpr unsigned char kStreamMagic1 = 0xed;
constexpr unsigned char kStreamVersion = 5;
constexpr unsigned char kTcString = 0x74;
constexpr unsigned char kTcLongString = 0x7c;

std::string hexByte(unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    // Uppercase two-digit form such as 0xAC, used in error messages.
    return std::string{'0', 'x', digits[b >> 4], digits[b & 15]};
}

} // namespace

int Base64::decodingValue(unsigned char code, int options) noexcept
{
    const DecodeTable& table = tableFor(options);
    // Codes from 127 up are outside the table and report kInvalid. Whitespace and '=' return their
    // negative markers, not 6-bit values.
    return code < table.size() ? table[code] : kInvalid;
}

const char* Base64::alphabet(int options) noexcept
{
    return alphabetFor(options);
}

// Returns the number of bytes written to out: 1 when the third character is '=', 2 when only the
// fourth is, else 3, and -1 when either of the first two is '='. Padded positions count as zero.
int Base64::decodeGroup(const unsigned char chars[4], int options, unsigned char out[3]) noexcept
{
    if (chars[0] == kEquals || chars[1] == kEquals)
        return -1;
    const DecodeTable& table = tableFor(options);
    auto value = [&](int i) { return chars[i] == kEquals ? 0u : uint32_t(table[chars[i]]); };
    const uint32_t v = (value(0) << 18) | (value(1) << 12) | (value(2) << 6)
        | (chars[2] == kEquals ? 0u : value(3));
    out[0] = static_cast<unsigned char>(v >> 16);
    if (chars[2] == kEquals)
        return 1;
    out[1] = static_cast<unsigned char>(v >> 8);
    if (chars[3] == kEquals)
        return 2;
    out[2] = static_cast<unsigned char>(v);
    return 3;
}

QString Base64::encodeBytes(const QByteArray& bytes, int options)
{
    return encodeBytes(bytes, 0, bytes.size(), options);
}

QString Base64::encodeBytes(const QByteArray& bytes, qsizetype offset, qsizetype length, int options)
{
    // With GZIP the chosen range is packed first and the packed bytes are encoded whole, so offset
    // and length never apply to the packed data.
    checkRange(bytes.size(), offset, length);
    if (options & GZIP) {
        const QByteArray packed = gzip(bytes.mid(offset, length));
        return encodePlain(packed, 0, packed.size(), options);
    }
    return encodePlain(bytes, offset, length, options);
}

namespace {

// One-shot decoding of part of an encoded byte array; throws Base64::Error on what it refuses.
QByteArray decodeRange(const QByteArray& source, qsizetype offset, qsizetype length, int options)
{
    checkRange(source.size(), offset, length);
    const DecodeTable& table = tableFor(options);
    // Four characters give at most three bytes, so length * 3 / 4 is enough; whitespace and
    // padding only make the output shorter, and truncate trims it.
    QByteArray out(length * 3 / 4, Qt::Uninitialized);
    char* dst = out.data();
    qsizetype outLength = 0;

    int8_t group[4];
    char groupChars[4];
    int groupPos = 0;
    for (qsizetype i = offset; i < offset + length; ++i) {
        const auto code = static_cast<unsigned char>(source[i]);
        // Codes from 127 up are not Base64 whatever their low bits are.
        const int8_t value = code < table.size() ? table[code] : kInvalid;
        if (value == kWhiteSpace)
            continue;
        if (value == kInvalid)
            throw Base64::Error("Bad Base64 input character at " + std::to_string(i) + ": " + std::to_string(code)
                                + "(decimal)");
        group[groupPos] = value;
        groupChars[groupPos] = char(code);
        ++groupPos;
        if (groupPos < 4)
            continue;
        groupPos = 0;
        if (groupChars[0] == kEquals || groupChars[1] == kEquals)
            throw Base64::Error("Bad Base64 padding at " + std::to_string(i - 3)
                                + ": a group needs at least two data characters");
        // The stored value for '=' is -1, so padded positions are masked out here instead of being
        // shifted in.
        const uint32_t v = (uint32_t(group[0]) << 18) | (uint32_t(group[1]) << 12)
            | (groupChars[2] == kEquals ? 0 : uint32_t(group[2]) << 6)
            | (groupChars[2] == kEquals || groupChars[3] == kEquals ? 0 : uint32_t(group[3]));
        dst[outLength++] = char(v >> 16);
        if (groupChars[2] != kEquals) {
            dst[outLength++] = char(v >> 8);
            if (groupChars[3] != kEquals)
                dst[outLength++] = char(v);
        }
        // A group that ends with padding ends the data; whatever follows is ignored.
        if (groupChars[3] == kEquals)
            break;
    }
    out.truncate(outLength);
    return out;
}

// One-shot decoding of a text, gunzipped when it is gzip data; throws Base64::Error on what it
// refuses.
QByteArray decodeText(const QString& text, int options, qsizetype maxSize)
{
    // Characters outside ASCII become UTF-8 bytes from 0x80 up, which the table refuses.
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes = decodeRange(encoded, 0, encoded.size(), options);
    // 0x1f 0x8b begins a gzip member. gunzip throwing for going over maxSize is not caught here,
    // so the whole decode is refused.
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0x1f
        && static_cast<unsigned char>(bytes[1]) == 0x8b) {
        // Data that merely looks like gzip is kept as decoded.
        if (std::optional<QByteArray> unpacked = Base64::gunzip(bytes, maxSize))
            return std::move(*unpacked);
    }
    return bytes;
}

// A refusal of a one-shot decoding, which never throws to its caller: nothing, with the reason in
// `why` when the caller takes it, else on one line of the error stream.
template <typename Decoding>
auto refusedAsNothing(Decoding decoding, QString* why) -> std::optional<decltype(decoding())>
{
    // Any std::exception thrown by the decoding becomes an empty result; nothing leaves the
    // function as an exception.
    try {
        return decoding();
    } catch (const std::exception& e) {
        if (why)
            *why = QString::fromStdString(e.what());
        else
            std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> Base64::decode(const QString& text, int options, qsizetype maxSize)
{
    return refusedAsNothing([&] { return decodeText(text, options, maxSize); }, nullptr);
}

std::optional<QByteArray> Base64::decode(const QString& text, int options, qsizetype maxSize, QString& why)
{
    return refusedAsNothing([&] { return decodeText(text, options, maxSize); }, &why);
}

// The byte-range overloads decode only and never unpack gzip data.
std::optional<QByteArray> Base64::decode(const QByteArray& source, qsizetype offset, qsizetype length, int options)
{
    return refusedAsNothing([&] { return decodeRange(source, offset, length, options); }, nullptr);
}

std::optional<QByteArray> Base64::decode(const QByteArray& source, qsizetype offset, qsizetype length, int options,
                                         QString& why)
{
    return refusedAsNothing([&] { return decodeRange(source, offset, length, options); }, &why);
}

QString Base64::encodeObject(const QString& object, int options)
{
    return encodeBytes(serialiseString(object), options);
}

std::optional<QString> Base64::decodeToObject(const QString& text)
{
    // Uses the standard alphabet and the fixed MAX_GUNZIPPED_SIZE limit. The text is unpacked when
    // it holds gzip data and then read as one string record.
    return refusedAsNothing([&] { return deserialiseString(decodeText(text, NO_OPTIONS, MAX_GUNZIPPED_SIZE)); },
                            nullptr);
}

std::optional<QString> Base64::decodeToObject(const QString& text, QString& why)
{
    return refusedAsNothing([&] { return deserialiseString(decodeText(text, NO_OPTIONS, MAX_GUNZIPPED_SIZE)); },
                            &why);
}

// Layout: 4 header bytes, a type byte, a big-endian length of 2 bytes (up to 0xffff) or 8 bytes,
// then the modified UTF-8 bytes. A 3-byte string gives 10 bytes. 13 covers the longest header.
QByteArray Base64::serialiseString(const QString& text)
{
    const QByteArray utf = toModifiedUtf8(text);
    QByteArray out;
    out.reserve(utf.size() + 13);
    out.append(char(kStreamMagic0)).append(char(kStreamMagic1)).append('\0').append(char(kStreamVersion));
    if (utf.size() <= 0xffff) {
        out.append(char(kTcString));
        out.append(char(utf.size() >> 8)).append(char(utf.size()));
    } else {
        out.append(char(kTcLongString));
        const auto n = static_cast<uint64_t>(utf.size());
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char(n >> shift));
    }
    out.append(utf);
    return out;
}

// Checks run in stream order, and each one throws Error with its own reason. Only the first record
// is read, and bytes after the string are ignored.
QString Base64::deserialiseString(const QByteArray& stream)
{
    const auto* p = reinterpret_cast<const unsigned char*>(stream.constData());
    const qsizetype size = stream.size();
    if (size < 4)
        throw Error("Settings blob is truncated: " + std::to_string(size) + " bytes, no stream header");
    if (p[0] != kStreamMagic0 || p[1] != kStreamMagic1)
        throw Error("Settings blob is not a serialised object: it starts with " + hexByte(p[0]) + " "
                    + hexByte(p[1]) + " instead of 0xAC 0xED");
    if (p[2] != 0 || p[3] != kStreamVersion)
        throw Error("Settings blob has unsupported stream version " + std::to_string((p[2] << 8) | p[3]));
    if (size < 5)
        throw Error("Settings blob is truncated: no object after the stream header");
    const unsigned char type = p[4];
    qsizetype pos = 5;
    uint64_t length = 0;
    if (type == kTcString) {
        if (size - pos < 2)
            throw Error("Settings blob is truncated: the string length is incomplete");
        length = (uint64_t(p[pos]) << 8) | p[pos + 1];
        pos += 2;
    } else if (type == kTcLongString) {
        if (size - pos < 8)
            throw Error("Settings blob is truncated: the string length is incomplete");
        // Eight bytes, most significant first, as serialiseString writes them.
        for (int k = 0; k < 8; ++k)
            length = (length << 8) | p[pos + k];
        pos += 8;
    } else {
        throw Error("Settings blob does not hold a string: type code " + hexByte(type));
    }
    // The length field is checked against the data before anything is allocated from it.
    const auto remaining = static_cast<uint64_t>(size - pos);
    if (length > remaining)
        throw Error("Settings blob is truncated: the string needs " + std::to_string(length) + " bytes, only "
                    + std::to_string(remaining) + " remain");
    return fromModifiedUtf8(p + pos, static_cast<qsizetype>(length));
}

QByteArray Base64::gzip(const QByteArray& data)
{
    z_stream zs{};
    // 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of a zlib wrapper.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("gzip: cannot initialise the compressor");
    QByteArray out;
    char chunk[16384];
    qsizetype consumed = 0;
    int rc = Z_OK;
    do {
        // zlib counts in 32-bit units; feed large inputs in slices.
        const qsizetype slice = std::min<qsizetype>(data.size() - consumed, 1 << 30);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + consumed));
        zs.avail_in = static_cast<uInt>(slice);
        // Only the last slice gets Z_FINISH. Empty input takes one slice of 0 bytes with Z_FINISH
        // and still yields a complete, empty gzip member.
        const int flush = consumed + slice == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk);
            zs.avail_out = sizeof chunk;
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                throw Error("gzip: compression failed");
            }
            out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        } while (zs.avail_out == 0);
        consumed += slice;
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

std::optional<QByteArray> Base64::gunzip(const QByteArray& data, qsizetype maxSize)
{
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        throw Error("gzip: cannot initialise the decompressor");
    // Frees the inflate state on every return and throw below.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&zs};

    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype inSize = data.size();
    qsizetype consumed = 0;
    QByteArray out;
    char chunk[65536];
    for (;;) {
        const qsizetype slice = std::min<qsizetype>(inSize - consumed, 1 << 30);
        zs.next_in = const_cast<Bytef*>(in + consumed);
        zs.avail_in = static_cast<uInt>(slice);
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        // Each turn gives at most 64 KiB of output space; consumed advances only by the input that
        // inflate actually took, so leftover input is offered again.
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += slice - zs.avail_in;
        const qsizetype produced = qsizetype(sizeof chunk - zs.avail_out);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return std::nullopt; // corrupt, or the input ended inside a member
        // Written as a subtraction so the comparison cannot overflow; the chunk is refused before
        // it is appended, so out never exceeds maxSize.
        if (produced > maxSize - out.size())
            throw Error("gzip: decompressed data exceeds the limit of " + std::to_string(maxSize) + " bytes");
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            // Further members follow only when the rest starts like one; anything else is trailing junk.
            if (inSize - consumed >= 2 && in[consumed] == 0x1f && in[consumed + 1] == 0x8b) {
                // inflateReset keeps the decoded output and starts the next member from the
                // current input position.
                inflateReset(&zs);
                continue;
            }
            return out;
        }
    }
}

// ---- streaming in blocks ----

namespace {

// Whole lines of input per encoding block: the block ends at a line end, so every block encodes
// as if it stood alone and the joined text is the one-shot text.
constexpr qsizetype kLineBytes = Base64::MAX_LINE_LENGTH / 4 * 3;
constexpr qsizetype kEncodeBlock = kLineBytes * 8192; // about 450 KiB in, 600 KiB out
// 512 KiB of text per read. A group may be split across two blocks, so decodeStream keeps its
// state between them.
constexpr qsizetype kDecodeBlock = qsizetype(1) << 19;

// Decoding tables over all 256 byte values (codes from 127 up are invalid), so the hot loop
// needs no range check.
using WideTable = std::array<int8_t, 256>;

// Entries 127 to 255 stay kInvalid, so any byte can index the table directly.
constexpr WideTable widen(const DecodeTable& narrow)
{
    WideTable t{};
    for (auto& v : t)
        v = kInvalid;
    for (std::size_t i = 0; i < narrow.size(); ++i)
        t[i] = narrow[i];
    return t;
}

constexpr WideTable kStandardWide = widen(kStandardTable);
constexpr WideTable kUrlSafeWide = widen(kUrlSafeTable);
constexpr WideTable kOrderedWide = widen(kOrderedTable);

const WideTable& wideTableFor(int options)
{
    if (options & Base64::URL_SAFE)
        return kUrlSafeWide;
    if (options & Base64::ORDERED)
        return kOrderedWide;
    return kStandardWide;
}

// Fills buffer from the device up to length bytes (short only at the end of the data: pipes and
// FIFOs deliver what they have).
qsizetype readFully(QIODevice& in, char* buffer, qsizetype length)
{
    // Read errors throw DeviceError with false, which marks the input side for streamToFile.
    qsizetype got = 0;
    while (got < length) {
        const qint64 n = in.read(buffer + got, length - got);
        if (n < 0)
            throw Base64::DeviceError(false, in.errorString().toStdString());
        if (n == 0) {
            // A sequential device may have nothing yet without being at its end.
            if (in.isSequential() && !in.atEnd() && in.waitForReadyRead(-1))
                continue;
            break;
        }
        got += n;
    }
    return got;
}

void writeAll(QIODevice& out, const char* data, qsizetype length)
{
    // errno is cleared so that the cause read after a short write belongs to this write.
    errno = 0;
    if (out.write(data, length) != length) {
        const int cause = errno;
        throw Base64::DeviceError(true, OutputFile::errorText(out, cause).toStdString());
    }
}

} // namespace

// A full block is a whole number of 76-character lines, so each block ends with a line feed and
// the next starts a fresh line. Only the last, short block can hold a padded group. Output ends
// after a short or empty read.
void Base64::encodeStream(QIODevice& in, QIODevice& out, int options)
{
    std::vector<char> block(kEncodeBlock);
    std::vector<char> text(encodedSize(kEncodeBlock, options));
    for (;;) {
        const qsizetype n = readFully(in, block.data(), kEncodeBlock);
        if (n == 0)
            break;
        encodeRaw(reinterpret_cast<const unsigned char*>(block.data()), n, options, text.data());
        writeAll(out, text.data(), encodedSize(n, options));
        if (n < kEncodeBlock)
            break;
    }
}

void Base64::decodeStream(QIODevice& in, QIODevice& out, int options)
{
    const WideTable& table = wideTableFor(options);
    std::vector<char> block(kDecodeBlock);
    // Up to three bytes per four characters of the block, plus three for a group begun in the
    // previous block.
    std::vector<char> bytes(kDecodeBlock / 4 * 3 + 3);
    uint32_t values = 0;      // the 6-bit values of the group so far, first highest
    int count = 0;            // characters of the group so far
    int padAt = -1;           // index of the group's first "=", or -1
    qint64 groupStart = 0;    // byte offset of the group's first character
    qint64 offset = 0;        // byte offset of the block's first byte
    for (;;) {
        const qsizetype n = readFully(in, block.data(), kDecodeBlock);
        if (n == 0)
            break;
        const auto* p = reinterpret_cast<const unsigned char*>(block.data());
        char* dst = bytes.data();
        qsizetype i = 0;
        while (i < n) {
            // Whole groups of four alphabet characters: the common case, taken four at a time.
            if (count == 0) {
                while (i + 4 <= n) {
                    const int a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]], d = table[p[i + 3]];
                    // Whitespace, '=' and invalid characters all have negative entries, so one OR
                    // finds any of them, and the slower per-character path below takes over from
                    // that character.
                    if ((a | b | c | d) < 0)
                        break;
                    const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
                    *dst++ = char(v >> 16);
                    *dst++ = char(v >> 8);
                    *dst++ = char(v);
                    i += 4;
                }
                if (i == n)
                    break;
            }
            const unsigned char code = p[i];
            const int value = table[code];
            ++i;
            if (value == kWhiteSpace)
                continue;
            if (value == kInvalid)
                throw Error("Invalid character in Base64 data at byte " + std::to_string(offset + i - 1) + " (code "
                            + std::to_string(code) + ").");
            if (count == 0)
                groupStart = offset + i - 1;
            // '=' shifts in zero bits, so a group keeps its place in values whether it is padded
            // or not.
            if (value == kEqualsSign) {
                if (padAt < 0)
                    padAt = count;
                values <<= 6;
            } else {
                values = (values << 6) | uint32_t(value);
            }
            if (++count < 4)
                continue;
            // Example: with padAt 2 only the top byte is written, and with padAt 3 the top two
            // bytes are written.
            if (padAt == 0 || padAt == 1)
                throw Error("Improperly padded Base64 input: the group at byte " + std::to_string(groupStart)
                            + " has padding in its first two characters.");
            // As in one-shot decoding: padding third gives one byte, fourth two.
            *dst++ = char(values >> 16);
            if (padAt != 2) {
                *dst++ = char(values >> 8);
                if (padAt != 3)
                    *dst++ = char(values);
            }
            // Decoding goes on after a padded group with a fresh state.
            values = 0;
            count = 0;
            padAt = -1;
        }
        writeAll(out, bytes.data(), dst - bytes.data());
        offset += n;
        if (n < kDecodeBlock)
            break;
    }
    // Trailing whitespace is fine, but leftover characters of a group throw after the earlier
    // output has been written.
    if (count > 0)
        throw Error("Improperly padded Base64 input: the text ends inside the group at byte "
                    + std::to_string(groupStart) + ".");
}

// ---- file helpers ----

namespace {

// Stores the reason when the caller asked for one, and returns false so that callers can return it
// directly.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

using Streamer = void (*)(QIODevice&, QIODevice&, int);

// Streams `in` into the file at outPath. `failure` starts the message of a refusal of the data
// or of a failing input.
bool streamToFile(QIODevice& in, Streamer stream, int options, const QString& outPath, const QString& failure,
                  QString* error)
{
    OutputFile out(outPath);
    if (!out.open())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, out.errorString()));
    try {
        // A refusal or device error cancels the output instead of committing it. The writing flag
        // of DeviceError decides whether the message names the output path or the failing input.
        stream(in, out.device(), options);
    } catch (const Base64::DeviceError& e) {
        out.cancel();
        const QString cause = QString::fromStdString(e.what());
        return fail(error, e.writing ? QStringLiteral("Cannot write %1: %2").arg(outPath, cause)
                                     : failure + QStringLiteral(": ") + cause);
    } catch (const Base64::Error& e) {
        out.cancel();
        return fail(error, failure + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    if (!out.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, out.errorString()));
    return true;
}

// Streams the file at inPath into memory; nothing when it cannot be read or converted.
std::optional<QByteArray> streamFromFile(const QString& inPath, Streamer stream, int options, const QString& failure,
                                         QString* error)
{
    QFile file(inPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, failure + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // The converted data gathers in memory; its size is not bounded here.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        stream(file, buffer, options);
    } catch (const Base64::Error& e) {
        fail(error, failure + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return std::nullopt;
    }
    return buffer.data();
}

bool fileToFile(const QString& inPath, const QString& outPath, Streamer stream, int options, const QString& failure,
                QString* error)
{
    // The input first: a FIFO at the output is not opened (and its reader not woken) for nothing.
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, failure + QStringLiteral(": ") + in.errorString());
    return streamToFile(in, stream, options, outPath, failure, error);
}

bool bytesToFile(const QByteArray& bytes, const QString& path, Streamer stream, int options, QString* error)
{
    QBuffer in;
    // The bytes are read through a buffer device, so memory input takes the same streaming path as
    // files.
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return streamToFile(in, stream, options, path, QStringLiteral("Error writing ") + path, error);
}

} // namespace

bool Base64::encodeToFile(const QByteArray& bytes, const QString& path, QString* error)
{
    // NO_OPTIONS means the standard alphabet with a line feed after every 76 characters.
    return bytesToFile(bytes, path, &Base64::encodeStream, NO_OPTIONS, error);
}

bool Base64::decodeToFile(const QString& text, const QString& path, QString* error)
{
    // The text is converted to UTF-8 before decoding, so characters outside ASCII are refused as
    // invalid.
    return bytesToFile(text.toUtf8(), path, &Base64::decodeStream, NO_OPTIONS, error);
}

std::optional<QString> Base64::encodeFromFile(const QString& path, QString* error)
{
    const auto bytes =
        streamFromFile(path, &Base64::encodeStream, NO_OPTIONS, QStringLiteral("Error encoding from file ") + path, error);
    if (!bytes)
        return std::nullopt;
    // Encoder output is ASCII, so reading it as Latin-1 keeps every character.
    return QString::fromLatin1(*bytes);
}

std::optional<QByteArray> Base64::decodeFromFile(const QString& path, QString* error)
{
    // A path that cannot be read reports size 0 and passes this check; the open in streamFromFile
    // then fails with its own reason.
    const qint64 length = QFileInfo(path).size();
    if (length > std::numeric_limits<int32_t>::max()) {
        fail(error, QStringLiteral("File is too big for this convenience method (%1 bytes).").arg(length));
        return std::nullopt;
    }
    return streamFromFile(path, &Base64::decodeStream, NO_OPTIONS, QStringLiteral("Error decoding from file ") + path,
                          error);
}

bool Base64::encodeFileToFile(const QString& inPath, const QString& outPath, QString* error)
{
    return fileToFile(inPath, outPath, &Base64::encodeStream, NO_OPTIONS,
                      QStringLiteral("Error encoding from file ") + inPath, error);
}

bool Base64::decodeFileToFile(const QString& inPath, const QString& outPath, QString* error)
{
    return fileToFile(inPath, outPath, &Base64::decodeStream, NO_OPTIONS,
                      QStringLiteral("Error decoding from file ") + inPath, error);
}

} // namespace util
