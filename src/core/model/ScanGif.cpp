// The GIF part of the scan reader (ScanDecoding.h): a GIF's first frame decoded row by row into
// the picture Qt's reader would make of it, held scaled down and never at the screen's size.
#include "model/ScanDecoding.h"

#include "model/BoxScaler.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mapgen::model::scan {

namespace {

// Qt's "transparent" colour: white with no alpha, which a picture without alpha shows as white.
constexpr QRgb kClear = 0x00ffffff;

// The bytes of a GIF frame's data blocks, one after another; -1 at the empty block that ends
// them, or at the file's end.
class DataBlocks {
public:
    explicit DataBlocks(QIODevice& device) : device_(device), buffer_(64 * 1024) {}

    int next()
    {
        if (left_ == 0) {
            if (ended_)
                return -1;
            left_ = byte();
            if (left_ <= 0) {
                ended_ = true;
                left_ = 0;
                return -1;
            }
        }
        const int b = byte();
        if (b < 0) {
            ended_ = true;
            left_ = 0;
            return -1;
        }
        --left_;
        return b;
    }

private:
    int byte()
    {
        if (at_ == end_) {
            const qint64 got = device_.read(reinterpret_cast<char*>(buffer_.data()), qint64(buffer_.size()));
            at_ = 0;
            end_ = got > 0 ? size_t(got) : 0;
            if (end_ == 0)
                return -1;
        }
        return buffer_[at_++];
    }

    QIODevice& device_;
    std::vector<uchar> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
    int left_ = 0; // bytes left in the current block
    bool ended_ = false;
};

// The colour Qt's reader gives an index of the first frame: past the table's size (or at it) the
// transparent colour, without any table black, the transparent index without its alpha.
QRgb colourOf(const GifLayout& layout, int index)
{
    const bool local = layout.localCount > 0;
    const int count = local ? layout.localCount : layout.globalCount;
    if (index > count)
        return kClear;
    const std::vector<QRgb>* table = local ? &layout.localColours
        : layout.globalColours.empty()     ? nullptr
                                           : &layout.globalColours;
    QRgb colour = !table ? 0 : size_t(index) < table->size() ? (*table)[size_t(index)] : kClear;
    return index == layout.transparent ? colour & kClear : colour;
}

// For each row of the canvas from the frame's top down, the frame's data row it ends up showing
// (-1: none). Qt's reader moves through an interlaced frame in its own way where the screen cuts
// the frame or the frame is only a few rows high, and, when no index is transparent, copies each
// row of the first passes down over the rows below it that later passes have not reached yet.
std::vector<int> rowSources(const GifLayout& layout, QSize canvas)
{
    const int left = layout.frame.x();
    const int top = layout.frame.y();
    const int rows = layout.frame.height();
    if (left >= canvas.width() || top >= canvas.height())
        return {};
    std::vector<int> source(size_t(canvas.height() - top), -1);
    const int bottom = std::max(0, std::min(top + rows, canvas.height()) - 1);
    const bool copies = layout.transparent < 0;
    int y = top;
    int pass = layout.interlaced ? 1 : 0;
    const auto copyDown = [&](int from, int below, int k) {
        for (int i = 1; copies && i <= below; ++i)
            source[size_t(from + i - top)] = k;
    };
    for (int k = 0; k < rows && y < canvas.height(); ++k) {
        source[size_t(y - top)] = k;
        switch (pass) {
        case 0:
            ++y;
            break;
        case 1:
            copyDown(y, std::min(7, bottom - y), k);
            y += 8;
            if (y > bottom) {
                pass = 2;
                y = top + 4;
                if (y > bottom) {
                    y = top + 2;
                    if (y > bottom) {
                        pass = 0;
                        y = top + 1;
                    }
                }
            }
            break;
        case 2:
            copyDown(y, std::min(3, bottom - y), k);
            y += 8;
            if (y > bottom) {
                pass = 3;
                y = top + 2;
                if (y > bottom)
                    y = top + 1;
            }
            break;
        case 3:
            copyDown(y, std::min(1, bottom - y), k);
            y += 4;
            if (y > bottom) {
                pass = 4;
                y = top + 1;
            }
            break;
        default:
            y += 2;
            break;
        }
    }
    return source;
}

} // namespace

QSize gifCanvas(const GifLayout& layout)
{
    const QRect& f = layout.frame;
    // Qt disbelieves a screen more than ten times the frame and 16384, which a 16-bit side never is.
    int wide = layout.screen.width() / 10 > std::max(f.width(), 16384) ? 0 : layout.screen.width();
    int high = layout.screen.height() / 10 > std::max(f.height(), 16384) ? 0 : layout.screen.height();
    if (wide <= 0)
        wide = f.x() + f.width();
    if (high <= 0)
        high = f.y() + f.height();
    return QSize(wide, high);
}

QImage readGif(QIODevice& device, const GifLayout& layout, QSize target, QString* why)
{
    const QSize canvas = gifCanvas(layout);
    const QRect& f = layout.frame;
    const bool alpha = layout.transparent >= 0;
    // A frame short of the screen is laid on the transparent colour, else on the background
    // colour; without either, or under a frame that fills the screen, the canvas is zeros.
    QRgb ground = 0;
    if (f.x() || f.y() || f.width() < canvas.width() || f.height() < canvas.height()) {
        if (alpha) {
            ground = colourOf(layout, layout.transparent);
        } else if (layout.background >= 0) {
            // Qt looks the index up in the frame's own table before reading it; the screen's is meant.
            GifLayout screen = layout;
            screen.localCount = 0;
            ground = colourOf(screen, layout.background);
        }
    }
    std::array<QRgb, 256> colours{};
    bool grey = !alpha && qRed(ground) == qGreen(ground) && qGreen(ground) == qBlue(ground);
    for (int i = 0; i < 256; ++i) {
        colours[size_t(i)] = colourOf(layout, i);
        const QRgb c = colours[size_t(i)];
        grey = grey && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
    }
    const BoxScaler::Kind kind = alpha ? BoxScaler::Kind::Alpha : grey ? BoxScaler::Kind::Grey : BoxScaler::Kind::Opaque;
    const auto held = [kind](QRgb c) -> quint32 {
        return kind == BoxScaler::Kind::Grey ? quint32(qRed(c))
            : kind == BoxScaler::Kind::Opaque ? 0xff000000u | c
                                              : qPremultiply(c);
    };
    std::array<quint32, 256> pixelOf{};
    for (int i = 0; i < 256; ++i)
        pixelOf[size_t(i)] = held(colours[size_t(i)]);

    const std::vector<int> sources = rowSources(layout, canvas);
    // Data rows in the order they come, each with the canvas rows it ends up on.
    std::vector<std::pair<int, int>> uses; // data row, canvas row
    for (size_t r = 0; r < sources.size(); ++r)
        if (sources[r] >= 0)
            uses.emplace_back(sources[r], int(r) + f.y());
    std::stable_sort(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int visible = std::min(f.width(), canvas.width() - f.x());

    // The part of the canvas that rows come to.
    QRect window;
    for (const auto& [dataRow, canvasRow] : uses)
        window |= QRect(f.x(), canvasRow, std::max(0, visible), 1);
    const bool passes = layout.interlaced && canvas != target;
    BoxScaler scaler(canvas, target, kind, passes, held(ground), window);
    if (!scaler.ok())
        return failed(why, QStringLiteral("There is not enough memory for the image."));
    if (uses.empty() || visible <= 0)
        return scaler.take();
    scaler.beginPass(f.x(), 1, visible);

    if (!device.seek(layout.dataStart))
        return failed(why, incompleteText());
    char minimumByte = 0;
    if (!device.getChar(&minimumByte))
        return failed(why, incompleteText());
    const int minimum = uchar(minimumByte);
    const auto corrupt = [why](const char* detail) {
        return failed(why, corruptText(QLatin1String(detail)));
    };
    if (minimum < 1 || minimum > 11)
        return corrupt("its codes have no valid size");

    // LZW as Qt's reader decodes it. Each code's string is kept whole, one after another, so
    // that a code's pixels are copied at once, and those the screen does not show are passed over.
    const int clear = 1 << minimum;
    const int end = clear + 1;
    struct Entry {
        quint32 start = 0;
        quint32 length = 0;
    };
    std::vector<Entry> entries(4096);
    std::vector<uchar> strings;
    const auto restart = [&] {
        strings.resize(size_t(clear));
        for (int i = 0; i < clear; ++i) {
            strings[size_t(i)] = uchar(i);
            entries[size_t(i)] = {quint32(i), 1};
        }
    };
    restart();
    std::vector<uchar> row(static_cast<size_t>(visible));
    std::vector<quint32> pixels(static_cast<size_t>(visible));
    int codeSize = minimum + 1;
    int nextCode = clear + 2;
    int widerAt = 2 * clear;
    bool first = true;
    int oldCode = 0;
    quint32 bits = 0;
    int heldBits = 0;
    int x = 0;
    int dataRow = 0;
    size_t use = 0;
    const int lastRow = uses.back().first;
    bool wanted = uses.front().first == 0; // the data row is shown
    DataBlocks data(device);

    // A whole data row: shown on the canvas rows that end up with it.
    const auto rowDone = [&] {
        if (wanted) {
            // One byte a pixel for a grey picture, one word otherwise.
            if (kind == BoxScaler::Kind::Grey) {
                auto* greys = reinterpret_cast<uchar*>(pixels.data());
                for (int i = 0; i < visible; ++i)
                    greys[i] = uchar(pixelOf[row[size_t(i)]]);
            } else {
                for (int i = 0; i < visible; ++i)
                    pixels[size_t(i)] = pixelOf[row[size_t(i)]];
            }
            for (; use < uses.size() && uses[use].first == dataRow; ++use)
                scaler.addRow(uses[use].second, pixels.data());
        }
        ++dataRow;
        wanted = use < uses.size() && uses[use].first == dataRow;
        x = 0;
    };
    while (dataRow <= lastRow) {
        while (heldBits < codeSize) {
            const int b = data.next();
            if (b < 0)
                return failed(why, incompleteText());
            bits |= quint32(b) << heldBits;
            heldBits += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        heldBits -= codeSize;
        if (code == clear) {
            codeSize = minimum + 1;
            widerAt = 2 * clear;
            nextCode = clear + 2;
            first = true;
            restart();
            continue;
        }
        if (code == end)
            return failed(why, incompleteText());
        if (first) {
            if (code > end)
                return corrupt("a code follows a clear code before it exists");
            first = false;
        } else {
            if (code > nextCode || (code == nextCode && nextCode >= 4096))
                return corrupt("a code comes before it exists");
            if (nextCode < 4096) {
                // The previous code's string and the first index of this one's (of its own, when
                // this is the code being made).
                const Entry previous = entries[size_t(oldCode)];
                const uchar index = strings[code == nextCode ? previous.start : entries[size_t(code)].start];
                const size_t at = strings.size();
                strings.resize(at + previous.length + 1);
                std::copy_n(strings.begin() + previous.start, previous.length, strings.begin() + qsizetype(at));
                strings[at + previous.length] = index;
                entries[size_t(nextCode)] = {quint32(at), previous.length + 1};
                ++nextCode;
                if (nextCode >= widerAt && widerAt < 4096) {
                    widerAt *= 2;
                    ++codeSize;
                }
            }
        }
        oldCode = code;
        // The code's pixels, row after row.
        const Entry e = entries[size_t(code)];
        quint32 from = e.start;
        quint32 left = e.length;
        while (left > 0 && dataRow <= lastRow) {
            const int n = int(std::min<quint32>(left, quint32(f.width() - x)));
            if (wanted && x < visible)
                std::copy_n(strings.begin() + from, std::min(n, visible - x), row.begin() + x);
            from += quint32(n);
            left -= quint32(n);
            x += n;
            if (x == f.width())
                rowDone();
        }
    }
    scaler.endPass();
    return scaler.take();
}

} // namespace mapgen::model::scan
