/*
 * Holds a number between two limits, positions the fill and handle to match, and tells handlers
 * when it changes. A point on the slider becomes a 0..1 fraction and then a value; a new limit or
 * whole-number setting goes through Changed, which settles the value again.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ih {

// The limits may be in either order, but std::clamp needs them sorted.
float Slider::Clamp(float v) const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) {
        // In 0.5..3.7 the whole numbers allowed are 1..3, so 3.6 rounds to 4 and is brought back
        // to 3.
        const float wlo = std::ceil(lo), whi = std::floor(hi);
        // No whole number in range (0.2..0.8): the bound nearest the rounded value.
        v = wlo <= whi ? std::clamp(std::round(v), wlo, whi) : std::clamp(std::round(v), lo, hi);
    }
    return v;
}

float Slider::normalizedValue() const {
    const float span = max_ - min_;
    // Equal limits would divide by zero; they read as 0.
    if (std::abs(span) < 1e-12f) return 0;
    return std::clamp((value() - min_) / span, 0.f, 1.f);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) {
        log::Error("{}: ignored a non-finite slider value", DescribeObject(this));
        return;
    }
    const float before = value();
    value_ = Clamp(v);
    // Before Notify, so handlers find the fill and handle already moved.
    UpdateVisuals();
    if (notify && value_ != before) Notify(value_);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(min_ + std::clamp(t, 0.f, 1.f) * (max_ - min_));
}

void Slider::Changed(float before) {
    value_ = value();
    UpdateVisuals();
    if (value_ != before) Notify(value_);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    // Read before the limit changes, so that Changed can tell whether the value moved with it.
    const float before = value();
    min_ = v;
    Changed(before);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    const float before = value();
    max_ = v;
    Changed(before);
}

void Slider::SetWholeNumbers(bool on) {
    const float before = value();
    whole_ = on;
    Changed(before);
}

void Slider::SetValueFromPoint(const Vec2& p) {
    const UiRect r = RectOf(*entity());
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float len = horizontal ? r.width : r.height;
    if (len <= 0) return;
    float t = horizontal ? (p.x - r.x) / len : (p.y - r.y) / len;
    // Positions are measured from the left or bottom, so these directions flip: 50 into a length
    // of 200 is 0.25, reversed 0.75. Points past the ends are clamped by SetNormalizedValue.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::Notify(float v) {
    // Entries first, on a copy: a handler may rebind the event.
    const std::vector<EventEntry> entries = onValueChanged.entries;
    for (const EventEntry& e : entries) {
        Object* t = e.target.get();
        // Entries whose target is gone or that have no operation are skipped.
        if (!t || !e.op) continue;
        // An operation taking a float receives the new value; others get the argument stored in
        // the entry.
        if (e.op->arg == ArgKind::Float)
            e.op->Call(t, Arg(v));
        else
            e.op->Call(t, e.arg);
    }
    onValueChanged.listeners.Invoke();
    onValueChangedFloat.Invoke(v);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reverse =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0
                                                                                               : 1;
    if (RectTransform* f = fillRect.get()) {
        // Only the anchors along the slider's axis are written. At 0.25 the fill spans 0..0.25, or
        // 0.75..1 when reversed.
        f->anchorMin[axis] = reverse ? 1 - t : 0;
        f->anchorMax[axis] = reverse ? 1 : t;
    }
    if (RectTransform* h = handleRect.get())
        h->anchorMin[axis] = h->anchorMax[axis] = reverse ? 1 - t : t;
}

}  // namespace ih
