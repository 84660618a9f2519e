#pragma once
// Panels that take the banners with them: placed on a panel, they hide the banners when it
// opens and bring the top banner back when it closes. The rectangle kind shows the bottom-right
// rectangle while its panel is open.
#include "engine/core/component.h"

namespace ironhawk {

class ShowHideBanner : public ih::Component {
    IH_OBJECT(ShowHideBanner, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ShowHideBanner>&) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class ShowHideMedRect : public ih::Component {
    IH_OBJECT(ShowHideMedRect, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ShowHideMedRect>&) {}
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ironhawk
