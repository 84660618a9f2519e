#pragma once
// An on-screen stick over its entity's rectangle. A finger that goes down inside it drives
// two axes of the world's Input by its offset from the rectangle's centre (full tilt at
// `radius` pixels, nothing inside the dead zone) and moves the optional handle with it; on
// release both axes go back to 0. It writes only while held and once on release, so values
// set by other sources (a script's axis step) stand while nobody touches it.
#include <string>

#include "engine/core/component.h"
#include "engine/kits/joystick_press.h"
#include "engine/ui/rect_transform.h"

namespace ih {

class VirtualStick : public Component {
    IH_OBJECT(VirtualStick, Component)
public:
    static void Describe(TypeBuilder<VirtualStick>& t) {
        t.Field("horizontalAxis", &VirtualStick::horizontalAxis)
            .Field("verticalAxis", &VirtualStick::verticalAxis)
            .Field("radius", &VirtualStick::radius)
            .Field("deadZone", &VirtualStick::deadZone)
            .Field("handle", &VirtualStick::handle);
    }
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float radius = 0;        // pixels for full tilt; 0: half the rectangle's smaller side
    float deadZone = 0.05f;  // of full tilt
    Ref<RectTransform> handle;

    bool held() const { return press_.held(); }
    Vec2 value() const { return value_; }

    void OnFrame() override;
    void OnDisable() override;

private:
    void Write(const Vec2& v);
    PressTracker press_;
    Vec2 value_{0};
    Vec2 handleHome_{0};
    bool homeKnown_ = false;
};

}  // namespace ih
