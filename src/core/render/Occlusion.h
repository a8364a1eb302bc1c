#pragma once
// What the objects painted later hide. The painted area is split into tiles; objects are offered
// from the last painted to the first, and each marks the tiles it paints whole and opaquely. An
// object whose reach lies in marked tiles only cannot be seen and need not be painted: thousands of
// wide lines or huge labels piled on one window would each cost the whole window's pixels.
#include <QPointF>
#include <QtGlobal>
#include <QRectF>
#include <array>

namespace mapgen {

class Occlusion {
public:
    // Tiles along each side of the painted area.
    static constexpr int kSide = 32;

    // A set of tiles.
    class Tiles {
    public:
        void set(int column, int row) { bits_[word(column, row)] |= bit(column, row); }
        bool has(int column, int row) const { return (bits_[word(column, row)] & bit(column, row)) != 0; }
        void setAll() { bits_.fill(~quint64(0)); }
        bool within(const Tiles& other) const;
        void add(const Tiles& other);

    private:
        static std::size_t word(int column, int row) { return std::size_t(row * kSide + column) / 64; }
        static quint64 bit(int column, int row) { return quint64(1) << ((row * kSide + column) % 64); }
        std::array<quint64, kSide * kSide / 64> bits_{};
    };

    explicit Occlusion(const QRectF& area);

    const QRectF& area() const { return area_; }
    QRectF tile(int column, int row) const;

    // Adds the tiles that meet `rect`.
    void meeting(Tiles& tiles, const QRectF& rect) const;
    // Adds the tiles that come within `reach` of the segment a-b.
    void near(Tiles& tiles, const QPointF& a, const QPointF& b, double reach) const;
    // Adds the tiles that lie whole within `half` of the segment a-b, beside it (not beyond its ends).
    void inside(Tiles& tiles, const QPointF& a, const QPointF& b, double half) const;

    // Whether tiles painted later cover all of `reached`.
    bool hides(const Tiles& reached) const { return reached.within(covered_); }
    // Marks the tiles that an object painted before the ones offered so far paints whole.
    void cover(const Tiles& tiles) { covered_.add(tiles); }

private:
    // The columns and rows of the tiles that meet `rect`, as first and last column, first and last row.
    bool range(const QRectF& rect, int& c0, int& c1, int& r0, int& r1) const;

    QRectF area_;
    double width_, height_;
    Tiles covered_;
};

} // namespace mapgen
