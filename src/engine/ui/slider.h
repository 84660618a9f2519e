#pragma once
// A slider: a value between minValue and maxValue (whole numbers optionally), set by code or
// by dragging the pointer along its rectangle. onValueChanged runs only when the value
// actually changes: its entries whose operation takes a float receive the new value (the
// constant in the content file stands in for it), the others their own constant; then the
// listeners without argument, then the float listeners.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/ui/rect_transform.h"

namespace ih {

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component {
    IH_OBJECT(Slider, Component)
public:
    static void Describe(TypeBuilder<Slider>& t) {
        t.Field("minValue", &Slider::min_)
            .Field("maxValue", &Slider::max_)
            .Field("value", &Slider::value_)
            .Field("wholeNumbers", &Slider::whole_)
            .Field("direction", &Slider::direction)
            .Field("interactable", &Slider::interactable)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Op("SetValue", &Slider::SetValue);
    }

    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
    // Optional visuals, kept in step: the fill spans the value, the handle sits at it.
    Ref<RectTransform> fillRect, handleRect;
    EventList onValueChanged;
    CallbackList<float> onValueChangedFloat;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // Always inside the range (rounded when wholeNumbers), whatever was loaded.
    float value() const { return Clamp(value_); }
    float normalizedValue() const;

    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    void SetNormalizedValue(float t);
    // A range or rounding change that moves the value notifies like SetValue.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);

    // The value under a screen point, along the direction (pointer drags).
    void SetValueFromPoint(const Vec2& screenPoint);
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }

    void OnCreate() override { UpdateVisuals(); }

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void Changed(float before);
    void Notify(float v);
    void UpdateVisuals();

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace ih
