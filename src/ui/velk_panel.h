#pragma once
// The message panels of the in-house toolkit: the panel base with its three overridable
// operations, and the sliding user-communication panel (heading, content, on- and off-screen
// positions). Neither slides nor shows anything yet: they fix the data and the call shapes.
#include <string>

#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace ironhawk {

class VelkPanel : public ih::Component {
    IH_OBJECT(VelkPanel, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkPanel>& t) {
        t.Op("okButtonPressed", &VelkPanel::okButtonPressed).Op("crossButtonPressed", &VelkPanel::crossButtonPressed);
    }
    virtual void initMessageWithParameters(const std::string& headingText, const std::string& contentText,
                                           ih::Callback<> tweenInComplete, ih::Callback<> tweenOutComplete,
                                           ih::Callback<bool> returnAction) {}
    virtual void okButtonPressed() {}
    virtual void crossButtonPressed() {}
};

class VelkUserCommPanel : public VelkPanel {
    IH_OBJECT(VelkUserCommPanel, VelkPanel)
public:
    static void Describe(ih::TypeBuilder<VelkUserCommPanel>& t) {
        t.Field("heading", &VelkUserCommPanel::heading)
            .Field("content", &VelkUserCommPanel::content)
            .Field("myRect", &VelkUserCommPanel::myRect)
            .Field("outSidePosition", &VelkUserCommPanel::outSidePosition)
            .Field("insidePosition", &VelkUserCommPanel::insidePosition);
    }
    ih::Ref<ih::Text> heading, content;
    ih::Ref<ih::RectTransform> myRect;
    ih::Vec3 outSidePosition{0}, insidePosition{0};

    void initMessageWithParameters(const std::string& headingText, const std::string& contentText,
                                   ih::Callback<> tweenInComplete, ih::Callback<> tweenOutComplete,
                                   ih::Callback<bool> returnAction) override {}
};

}  // namespace ironhawk
