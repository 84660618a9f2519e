/*
 * Fills the type registry with the user-interface components and the names of the enumerations
 * they use. Components are added by type alone, while each enumeration gets an explicit table of
 * names and values.
 */
#include "engine/ui/ui_types.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/key_shortcuts.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"

namespace ih {

// A new component of this module needs its own line here, or this call leaves it out of the
// registry.
void RegisterUiTypes() {
    Types().Add<RectTransform>();
    Types().Add<Canvas>();
    Types().Add<RectMask>();
    Types().Add<UIPanel>();
    Types().Add<Text>();
    Types().Add<Image>();
    Types().Add<RawImage>();
    Types().Add<Text3D>();
    Types().Add<Slider>();
    Types().Add<ScrollRect>();
    Types().Add<Button>();
    Types().Add<ButtonKey>();
    Types().Add<SliderKeys>();
    using A = TextAlignment;
    // Each name is tied to its enumerator and not to a number, so reordering the enumeration
    // leaves the names valid.
    Types().AddEnum<TextAlignment>({{"UpperLeft", A::UpperLeft},
                                    {"UpperCenter", A::UpperCenter},
                                    {"UpperRight", A::UpperRight},
                                    {"MiddleLeft", A::MiddleLeft},
                                    {"MiddleCenter", A::MiddleCenter},
                                    {"MiddleRight", A::MiddleRight},
                                    {"LowerLeft", A::LowerLeft},
                                    {"LowerCenter", A::LowerCenter},
                                    {"LowerRight", A::LowerRight}});
    Types().AddEnum<FillMethod>({{"Horizontal", FillMethod::Horizontal},
                                 {"Vertical", FillMethod::Vertical},
                                 {"Radial90", FillMethod::Radial90},
                                 {"Radial180", FillMethod::Radial180},
                                 {"Radial360", FillMethod::Radial360}});
    // This is the type of the direction field that Slider describes. An enumerator added in
    // slider.h needs a pair here too, or it has no name in the registry.
    Types().AddEnum<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                      {"RightToLeft", SliderDirection::RightToLeft},
                                      {"BottomToTop", SliderDirection::BottomToTop},
                                      {"TopToBottom", SliderDirection::TopToBottom}});
}

}  // namespace ih
