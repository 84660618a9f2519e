#pragma once
// One level's thumbnail in the level selection: the highlight shown while it is selected and
// the lock shown while its level is locked. The menu handler switches both.
#include "engine/core/component.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class UILevelSelectThumb : public ih::Component {
    IH_OBJECT(UILevelSelectThumb, ih::Component)
public:
    static void Describe(ih::TypeBuilder<UILevelSelectThumb>& t) {
        t.Field("selectedImage", &UILevelSelectThumb::selectedImage)
            .Field("lockImage", &UILevelSelectThumb::lockImage);
    }
    ih::Ref<ih::Image> selectedImage;
    ih::Ref<ih::Image> lockImage;
};

}  // namespace ironhawk
