#pragma once
// Box scaling of a picture's rows as they arrive, for the scan readers (ScanDecoding.h): each
// target pixel is the mean of the picture's pixels it covers.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <array>
#include <vector>

namespace mapgen::model::scan {

// Scales rows down to the target as they come, top to bottom within each pass of an interlaced
// picture. A pass adds its pixels to the means of the passes before it, so a picture read in
// passes needs a count of the pixels each target pixel has taken so far, and nothing of the
// picture itself.
//
// A picture that is mostly one colour (a GIF's screen around a small frame) is given that colour
// as its background: the target starts filled with it, rows come only where the picture differs
// from it, and a target pixel's pixels that no row brought count as background. Such a picture
// costs its target and the rows that come, whatever size it claims.
class BoxScaler {
public:
    enum class Kind { Grey, Opaque, Alpha }; // held as Grayscale8, RGB32, ARGB32_Premultiplied

    BoxScaler(QSize source, QSize target, Kind kind, bool passes);
    // A picture on a background: `background` (a grey byte, or a premultiplied ARGB word) stands
    // for every pixel that no row brings, and rows come only within `window` (of the picture).
    BoxScaler(QSize source, QSize target, Kind kind, bool passes, quint32 background, QRect window);

    bool ok() const { return !out_.isNull(); }
    int channels() const { return channels_; }

    // The pass's columns: x0, x0 + dx, ... (`width` of them).
    void beginPass(int x0, int dx, int width);
    // Row y of the pass: one byte a pixel (Grey) or one premultiplied ARGB word (otherwise). Rows
    // come top to bottom within a pass; with passes, in any order, each row at most once.
    void addRow(int y, const void* pixels);
    void endPass() { flush(); }

    QImage take();

private:
    void flush();
    // The picture's columns (rows) that target column (row) `o` covers.
    static int covered(int o, int source, int target);
    uchar* countsOf(int oy) { return counts_.data() + size_t(oy - countsArea_.y()) * size_t(countsArea_.width()); }

    // ceil(2^24 / d): (x * kReciprocals[d]) >> 24 is x / d rounded down for every x below
    // 65536, which a sum of 255 for each of fewer than 256 pixels, rounded, stays.
    static constexpr std::array<quint32, 256> kReciprocals = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 1; i < 256; ++i)
            t[i] = ((1u << 24) + i - 1) / i;
        return t;
    }();

    QSize source_;
    QSize target_;
    int channels_;
    QImage out_;
    bool direct_ = false;
    bool passes_ = false;
    bool hasBackground_ = false;
    quint32 background_ = 0;
    std::vector<uchar> counts_;    // per target pixel of countsArea_, for pictures read in passes
    QRect countsArea_;             // the target pixels that rows may reach
    std::vector<quint32> counted_; // per target column: the pass's pixels in it
    std::vector<int> touched_;     // the target columns that the pass's pixels fall in, in order
    std::vector<int> ends_;        // for each, the end of its run of the pass's pixels
    bool longRuns_ = false;
    std::vector<quint32> sums_;
    std::vector<quint32> columnCover_; // per target column, the picture's columns it covers
    int x0_ = 0;
    int dx_ = 1;
    int width_ = 0;
    int band_ = -1;
    quint32 rows_ = 0;
};

} // namespace mapgen::model::scan
