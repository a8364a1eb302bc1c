/*
 * Keeps the current cell width and height packed into one 64-bit atomic word, so a reader on
 * another thread loads both sides in a single step. The single-side setters retry a
 * compare-exchange until the side they leave alone is carried over from the very word they
 * replace. The pixel and model conversions work at 300 model units per cell side. The change and
 * zoom functions only decide a new size from an old one and never touch the stored size: they
 * return either the size to apply or the error box text.
 */
#include "model/CellSize.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

#include "compat/IntMath.h"

namespace mapgen {

namespace {

// Width in the high half, height in the low half: one atomic word keeps the pair consistent for readers.
std::atomic<uint64_t> g_cellSize{0};

// Each side goes through uint32_t first, so a negative side fills only its own 32 bits instead of
// sign-extending over the width half; pack(40, 35) is 40 << 32 | 35.
uint64_t pack(int32_t width, int32_t height) noexcept
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32) | static_cast<uint32_t>(height);
}

// Reverses pack: the high 32 bits, read as signed, are the width and the low 32 bits the height,
// so negative sides survive the round trip.
CellSize::Size unpack(uint64_t v) noexcept
{
    return {static_cast<int32_t>(static_cast<uint32_t>(v >> 32)), static_cast<int32_t>(static_cast<uint32_t>(v))};
}

CellSize::Change accept(int32_t width, int32_t height)
{
    return {true, {width, height}, {}, {}};
}

CellSize::Change refuse(CellSize::Size old, const char* message, const char* title)
{
    return {false, old, QString::fromUtf8(message), QString::fromUtf8(title)};
}

// The partner side that keeps the ratio: truncate(changed * 1.0 / oldChanged * oldPartner + 0.5).
int32_t keptPartner(int32_t changedNew, int32_t changedOld, int32_t partnerOld) noexcept
{
    // The 1.0 makes the division floating, so 60 / 40 is 1.5 and not 1. With an old size of 40 x
    // 35 and a new width of 60, the result is 60 * 1.0 / 40 * 35 + 0.5 = 53.0, which becomes 53.
    return compat::jtrunc(changedNew * 1.0 / changedOld * partnerOld + 0.5);
}

// The refusal when the side that follows a ratio-kept change (partner) leaves 10..600 pixels;
// none while it stays inside. changed and following name the two sides in the error box.
std::optional<CellSize::Change> refuseFollowingSide(CellSize::Size old, int32_t partner, const char* changed,
                                                    const char* following)
{
    const bool low = partner < CellSize::MIN_CELL_PIXELS;
    // Below 10 is "low" and above 600 is "high"; exactly 10 or exactly 600 passes.
    if (!low && partner <= CellSize::MAX_CELL_PIXELS)
        return std::nullopt;
    const QString way = low ? QStringLiteral("low") : QStringLiteral("high");
    // %1 is the changed side, %2 the side that follows and %3 is low or high. A width change that
    // would leave the height at 5 reads "Can not set width that low."
    const QString message = low ? QStringLiteral("Can not set %1 that %3.\n\nThe new chosen %1 makes the %2 less than "
                                                 "10 pixels.\nHex widths and heights must be at least 10 pixels.")
                                : QStringLiteral("Can not set %1 that %3.\n\nThe new chosen %1 makes the %2 more than "
                                                 "600 pixels.\nHex widths and heights must be less than 600 pixels.");
    const QString side = QString::fromLatin1(changed);
    return CellSize::Change{false, old, message.arg(side, QString::fromLatin1(following), way),
                            QStringLiteral("Error: can not set %1 that %2.").arg(side, way)};
}

} // namespace

int32_t CellSize::getHexWidth() noexcept
{
    return current().width;
}

int32_t CellSize::getHexHeight() noexcept
{
    return current().height;
}

CellSize::Size CellSize::current() noexcept
{
    return unpack(g_cellSize.load(std::memory_order_acquire));
}

void CellSize::setHexWidth(int32_t width) noexcept
{
    uint64_t old = g_cellSize.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads old, so the next try re-packs with the height
    // stored now. A concurrent setHexHeight is therefore never overwritten, and spurious failures
    // simply retry.
    while (!g_cellSize.compare_exchange_weak(old, pack(width, unpack(old).height), std::memory_order_acq_rel))
        ;
}

void CellSize::setHexHeight(int32_t height) noexcept
{
    uint64_t old = g_cellSize.load(std::memory_order_relaxed);
    while (!g_cellSize.compare_exchange_weak(old, pack(unpack(old).width, height), std::memory_order_acq_rel))
        ;
}

void CellSize::setHexSize(int32_t width, int32_t height) noexcept
{
    // Both sides are replaced in one store, so no retry loop is needed.
    g_cellSize.store(pack(width, height), std::memory_order_release);
}

void CellSize::reset() noexcept
{
    g_cellSize.store(0, std::memory_order_release);
}

int32_t CellSize::pixelToModel(double pixel, int32_t cellPixels) noexcept
{
    // A pixel of 25 with a 50-pixel cell gives 25 * 300 / 50 = 150.
    return compat::jtrunc(pixel * BASE_SIZE / cellPixels);
}

QPoint CellSize::pixelToModel(QPointF pixel) noexcept
{
    const Size s = current();
    // The size is read once, so x and y are converted with the same width and height pair.
    return {pixelToModel(pixel.x(), s.width), pixelToModel(pixel.y(), s.height)};
}

double CellSize::modelToPixel(double model, int32_t cellPixels) noexcept
{
    return model * cellPixels / BASE_SIZE;
}

double CellSize::scaleFactor(int32_t cellPixels) noexcept
{
    // BASE_SIZE is a double, so this divides in floating point: a 40-pixel cell gives about
    // 0.1333.
    return cellPixels / BASE_SIZE;
}

double CellSize::distancePtToLine(double x, double y, QPointF p1, QPointF p2) noexcept
{
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    if (dx == 0 && dy == 0)
        return std::numeric_limits<double>::max();
    // t is the projection of the point onto the line, as a fraction of the segment; values outside
    // 0..1 snap to the nearer end. For p1 (0,0), p2 (10,0) and the point (15,3), t is 1.5, so the
    // distance is taken from p2: sqrt(25 + 9), about 5.83.
    const double t = ((x - p1.x()) * dx + (y - p1.y()) * dy) / (dx * dx + dy * dy);
    double nx;
    double ny;
    if (t < 0) {
        nx = p1.x();
        ny = p1.y();
    } else if (t > 1) {
        nx = p2.x();
        ny = p2.y();
    } else {
        nx = p1.x() + t * dx;
        ny = p1.y() + t * dy;
    }
    const double ex = x - nx;
    const double ey = y - ny;
    return std::sqrt(ex * ex + ey * ey);
}

CellSize::Change CellSize::changeWidth(Size old, int32_t newWidth, bool preserveRatio)
{
    // Without the ratio there is no range check here; the requested width is accepted as given.
    if (!preserveRatio)
        return accept(newWidth, old.height);
    const int32_t newHeight = keptPartner(newWidth, old.width, old.height);
    if (auto refused = refuseFollowingSide(old, newHeight, "width", "height"))
        return *refused;
    return accept(newWidth, newHeight);
}

CellSize::Change CellSize::changeHeight(Size old, int32_t newHeight, bool preserveRatio)
{
    if (!preserveRatio)
        return accept(old.width, newHeight);
    const int32_t newWidth = keptPartner(newHeight, old.height, old.width);
    if (auto refused = refuseFollowingSide(old, newWidth, "height", "width"))
        return *refused;
    return accept(newWidth, newHeight);
}

CellSize::Change CellSize::zoomIn(Size old)
{
    // 64-bit doubling so an absurd size is refused instead of wrapping into range.
    const int64_t w = int64_t{2} * old.width;
    const int64_t h = int64_t{2} * old.height;
    // Exactly 600 passes: 300 x 250 becomes 600 x 500, while a width of 301 would give 602 and is
    // refused.
    if (h > MAX_CELL_PIXELS || w > MAX_CELL_PIXELS)
        return refuse(old,
                      "Zooming further in would make the hex width or height more than 600 pixels.\n\n"
                      "Hex widths and heights must be less than 600 pixels.",
                      "Error: can not zoom further in");
    return accept(static_cast<int32_t>(w), static_cast<int32_t>(h));
}

CellSize::Change CellSize::zoomOut(Size old)
{
    // Integer halving truncates, so 25 becomes 12, and a side of 19 gives 9, which refuses the
    // zoom.
    const int32_t w = old.width / 2;
    const int32_t h = old.height / 2;
    if (h >= MIN_CELL_PIXELS && w >= MIN_CELL_PIXELS)
        return accept(w, h);
    return refuse(old,
                  "Zooming further out would make the hex width or height less than 10 pixels.\n\n"
                  "Hex widths and heights must be at least 10 pixels.",
                  "Error: can not zoom further out");
}

} // namespace mapgen
