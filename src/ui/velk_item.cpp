/*
 * Gives one carousel model its behaviour: a tap either blends to an animation, steps to the next
 * skin or does nothing here. Skins go onto the renderer found by ModelRenderer, a free function
 * that the layout and display code also use, so they centre a model on the same renderer that gets
 * the skin. The animator is looked up once in OnStart, and animation taps are ignored while there
 * is none.
 */
#include "ui/velk_item.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

namespace ironhawk {

void VelkItem::Describe(ih::TypeBuilder<VelkItem>& t) {
    t.Field("Materials", &VelkItem::Materials)
        .Field("ItemData", &VelkItem::ItemData)
        .Field("CustomAnimation", &VelkItem::CustomAnimation)
        .Field("objectName", &VelkItem::objectName)
        .Field("allMaterials", &VelkItem::allMaterials)
        .Field("allMaterialTextures", &VelkItem::allMaterialTextures)
        .Field("materialSelected", &VelkItem::materialSelected)
        .Field("AvailableAtLvl", &VelkItem::AvailableAtLvl)
        .Field("value", &VelkItem::value)
        .Op("SetNewMaterial", &VelkItem::SetNewMaterial)
        .Op("changeMaterials", &VelkItem::changeMaterials)
        .Op("DestroyItem", &VelkItem::DestroyItem);
}

// Looks one level down, in child order; a renderer on a grandchild is not found.
ih::Renderer* ModelRenderer(ih::Entity& model) {
    for (ih::Entity* c : model.children())
        if (ih::Renderer* r = c->GetComponent<ih::Renderer>()) return r;
    return model.GetComponent<ih::Renderer>();
}

void VelkItem::OnStart() {
    myAnimator = entity()->GetComponentInChildren<ih::Animator>();
}

void VelkItem::doActionOnClick(ActionOnCLick clickAction, const std::string& universalAnimName) {
    switch (clickAction) {
        case ActionOnCLick::PlayAnimation:
            if (ih::Animator* a = myAnimator.get())
                a->CrossFade(universalAnimName.empty() ? CustomAnimation : universalAnimName,
                             0.05f);
            break;
        case ActionOnCLick::ChangeMaterial:
            SetNewMaterial(true);
            break;
        case ActionOnCLick::SelectSelected:
        case ActionOnCLick::Nothing:
            break;
    }
}

void VelkItem::SetNewMaterial(bool up) {
    if (Materials.empty()) return;
    // The count is signed because materialSelected can be -1, meaning no skin chosen yet: up then
    // gives 0, and down gives the last skin.
    const int32_t count = int32_t(Materials.size());
    int32_t next = materialSelected;
    if (up)
        next += 1;
    else
        next = (next <= 0 ? count : next) - 1;
    // Wraps both ways, also for a stored index outside the list. With 3 skins, up from 2 gives 3
    // and wraps to 0, down from 0 gives 2, and up from 7 gives 8 and wraps to 2.
    materialSelected = ((next % count) + count) % count;
    if (ih::Renderer* r = ItemMesh())
        r->SetMaterial(Materials[size_t(materialSelected)].get());
    else
        ih::log::Info("No Renderer Found");
}

void VelkItem::changeMaterials(int32_t) {
    // Changes the material objects themselves, so other models that use the same material change
    // too. Entries without a matching texture keep the one they have.
    for (size_t i = 0; i < allMaterials.size(); ++i)
        if (allMaterials[i] && i < allMaterialTextures.size())
            allMaterials[i]->mainTexture = allMaterialTextures[i];
}

ih::Renderer* VelkItem::ItemMesh() {
    return ModelRenderer(*entity());
}

ih::Vec3 VelkItem::BoundingBox() {
    for (ih::Entity* c : entity()->children())
        if (const ih::Collider* col = c->GetComponent<ih::Collider>()) return col->bounds().size();
    if (const ih::Collider* col = entity()->GetComponent<ih::Collider>())
        return col->bounds().size();
    return ih::Vec3(0);
}

void VelkItem::DestroyItem() {
    // Removes the whole object, not just this component.
    world().Destroy(entity());
}

}  // namespace ironhawk
