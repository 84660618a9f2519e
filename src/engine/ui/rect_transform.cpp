/*
 * Computes rectangles on demand by walking up the entity tree: each one asks its nearest ancestor
 * rectangle for its place, and the topmost falls back to the screen or to a world-space canvas's
 * origin.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace ih {

UiRect UiRect::Intersect(const UiRect& o) const {
    const Vec2 lo = glm::max(min(), o.min()), hi = glm::min(max(), o.max());
    return {lo.x, lo.y, std::max(hi.x - lo.x, 0.f), std::max(hi.y - lo.y, 0.f)};
}

UiRect ScreenRect(const World& w) {
    const Vec2 s = ScreenSizeOf(w);
    return {0, 0, s.x, s.y};
}

RectTransform* RectTransform::parentRect() const {
    for (Entity* e = entity()->parent(); e; e = e->parent())
        if (auto* r = e->GetComponent<RectTransform>()) return r;
    return nullptr;
}

// A root rectangle: the screen, or the origin of a world-space canvas's own units.
static UiRect RootParent(const Entity& e) {
    for (const Entity* a = &e; a; a = a->parent())
        if (const Canvas* c = a->GetComponent<Canvas>(); c && c->worldSpace) return {};
    return ScreenRect(e.world());
}

UiRect RectTransform::ParentRect() const {
    if (const RectTransform* p = parentRect()) return p->Rect();
    return RootParent(*entity());
}

// In an 800x600 parent at the origin, with anchors and pivot at 0.5, anchoredPosition (10, 0) and
// sizeDelta (100, 100), both anchor points are (400, 300), the pivot lands on (410, 300) and the
// corner on (360, 250).
UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vec2 lo = parent.min() + anchorMin * parent.size();
    const Vec2 hi = parent.min() + anchorMax * parent.size();
    const Vec2 size = hi - lo + sizeDelta;
    const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    const Vec2 min = pivotAt - pivot * size;
    return {min.x, min.y, size.x, size.y};
}

UiRect RectTransform::Rect() const {
    const RectTransform* p = parentRect();
    if (!p) {
        // A root screen-space canvas is the screen, whatever its fields say.
        if (const Canvas* c = entity()->GetComponent<Canvas>(); c && !c->worldSpace)
            return ScreenRect(world());
        // RootParent starts its search at this entity, so a world-space canvas here gets an empty
        // parent at the origin: its size is sizeDelta alone.
        return RectIn(RootParent(*entity()));
    }
    return RectIn(p->Rect());
}

Vec2 RectTransform::PivotPoint() const {
    const UiRect r = Rect();
    return r.min() + pivot * r.size();
}

Vec2 RectTransform::LocalPositionIn(const RectTransform& other) const {
    return PivotPoint() - other.PivotPoint();
}

void RectTransform::SetFixed(const Vec2& anchor, const Vec2& position, const Vec2& size) {
    // With the anchors together their span is zero, which makes sizeDelta the whole size.
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

UiRect RectOf(const Entity& e) {
    for (const Entity* a = &e; a; a = a->parent())
        if (const auto* r = a->GetComponent<RectTransform>()) return r->Rect();
    return ScreenRect(e.world());
}

}  // namespace ih
