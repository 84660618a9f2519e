/*
 * Scrolls by changing the content's anchoredPosition and derives the normalised position back from
 * the content and viewport rectangles. Setting a position also records it with the edges it
 * produced, so reading it back is exact until something moves; a drag works from the position
 * saved in BeginDrag.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

UiRect ScrollRect::ViewRect() const {
    if (const RectTransform* v = viewport.get()) return v->Rect();
    return RectOf(*entity());
}

float ScrollRect::Normalized(int axis) const {
    const RectTransform* c = content.get();
    if (!c) return 0;
    const UiRect cr = c->Rect(), vr = ViewRect();
    const float cmin = cr.min()[axis], csize = cr.size()[axis], vmin = vr.min()[axis],
                vsize = vr.size()[axis];
    const Memo& m = memo_[axis];
    // Exact comparison is intended: any change in either rectangle drops back to computing.
    if (m.valid && m.contentMin == cmin && m.contentSize == csize && m.viewMin == vmin &&
        m.viewSize == vsize)
        return m.value;
    const float hidden = csize - vsize;
    // Content no larger than the view leaves nothing hidden to divide by, so the answer is just 0
    // or 1.
    if (hidden <= 0) return vmin > cmin ? 1.f : 0.f;
    // Content 300 wide at -50 in a view 100 wide at 0 hides 200, giving 50 / 200 = 0.25.
    return std::clamp((vmin - cmin) / hidden, 0.f, 1.f);
}

void ScrollRect::Remember(int axis, float v) {
    const UiRect cr = content->Rect(), vr = ViewRect();
    memo_[axis] = {true, v, cr.min()[axis], cr.size()[axis], vr.min()[axis], vr.size()[axis]};
}

void ScrollRect::SetNormalized(int axis, float v) {
    if (!std::isfinite(v)) {
        log::Error("{}: ignored a non-finite scroll position", DescribeObject(this));
        return;
    }
    RectTransform* c = content.get();
    if (!c) return;
    v = std::clamp(v, 0.f, 1.f);
    const float before = Normalized(axis);
    const UiRect cr = c->Rect(), vr = ViewRect();
    const float hidden = cr.size()[axis] - vr.size()[axis];
    const float targetMin = vr.min()[axis] - v * hidden;
    // The corner moves one for one with anchoredPosition whatever the anchors and pivot, so adding
    // the difference is enough.
    c->anchoredPosition[axis] += targetMin - cr.min()[axis];
    // Must follow the move, since it reads the rectangles as they now are.
    Remember(axis, v);
    if (v != before) onValueChanged.Invoke();
}

// Each axis notifies for itself: handlers can run twice, the first time before the vertical move.
void ScrollRect::SetNormalizedPosition(const Vec2& v) {
    SetNormalized(0, v.x);
    SetNormalized(1, v.y);
}

void ScrollRect::BeginDrag() {
    if (RectTransform* c = content.get()) {
        dragStart_ = c->anchoredPosition;
        dragging_ = true;
    }
}

void ScrollRect::Drag(const Vec2& delta) {
    RectTransform* c = content.get();
    if (!c || !dragging_ || !IsFinite(Vec3(delta, 0))) return;
    const Vec2 before = normalizedPosition();
    const UiRect vr = ViewRect();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // Measured from the drag's start, not the last call, so clamping at an edge does not build
        // up an offset from the pointer.
        c->anchoredPosition[axis] = dragStart_[axis] + delta[axis];
        // Keep the content's edges outside the viewport's (or, when it is smaller, inside).
        const UiRect cr = c->Rect();
        const float vmin = vr.min()[axis], lowest = vmin - (cr.size()[axis] - vr.size()[axis]);
        const float cmin = cr.min()[axis];
        // Content of 300 in a view of 100 at 0 may start at -200..0; content of 50, at 0..50. The
        // bounds swap order between the two cases, hence min and max.
        const float clamped = std::clamp(cmin, std::min(vmin, lowest), std::max(vmin, lowest));
        c->anchoredPosition[axis] += clamped - cmin;
    }
    if (normalizedPosition() != before) onValueChanged.Invoke();
}

}  // namespace ih
