// The filler houses of every town: four plans (square, L-shaped, fat L, very fat L) under three
// roofings (thatch, ceramic tile, wood shingle). The image's x axis runs along the street, since
// the generator turns each house so that its width follows the road and its height points away.
#include "Houses.h"

#include "Kit.h"
#include "Registry.h"

namespace assetgen {

QRectF houseBody(QSize size)
{
    // Shadow falls to the lower right: leave more room on that side.
    return QRectF(5, 5, size.width() - 14, size.height() - 14);
}

std::vector<Wing> housePlan(HousePlan plan, const QRectF& b, Roofing roofing)
{
    const Mat mat = roofing == Roofing::Thatch ? Mat::Thatch : roofing == Roofing::Ceramic ? Mat::Tile : Mat::Shingle;
    auto main = [&](const QRectF& r) {
        if (roofing == Roofing::Thatch)
            return Wing::hip(r, mat);
        Wing w{Roof::GableX, r, mat};
        return w;
    };
    auto side = [&](const QRectF& r) {
        if (roofing == Roofing::Thatch)
            return Wing::hip(r, mat);
        Wing w{Roof::GableY, r, mat};
        return w;
    };
    std::vector<Wing> wings;
    const double W = b.width(), H = b.height();
    switch (plan) {
    case HousePlan::Square:
        if (roofing == Roofing::Shingle)
            wings.push_back(Wing{Roof::GableY, b, mat});  // gable end to the street
        else
            wings.push_back(main(b));
        break;
    case HousePlan::L:
        wings.push_back(main(QRectF(b.left(), b.top(), W, H * 0.5)));
        wings.push_back(side(QRectF(b.left() + W * 0.6, b.top(), W * 0.4, H)));
        break;
    case HousePlan::FatL:
        wings.push_back(main(QRectF(b.left(), b.top(), W, H * 0.6)));
        wings.push_back(side(QRectF(b.left() + W * 0.46, b.top(), W * 0.54, H)));
        break;
    case HousePlan::VeryFatL:
        wings.push_back(main(QRectF(b.left(), b.top(), W, H * 0.7)));
        wings.push_back(side(QRectF(b.left() + W * 0.3, b.top(), W * 0.7, H)));
        break;
    }
    return wings;
}

void drawHouse(Sprite& s, Rng& rng, HousePlan plan, const QRectF& body, Roofing roofing, const QColor& tint)
{
    std::vector<Wing> wings = housePlan(plan, body, roofing);
    if (tint.isValid())
        for (Wing& w : wings)
            w.color(tint);
    // The notch of an L is a small yard: a woodpile or a barrel by the back door.
    if (plan != HousePlan::Square) {
        const QRectF notch(body.left(), wings[0].rect.bottom(), wings[1].rect.left() - body.left(), body.bottom() - wings[0].rect.bottom());
        if (notch.width() > 14 && notch.height() > 10) {
            woodpile(s, QRectF(notch.left() + 3, notch.top() + 2, std::min(14.0, notch.width() * 0.4), 5), rng);
            barrel(s, QPointF(notch.right() - 5, notch.bottom() - 5), 2.6);
        }
    }
    drawRoofs(s, wings, rng.next());
    if (roofing != Roofing::Thatch) {
        const Wing& m = wings[0];
        const QPointF c = m.kind == Roof::GableY ? QPointF(m.rect.center().x() + 3, m.rect.top() + m.rect.height() * 0.3)
                                                 : QPointF(m.rect.left() + m.rect.width() * 0.28, m.rect.center().y() - 3);
        chimney(s, wings, c, std::max(5.0, body.width() * 0.07), rng.next());
    }
}

namespace {

void addHouse(Registry& r, const QString& key, HousePlan plan, Roofing roofing, int w, int h, const QString& why)
{
    r.add("resources/buildings/" + key + ".png", w, h, why, [plan, roofing](Rng& rng, QSize size) {
        return render(size, rng, [&](Sprite& s, Rng& g) { drawHouse(s, g, plan, houseBody(size), roofing); });
    });
}

} // namespace

void registerHouses(Registry& r)
{
    const struct {
        const char* name;
        HousePlan plan;
        int w, h;
        const char* why;
    } plans[] = {
        {"Square", HousePlan::Square, 118, 118, "a 10 m cottage: three fit the 180-unit steps the generator tries along a 6-cell street"},
        {"L-Shaped", HousePlan::L, 144, 124, "frontage 13 m, still inside one 180-unit step so neighbours line up"},
        {"Fat-L", HousePlan::FatL, 152, 136, "a broader L for the wealthier streets; one step wide"},
        {"Very-Fat-L", HousePlan::VeryFatL, 164, 148, "the largest filler house, just under a step so rows stay continuous"},
    };
    const struct {
        const char* name;
        Roofing roofing;
    } roofs[] = {{"Thatch", Roofing::Thatch}, {"Ceramic", Roofing::Ceramic}, {"Wood", Roofing::Shingle}};
    for (const auto& p : plans)
        for (const auto& f : roofs)
            addHouse(r, QString("House-%1-%2").arg(p.name, f.name), p.plan, f.roofing, p.w, p.h, p.why);
}

} // namespace assetgen
