#pragma once
// Rectangles of the user interface. A RectTransform places its rectangle inside its parent's
// (the nearest ancestor with one): anchors are fractions of the parent's rectangle, the pivot a
// fraction of its own, anchoredPosition moves the pivot away from its anchor point and
// sizeDelta is added to the anchors' span. A root rectangle sits in the screen (pixels, origin
// bottom left); a root screen-space Canvas fills the screen; under a world-space Canvas the
// units are the canvas's own. Rectangles follow their fields at once: nothing is cached, so a
// moved parent moves its children on the next read.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class Entity;

struct UiRect {
    IH_RECORD(UiRect)
    static void Describe(TypeBuilder<UiRect>& t) {
        t.Field("x", &UiRect::x)
            .Field("y", &UiRect::y)
            .Field("width", &UiRect::width)
            .Field("height", &UiRect::height);
    }
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(const Vec2& p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    UiRect Intersect(const UiRect& o) const;
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
    IH_OBJECT(RectTransform, Component)
public:
    static void Describe(TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }
    Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};

    // This rectangle in screen pixels (canvas units under a world-space canvas).
    UiRect Rect() const;
    // This rectangle placed in a given parent rectangle.
    UiRect RectIn(const UiRect& parent) const;
    // The rectangle this one is placed in.
    UiRect ParentRect() const;
    RectTransform* parentRect() const;  // nearest ancestor's, or null
    // Where the pivot is, in screen pixels.
    Vec2 PivotPoint() const;
    // The position of this pivot in the local space of another rectangle (origin at its pivot).
    Vec2 LocalPositionIn(const RectTransform& other) const;
    // Rectangles are computed from the current fields on every read; kept for callers that
    // ask for a layout pass after moving things (a scroll view's snap).
    void ForceLayoutUpdate() {}
    // Both anchors at one point (pixels from the parent's anchor) and a fixed size: a common
    // setup in code.
    void SetFixed(const Vec2& anchor, const Vec2& position, const Vec2& size);
};

// The rectangle of an entity: its RectTransform's, else its parent's (a stretched child), else
// the screen.
UiRect RectOf(const Entity& e);
// The screen in pixels, origin bottom left.
UiRect ScreenRect(const World& w);

}  // namespace ih
