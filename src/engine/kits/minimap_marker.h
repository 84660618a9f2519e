#pragma once
// An item marker of the minimap: its entity shows on the map while the marker is enabled and
// the entity is active. Switching the component off and on is how the game hides and shows
// an object on the map.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class MinimapMarker : public Component {
    IH_OBJECT(MinimapMarker, Component)
public:
    static void Describe(TypeBuilder<MinimapMarker>& t) {
        t.Field("icon", &MinimapMarker::icon)
            .Field("color", &MinimapMarker::color)
            .Op("Show", &MinimapMarker::Show)
            .Op("Hide", &MinimapMarker::Hide)
            .Op("SetVisible", &MinimapMarker::SetVisible);
    }
    std::string icon;  // a sprite by name
    Color color{1, 0, 0, 1};

    void Show() { SetEnabled(true); }
    void Hide() { SetEnabled(false); }
    void SetVisible(bool on) { SetEnabled(on); }
    bool visible() const { return IsActiveAndEnabled(); }
};

}  // namespace ih
