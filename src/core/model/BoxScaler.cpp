#include "model/BoxScaler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mapgen::model::scan {

namespace {

QImage::Format formatOf(BoxScaler::Kind kind)
{
    return kind == BoxScaler::Kind::Grey     ? QImage::Format_Grayscale8
           : kind == BoxScaler::Kind::Opaque ? QImage::Format_RGB32
                                             : QImage::Format_ARGB32_Premultiplied;
}

} // namespace

BoxScaler::BoxScaler(QSize source, QSize target, Kind kind, bool passes)
    : source_(source)
    , target_(target)
    , channels_(kind == Kind::Grey ? 1 : 4)
    , out_(target, formatOf(kind))
    , passes_(passes && source != target)
{
    if (out_.isNull())
        return;
    // Held at its own size, a picture read in passes has each pixel written once by one of them.
    if (passes_) {
        // Passes merge into what earlier ones left: the target starts at zero, as its counts do.
        countsArea_ = QRect(QPoint(0, 0), target);
        counts_.assign(size_t(target.width()) * size_t(target.height()), 0);
        out_.fill(0);
    }
    sums_.assign(size_t(target.width()) * size_t(channels_), 0);
    counted_.assign(size_t(target.width()), 0);
}

BoxScaler::BoxScaler(QSize source, QSize target, Kind kind, bool passes, quint32 background, QRect window)
    : source_(source)
    , target_(target)
    , channels_(kind == Kind::Grey ? 1 : 4)
    , out_(target, formatOf(kind))
    , passes_(passes && source != target)
    , hasBackground_(true)
    , background_(background)
{
    if (out_.isNull())
        return;
    if (channels_ == 1)
        out_.fill(uint(background & 0xff));
    else
        out_.fill(background);
    if (passes_) {
        // Only the target pixels that the window's pixels fall in keep a count.
        window &= QRect(QPoint(0, 0), source);
        const auto to = [](int v, int from, int into) { return int(qint64(v) * into / from); };
        if (!window.isEmpty())
            countsArea_ = QRect(QPoint(to(window.left(), source.width(), target.width()),
                                    to(window.top(), source.height(), target.height())),
                QPoint(to(window.right(), source.width(), target.width()),
                    to(window.bottom(), source.height(), target.height())));
        counts_.assign(size_t(countsArea_.width()) * size_t(countsArea_.height()), 0);
    }
    sums_.assign(size_t(target.width()) * size_t(channels_), 0);
    counted_.assign(size_t(target.width()), 0);
    columnCover_.resize(size_t(target.width()));
    for (int ox = 0; ox < target.width(); ++ox)
        columnCover_[size_t(ox)] = quint32(covered(ox, source.width(), target.width()));
}

int BoxScaler::covered(int o, int source, int target)
{
    // Picture column x falls in target column x * target / source: the first that falls in o is
    // ceil(o * source / target).
    const auto first = [source, target](qint64 t) { return (t * source + target - 1) / target; };
    return int(first(o + 1) - first(o));
}

void BoxScaler::beginPass(int x0, int dx, int width)
{
    x0_ = x0;
    width_ = width;
    dx_ = dx;
    direct_ = source_ == target_;
    touched_.clear();
    ends_.clear();
    std::fill(counted_.begin(), counted_.end(), 0);
    // The pass's pixels fall in the target columns in order: a run of them for each.
    for (int i = 0; i < width; ++i) {
        const qint64 x = x0 + qint64(i) * dx;
        const int ox = int(x * target_.width() / source_.width());
        if (counted_[size_t(ox)]++ == 0) {
            if (!touched_.empty())
                ends_.push_back(i);
            touched_.push_back(ox);
        }
    }
    ends_.push_back(width);
    // Two channels share a word while a run is summed: at most 257 pixels of 255 fit.
    longRuns_ = false;
    for (size_t run = 0, begin = 0; run < ends_.size(); begin = size_t(ends_[run++]))
        longRuns_ = longRuns_ || size_t(ends_[run]) - begin > 257;
    band_ = -1;
    rows_ = 0;
}

void BoxScaler::addRow(int y, const void* pixels)
{
    const int oy = int(qint64(y) * target_.height() / source_.height());
    if (direct_) {
        uchar* line = out_.scanLine(oy);
        if (dx_ == 1) {
            std::memcpy(line + size_t(x0_) * size_t(channels_), pixels, size_t(width_) * size_t(channels_));
        } else if (channels_ == 1) {
            for (int i = 0; i < width_; ++i)
                line[x0_ + i * dx_] = static_cast<const uchar*>(pixels)[i];
        } else {
            for (int i = 0; i < width_; ++i)
                reinterpret_cast<quint32*>(line)[x0_ + i * dx_] = static_cast<const quint32*>(pixels)[i];
        }
        return;
    }
    if (oy != band_) {
        flush();
        band_ = oy;
    }
    ++rows_;
    quint32* sums = sums_.data();
    int i = 0;
    if (channels_ == 1) {
        const uchar* p = static_cast<const uchar*>(pixels);
        for (size_t run = 0; run < touched_.size(); ++run) {
            quint32 g = 0;
            for (const int end = ends_[run]; i < end; ++i)
                g += p[i];
            sums[touched_[run]] += g;
        }
        return;
    }
    const quint32* p = static_cast<const quint32*>(pixels);
    if (longRuns_) {
        for (size_t run = 0; run < touched_.size(); ++run) {
            quint32* s = sums + size_t(touched_[run]) * 4;
            for (const int end = ends_[run]; i < end; ++i) {
                s[0] += p[i] >> 24;
                s[1] += (p[i] >> 16) & 0xff;
                s[2] += (p[i] >> 8) & 0xff;
                s[3] += p[i] & 0xff;
            }
        }
        return;
    }
    for (size_t run = 0; run < touched_.size(); ++run) {
        // Alpha and green, red and blue, two channels to a word: a run is at most a few pixels.
        quint64 ag = 0, rb = 0;
        for (const int end = ends_[run]; i < end; ++i) {
            ag += (p[i] >> 8) & 0x00ff00ffu;
            rb += p[i] & 0x00ff00ffu;
        }
        quint32* s = sums + size_t(touched_[run]) * 4;
        s[0] += quint32(ag >> 16);
        s[1] += quint32(rb >> 16);
        s[2] += quint32(ag & 0xffff);
        s[3] += quint32(rb & 0xffff);
    }
}

namespace {

// A target pixel covers at most 9 x 12 pixels of a scan (sides of 65535 held at 8192, a short
// side rounded down): dividing is a multiplication by a kept reciprocal.
inline quint32 meanOf(quint32 sum, quint32 total, const std::array<quint32, 256>& reciprocals)
{
    sum += total / 2;
    return total < reciprocals.size() ? quint32(quint64(sum) * reciprocals[total] >> 24) : sum / total;
}

} // namespace

// The rows of the band so far into the target row, merged with the means of earlier passes.
// Without passes a target pixel gets all its rows at once: on a background, the rest of what it
// covers is background.
void BoxScaler::flush()
{
    if (band_ < 0 || rows_ == 0)
        return;
    uchar* line = out_.scanLine(band_);
    quint32* sums = sums_.data();
    if (hasBackground_ && !passes_) {
        const quint32 bandRows = quint32(covered(band_, source_.height(), target_.height()));
        for (const int ox : touched_) {
            const quint32 fed = counted_[size_t(ox)] * rows_;
            const quint32 total = columnCover_[size_t(ox)] * bandRows;
            const quint32 rest = total - fed;
            const auto mean = [total, rest, this](quint32 sum, int shift) {
                return meanOf(sum + rest * ((background_ >> shift) & 0xff), total, kReciprocals);
            };
            quint32* s = sums + size_t(ox) * size_t(channels_);
            if (channels_ == 1) {
                line[ox] = uchar(mean(s[0], 0));
                s[0] = 0;
            } else {
                reinterpret_cast<quint32*>(line)[ox] =
                    mean(s[0], 24) << 24 | mean(s[1], 16) << 16 | mean(s[2], 8) << 8 | mean(s[3], 0);
                s[0] = s[1] = s[2] = s[3] = 0;
            }
        }
        rows_ = 0;
        return;
    }
    // Rows come only where the counts are kept.
    uchar* counts = nullptr;
    int first = 0;
    if (passes_ && band_ >= countsArea_.top() && band_ <= countsArea_.bottom()) {
        counts = countsOf(band_);
        first = countsArea_.x();
    }
    for (const int ox : touched_) {
        const quint32 before = counts ? counts[ox - first] : 0;
        const quint32 total = before + counted_[size_t(ox)] * rows_;
        const auto mean = [total](quint32 sum) { return meanOf(sum, total, kReciprocals); };
        quint32* s = sums + size_t(ox) * size_t(channels_);
        if (channels_ == 1) {
            line[ox] = uchar(mean((before ? line[ox] * before : 0) + s[0]));
            s[0] = 0;
        } else {
            quint32& px = reinterpret_cast<quint32*>(line)[ox];
            if (before) {
                const quint32 old = px;
                px = mean((old >> 24) * before + s[0]) << 24 | mean(((old >> 16) & 0xff) * before + s[1]) << 16
                    | mean(((old >> 8) & 0xff) * before + s[2]) << 8 | mean((old & 0xff) * before + s[3]);
            } else {
                px = mean(s[0]) << 24 | mean(s[1]) << 16 | mean(s[2]) << 8 | mean(s[3]);
            }
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        if (counts)
            counts[ox - first] = uchar(total);
    }
    rows_ = 0;
}

QImage BoxScaler::take()
{
    if (passes_ && hasBackground_ && !out_.isNull()) {
        // What the passes brought, merged with the background it lies on.
        for (int oy = countsArea_.top(); oy <= countsArea_.bottom(); ++oy) {
            const quint32 rows = quint32(covered(oy, source_.height(), target_.height()));
            const uchar* counts = countsOf(oy);
            uchar* line = out_.scanLine(oy);
            for (int ox = countsArea_.left(); ox <= countsArea_.right(); ++ox) {
                const quint32 got = counts[ox - countsArea_.x()];
                const quint32 total = columnCover_[size_t(ox)] * rows;
                if (got == 0 || got >= total)
                    continue;
                const quint32 rest = total - got;
                const auto blend = [&](quint32 value, int shift) {
                    return meanOf(value * got + rest * ((background_ >> shift) & 0xff), total, kReciprocals);
                };
                if (channels_ == 1) {
                    line[ox] = uchar(blend(line[ox], 0));
                } else {
                    quint32& px = reinterpret_cast<quint32*>(line)[ox];
                    px = blend(px >> 24, 24) << 24 | blend((px >> 16) & 0xff, 16) << 16
                        | blend((px >> 8) & 0xff, 8) << 8 | blend(px & 0xff, 0);
                }
            }
        }
    }
    return std::move(out_);
}

} // namespace mapgen::model::scan
