#pragma once
// Lays a carousel's models (the direct children of its object) out on a circle or a line and
// places the menu camera in front of it, looking along -x. The carousel object sits at the
// world origin; the selected model is brought to the +x side by the selector.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/render/camera.h"

namespace ironhawk {

enum class SelectorType : int32_t { Circular = 0, Linear = 1 };

class VelkSelectorEditor : public ih::Component {
    IH_OBJECT(VelkSelectorEditor, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkSelectorEditor>& t);

    ih::Ref<ih::Camera> MenuCamera;
    float CameraOffset = 2;
    ih::Vec3 CameraPosition{0}, CameraRotation{0};
    // "Type" in content: the name of the member is taken by the reflection's Type().
    SelectorType layoutType = SelectorType::Circular;
    float Radius = 3;
    float LinearX = 0, LinearY = 0, LinearZ = 0;
    ih::Vec3 LinearVector{0};
    std::vector<ih::Ref<ih::Entity>> Items;
    float angle = 0;  // degrees between neighbours on the circle

    void OnCreate() override;
    // The layout also runs once when the scene starts, before the selector switches this
    // component off, so a scene need not store the models' slots.
    void OnStart() override;
    void OnFrame() override;

    void storageInArray();
    void ItemsLocation();
    void SetCamera();
    void AddItemScript();
    void UpdateLinearVector(ih::Vec3 v);
    void ResetItemRotation();
    void LookAtRotation();
    // The slot of model k (0-based) for the current layout.
    ih::Vec3 Slot(size_t k) const;

private:
    void Layout();
};

}  // namespace ironhawk
