#include "compat/Base64.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

#include "compat/Base64InputStream.h"
#include "compat/Base64OutputStream.h"

#include <algorithm>
#include <functional>
#include <array>
#include <cstdint>
#include <string>
#include <zlib.h>

namespace util {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kOrdered[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

constexpr char kEquals = '=';
constexpr char kNewLine = '\n';

// Decoding table entries besides the 6-bit values.
constexpr int8_t kWhiteSpace = -5;
constexpr int8_t kEqualsSign = -1;
constexpr int8_t kInvalid = -9;

// Indexed by character codes 0 to 126; codes from 127 up are invalid and never looked up.
using DecodeTable = std::array<int8_t, 127>;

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

void checkRange(qsizetype size, qsizetype offset, qsizetype length)
{
    if (offset < 0 || length < 0 || offset > size || length > size - offset)
        throw Base64::Error("Base64: offset " + std::to_string(offset) + " and length " + std::to_string(length)
                            + " lie outside the " + std::to_string(size) + " bytes given");
}

QString encodePlain(const QByteArray& bytes, qsizetype offset, qsizetype length, int options)
{
    const char* alphabet = alphabetFor(options);
    const bool breakLines = (options & Base64::DONT_BREAK_LINES) == 0;
    const qsizetype groups = length / 3;
    const qsizetype rest = length % 3;
    // A line feed follows each full group that completes a 76-character line (19 groups).
    const qsizetype lineFeeds = breakLines ? groups / (Base64::MAX_LINE_LENGTH / 4) : 0;
    QByteArray out(groups * 4 + (rest ? 4 : 0) + lineFeeds, Qt::Uninitialized);

    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    char* dst = out.data();
    qsizetype lineLength = 0;
    for (qsizetype g = 0; g < groups; ++g, src += 3) {
        const uint32_t v = (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        *dst++ = alphabet[(v >> 18) & 0x3f];
        *dst++ = alphabet[(v >> 12) & 0x3f];
        *dst++ = alphabet[(v >> 6) & 0x3f];
        *dst++ = alphabet[v & 0x3f];
        lineLength += 4;
        if (breakLines && lineLength == Base64::MAX_LINE_LENGTH) {
            *dst++ = kNewLine;
            lineLength = 0;
        }
    }
    if (rest) {
        const uint32_t v = (uint32_t(src[0]) << 16) | (rest == 2 ? uint32_t(src[1]) << 8 : 0);
        *dst++ = alphabet[(v >> 18) & 0x3f];
        *dst++ = alphabet[(v >> 12) & 0x3f];
        *dst++ = rest == 2 ? alphabet[(v >> 6) & 0x3f] : kEquals;
        *dst++ = kEquals;
    }
    return QString::fromLatin1(out);
}

// Modified UTF-8: each UTF-16 unit on its own, U+0000 as two bytes, surrogates as three bytes each.
QByteArray toModifiedUtf8(const QString& text)
{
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
    return std::string{'0', 'x', digits[b >> 4], digits[b & 15]};
}

} // namespace

int Base64::decodingValue(unsigned char code, int options) noexcept
{
    const DecodeTable& table = tableFor(options);
    return code < table.size() ? table[code] : kInvalid;
}

const char* Base64::alphabet(int options) noexcept
{
    return alphabetFor(options);
}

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
    checkRange(bytes.size(), offset, length);
    if (options & GZIP) {
        const QByteArray packed = gzip(bytes.mid(offset, length));
        return encodePlain(packed, 0, packed.size(), options);
    }
    return encodePlain(bytes, offset, length, options);
}

QByteArray Base64::decode(const QByteArray& source, qsizetype offset, qsizetype length, int options)
{
    checkRange(source.size(), offset, length);
    const DecodeTable& table = tableFor(options);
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
            throw Error("Bad Base64 input character at " + std::to_string(i) + ": " + std::to_string(code)
                        + "(decimal)");
        group[groupPos] = value;
        groupChars[groupPos] = char(code);
        ++groupPos;
        if (groupPos < 4)
            continue;
        groupPos = 0;
        if (groupChars[0] == kEquals || groupChars[1] == kEquals)
            throw Error("Bad Base64 padding at " + std::to_string(i - 3)
                        + ": a group needs at least two data characters");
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

QByteArray Base64::decode(const QString& text, int options)
{
    const QByteArray encoded = text.toUtf8();
    QByteArray bytes = decode(encoded, 0, encoded.size(), options);
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0x1f
        && static_cast<unsigned char>(bytes[1]) == 0x8b) {
        // Data that merely looks like gzip is kept as decoded.
        if (std::optional<QByteArray> unpacked = gunzip(bytes))
            return std::move(*unpacked);
    }
    return bytes;
}

QString Base64::encodeObject(const QString& object, int options)
{
    return encodeBytes(serialiseString(object), options);
}

QString Base64::decodeToObject(const QString& text)
{
    return deserialiseString(decode(text));
}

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
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += slice - zs.avail_in;
        const qsizetype produced = qsizetype(sizeof chunk - zs.avail_out);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return std::nullopt; // corrupt, or the input ended inside a member
        if (produced > maxSize - out.size())
            throw Error("gzip: decompressed data exceeds the limit of " + std::to_string(maxSize) + " bytes");
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) {
            // Further members follow only when the rest starts like one; anything else is trailing junk.
            if (inSize - consumed >= 2 && in[consumed] == 0x1f && in[consumed + 1] == 0x8b) {
                inflateReset(&zs);
                continue;
            }
            return out;
        }
    }
}

// ---- file helpers ----

namespace {

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Writes what `produce` sends through a filter into path with an atomic save.
bool writeThroughFilter(const QString& path, int options, const std::function<void(Base64::OutputStream&)>& produce,
                        QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    try {
        Base64::OutputStream filter(file, options);
        produce(filter);
        filter.close();
    } catch (const Base64::Error& e) {
        file.cancelWriting();
        return fail(error, QStringLiteral("Error writing %1: %2").arg(path, QString::fromStdString(e.what())));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

// The whole file read through a filter; nothing when it cannot be read to its end.
std::optional<QByteArray> readThroughFilter(const QString& path, int options, const QString& failure, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, failure + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    const qint64 length = file.size();
    QByteArray out;
    try {
        Base64::InputStream filter(file, options);
        // Encoding grows the text by a third plus line feeds; decoding shrinks it.
        const qint64 expected = (options & Base64::ENCODE) ? std::max<qint64>(40, qint64(length * 1.4)) : length;
        out.reserve(static_cast<qsizetype>(std::min<qint64>(expected, std::numeric_limits<int32_t>::max())));
        char chunk[4096];
        for (;;) {
            const qsizetype n = filter.read(chunk, sizeof chunk);
            if (n < 0)
                break;
            out.append(chunk, n);
        }
    } catch (const Base64::Error& e) {
        fail(error, failure + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return std::nullopt;
    }
    // A read error, or a file that changed size while being encoded, is not a whole read.
    if (file.error() != QFileDevice::NoError || ((options & Base64::ENCODE) && file.pos() != length)) {
        fail(error, failure + QStringLiteral(": the file was not read to its end"));
        return std::nullopt;
    }
    return out;
}

} // namespace

bool Base64::encodeToFile(const QByteArray& bytes, const QString& path, QString* error)
{
    return writeThroughFilter(path, ENCODE, [&](OutputStream& out) { out.write(bytes); }, error);
}

bool Base64::decodeToFile(const QString& text, const QString& path, QString* error)
{
    return writeThroughFilter(path, DECODE, [&](OutputStream& out) { out.write(text.toUtf8()); }, error);
}

std::optional<QString> Base64::encodeFromFile(const QString& path, QString* error)
{
    const auto bytes = readThroughFilter(path, ENCODE, QStringLiteral("Error encoding from file ") + path, error);
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(*bytes);
}

std::optional<QByteArray> Base64::decodeFromFile(const QString& path, QString* error)
{
    const qint64 length = QFileInfo(path).size();
    if (length > std::numeric_limits<int32_t>::max()) {
        fail(error, QStringLiteral("File is too big for this convenience method (%1 bytes).").arg(length));
        return std::nullopt;
    }
    return readThroughFilter(path, DECODE, QStringLiteral("Error decoding from file ") + path, error);
}

bool Base64::encodeFileToFile(const QString& inPath, const QString& outPath, QString* error)
{
    const auto text = encodeFromFile(inPath, error);
    if (!text)
        return false;
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, file.errorString()));
    const QByteArray bytes = text->toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, file.errorString()));
    return true;
}

bool Base64::decodeFileToFile(const QString& inPath, const QString& outPath, QString* error)
{
    const auto bytes = decodeFromFile(inPath, error);
    if (!bytes)
        return false;
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, file.errorString()));
    if (file.write(*bytes) != bytes->size() || !file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(outPath, file.errorString()));
    return true;
}

} // namespace util
