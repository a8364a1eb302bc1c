// Trees and clusters, fields, hills, rough ground and a park. The vegetation phase scatters the
// five cluster kinds at 100 %: a town map of 120 x 100 cells with 25 % forest gets 3000 of them,
// so a full cluster covers about one cell and the forest coverage reads true.
#include "Kit.h"
#include "Noise.h"
#include "Registry.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Chooses each tree's kind in cluster: Evergreen gives all needle trees, Broadleaf none, and Mixed
// gives each accepted tree a 45 % chance.
enum class Mixture { Broadleaf, Evergreen, Mixed };

// Trees packed into an irregular blob, largest first so small ones fill the gaps at the edge.
void cluster(Sprite& s, Rng& g, QSize size, int count, double minR, double maxR, Mixture mixture)
{
    // For a 300 × 300 sprite the centre is (147, 147) and ax = ay = 143 are the semi-axes that
    // tree centres may reach, less each tree's radius.
    const QPointF c((size.width() - 12) / 2.0 + 3, (size.height() - 12) / 2.0 + 3);
    const double ax = c.x() - 4, ay = c.y() - 4;
    struct T {
        QPointF at;
        double r;
        bool needle;
    };
    std::vector<T> trees;
    // Attempts are capped at 40 per requested tree, so a crowded blob stops early and may hold
    // fewer than `count` trees.
    for (int attempt = 0; attempt < count * 40 && int(trees.size()) < count; ++attempt) {
        // Radius falls from maxR as trees accumulate: with 26 trees, minR 22 and maxR 42, the
        // tenth draw lies in 32–42, and after 77 % are placed the factor saturates at 1 so any
        // value in 22–42 can come.
        const double r = maxR - (maxR - minR) * std::min(1.0, double(trees.size()) / count * 1.3) * g.uniform();
        // The square root of a uniform draw spreads centres evenly over the ellipse's area instead
        // of bunching them at the middle.
        const double a = g.range(0, 2 * kPi), d = std::sqrt(g.uniform());
        // The reach shrinks by the tree's own radius, so wider crowns land nearer the centre.
        const QPointF q = c + QPointF(std::cos(a) * d * (ax - r), std::sin(a) * d * (ay - r));
        // A spot is rejected when its centre lies closer than 0.62 of the summed radii to any kept
        // tree: radii 40 and 30 need 43.4 apart, so crowns may overlap but not stack.
        bool free = true;
        for (const T& t : trees)
            if (std::hypot(t.at.x() - q.x(), t.at.y() - q.y()) < (t.r + r) * 0.62) {
                free = false;
                break;
            }
        if (!free)
            continue;
        const bool needle = mixture == Mixture::Evergreen || (mixture == Mixture::Mixed && g.chance(0.45));
        trees.push_back({q, r, needle});
    }
    // Far trees first (lower right), near trees (upper left) over them: the light side stays on top.
    std::sort(trees.begin(), trees.end(), [](const T& a, const T& b) { return a.at.x() + a.at.y() > b.at.x() + b.at.y(); });
    for (const T& t : trees) {
        // Each tree draws its details from its own generator forked from g.
        Rng one = g.fork();
        if (t.needle)
            evergreen(s, t.at, t.r, one, 14 + t.r * 0.4);
        else
            broadleaf(s, t.at, t.r, one, 12 + t.r * 0.4);
    }
}

void fields(Sprite& s, Rng& g, QSize size, bool wheat)
{
    // Insets 3 on the left and top, 5 on the right and bottom: 600 × 400 gives 592 × 392.
    const QRectF all(3, 3, size.width() - 8, size.height() - 8);
    // Three strips of different crops or growth, furrows across each.
    const double splits[4] = {0, 0.38, 0.7, 1.0};
    for (int i = 0; i < 3; ++i) {
        // Splits at 38 % and 70 % of the width, less a 3-unit gap: the first strip is 592 × 0.38 −
        // 3 ≈ 222 wide.
        const QRectF strip(all.left() + all.width() * splits[i], all.top(), all.width() * (splits[i + 1] - splits[i]) - 3, all.height());
        const QColor soil = QColor(122, 96, 64);
        // Wheat is paler on the outer strips; green uses the darker shade on strip 1, with strip 2
        // overridden just below.
        QColor crop = wheat ? (i == 1 ? QColor(196, 170, 84) : QColor(222, 196, 104)) : (i == 1 ? QColor(110, 158, 64) : QColor(88, 138, 56));
        if (!wheat && i == 2)
            crop = QColor(132, 170, 80);
        groundRect(s, strip, Mat::Dirt, g, soil);
        // Strips 0 and 2 get rows across, strip 1 rows down, so neighbouring strips alternate.
        const bool across = (i % 2) == 0;
        const double spacing = wheat ? 5.0 : 6.0;
        // Drawn outside the paint callback so the speckle pattern of each strip is fixed before
        // painting.
        const std::uint64_t seed = g.next();
        s.paint([&](QPainter& p) {
            p.setClipRect(strip);
            if (across)
                for (double y = strip.top() + spacing / 2; y < strip.bottom(); y += spacing) {
                    // Each row is lighter on its top (or left) edge and darker on the other; a pen
                    // of 0.7 × spacing leaves soil showing between rows: 6-unit spacing gives 4.2
                    // of crop and 1.8 of soil.
                    QLinearGradient lg(0, y - spacing * 0.35, 0, y + spacing * 0.35);
                    lg.setColorAt(0, shade(crop, 1.18));
                    lg.setColorAt(1, shade(crop, 0.8));
                    p.setPen(QPen(QBrush(lg), spacing * 0.7));
                    p.drawLine(QPointF(strip.left(), y), QPointF(strip.right(), y));
                }
            else
                for (double x = strip.left() + spacing / 2; x < strip.right(); x += spacing) {
                    QLinearGradient lg(x - spacing * 0.35, 0, x + spacing * 0.35, 0);
                    lg.setColorAt(0, shade(crop, 1.18));
                    lg.setColorAt(1, shade(crop, 0.8));
                    p.setPen(QPen(QBrush(lg), spacing * 0.7));
                    p.drawLine(QPointF(x, strip.top()), QPointF(x, strip.bottom()));
                }
            p.setPen(Qt::NoPen);
            // One speckle per 30 square units: a 222 × 392 strip gets about 2900.
            for (int k = 0; k < int(strip.width() * strip.height() / 30); ++k) {  // uneven growth
                // Hash channels 1, 2 and 3 give each speckle its x, y and brightness, all from the
                // strip's seed.
                const QPointF q(strip.left() + hash01(k, 1, seed) * strip.width(), strip.top() + hash01(k, 2, seed) * strip.height());
                p.setBrush(withAlpha(shade(crop, 0.8 + 0.4 * hash01(k, 3, seed)), 90));
                p.drawEllipse(q, 3.0, 3.0);
            }
        });
    }
}

// A hill from a height field: smooth mounds (rolling) or ridged rock (jagged), shaded by slope.
void hill(Sprite& s, Rng& g, QSize size, bool jagged)
{
    const int w = size.width(), h = size.height();
    // Half of the area left after a 10-unit margin: 600 × 400 gives 295 × 195.
    const double cx = (w - 10) / 2.0, cy = (h - 10) / 2.0;
    const std::uint64_t seed = g.next();
    struct Bump {
        double x, y, rx, ry, hgt;
    };
    std::vector<Bump> bumps;
    const int n = jagged ? 7 : 4;
    // Bump centres lie within 25 % (x) and 22 % (y) of the middle, radii are 30–50 % of the half
    // size and peaks are 0.6–1.0.
    for (int i = 0; i < n; ++i)
        bumps.push_back({cx + g.range(-cx * 0.25, cx * 0.25), cy + g.range(-cy * 0.22, cy * 0.22), cx * g.range(0.3, 0.5),
                         cy * g.range(0.3, 0.5), g.range(0.6, 1.0)});
    // Takes the highest bump rather than the sum, so overlapping mounds do not stack; noise then
    // scales it, up to 1.35 for ridges, and it fades within 12 % of the size from the edge: x = 30
    // on a 600-wide hill keeps 30 / 72 ≈ 0.42.
    auto height = [&](double x, double y) {
        double e = 0;
        for (const Bump& b : bumps) {
            const double dx = (x - b.x) / b.rx, dy = (y - b.y) / b.ry;
            e = std::max(e, b.hgt * std::exp(-(dx * dx + dy * dy) * 1.6));
        }
        const double n1 = plainNoise(x / 14.0, y / 14.0, seed);
        if (jagged)
            e *= 0.75 + 0.6 * std::abs(n1 - 0.5) * 2;  // ridges
        else
            e *= 0.92 + 0.16 * n1;
        // Fade to nothing at the image edge.
        const double ex = std::min(x, w - 10 - x) / (w * 0.12), ey = std::min(y, h - 10 - y) / (h * 0.12);
        return e * std::clamp(std::min(ex, ey), 0.0, 1.0);
    };
    QImage& img = s.color();
    std::vector<float>& hs = s.heights();
    const double amp = jagged ? 70 : 90;
    const QColor low = jagged ? QColor(132, 128, 112) : QColor(104, 140, 66);
    const QColor high = jagged ? QColor(176, 170, 156) : QColor(170, 184, 104);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double e = height(x + 0.5, y + 0.5);
            // Nearly flat pixels are left untouched in both colour and height.
            if (e < 0.03)
                continue;
            // Central differences one pixel either side, scaled by amp / 2, give the slope in
            // height units per pixel.
            const double gx = (height(x + 1.5, y + 0.5) - height(x - 0.5, y + 0.5)) * amp / 2;
            const double gy = (height(x + 0.5, y + 1.5) - height(x + 0.5, y - 0.5)) * amp / 2;
            const double len = std::sqrt(gx * gx + gy * gy + 1);
            // Dot product of the surface normal with a near-unit light vector (0.503, 0.503,
            // 0.704); flat ground gives 0.704.
            const double dot = (gx * 0.503 + gy * 0.503 + 0.704) / len;  // light from the upper left
            // Flat ground gets k = 1.0; slopes toward the light brighten up to 1.35, slopes away
            // darken down to 0.4.
            const double k = std::clamp(0.55 + 0.45 * dot / 0.704, 0.4, 1.35);
            QColor c = mix(low, high, e);
            // Bands where e lies just above each multiple of 1/6 are darkened.
            if (!jagged && std::fmod(e * 6.0, 1.0) < 0.06)
                c = shade(c, 0.86);  // faint contour lines: read as a rise, not a stain
            // Darkens about 7 % of 2 × 2 blocks as loose rock.
            if (jagged && hash01(x / 2, y / 2, seed) > 0.93)
                c = shade(c, 0.8);
            // Alpha ramps from 0 at e = 0.03 to full at e = 0.155, and the colour channels are
            // scaled by the same factor.
            const double a = std::clamp((e - 0.03) * 8, 0.0, 1.0);
            row[x] = qRgba(int(std::clamp(c.red() * k, 0.0, 255.0) * a), int(std::clamp(c.green() * k, 0.0, 255.0) * a),
                           int(std::clamp(c.blue() * k, 0.0, 255.0) * a), int(a * 255));
            // Stored height is e × amp / 4: a rolling peak of 1 gives 22.5, a jagged one 17.5.
            hs[std::size_t(y) * w + x] = float(e * amp * 0.25);
        }
    }
    // Only rolling hills get six shrubs, placed in the central part of the image.
    if (!jagged)
        for (int i = 0; i < 6; ++i) {
            Rng one = g.fork();
            shrub(s, QPointF(g.range(w * 0.2, w * 0.75), g.range(h * 0.25, h * 0.7)), g.range(4, 7), one);
        }
}

void rough(Sprite& s, Rng& g, QSize size)
{
    // c is both the centre and the half-extent of the patch.
    const QPointF c((size.width() - 10) / 2.0, (size.height() - 10) / 2.0);
    QPainterPath patch;
    QPolygonF outline;
    // 24 outline vertices, each at 75–95 % of the half-extent, give a ragged oval.
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2 * kPi / 24;
        outline << c + QPointF(std::cos(a) * c.x() * g.range(0.75, 0.95), std::sin(a) * c.y() * g.range(0.75, 0.95));
    }
    patch.addPolygon(outline);
    patch.closeSubpath();
    ground(s, patch, Mat::Dirt, g, QColor(150, 140, 100));
    // 60 items within 80 % of the half-extent, half stones and half shrubs.
    for (int i = 0; i < 60; ++i) {
        const double a = g.range(0, 2 * kPi), d = std::sqrt(g.uniform()) * 0.8;
        const QPointF q = c + QPointF(std::cos(a) * c.x() * d, std::sin(a) * c.y() * d);
        if (g.chance(0.5)) {
            const double rr = g.range(2, 7);
            s.paint([&](QPainter& p) {
                // The gradient's focal point is offset up and left, so the highlight sits on the
                // lit side.
                QRadialGradient gr(q, rr, q - QPointF(rr * 0.4, rr * 0.4));
                gr.setColorAt(0, QColor(196, 190, 176));
                gr.setColorAt(1, QColor(116, 110, 98));
                p.setPen(QPen(QColor(90, 86, 78), 0.5));
                p.setBrush(gr);
                p.drawEllipse(q, rr, rr * 0.8);
            });
            // Raises the height map over the same ellipse that was just drawn.
            s.raiseEllipse(q, rr, rr * 0.8, rr * 0.8);
        } else {
            Rng one = g.fork();
            shrub(s, q, g.range(3, 6), one);
        }
    }
}

void park(Sprite& s, Rng& g, QSize size)
{
    // Inset 4 on the left and top, 10 on the right and bottom.
    const QRectF lawn(4, 4, size.width() - 14, size.height() - 14);
    groundRect(s, lawn, Mat::Grass, g, QColor(120, 170, 84), 10);
    QPainterPath paths;
    // Two paths cross the lawn, one from left to right and one from top to bottom, each a single
    // cubic curve.
    paths.moveTo(lawn.left(), lawn.center().y() + 30);
    paths.cubicTo(lawn.left() + 80, lawn.center().y() - 40, lawn.right() - 100, lawn.center().y() + 60, lawn.right(), lawn.center().y() - 10);
    paths.moveTo(lawn.center().x() - 20, lawn.top());
    paths.cubicTo(lawn.center().x() + 30, lawn.center().y() - 20, lawn.center().x() - 40, lawn.center().y() + 40, lawn.center().x() + 10, lawn.bottom());
    s.paint([&](QPainter& p) {
        // Clipping keeps the round-capped path ends inside the lawn's rounded corners.
        p.setClipPath(roundedRect(lawn, 10));
        p.setPen(QPen(QColor(214, 200, 166), 8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(paths);
    });
    QPainterPath pond;
    // The pond has a fixed 80 × 50 size, placed by the lawn's top-right corner.
    pond.addEllipse(QRectF(lawn.right() - 110, lawn.top() + 24, 80, 50));
    s.paint([&](QPainter& p) {
        QRadialGradient w(pond.boundingRect().center(), 45);
        w.setColorAt(0, QColor(110, 170, 210));
        w.setColorAt(1, QColor(60, 120, 170));
        p.setPen(QPen(QColor(90, 120, 70), 2));
        p.setBrush(w);
        p.drawPath(pond);
    });
    fountain(s, QPointF(lawn.center().x() - 4, lawn.center().y() + 6), 12);
    for (int i = 0; i < 4; ++i)
        bench(s, QRectF(lawn.center().x() - 30 + i * 16, lawn.center().y() + 30, 10, 3));
    flowerBed(s, QRectF(lawn.left() + 20, lawn.bottom() - 40, 60, 24), g, true);
    // Positions are laid out for a lawn about 290 wide and scaled by the lawn width on both axes:
    // a 300 × 300 sprite's 286-wide lawn scales them by about 0.99.
    const QPointF trees[] = {{40, 40}, {80, 30}, {60, 80}, {230, 230}, {260, 200}, {40, 250}, {150, 260}, {250, 130}, {110, 200}};
    for (const QPointF& t : trees) {
        Rng one = g.fork();
        // Drawn from g after the fork: 30 % of the trees are conifers.
        if (g.chance(0.3))
            evergreen(s, t * (lawn.width() / 290.0), g.range(12, 16), one);
        else
            broadleaf(s, t * (lawn.width() / 290.0), g.range(13, 19), one);
    }
}

} // namespace

// Each entry gives a name, sprite width and height, a description and the function that draws it
// into the sprite.
void registerNature(Registry& r)
{
    addMapObject(r, "Tree", 110, 110, "one broadleaf tree, a 10 m crown: a third of a cell", [](Sprite& s, Rng& g, QSize sz) {
        // A crown of radius 46, centred 5 units up and left of the middle of the sprite.
        broadleaf(s, QPointF(sz.width() / 2.0 - 5, sz.height() / 2.0 - 5), 46, g, 22);
    });
    addMapObject(r, "Tree-Evergreen", 90, 90, "one conifer, narrower than the broadleaf", [](Sprite& s, Rng& g, QSize sz) {
        evergreen(s, QPointF(sz.width() / 2.0 - 5, sz.height() / 2.0 - 5), 36, g, 26);
    });
    addMapObject(r, "Tree-Cluster", 300, 300, "a stand of broadleaves covering one cell", [](Sprite& s, Rng& g, QSize sz) {
        cluster(s, g, sz, 26, 22, 42, Mixture::Broadleaf);
    });
    addMapObject(r, "Tree-Evergreen-Cluster", 300, 300, "a stand of conifers covering one cell", [](Sprite& s, Rng& g, QSize sz) {
        cluster(s, g, sz, 34, 18, 32, Mixture::Evergreen);
    });
    addMapObject(r, "Tree-Mixed-Cluster", 320, 300, "a mixed stand, a little wider than a cell", [](Sprite& s, Rng& g, QSize sz) {
        cluster(s, g, sz, 30, 18, 38, Mixture::Mixed);
    });
    addMapObject(r, "Tree-Mini-Cluster", 170, 170, "a copse of a few broadleaves, a third of a cell's area", [](Sprite& s, Rng& g, QSize sz) {
        cluster(s, g, sz, 8, 18, 34, Mixture::Broadleaf);
    });
    addMapObject(r, "Tree-Evergreen-Mini-Cluster", 170, 170, "a few conifers together", [](Sprite& s, Rng& g, QSize sz) {
        cluster(s, g, sz, 10, 16, 28, Mixture::Evergreen);
    });
    addMapObject(r, "Fields-Green", 600, 400, "strip fields of 2 x 1.3 cells, furrows every 6 units", [](Sprite& s, Rng& g, QSize sz) { fields(s, g, sz, false); },
        ShadowLook{});
    addMapObject(r, "Fields-Wheat", 600, 400, "ripe wheat in the same strips", [](Sprite& s, Rng& g, QSize sz) { fields(s, g, sz, true); });
    addMapObject(r, "Rolling-Hill", 600, 400, "a grassy rise two cells across", [](Sprite& s, Rng& g, QSize sz) { hill(s, g, sz, false); });
    addMapObject(r, "Jagged-Hill", 500, 400, "a rocky crag, a cell and a half across", [](Sprite& s, Rng& g, QSize sz) { hill(s, g, sz, true); });
    addMapObject(r, "Rough", 300, 300, "a cell of stony scrub", rough);
    addMapObject(r, "Park", 300, 300, "a town park of one cell: lawn, paths, pond and trees", park);
}

} // namespace assetgen
