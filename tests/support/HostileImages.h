#pragma once
// Pictures made on the fly for the image readers' tests and benchmark (never stored big): PNGs of
// every colour type, depth and interlacing, whose rows come from a function so that a file
// claiming hundreds of millions of pixels costs a few kilobytes, and JPEGs whose header claims
// what their data does not hold.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QRgb>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>
#include <zlib.h>

namespace hostileimages {

struct PngShape {
    PngShape() = default;
    PngShape(int w, int h, int type, int bits, bool adam7 = false)
        : width(w), height(h), colourType(type), depth(bits), interlaced(adam7)
    {
    }
    int width = 1;
    int height = 1;
    int colourType = 6; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    QByteArray palette;      // PLTE body, for colour type 3
    QByteArray transparency; // tRNS body, when given
};

inline int channels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

inline qsizetype rowBytes(const PngShape& shape, int width)
{
    return (qsizetype(width) * channels(shape.colourType) * shape.depth + 7) / 8;
}

// Fills one whole row of the picture (rowBytes(shape, width) bytes, packed as the file holds it).
using RowMaker = std::function<void(int y, uchar* row)>;

namespace detail {

inline void chunk(QByteArray& out, const char* type, const QByteArray& body)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(body.size()), length);
    out.append(reinterpret_cast<const char*>(length), 4);
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc);
    out.append(reinterpret_cast<const char*>(crc), 4);
}

// The bits of pixel `index` of a packed row, as an integer of bitsPerPixel bits (at most 64).
inline quint64 pixelBits(const uchar* row, qsizetype index, int bitsPerPixel)
{
    if (bitsPerPixel < 8) {
        const qsizetype bit = index * bitsPerPixel;
        return (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
    }
    quint64 v = 0;
    const uchar* p = row + index * (bitsPerPixel / 8);
    for (int i = 0; i < bitsPerPixel / 8; ++i)
        v = v << 8 | p[i];
    return v;
}

inline void setPixelBits(uchar* row, qsizetype index, int bitsPerPixel, quint64 v)
{
    if (bitsPerPixel < 8) {
        const qsizetype bit = index * bitsPerPixel;
        const int shift = 8 - bitsPerPixel - int(bit % 8);
        row[bit / 8] = uchar((row[bit / 8] & ~(((1u << bitsPerPixel) - 1) << shift)) | (v << shift));
        return;
    }
    uchar* p = row + index * (bitsPerPixel / 8);
    for (int i = bitsPerPixel / 8 - 1; i >= 0; --i, v >>= 8)
        p[i] = uchar(v);
}

inline int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace detail

// The signature and header chunk of a PNG of that shape.
inline QByteArray pngStart(const PngShape& shape)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(shape.width), header.data());
    qToBigEndian<quint32>(quint32(shape.height), header.data() + 4);
    header[8] = char(shape.depth);
    header[9] = char(shape.colourType);
    header[12] = char(shape.interlaced ? 1 : 0);
    detail::chunk(out, "IHDR", header);
    return out;
}

// A PNG of that shape. Rows are filtered in turn with each of the five filters (`filters` false:
// none), so that a reader's every unfiltering is used; rows equal to the one above are filtered
// "up" and cost nearly nothing once compressed. No rows (rows empty) means rows of zeros.
inline QByteArray png(const PngShape& shape, const RowMaker& rows = {}, bool filters = true, int level = 6)
{
    QByteArray out = pngStart(shape);
    if (!shape.palette.isEmpty())
        detail::chunk(out, "PLTE", shape.palette);
    if (!shape.transparency.isEmpty())
        detail::chunk(out, "tRNS", shape.transparency);

    z_stream z{};
    deflateInit(&z, level);
    QByteArray compressed;
    std::vector<uchar> buffer(1 << 16);
    const auto feed = [&](const uchar* data, qsizetype size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (compressed.size() > (1 << 20) || flush == Z_FINISH) {
            detail::chunk(out, "IDAT", compressed);
            compressed.clear();
        }
    };

    const int bpp = channels(shape.colourType) * shape.depth; // bits per pixel
    const int step = std::max(1, bpp / 8);                     // filter distance in bytes
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = shape.interlaced
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
              {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    std::vector<uchar> full(size_t(rowBytes(shape, shape.width)), 0);
    for (const Pass& pass : passes) {
        const int w = shape.width > pass.x0 ? (shape.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        if (w == 0 || shape.height <= pass.y0)
            continue;
        const qsizetype bytes = rowBytes(shape, w);
        std::vector<uchar> previous(size_t(bytes), 0);
        std::vector<uchar> current(size_t(bytes), 0);
        std::vector<uchar> line(size_t(bytes) + 1, 0);
        int index = 0;
        for (int y = pass.y0; y < shape.height; y += pass.dy, ++index) {
            if (rows)
                rows(y, full.data());
            if (pass.dx == 1) {
                std::copy(full.begin(), full.end(), current.begin());
            } else {
                std::fill(current.begin(), current.end(), 0);
                for (int i = 0; i < w; ++i)
                    detail::setPixelBits(current.data(), i, bpp,
                        detail::pixelBits(full.data(), qsizetype(pass.x0) + qsizetype(i) * pass.dx, bpp));
            }
            const bool same = index > 0 && current == previous;
            const int filter = !filters ? (same ? 2 : 0) : same ? 2 : index % 5;
            line[0] = uchar(filter);
            for (qsizetype i = 0; i < bytes; ++i) {
                const int a = i >= step ? current[size_t(i - step)] : 0;
                const int b = index > 0 ? previous[size_t(i)] : 0;
                const int c = i >= step && index > 0 ? previous[size_t(i - step)] : 0;
                const int x = current[size_t(i)];
                const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                    : filter == 4 ? detail::paeth(a, b, c) : 0;
                line[size_t(i + 1)] = uchar(x - predicted);
            }
            feed(line.data(), qsizetype(line.size()), Z_NO_FLUSH);
            previous.swap(current);
        }
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    detail::chunk(out, "IEND", {});
    return out;
}

// A PNG that claims that shape and holds no picture data: what a reader that judges the header
// alone sees of a picture too large to generate in a test.
inline QByteArray pngClaim(const PngShape& shape)
{
    QByteArray out = pngStart(shape);
    detail::chunk(out, "IDAT", {});
    detail::chunk(out, "IEND", {});
    return out;
}

// A JPEG of a small picture whose header claims `width` x `height` and whose data ends right
// after its scan header: a file of about a kilobyte that claims any size and holds no pixels.
inline QByteArray jpegClaimWithoutData(int width, int height, bool progressive = false)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(50);
        writer.setProgressiveScanWrite(progressive);
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        writer.write(picture);
    }
    // The frame header (SOF0) holds the size; the scan header (SOS) ends where the data begins.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(height), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(width), jpeg.data() + at + 7);
        }
        if (marker == 0xDA)
            return jpeg.left(at + 2 + length);
        at += 2 + length;
    }
    return jpeg;
}

// A progressive JPEG claiming `width` x `height` whose picture data is `filler` bytes of no
// meaning, then its end marker: enough bytes for its blocks, for readers that judge a claim
// before decoding anything.
inline QByteArray progressiveClaimWithFiller(int width, int height, qsizetype filler)
{
    return jpegClaimWithoutData(width, height, true) + QByteArray(filler, '\x11') + QByteArray("\xff\xd9", 2);
}

namespace detail {

// LZW codes packed as GIF packs them: each code's bits after the last one's, low bits first.
class GifCodePacker {
public:
    void put(int code, int width)
    {
        bits_ |= quint32(code) << held_;
        held_ += width;
        while (held_ >= 8) {
            data_ += char(bits_ & 255);
            bits_ >>= 8;
            held_ -= 8;
        }
    }
    // Appends what was put to `g` in data blocks of at most 255 bytes, ended by an empty one.
    void endInto(QByteArray& g)
    {
        if (held_)
            data_ += char(bits_ & 255);
        for (qsizetype i = 0; i < data_.size(); i += 255) {
            const qsizetype length = std::min<qsizetype>(255, data_.size() - i);
            g += char(length);
            g += data_.mid(i, length);
        }
        g += char(0);
    }

private:
    QByteArray data_;
    quint32 bits_ = 0;
    int held_ = 0;
};

} // namespace detail

// A GIF of `width` x `height` pixels in four colours, a diagonal pattern, on a screen of
// `screen` (its own size when empty). The codes are written plainly, a clear code before every
// two, so that any size is quick to make.
inline QByteArray gif(int width, int height, QSize screen = {})
{
    if (screen.isEmpty())
        screen = QSize(width, height);
    QByteArray g("GIF89a");
    const auto word = [&g](int v) {
        g += char(v & 255);
        g += char(v >> 8);
    };
    word(screen.width());
    word(screen.height());
    g += char(0x81); // a table of four colours
    g += char(0);
    g += char(0);
    const char colours[12] = {0, 0, 0, char(255), 0, 0, 0, char(255), 0, 0, 0, char(255)};
    g.append(colours, 12);
    g += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    g += char(0);
    g += char(2); // codes of 3 bits: 4 clears, 5 ends
    detail::GifCodePacker codes;
    const qint64 pixels = qint64(width) * height;
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            codes.put(4, 3);
        codes.put(int((i / width + i % width) % 4), 3);
    }
    codes.put(5, 3);
    codes.endInto(g);
    g += ';';
    return g;
}


// A GIF of one frame, built piece by piece: for readers that must show every shape of GIF as
// Qt's reader does.
struct GifShape {
    QSize screen;
    QRect frame;
    bool interlaced = false;
    std::vector<QRgb> global; // the screen's colour table; none when empty
    int globalBits = 1;       // its size in the header, 2 << bits colours (the table is padded to it)
    std::vector<QRgb> local;  // the frame's own table; none when empty
    int localBits = 1;
    int background = 0;
    int transparent = -1; // a graphic control block names it when not -1
    int codeSize = 8;     // the LZW code size: indexes up to 2^codeSize - 1
    std::function<int(int row, int x)> index; // each pixel of the frame, data row by data row
};

namespace detail {

// Codes of `width` bits each, packed as GIF packs them, in data blocks ended by an empty one.
inline void gifCodes(QByteArray& g, const std::vector<std::pair<int, int>>& codes)
{
    GifCodePacker packer;
    for (const auto& [code, width] : codes)
        packer.put(code, width);
    packer.endInto(g);
}

inline void gifTable(QByteArray& g, const std::vector<QRgb>& colours, int bits)
{
    for (int i = 0; i < (2 << bits); ++i) {
        const QRgb c = size_t(i) < colours.size() ? colours[size_t(i)] : qRgb(0, 0, 0);
        g += char(qRed(c));
        g += char(qGreen(c));
        g += char(qBlue(c));
    }
}

// The file up to the frame's code size byte.
inline QByteArray gifStart(const GifShape& shape)
{
    QByteArray g("GIF89a");
    const auto word = [&g](int v) {
        g += char(v & 255);
        g += char((v >> 8) & 255);
    };
    word(shape.screen.width());
    word(shape.screen.height());
    g += char((shape.global.empty() ? 0 : 0x80) | shape.globalBits);
    g += char(shape.background);
    g += char(0);
    if (!shape.global.empty())
        gifTable(g, shape.global, shape.globalBits);
    if (shape.transparent >= 0) {
        g += "\x21\xf9\x04\x01";
        word(0);
        g += char(shape.transparent);
        g += char(0);
    }
    g += ',';
    word(shape.frame.x());
    word(shape.frame.y());
    word(shape.frame.width());
    word(shape.frame.height());
    g += char((shape.local.empty() ? 0 : 0x80 | shape.localBits) | (shape.interlaced ? 0x40 : 0));
    if (!shape.local.empty())
        gifTable(g, shape.local, shape.localBits);
    g += char(shape.codeSize);
    return g;
}

} // namespace detail

// The frame's indexes written plainly: a clear code before every two, so that codes keep their
// first width.
inline QByteArray gifOf(const GifShape& shape)
{
    QByteArray g = detail::gifStart(shape);
    const int clear = 1 << shape.codeSize;
    const int width = shape.codeSize + 1;
    std::vector<std::pair<int, int>> codes;
    qint64 n = 0;
    for (int row = 0; row < shape.frame.height(); ++row)
        for (int x = 0; x < shape.frame.width(); ++x, ++n) {
            if (n % 2 == 0)
                codes.emplace_back(clear, width);
            codes.emplace_back(shape.index ? shape.index(row, x) : 0, width);
        }
    codes.emplace_back(clear + 1, width);
    detail::gifCodes(g, codes);
    g += ';';
    return g;
}

// A frame of one index throughout, coded as tightly as LZW codes it (thousands of pixels a code),
// so that a file of a few hundred kilobytes holds a frame of hundreds of millions of pixels.
inline QByteArray gifOfOneIndex(GifShape shape, int index)
{
    QByteArray g = detail::gifStart(shape);
    const int clear = 1 << shape.codeSize;
    int width = shape.codeSize + 1;
    int next = clear + 2; // the code the reader adds on the next code it reads
    std::vector<std::pair<int, int>> codes;
    qint64 left = qint64(shape.frame.width()) * shape.frame.height();
    // A run of L pixels is the code clear + L once it is made (the code for L = 1 is the index).
    qint64 run = 1;
    bool firstCode = true;
    while (left > 0) {
        // The runs the reader knows, and the one it is making (until its table is full).
        const qint64 longest = std::min<qint64>(run, next < 4096 ? next - clear : 4095 - clear);
        const qint64 take = std::min(left, longest);
        codes.emplace_back(take == 1 ? index : int(clear + take), width);
        left -= take;
        if (firstCode) {
            firstCode = false;
        } else if (next < 4096) {
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        ++run;
    }
    codes.emplace_back(clear + 1, width);
    detail::gifCodes(g, codes);
    g += ';';
    return g;
}

} // namespace hostileimages
