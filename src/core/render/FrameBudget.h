#pragma once
// The pixels that the drawings of one paint touch, estimated layer by layer. Once the drawings of a
// layer would take the frame past a fixed multiple of the painted area's pixels, they are drawn in
// forms whose cost follows the pixels they cover rather than their geometry: a pile of objects each
// cheap enough alone must not run on together. No ordinary map comes near.
#include <QRectF>
#include <algorithm>
#include <optional>

namespace mapgen {

class FrameBudget {
public:
    // The budget of a paint of `clip` (none: everything, and no budget).
    explicit FrameBudget(const std::optional<QRectF>& clip);

    // Whether drawings touching `ahead` more pixels would take the frame past its budget.
    bool exceededBy(double ahead) const { return spent_ + ahead > limit_; }
    // Counts pixels that drawings touched.
    void spend(double pixels) { spent_ += pixels; }
    // What a pile laid from the top down may spend at the device's resolution, as a share of what a
    // pile alone may: what those laid before it in the frame left of that, at least a quarter.
    double layerShare() const { return std::max(0.25, 1.0 - laid_); }
    // Counts the share that a pile spent.
    void spendLaid(double share) { laid_ += share; }

    // The budget: so many times the painted area's pixels. A stroke touches its length times its
    // width, however much of that overlaps: the painter's own filler spends tens of nanoseconds on
    // each such pixel of a wide outline round letters, so a few hundred windows of them take seconds.
    static constexpr double kWindows = 16.0;

private:
    double limit_;
    double spent_ = 0.0;
    double laid_ = 0.0;
};

} // namespace mapgen
