/*
 * Decodes PNG files row by row straight into a BoxScaler, so a large picture is shrunk while it is
 * read and never held at full size. It also box-scales an existing QImage, and walks JPEG, GIF and
 * BMP files without decoding them to report their layout and whether their data ends early,
 * putting the device back where it was. A PNG goes through signature, IHDR, the chunks before the
 * picture (PLTE and tRNS kept, others skipped, unknown critical ones refused) and size checks
 * against maxDataBytes and against the IDAT bytes actually present. IdatStream then inflates the
 * IDAT chunks and checks each chunk's CRC, unfilter undoes each row's filter, and RowConverter
 * turns samples into the grey or premultiplied ARGB rows the scaler takes, pass by pass. A failure
 * gives a null QImage, with the reason in why when it is given.
 */
#include "model/ScanDecoding.h"

#include "model/BoxScaler.h"

#include <QRgb>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>
#include <zlib.h>

namespace mapgen::model::scan {

// why is written only when non-null; the null image returned lets callers write "return
// failed(...)".
QImage failed(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return {};
}

QString incompleteText()
{
    return QStringLiteral("The image data is incomplete: the file ends before the picture does.");
}

QString corruptText(const QString& detail)
{
    return QStringLiteral("The image data is corrupt (%1).").arg(detail);
}

namespace {

// Loops because QIODevice::read may return fewer bytes than asked. A result of 0 or -1 (end of
// data or error) fails, leaving whatever was read so far in the buffer.
bool readExact(QIODevice& device, void* to, qint64 bytes)
{
    char* at = static_cast<char*>(to);
    while (bytes > 0) {
        const qint64 got = device.read(at, bytes);
        if (got <= 0)
            return false;
        at += got;
        bytes -= got;
    }
    return true;
}

// A random-access device seeks, and only after checking that the target lies within size(); a
// sequential one is read and thrown away in pieces of at most 4096 bytes, so skipping 10000 bytes
// takes reads of 4096, 4096 and 1808.
bool skipBytes(QIODevice& device, qint64 bytes)
{
    if (!device.isSequential())
        return device.pos() + bytes <= device.size() && device.seek(device.pos() + bytes);
    char buffer[4096];
    while (bytes > 0) {
        const qint64 got = device.read(buffer, std::min<qint64>(bytes, sizeof buffer));
        if (got <= 0)
            return false;
        bytes -= got;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// PNG

struct Chunk {
    quint32 length = 0;
    std::array<char, 4> type{};
    // Compares the four type bytes exactly, case included, so "idat" does not match "IDAT".
    bool is(const char* t) const { return std::memcmp(type.data(), t, 4) == 0; }
    // A chunk a decoder must understand (its type begins with a capital).
    bool critical() const { return (type[0] & 0x20) == 0; }
};

// Eight bytes: a big-endian data length, then the four type bytes. A length with the top bit set
// is refused, so later int and qint64 arithmetic on it cannot go negative.
bool readChunkHeader(QIODevice& device, Chunk& chunk)
{
    uchar header[8];
    if (!readExact(device, header, 8))
        return false;
    chunk.length = qFromBigEndian<quint32>(header);
    std::memcpy(chunk.type.data(), header + 4, 4);
    return chunk.length <= 0x7fffffffu;
}

// The chunk's data and its checksum; false when the file ends first, the checksum fails in ok.
bool readChunkBody(QIODevice& device, const Chunk& chunk, QByteArray& body, bool& ok)
{
    // The length is at most 2^31 - 1 here; callers that keep a body cap it beforehand (PLTE and
    // tRNS at 768 bytes).
    body.resize(chunk.length);
    uchar crc[4];
    if (!readExact(device, body.data(), chunk.length) || !readExact(device, crc, 4))
        return false;
    // The CRC covers the type and the data but not the length, so it is seeded with the four type
    // bytes and then continued over the body.
    quint32 sum = quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.type.data()), 4));
    sum = quint32(crc32(sum, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    ok = sum == qFromBigEndian<quint32>(crc);
    return true;
}

// The picture data: the IDAT chunks' bytes, inflated on demand.
class IdatStream {
public:
    // The device must sit at the data of the IDAT chunk whose header was just read; firstLength is
    // that chunk's data length.
    IdatStream(QIODevice& device, quint32 firstLength)
        : device_(device)
        , left_(firstLength)
        , input_(64 * 1024)
    {
        // The running CRC of each IDAT chunk starts from its type bytes, as readChunkBody computes
        // it.
        crc_ = quint32(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
        // Raw inflating after the stream's header, read here: reading stops at the last row,
        // before the stream's closing checksum, which is then never looked at, so it is not kept.
        ready_ = inflateInit2(&z_, -15) == Z_OK;
    }
    ~IdatStream() { inflateEnd(&z_); }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    // Fills `bytes` bytes of inflated data; false, with the reason in error(), when it cannot.
    bool fill(uchar* to, size_t bytes)
    {
        // Any inflateInit2 failure is reported as a shortage of memory.
        if (!ready_) {
            error_ = QStringLiteral("There is not enough memory for the image.");
            return false;
        }
        z_.next_out = to;
        z_.avail_out = uInt(bytes);
        // Repeats until the whole request is filled, since one inflate call may give less than
        // asked for or stop for lack of input.
        while (z_.avail_out > 0) {
            // Once the deflate stream has ended no more data can come, so a row still wanted means
            // the picture is cut short.
            if (streamEnded_) {
                error_ = incompleteText();
                return false;
            }
            if (z_.avail_in == 0 && !refill())
                return false;
            // Raw inflating does not read the two zlib header bytes, so they are taken off the
            // input by hand first, one at a time, since they may span a refill.
            if (header_.size() < 2) {
                header_ += char(*z_.next_in++);
                --z_.avail_in;
                // Deflate, a window of at most 32 KB, no preset dictionary, its check bits right.
                if (header_.size() == 2
                    && ((uchar(header_[0]) & 0x0f) != 8 || (uchar(header_[0]) >> 4) > 7 || (uchar(header_[1]) & 0x20)
                        || (uchar(header_[0]) * 256 + uchar(header_[1])) % 31 != 0)) {
                    error_ = corruptText(QStringLiteral("its compressed data has no valid header"));
                    return false;
                }
                continue;
            }
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                streamEnded_ = true;
            } else if (result == Z_BUF_ERROR && z_.avail_in > 0) {
                error_ = corruptText(QStringLiteral("its compressed data does not decompress"));
                return false;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                // zlib's own message is used when it sets one, otherwise the numeric result.
                error_ = corruptText(z_.msg ? QString::fromLatin1(z_.msg) : QStringLiteral("zlib error %1").arg(result));
                return false;
            }
        }
        return true;
    }

    const QString& error() const { return error_; }

private:
    // More compressed bytes from the IDAT chunks; false at their end (the picture is then cut
    // short) or on a broken checksum.
    bool refill()
    {
        // A while loop, so IDAT chunks of zero length are passed over: each finished chunk's
        // stored CRC is compared with the running one, then the next header is read, and any chunk
        // type other than IDAT ends the picture data.
        while (left_ == 0) {
            uchar crc[4];
            if (!readExact(device_, crc, 4)) {
                error_ = incompleteText();
                return false;
            }
            if (qFromBigEndian<quint32>(crc) != crc_) {
                error_ = corruptText(QStringLiteral("a checksum of its picture data does not match"));
                return false;
            }
            Chunk next;
            if (!readChunkHeader(device_, next) || !next.is("IDAT")) {
                error_ = incompleteText();
                return false;
            }
            left_ = next.length;
            crc_ = quint32(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
        }
        // Reads at most 64 KB and never past the current chunk, so its CRC bytes are never handed
        // to inflate.
        const qint64 wanted = std::min<qint64>(left_, qint64(input_.size()));
        const qint64 got = device_.read(reinterpret_cast<char*>(input_.data()), wanted);
        if (got <= 0) {
            error_ = incompleteText();
            return false;
        }
        // The CRC grows over exactly the bytes read, which is what the check at the chunk's end
        // compares.
        crc_ = quint32(crc32(crc_, input_.data(), uInt(got)));
        left_ -= quint32(got);
        z_.next_in = input_.data();
        z_.avail_in = uInt(got);
        return true;
    }

    QIODevice& device_;
    quint32 left_;
    quint32 crc_ = 0;
    std::vector<uchar> input_;
    z_stream z_{};
    bool ready_ = false;
    bool streamEnded_ = false;
    // Filled by fill() before any inflating, then checked once both bytes are in.
    QByteArray header_; // the zlib header's two bytes
    QString error_;
};

// Picks whichever of left a, above b and upper-left c is closest to a + b - c, ties going to a and
// then b: with a = 10, b = 20, c = 15, p = 15 and c is chosen.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row's filter in place, given the row above (zeros for a pass's first row).
bool unfilter(int filter, uchar* __restrict row, const uchar* __restrict above, size_t bytes, size_t step)
{
    // Filters 0 to 4: none, left, above, average of the two, Paeth. step is the bytes of one whole
    // pixel (at least 1), so left always means the same channel of the previous pixel; an unknown
    // filter gives false.
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = step; i < bytes; ++i)
            row[i] = uchar(row[i] + row[i - step]);
        return true;
    case 2: {
        // Eight bytes at a time, each added on its own without carrying into the next.
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            quint64 a, b;
            std::memcpy(&a, row + i, 8);
            std::memcpy(&b, above + i, 8);
            constexpr quint64 kLow = 0x7f7f7f7f7f7f7f7fULL;
            // Masking each byte to its low 7 bits means adding them cannot carry into the next
            // byte (0x7F + 0x7F = 0xFE); the XOR then sets each top bit from a's and b's top bits
            // and the carry into it, giving each byte's sum mod 256, so 0x80 + 0x80 gives 0x00.
            const quint64 sum = ((a & kLow) + (b & kLow)) ^ ((a ^ b) & ~kLow);
            std::memcpy(row + i, &sum, 8);
        }
        for (; i < bytes; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    }
    case 3:
        // The first pixel has no left neighbour, which counts as 0, so only half the byte above is
        // added; the sums below are done in int and cannot overflow.
        for (size_t i = 0; i < std::min(step, bytes); ++i)
            row[i] = uchar(row[i] + (above[i] >> 1));
        for (size_t i = step; i < bytes; ++i)
            row[i] = uchar(row[i] + ((row[i - step] + above[i]) >> 1));
        return true;
    case 4:
        // For the first pixel Paeth gets left and upper-left of 0, so paeth(0, b, 0) gives b and
        // the byte above is simply added.
        for (size_t i = 0; i < std::min(step, bytes); ++i)
            row[i] = uchar(row[i] + above[i]);
        for (size_t i = step; i < bytes; ++i)
            row[i] = uchar(row[i] + paeth(row[i - step], above[i], above[i - step]));
        return true;
    default:
        return false;
    }
}

// Format fields from IHDR plus the PLTE and tRNS bodies; width and height stay 0 until the header
// passes its checks.
struct PngFormat {
    int width = 0;
    int height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    QByteArray palette;
    QByteArray transparency;

    // Samples per pixel: 1 for grey (0) and palette (3), 2 for grey with alpha (4), 3 for RGB (2),
    // 4 for RGBA (6).
    int channels() const { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }
    int bitsPerPixel() const { return channels() * depth; }
    // Rounded up to whole bytes: 10 pixels at 2 bits each make 20 bits, so 3 bytes.
    size_t rowBytes(int pixels) const { return (size_t(pixels) * size_t(bitsPerPixel()) + 7) / 8; }
    // Only the pairs of colour type and bit depth that PNG allows pass.
    bool valid() const
    {
        switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
        }
    }
};

// 16-bit samples are taken to 8 bits rounded (v / 257), as Qt converts them.
inline uint to8(uint v16)
{
    // Rounds v / 257: 65535 gives 255, 128 gives 0 and 129 gives 1, with no division.
    const uint t = v16 + 128;
    return (t - (t >> 8)) >> 8;
}

inline uint be16(const uchar* p)
{
    return uint(p[0]) << 8 | p[1];
}

// One unfiltered row of `pixels` pixels as the scaler takes it.
class RowConverter {
public:
    // Everything a row needs that depends only on the format is worked out once: the transparency
    // key, the premultiplied palette and the levels of grey for small depths.
    RowConverter(const PngFormat& format, BoxScaler::Kind kind)
        : f_(format)
        , kind_(kind)
    {
        const QByteArray& t = format.transparency;
        // The key is kept as the raw sample, before any scaling to 8 bits, and is compared against
        // raw samples; -1 never matches.
        if (format.colourType == 0 && t.size() >= 2) {
            greyKey_ = int(be16(reinterpret_cast<const uchar*>(t.constData())));
        } else if (format.colourType == 2 && t.size() >= 6) {
            // tRNS for RGB holds three 16-bit samples; like the grey key they are compared before
            // reduction to 8 bits, so a 16-bit pixel is clear only on an exact match.
            const auto* p = reinterpret_cast<const uchar*>(t.constData());
            rgbKey_ = {int(be16(p)), int(be16(p + 2)), int(be16(p + 4))};
            hasRgbKey_ = true;
        }
        if (format.colourType == 3) {
            // Indexes past the palette are opaque black.
            palette_.fill(0xff000000u);
            const auto* p = reinterpret_cast<const uchar*>(format.palette.constData());
            const int entries = int(std::min<qsizetype>(256, format.palette.size() / 3));
            for (int i = 0; i < entries; ++i) {
                // The tRNS bytes give the alpha of the first entries in order; entries past its
                // end stay opaque.
                const int alpha = i < t.size() ? uchar(t[i]) : 255;
                // Stored premultiplied, so palette pixels go to the scaler just as they will be
                // held.
                palette_[size_t(i)] = qPremultiply(qRgba(p[3 * i], p[3 * i + 1], p[3 * i + 2], alpha));
            }
        }
        if (format.depth < 8) {
            // Spreads small depths across 0 to 255: at 2 bits the levels are 0, 85, 170 and 255;
            // 16 entries are enough for 4 bits.
            const int levels = (1 << format.depth) - 1;
            for (int v = 0; v <= levels; ++v)
                greyLevels_[size_t(v)] = uchar(v * 255 / levels);
        }
    }

    void convert(const uchar* row, int pixels, void* out) const
    {
        uchar* grey = static_cast<uchar*>(out);
        quint32* argb = static_cast<quint32*>(out);
        const int depth = f_.depth;
        switch (f_.colourType) {
        case 0:
            for (int i = 0; i < pixels; ++i) {
                const int raw = depth == 16 ? int(be16(row + 2 * i)) : depth == 8 ? row[i] : packed(row, i, depth);
                const uint g = depth == 16 ? to8(uint(raw)) : depth == 8 ? uint(raw) : greyLevels_[size_t(raw)];
                // The Grey kind is only chosen when there is no key, so grey output never has to
                // show transparency.
                if (kind_ == BoxScaler::Kind::Grey)
                    grey[i] = uchar(g);
                else
                    argb[i] = raw == greyKey_ ? 0u : 0xff000000u | g * 0x010101u;
            }
            return;
        case 2:
            for (int i = 0; i < pixels; ++i) {
                int r, g, b;
                if (depth == 16) {
                    const uchar* p = row + 6 * i;
                    r = int(be16(p));
                    g = int(be16(p + 2));
                    b = int(be16(p + 4));
                } else {
                    const uchar* p = row + 3 * i;
                    r = p[0];
                    g = p[1];
                    b = p[2];
                }
                if (hasRgbKey_ && r == rgbKey_[0] && g == rgbKey_[1] && b == rgbKey_[2]) {
                    argb[i] = 0;
                } else if (depth == 16) {
                    argb[i] = 0xff000000u | to8(uint(r)) << 16 | to8(uint(g)) << 8 | to8(uint(b));
                } else {
                    argb[i] = 0xff000000u | uint(r) << 16 | uint(g) << 8 | uint(b);
                }
            }
            return;
        case 3:
            for (int i = 0; i < pixels; ++i)
                argb[i] = palette_[size_t(depth == 8 ? row[i] : packed(row, i, depth))];
            return;
        case 4:
            for (int i = 0; i < pixels; ++i) {
                // 16-bit grey and alpha are both reduced with to8 before premultiplying.
                const uint g = depth == 16 ? to8(be16(row + 4 * i)) : row[2 * i];
                const uint a = depth == 16 ? to8(be16(row + 4 * i + 2)) : row[2 * i + 1];
                argb[i] = qPremultiply(qRgba(int(g), int(g), int(g), int(a)));
            }
            return;
        case 6:
            for (int i = 0; i < pixels; ++i) {
                if (depth == 16) {
                    const uchar* p = row + 8 * i;
                    argb[i] = qPremultiply(qRgba(int(to8(be16(p))), int(to8(be16(p + 2))), int(to8(be16(p + 4))),
                        int(to8(be16(p + 6)))));
                } else {
                    // Scans are mostly opaque or clear: those need no premultiplying.
                    const uchar* p = row + 4 * i;
                    argb[i] = p[3] == 255 ? qRgb(p[0], p[1], p[2])
                        : p[3] == 0       ? 0u
                                          : qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
                }
            }
            return;
        default:
            return;
        }
    }

private:
    // Samples are packed most significant bits first: at depth 2, pixel 5 starts at bit 10, so it
    // is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
    static int packed(const uchar* row, int i, int depth)
    {
        const int bit = i * depth;
        return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    }

    // Held by reference, so the PngFormat must outlive the converter, as readPng's local one does.
    const PngFormat& f_;
    BoxScaler::Kind kind_;
    int greyKey_ = -1;
    std::array<int, 3> rgbKey_{};
    bool hasRgbKey_ = false;
    std::array<quint32, 256> palette_{};
    std::array<uchar, 16> greyLevels_{};
};

// The first pixel of a pass (x0, y0) and the spacing of its columns and rows (dx, dy).
struct Pass {
    int x0, y0, dx, dy;
};
constexpr Pass kWhole[] = {{0, 0, 1, 1}};
// PNG's seven Adam7 passes; kWhole is the single pass of a picture that is not interlaced.
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
    {0, 1, 1, 2}};

// ---------------------------------------------------------------------------------------------
// Walking through a file's bytes

// Bytes of a device through a buffer of its own; -1 past the end.
class ByteWalk {
public:
    // Reads ahead through its own 64 KB buffer, so the device's position ends wherever reading
    // stopped; the layout readers therefore also keep a KeepPosition.
    explicit ByteWalk(QIODevice& device)
        : device_(device)
        , buffer_(64 * 1024)
    {
    }

    // A byte as 0 to 255, or -1 once the device has nothing more to give.
    int get()
    {
        if (at_ == end_ && !more())
            return -1;
        return buffer_[at_++];
    }

    // Bytes read so far, skipped ones included.
    qint64 consumed() const { return base_ + qint64(at_); }

    // Skips inside the buffer first; the rest is skipped on the device itself once the buffer is
    // emptied.
    bool skip(qint64 bytes)
    {
        const qint64 here = std::min<qint64>(bytes, qint64(end_ - at_));
        at_ += size_t(here);
        bytes -= here;
        if (bytes == 0)
            return true;
        // Adding the whole buffer and the bytes still to skip keeps consumed() right after the
        // buffer is emptied.
        base_ += qint64(end_) + bytes;
        at_ = end_ = 0;
        return skipBytes(device_, bytes);
    }

    // Moves to just past the next 0xFF; false at the end.
    bool pastNextFF()
    {
        for (;;) {
            // Searches only the unread part of the buffer, then reloads and searches again until a
            // 0xFF or the end is met.
            const void* found = std::memchr(buffer_.data() + at_, 0xff, end_ - at_);
            if (found) {
                at_ = size_t(static_cast<const uchar*>(found) - buffer_.data()) + 1;
                return true;
            }
            at_ = end_;
            if (!more())
                return false;
        }
    }

    int word16be()
    {
        const int a = get();
        const int b = get();
        // Big-endian; -1 when either byte is missing.
        return a < 0 || b < 0 ? -1 : a << 8 | b;
    }

private:
    bool more()
    {
        // The old buffer's length is added before reloading, so consumed() continues unbroken
        // across reloads.
        base_ += qint64(end_);
        const qint64 got = device_.read(reinterpret_cast<char*>(buffer_.data()), qint64(buffer_.size()));
        at_ = 0;
        end_ = got > 0 ? size_t(got) : 0;
        return end_ > 0;
    }

    QIODevice& device_;
    std::vector<uchar> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
    qint64 base_ = 0; // bytes before the buffer
};

// Puts the device back where it was when made.
class KeepPosition {
public:
    // The destructor seeks back to this position, so a layout reader leaves the device where it
    // found it whatever path it returns by.
    explicit KeepPosition(QIODevice& device)
        : device_(device)
        , start_(device.pos())
    {
    }
    ~KeepPosition() { device_.seek(start_); }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    QIODevice& device_;
    qint64 start_;
};

// The pixels a GIF picture's LZW data codes (its code size, then data blocks up to the empty
// one), without keeping them: each code stands for a string one longer than an earlier one.
// Counting stops once `enough` are coded.
qint64 lzwPixels(ByteWalk& walk, qint64 enough)
{
    // The first byte is the minimum code size; outside 1 to 11 nothing is counted.
    const int minimum = walk.get();
    if (minimum < 1 || minimum > 11)
        return 0;
    // With a minimum of 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits
    // wide.
    const int clear = 1 << minimum;
    const int end = clear + 1;
    // The length of the string each code stands for; root codes stand for one pixel.
    std::vector<qint64> length(4096, 1);
    int next = clear + 2;
    int width = minimum + 1;
    int previous = -1;
    qint64 pixels = 0;
    quint32 bits = 0;
    int held = 0;
    int left = 0; // bytes left in the current block
    for (;;) {
        // Codes are taken least significant bit first across the bytes, and each data block begins
        // with its length byte.
        while (held < width) {
            if (left == 0) {
                left = walk.get();
                if (left <= 0)
                    return pixels; // the blocks end (or the file does) before the end code
            }
            const int b = walk.get();
            if (b < 0)
                return pixels;
            --left;
            bits |= quint32(b) << held;
            held += 8;
        }
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        held -= width;
        // A clear code empties the table and takes the width back to the start.
        if (code == clear) {
            next = clear + 2;
            width = minimum + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return pixels;
        qint64 count;
        // A root code is 1 pixel, a code already in the table is its stored length, and the code
        // about to be made is the previous string plus one pixel; any other code cannot be
        // decoded.
        if (code < clear)
            count = 1;
        else if (code < next && code > end)
            count = length[size_t(code)];
        else if (code == next && previous >= 0)
            count = length[size_t(previous)] + 1;
        else
            return pixels; // a code no decoder can follow
        pixels += count;
        if (pixels >= enough)
            return pixels;
        // Every code after the first adds an entry one longer than the previous string; the width
        // grows when the next free code reaches 1 << width, up to 12 bits, and at 4096 entries the
        // table stops growing.
        if (previous >= 0 && next < 4096) {
            length[size_t(next)] = length[size_t(previous)] + 1;
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
}

} // namespace

// Feeds the picture to the scaler as one pass in bands of 64 rows, so only one band at a time
// exists in converted form besides the source.
QImage boxScaled(const QImage& picture, QSize target)
{
    if (picture.isNull() || target.isEmpty())
        return {};
    // Grey only for a grey picture without alpha, Opaque for any other picture without alpha,
    // Alpha otherwise; the band format below matches the rows each kind expects.
    const BoxScaler::Kind kind = !picture.hasAlphaChannel() && picture.isGrayscale() ? BoxScaler::Kind::Grey
        : !picture.hasAlphaChannel()                                                  ? BoxScaler::Kind::Opaque
                                                                                      : BoxScaler::Kind::Alpha;
    const QImage::Format held = kind == BoxScaler::Kind::Grey ? QImage::Format_Grayscale8
        : kind == BoxScaler::Kind::Opaque                     ? QImage::Format_RGB32
                                                              : QImage::Format_ARGB32_Premultiplied;
    BoxScaler scaler(picture.size(), target, kind, false);
    // A scaler that cannot be set up gives a null image.
    if (!scaler.ok())
        return {};
    scaler.beginPass(0, 1, picture.width());
    constexpr int kBand = 64;
    for (int y = 0; y < picture.height(); y += kBand) {
        const int rows = std::min(kBand, picture.height() - y);
        const QImage band = picture.copy(0, y, picture.width(), rows).convertToFormat(held);
        // A band that cannot be converted gives a null image rather than a partial one.
        if (band.isNull())
            return {};
        for (int r = 0; r < band.height(); ++r)
            scaler.addRow(y + r, band.constScanLine(r));
    }
    scaler.endPass();
    return scaler.take();
}

// The pixel data of a PNG of that format at `size`, decompressed: each row of each pass with its
// filter byte.
qint64 pngDataBytes(const PngFormat& f, QSize size)
{
    // Each pass is ceil((W - x0) / dx) pixels wide, and each row adds its filter byte: a 10 x 10
    // RGB picture of 8-bit samples that is not interlaced holds (30 + 1) × 10 = 310 bytes.
    const auto passes = f.interlaced ? std::pair(kAdam7, std::size(kAdam7)) : std::pair(kWhole, std::size(kWhole));
    qint64 bytes = 0;
    for (size_t p = 0; p < passes.second; ++p) {
        const Pass& pass = passes.first[p];
        const qint64 pw = size.width() > pass.x0 ? (size.width() - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const qint64 ph = size.height() > pass.y0 ? (size.height() - pass.y0 + pass.dy - 1) / pass.dy : 0;
        // A pass with no pixels has no rows, not even filter bytes, in the data.
        if (pw > 0 && ph > 0)
            bytes += (qint64(f.rowBytes(int(pw))) + 1) * ph;
    }
    return bytes;
}

namespace {

// The bytes of compressed picture data the file holds from here on: the rest of the IDAT chunk
// whose header was read (`length` long) and the IDAT chunks that follow it, as far as the file
// goes. Only the chunks' headers are read.
qint64 idatBytesPresent(QIODevice& device, quint32 length)
{
    // Counts, for each IDAT chunk, the part of its data the file actually holds, then seeks past
    // the data and the 4 CRC bytes to the next header; it stops at a chunk of another type, at the
    // file's end or on a failed seek, and the position is put back afterwards.
    const KeepPosition back(device);
    const qint64 size = device.size();
    qint64 present = 0;
    for (;;) {
        const qint64 at = device.pos();
        present += std::min<qint64>(length, std::max<qint64>(0, size - at));
        Chunk next;
        if (at + qint64(length) + 4 > size || !device.seek(at + qint64(length) + 4) || !readChunkHeader(device, next)
            || !next.is("IDAT"))
            return present;
        length = next.length;
    }
}

} // namespace

// A bisection over the scale factor k between 0 and 1, forty times, finds the largest proportional
// size whose data still fits; if none fits, fits stays 0 and 1 x 1 is reported.
QString dataTooLargeText(const PngFormat& f, qint64 bytes, qint64 maxDataBytes)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    const QSize size(f.width, f.height);
    double fits = 0;
    double fails = 1;
    for (int i = 0; i < 40; ++i) {
        const double k = (fits + fails) / 2;
        const QSize at(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
        (pngDataBytes(f, at) <= maxDataBytes ? fits : fails) = k;
    }
    // The data is given in megabytes rounded up, the limit in megabytes rounded down.
    return QStringLiteral("A PNG image's pixel data is decoded whole, even when the picture is held smaller: this "
                          "one, %1 x %2 pixels at %3 bits a pixel, holds %4 MB of it, more than the %5 MB a tracing "
                          "image may hold. The largest of its proportions that can be read is %6 x %7 pixels.")
        .arg(size.width())
        .arg(size.height())
        .arg(f.bitsPerPixel())
        .arg((bytes + kMegabyte - 1) / kMegabyte)
        .arg(maxDataBytes / kMegabyte)
        .arg(std::max(1, int(size.width() * fits)))
        .arg(std::max(1, int(size.height() * fits)));
}

// The device must sit at the start of the file. A target larger than the picture in either
// direction, or empty, means full size.
QImage readPng(QIODevice& device, QSize target, qint64 maxDataBytes, QString* why)
{
    static const uchar kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    uchar signature[8];
    if (!readExact(device, signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
        return failed(why, QStringLiteral("The file is not a PNG image."));
    Chunk chunk;
    QByteArray body;
    bool sound = false;
    // IHDR must be the first chunk and exactly 13 bytes long.
    if (!readChunkHeader(device, chunk) || !chunk.is("IHDR") || chunk.length != 13
        || !readChunkBody(device, chunk, body, sound))
        return failed(why, QStringLiteral("The PNG image has no header."));
    if (!sound)
        return failed(why, corruptText(QStringLiteral("a checksum of its header does not match")));
    PngFormat f;
    const auto* h = reinterpret_cast<const uchar*>(body.constData());
    const quint32 width = qFromBigEndian<quint32>(h);
    const quint32 height = qFromBigEndian<quint32>(h + 4);
    f.depth = h[8];
    f.colourType = h[9];
    // Interlace method 1 is Adam7; any value above 1 is refused just below.
    f.interlaced = h[12] == 1;
    // The compression and filter methods must both be 0, and each side must fit an int.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu || h[10] != 0 || h[11] != 0
        || h[12] > 1)
        return failed(why, corruptText(QStringLiteral("its header is not a PNG header")));
    if (!f.valid())
        return failed(why, corruptText(QStringLiteral("colour type %1 with %2 bits a sample does not exist")
                                           .arg(f.colourType)
                                           .arg(f.depth)));
    f.width = int(width);
    f.height = int(height);
    // Checked before anything is allocated, so an oversized picture is refused without holding any
    // of it.
    if (const qint64 bytes = pngDataBytes(f, QSize(f.width, f.height)); bytes > maxDataBytes)
        return failed(why, dataTooLargeText(f, bytes, maxDataBytes));
    if (target.width() > f.width || target.height() > f.height || target.isEmpty())
        target = QSize(f.width, f.height);
    // A target pixel of an interlaced picture counts its pixels in a byte: at most 15 x 15 of them.
    target = target.expandedTo(QSize((f.width + 13) / 14, (f.height + 13) / 14));

    // The chunks before the picture data: the palette and transparency are kept.
    for (;;) {
        if (!readChunkHeader(device, chunk))
            return failed(why, incompleteText());
        if (chunk.is("IDAT"))
            break;
        // IEND before any IDAT means there is no picture at all.
        if (chunk.is("IEND"))
            return failed(why, incompleteText());
        if (chunk.is("PLTE") || chunk.is("tRNS")) {
            // Both are capped at 768 bytes before their bodies are read, which bounds what is
            // allocated for them.
            if (chunk.length > 3 * 256)
                return failed(why, corruptText(QStringLiteral("its palette is too long")));
            if (!readChunkBody(device, chunk, body, sound))
                return failed(why, incompleteText());
            // As Qt's reader does, a broken palette fails the picture and broken transparency is left out.
            if (chunk.is("PLTE")) {
                if (!sound || body.size() % 3 != 0 || body.isEmpty())
                    return failed(why, corruptText(QStringLiteral("its palette is broken")));
                f.palette = body;
            } else if (sound) {
                f.transparency = body;
            }
            continue;
        }
        // An unknown ancillary chunk is skipped along with its CRC, unchecked; an unknown critical
        // one refuses the file.
        if (chunk.critical())
            return failed(why, corruptText(QStringLiteral("it holds a \"%1\" part that PNG readers must know, and this "
                                                          "one does not")
                                               .arg(QString::fromLatin1(chunk.type.data(), 4))));
        if (!skipBytes(device, qint64(chunk.length) + 4))
            return failed(why, incompleteText());
    }
    // A palette picture cannot be drawn without PLTE.
    if (f.colourType == 3 && f.palette.isEmpty())
        return failed(why, corruptText(QStringLiteral("its palette is missing")));
    // Deflate codes at most 258 bytes in two bits: compressed data shorter than that allows cannot
    // hold the picture, which is then refused before anything of its claimed size is held.
    if (const qint64 present = idatBytesPresent(device, chunk.length);
        present < pngDataBytes(f, QSize(f.width, f.height)) / 1032)
        return failed(why, incompleteText());
    // tRNS is only used when it is long enough for a grey or RGB key, or, for a palette, no longer
    // than the palette; otherwise, and for colour types 4 and 6, it is dropped.
    const bool keyed = (f.colourType == 0 && f.transparency.size() >= 2)
        || (f.colourType == 2 && f.transparency.size() >= 6)
        || (f.colourType == 3 && !f.transparency.isEmpty() && f.transparency.size() <= f.palette.size() / 3);
    if (!keyed)
        f.transparency.clear();
    // Grey for unkeyed grey, Alpha for types with alpha or any key, Opaque for the rest, including
    // palettes without tRNS.
    const BoxScaler::Kind kind = f.colourType == 0 && !keyed ? BoxScaler::Kind::Grey
        : (f.colourType == 4 || f.colourType == 6 || keyed)  ? BoxScaler::Kind::Alpha
                                                             : BoxScaler::Kind::Opaque;
    BoxScaler scaler(QSize(f.width, f.height), target, kind, f.interlaced);
    if (!scaler.ok())
        return failed(why, QStringLiteral("There is not enough memory for the image."));
    const RowConverter converter(f, kind);
    // The device is at the first IDAT chunk's data: the chunk loop stopped right after its header
    // and idatBytesPresent put the position back.
    IdatStream data(device, chunk.length);
    // Bytes per whole pixel for the filters, at least 1 for depths under 8: RGB with 16-bit
    // samples gives 6.
    const size_t step = size_t(std::max(1, f.bitsPerPixel() / 8));
    const auto passes = f.interlaced ? std::pair(kAdam7, std::size(kAdam7)) : std::pair(kWhole, std::size(kWhole));
    std::vector<uchar> line, above, pixels;
    for (size_t p = 0; p < passes.second; ++p) {
        const Pass& pass = passes.first[p];
        const int pw = f.width > pass.x0 ? (f.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const int ph = f.height > pass.y0 ? (f.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (pw == 0 || ph == 0)
            continue;
        const size_t bytes = f.rowBytes(pw);
        // Both buffers hold the filter byte and the row; above starts zeroed at each pass, which
        // is what the filters expect for a pass's first row.
        line.assign(bytes + 1, 0);
        above.assign(bytes + 1, 0);
        // Sized by the scaler's channels per pixel, matching what the converter writes for the
        // chosen kind.
        pixels.resize(size_t(pw) * size_t(scaler.channels()));
        scaler.beginPass(pass.x0, pass.dx, pw);
        for (int r = 0; r < ph; ++r) {
            if (!data.fill(line.data(), bytes + 1))
                return failed(why, data.error());
            if (!unfilter(line[0], line.data() + 1, above.data() + 1, bytes, step))
                return failed(why, corruptText(QStringLiteral("a row has a filter that does not exist")));
            converter.convert(line.data() + 1, pw, pixels.data());
            // The row is given by its place in the full picture, so interlaced passes land on the
            // right rows.
            scaler.addRow(pass.y0 + r * pass.dy, pixels.data());
            // The unfiltered row becomes the next row's "above"; the old one is overwritten by the
            // next fill.
            line.swap(above);
        }
        scaler.endPass();
    }
    return scaler.take();
}

// Walks the markers without decoding to find the first frame's size and components, whether it is
// progressive, whether all coefficients must be held and how many bytes they take, and whether the
// scan data looks cut short.
JpegLayout jpegLayout(QIODevice& device)
{
    const KeepPosition back(device);
    ByteWalk walk(device);
    JpegLayout layout;
    // Anything not starting with the start-of-image marker is reported as not a JPEG.
    if (walk.get() != 0xff || walk.get() != 0xd8)
        return layout;
    layout.isJpeg = true;
    layout.dataMissing = true; // until the end marker is met
    struct Component {
        int h, v;
    };
    std::vector<Component> components;
    bool progressive = false;
    bool arithmetic = false;
    bool scanned = false;
    qint64 dataBytes = 0;
    int marker = -1; // a marker met at the end of a scan's data
    for (;;) {
        if (marker < 0) {
            // Bytes that are not a marker are skipped, as the decoder skips them.
            int b = walk.get();
            // A byte other than 0xFF moves on to just past the next 0xFF; repeated 0xFF bytes are
            // fill before a marker code.
            if (b != 0xff && !walk.pastNextFF())
                return layout;
            b = walk.get();
            while (b == 0xff)
                b = walk.get();
            if (b < 0)
                return layout;
            marker = b;
        }
        const int m = marker;
        marker = -1;
        if (m == 0xd9) {
            // The end marker alone does not make the data complete: it only counts as present once
            // a scan has been seen.
            layout.dataMissing = !scanned;
            break;
        }
        // Restart markers and TEM carry no length field.
        if ((m >= 0xd0 && m <= 0xd7) || m == 0x01)
            continue;
        const int length = walk.word16be();
        if (length < 0)
            return layout;
        if (length < 2) {
            layout.dataMissing = false; // broken, which the decoder says better
            return layout;
        }
        // The frame markers SOF0 to SOF15, without C4, C8 and CC, which share that range; only the
        // first frame is read.
        const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame && components.empty()) {
            const int precision = walk.get();
            const int high = walk.word16be();
            const int wide = walk.word16be();
            const int count = walk.get();
            if (precision < 0 || high < 0 || wide < 0 || count < 0)
                return layout;
            // The length must be 8 plus 3 per component: 17 for three components.
            if (count == 0 || length != 8 + 3 * count) {
                layout.dataMissing = false;
                return layout;
            }
            for (int i = 0; i < count; ++i) {
                walk.get();
                const int sampling = walk.get();
                if (walk.get() < 0)
                    return layout;
                // The sampling byte holds the horizontal factor in its high nibble and the
                // vertical one in its low nibble.
                components.push_back({sampling >> 4, sampling & 15});
            }
            layout.size = QSize(wide, high);
            layout.components = count;
            // SOF2, 6, 10 and 14 are progressive; markers from C9 on are arithmetic coded.
            progressive = layout.progressive = m == 0xc2 || m == 0xc6 || m == 0xca || m == 0xce;
            arithmetic = m >= 0xc9;
            continue;
        }
        if (m == 0xda) {
            const int inScan = walk.get();
            // The scan header's length counts its own two length bytes and the component count
            // byte already read, hence length - 3.
            if (inScan < 0 || !walk.skip(length - 3))
                return layout;
            // Decided by the first scan: a progressive frame, or a scan with fewer components than
            // the frame, means every coefficient must be held until the end.
            if (!scanned)
                layout.wholeCoefficients = progressive || inScan < layout.components;
            scanned = true;
            // The scan's data runs to the next marker that is not a stuffed byte or a restart.
            for (;;) {
                const qint64 before = walk.consumed();
                if (!walk.pastNextFF())
                    return layout;
                // Counts the data bytes up to and including the 0xFF just found.
                dataBytes += walk.consumed() - before;
                int b = walk.get();
                while (b == 0xff)
                    b = walk.get();
                if (b < 0)
                    return layout;
                if (b != 0 && !(b >= 0xd0 && b <= 0xd7)) {
                    marker = b;
                    break;
                }
                // A stuffed 0x00 or a restart marker belongs to the scan, and one more byte is
                // counted for it.
                ++dataBytes;
            }
            continue;
        }
        // A segment's length includes its own two bytes.
        if (!walk.skip(length - 2))
            return layout;
    }
    int hMax = 0, vMax = 0;
    for (const Component& c : components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    if (hMax == 0 || vMax == 0 || layout.size.isEmpty())
        return layout; // broken, which the decoder says
    qint64 blocks = 0;
    for (const Component& c : components) {
        // Each component's blocks of 64 two-byte coefficients, rounded to whole sampling units.
        const qint64 blocksWide = (qint64(layout.size.width()) * c.h + 8 * hMax - 1) / (8 * hMax);
        const qint64 blocksHigh = (qint64(layout.size.height()) * c.v + 8 * vMax - 1) / (8 * vMax);
        const auto roundUp = [](qint64 v, int unit) { return unit > 0 ? (v + unit - 1) / unit * unit : v; };
        blocks = std::max(blocks, blocksWide * blocksHigh);
        // 64 coefficients of two bytes each make 128 bytes a block.
        if (layout.wholeCoefficients)
            layout.coefficientBytes += roundUp(blocksWide, c.h) * roundUp(blocksHigh, c.v) * 128;
    }
    // With Huffman coding, fewer data bits than the largest component's block count marks the data
    // as missing; arithmetic coding is exempt from this bound.
    if (!arithmetic && dataBytes * 8 < blocks)
        layout.dataMissing = true;
    return layout;
}

// Reads the header, logical screen and global table, then extensions up to the first image, whose
// LZW codes are counted; the position is put back afterwards.
GifLayout gifLayout(QIODevice& device)
{
    const KeepPosition back(device);
    // Kept so that dataStart can be given as a position on the device, not an offset into the
    // walk.
    const qint64 start = device.pos();
    ByteWalk walk(device);
    GifLayout layout;
    char signature[6];
    // A missing byte becomes char(-1), which fails the signature comparison.
    for (char& c : signature)
        c = char(walk.get());
    if (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0)
        return layout;
    layout.isGif = true;
    layout.dataMissing = true; // until the first frame's codes are all there
    // GIF words are little-endian; -1 when either byte is missing.
    const auto word = [&walk] {
        const int a = walk.get();
        const int b = walk.get();
        return a < 0 || b < 0 ? -1 : a | b << 8;
    };
    // The colours of a table of 2 << (flags & 7) entries, when the flags say there is one.
    const auto table = [&walk](int flags, std::vector<QRgb>& colours) {
        if (!(flags & 0x80))
            return true;
        // flags & 7 of 3 gives 2 << 3 = 16 colours of three bytes each.
        colours.resize(size_t(2) << (flags & 7));
        for (QRgb& colour : colours) {
            const int r = walk.get();
            const int g = walk.get();
            const int b = walk.get();
            if (b < 0)
                return false;
            colour = qRgb(r, g, b);
        }
        return true;
    };
    const int wide = word();
    const int high = word();
    const int flags = walk.get();
    const int background = walk.get();
    // The pixel aspect byte is only required to be present.
    if (wide < 0 || high < 0 || flags < 0 || background < 0 || walk.get() < 0)
        return layout;
    layout.screen = QSize(wide, high);
    // Set from the flags even when they say there is no global table.
    layout.globalCount = 2 << (flags & 7);
    if (flags & 0x80)
        layout.background = background;
    if (!table(flags, layout.globalColours))
        return layout;
    for (;;) {
        const int b = walk.get();
        if (b == 0x21) {
            // An extension: its label, then data blocks up to the empty one that ends them. A
            // graphic control block says which index, if any, is transparent.
            const int label = walk.get();
            if (label < 0)
                return layout;
            bool first = true;
            // Walks the extension's sub-blocks up to the empty one; first marks the first
            // sub-block.
            for (int size = walk.get(); size != 0; size = walk.get(), first = false) {
                if (size < 0)
                    return layout;
                // A graphic control block holds packed flags, a two-byte delay and the transparent
                // index; bit 0 of the flags says the index is used, and the last such block before
                // the image wins.
                if (label == 0xf9 && first && size >= 4) {
                    const int controls = walk.get();
                    walk.get();
                    walk.get();
                    const int index = walk.get();
                    if (index < 0 || !walk.skip(size - 4))
                        return layout;
                    layout.transparent = (controls & 1) ? index : -1;
                } else if (!walk.skip(size)) {
                    return layout;
                }
            }
        } else if (b == 0x2c) {
            const int left = word();
            const int top = word();
            const int frameWide = word();
            const int frameHigh = word();
            const int local = walk.get();
            if (local < 0)
                return layout;
            layout.frame = QRect(left, top, frameWide, frameHigh);
            layout.interlaced = (local & 0x40) != 0;
            // 0 when the image has no local table.
            layout.localCount = (local & 0x80) ? 2 << (local & 7) : 0;
            if (!table(local, layout.localColours))
                return layout;
            layout.framed = true;
            // The device position of the image's LZW minimum code size byte.
            layout.dataStart = start + walk.consumed();
            const qint64 pixels = qint64(frameWide) * frameHigh;
            // Counting stops at the frame's pixel count, so no more of a long stream is walked
            // than needed.
            layout.codedPixels = lzwPixels(walk, pixels);
            layout.dataMissing = layout.codedPixels < pixels;
            return layout;
        } else {
            // The end with no picture, or the file's end: the picture is missing; any other
            // byte is one no GIF holds.
            layout.broken = b >= 0 && b != 0x3b;
            layout.dataMissing = !layout.broken;
            return layout;
        }
    }
}

bool bmpComplete(QIODevice& device)
{
    // A sequential device cannot be measured, so it is taken as complete; so are header sizes and
    // compressions this does not know.
    if (device.isSequential())
        return true;
    const KeepPosition back(device);
    const qint64 start = device.pos();
    uchar header[30];
    if (!readExact(device, header, sizeof header))
        return false;
    // The pixel data offset sits at byte 10 and the info header's size at byte 14.
    const qint64 offset = qFromLittleEndian<quint32>(header + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(header + 14);
    qint64 wide = 0, high = 0;
    int bits = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        // A 12-byte core header holds 16-bit width and height at 18 and 20 and the bit count at
        // 24.
        wide = qFromLittleEndian<quint16>(header + 18);
        high = qFromLittleEndian<quint16>(header + 20);
        bits = qFromLittleEndian<quint16>(header + 24);
    } else if (infoSize >= 40) {
        uchar more[4];
        if (!readExact(device, more, 4))
            return false;
        wide = qFromLittleEndian<qint32>(header + 18);
        // A negative height marks rows stored top-down; only the count of rows matters here.
        high = std::abs(qint64(qFromLittleEndian<qint32>(header + 22)));
        bits = qFromLittleEndian<quint16>(header + 28);
        // The compression field lies at 30, just past the 30 bytes read first.
        compression = qFromLittleEndian<quint32>(more);
    } else {
        return true;
    }
    // Only compressions 0, 3 and 6 are measured: their rows are stored uncompressed.
    if (compression != 0 && compression != 3 && compression != 6)
        return true;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits need 240 bits, so (240 + 31) / 32 × 4 = 32
    // bytes.
    const qint64 rowBytes = (std::abs(wide) * bits + 31) / 32 * 4;
    // Complete when the file holds, from where the bitmap starts, the pixel offset plus every row.
    return device.size() - start >= offset + rowBytes * high;
}

} // namespace mapgen::model::scan
