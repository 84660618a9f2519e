#pragma once
// A scroll view: moves its content rectangle inside a viewport. The normalised positions run
// from 0 (content's left or bottom edge at the viewport's) to 1 (right or top edge at the
// viewport's); setting one clamps it to 0..1 and moves the content. A pointer drag moves the
// content along the enabled axes, kept inside those bounds.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/ui/rect_transform.h"

namespace ih {

class ScrollRect : public Component {
    IH_OBJECT(ScrollRect, Component)
public:
    static void Describe(TypeBuilder<ScrollRect>& t) {
        t.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("onValueChanged", &ScrollRect::onValueChanged)
            .Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
            .Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    }
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: this entity's own rectangle
    bool horizontal = true, vertical = true;
    EventList onValueChanged;  // after any change of the position

    float horizontalNormalizedPosition() const { return Normalized(0); }
    float verticalNormalizedPosition() const { return Normalized(1); }
    Vec2 normalizedPosition() const { return {Normalized(0), Normalized(1)}; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
    void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
    void SetNormalizedPosition(const Vec2& v);

    UiRect ViewRect() const;

    // Pointer drags: the content follows the pointer's total movement since BeginDrag.
    void BeginDrag();
    void Drag(const Vec2& pointerDelta);
    void EndDrag() { dragging_ = false; }
    bool dragging() const { return dragging_; }

private:
    float Normalized(int axis) const;
    void SetNormalized(int axis, float v);
    void Remember(int axis, float v);

    // The last value set, returned as it was while nothing has moved since (no rounding).
    struct Memo {
        bool valid = false;
        float value = 0, contentMin = 0, contentSize = 0, viewMin = 0, viewSize = 0;
    };
    Memo memo_[2];
    Vec2 dragStart_{0};
    bool dragging_ = false;
};

}  // namespace ih
