#pragma once
// What the objects painted later hide. The painted area is split into tiles; objects are offered
// from the last painted to the first, and each marks the tiles it paints whole, with how much of
// what lies under it shows through (nothing where it is opaque). An object whose reach lies only in
// tiles that those painted after it let less than half a level of colour through cannot be seen
// and need not be painted: thousands of wide lines or huge labels piled on one window would each
// cost the whole window's pixels, and a deep pile of translucent ones shows only its top layers.
#include <QPointF>
#include <QPolygonF>
#include <QtGlobal>
#include <QRectF>
#include <QRegion>
#include <array>
#include <bit>
#include <functional>
#include <vector>

class QBrush;
class QPainter;

namespace mapgen {

class Occlusion {
public:
    // Tiles along each side of the painted area, unless told otherwise, and the most there may be.
    static constexpr int kSide = 32;
    static constexpr int kMostSide = 128;

    // A set of tiles.
    class Tiles {
    public:
        void set(int column, int row) { bits_[word(column, row)] |= bit(column, row); }
        bool has(int column, int row) const { return (bits_[word(column, row)] & bit(column, row)) != 0; }
        void setAll() { bits_.fill(~quint64(0)); }
        bool within(const Tiles& other) const;
        void add(const Tiles& other);
        void remove(const Tiles& other);
        // How many tiles of the first `side` rows and columns there are.
        int count(int side) const;
        // Calls f(column, row) for each tile of the first `side` rows and columns, row by row.
        template <typename F>
        void forEach(int side, F f) const
        {
            for (std::size_t w = 0; w < bits_.size(); ++w) {
                for (quint64 left = bits_[w]; left != 0; left &= left - 1) {
                    const int index = int(w * 64) + std::countr_zero(left);
                    const int row = index / kMostSide, column = index % kMostSide;
                    if (row >= side)
                        return;
                    if (column < side)
                        f(column, row);
                }
            }
        }

    private:
        static std::size_t word(int column, int row) { return std::size_t(row * kMostSide + column) / 64; }
        static quint64 bit(int column, int row) { return quint64(1) << ((row * kMostSide + column) % 64); }
        std::array<quint64, kMostSide * kMostSide / 64> bits_{};
    };

    // Where a drawing may paint, the tiles it paints whole, and what shows through it there.
    struct Footprint {
        Tiles reached;
        Tiles covered;
        double through = 0.0;
    };

    // The drawings of a layer offered one by one from the last painted to the first: how many
    // copies of itself each is painted as. None when those after it hide it; the top one of a
    // stack of identical drawings as many as the stack holds, the others none.
    class Pile {
    public:
        Pile(Occlusion& occlusion, qsizetype count) : occlusion_(occlusion), depth_(std::size_t(count), 1) {}

        // The drawing offered last, or -1 before any.
        qsizetype above() const { return above_; }
        // Drawing i is identical to the one offered last, painted just after it: the two are one
        // drawing painted twice, and what it covers is covered once more.
        void stack(qsizetype i)
        {
            depth_[std::size_t(i)] = 0;
            if (depth_[std::size_t(above_)] > 0) {
                ++depth_[std::size_t(above_)];
                occlusion_.cover(aboveFootprint_.covered, aboveFootprint_.through);
            }
        }
        // Drawing i paints nothing.
        void leaveOut(qsizetype i) { depth_[std::size_t(i)] = 0; }
        // Offers drawing i: whether it can be seen.
        bool offer(qsizetype i, const Footprint& footprint)
        {
            depth_[std::size_t(i)] = occlusion_.offer(footprint) ? 1 : 0;
            above_ = i;
            aboveFootprint_ = footprint;
            return depth_[std::size_t(i)] > 0;
        }
        int depth(qsizetype i) const { return depth_[std::size_t(i)]; }

    private:
        Occlusion& occlusion_;
        std::vector<int> depth_;
        qsizetype above_ = -1;
        Footprint aboveFootprint_;
    };

    // The area split into `side` by `side` tiles (at most kMostSide): finer tiles find more of a
    // narrow drawing's cover, at some more work for each drawing.
    explicit Occlusion(const QRectF& area, int side = kSide);

    const QRectF& area() const { return area_; }
    int side() const { return side_; }
    QRectF tile(int column, int row) const;

    // Adds the tiles that meet `rect`.
    void meeting(Tiles& tiles, const QRectF& rect) const;
    // Adds the tiles that meet a convex polygon.
    void meeting(Tiles& tiles, const QPolygonF& convex) const;
    // How far a convex polygon reaches across the band of rows [top, bottom]: its corners within
    // the band, and where its sides cross the band's top and bottom; lo > hi where it misses.
    static void across(const QPolygonF& convex, double top, double bottom, double& lo, double& hi);
    // Adds the tiles that come within `reach` of the segment a-b.
    void near(Tiles& tiles, const QPointF& a, const QPointF& b, double reach) const;
    // Adds the tiles that lie whole within `half` of the segment a-b, beside it (not beyond its ends).
    void inside(Tiles& tiles, const QPointF& a, const QPointF& b, double half) const;
    // Adds the tiles whose pixels `draw` leaves at least `least` (1 to 255) on a picture of the
    // tiles, one pixel a tile, with the area's coordinates: antialiased, any that a drawing touches
    // at all; aliased at 255, those whose middles it covers.
    void painted(Tiles& tiles, bool antialiased, int least, const std::function<void(QPainter&)>& draw) const;

    // The tiles of `reached` that those painted later do not cover.
    Tiles seen(const Tiles& reached) const;
    // The tiles as a region of whole pixels that holds them, row by row.
    QRegion region(const Tiles& tiles) const;

    // Whether tiles painted later cover all of `reached`.
    bool hides(const Tiles& reached) const { return reached.within(covered_); }
    // Offers the drawing painted before those offered so far: whether it can be seen, and if so
    // the tiles it covers are marked.
    bool offer(const Footprint& footprint)
    {
        if (hides(footprint.reached))
            return false;
        cover(footprint.covered, footprint.through);
        return true;
    }
    // Marks the tiles that an object painted before the ones offered so far paints whole, letting
    // `through` (0 to 1) of what lies under it show through: 0 for an opaque object, one less its
    // colour's alpha times the painter's opacity for a translucent one.
    void cover(const Tiles& tiles, double through = 0.0);

    // What an object painted with `alpha` (0 to 1, its colour's alpha times the painter's opacity)
    // lets through.
    static double through(double alpha);
    // What a stroke or fill with `brush` painted with `g` lets through: nothing where it is opaque,
    // one less its colour's alpha times the painter's opacity for a plain colour, else all. With
    // `opacity` in place of the painter's when one is given.
    static double through(const QPainter& g, const QBrush& brush, double opacity = -1.0);

    // What shows through a tile below what covers it at most, for the colour of what lies under it
    // to change a pixel by less than half a level in eight bits.
    static constexpr double kUnseen = 1.0 / 512.0;

private:
    // The columns and rows of the tiles that meet `rect`, as first and last column, first and last row.
    bool range(const QRectF& rect, int& c0, int& c1, int& r0, int& r1) const;

    QRectF area_;
    int side_;
    double width_, height_;
    Tiles covered_;
    // What shows through each tile of what lies under the objects offered so far.
    std::array<float, kMostSide * kMostSide> through_;
};

} // namespace mapgen
