#pragma once
// One model of a carousel: its display name and description, its skins, its own animation
// state, and what tapping it does.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace ironhawk {

enum class ActionOnCLick : int32_t {
    ChangeMaterial = 0,
    PlayAnimation = 1,
    SelectSelected = 2,
    Nothing = 3
};

// The renderer that draws a model: the first direct child's that has one, else the model's own.
ih::Renderer* ModelRenderer(ih::Entity& model);

class VelkItem : public ih::Component {
    IH_OBJECT(VelkItem, ih::Component)
public:
    static void Describe(ih::TypeBuilder<VelkItem>& t);

    std::vector<ih::Ref<ih::Material>> Materials;  // the skins
    std::string ItemData;                          // description
    std::string CustomAnimation;                   // the model's own animation state
    std::string objectName;                        // display name
    std::vector<ih::Ref<ih::Material>> allMaterials;
    std::vector<ih::Ref<ih::Texture>> allMaterialTextures;  // same length as allMaterials
    ih::Ref<ih::Animator> myAnimator;                       // taken at scene start
    int32_t materialSelected = -1;
    // Placed for designers; nothing reads them.
    int32_t AvailableAtLvl = 0;
    int32_t value = 0;

    void OnStart() override;

    void doActionOnClick(ActionOnCLick clickAction, const std::string& universalAnimName);
    void SetNewMaterial(bool up);
    // Every material of allMaterials gets its texture; the index is not used.
    void changeMaterials(int32_t indexSelected);
    ih::Renderer* ItemMesh();
    // The size of the first child's collider bounds that has one, else the model's own; else 0.
    ih::Vec3 BoundingBox();
    void DestroyItem();
};

}  // namespace ironhawk
