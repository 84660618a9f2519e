/*
 * Keeps a carousel's models and its camera in place by recomputing everything at scene start and
 * on each frame the component runs. Layout fixes the order: the line direction, then the list of
 * children, then their slots, then the camera. The slots depend on the first two, because the
 * spacing angle comes from the number of items. The rotation methods are not part of Layout and
 * act when called.
 */
#include "ui/velk_selector_editor.h"

#include <cmath>

#include "engine/physics/colliders.h"
#include "engine/render/renderer.h"
#include "ui/velk_item.h"

namespace ironhawk {

void VelkSelectorEditor::Describe(ih::TypeBuilder<VelkSelectorEditor>& t) {
    t.Field("MenuCamera", &VelkSelectorEditor::MenuCamera)
        .Field("CameraOffset", &VelkSelectorEditor::CameraOffset)
        .Field("CameraPosition", &VelkSelectorEditor::CameraPosition)
        .Field("CameraRotation", &VelkSelectorEditor::CameraRotation)
        .Field("Type", &VelkSelectorEditor::layoutType)
        .Field("Radius", &VelkSelectorEditor::Radius)
        .Field("LinearX", &VelkSelectorEditor::LinearX)
        .Field("LinearY", &VelkSelectorEditor::LinearY)
        .Field("LinearZ", &VelkSelectorEditor::LinearZ)
        .Op("storageInArray", &VelkSelectorEditor::storageInArray)
        .Op("ItemsLocation", &VelkSelectorEditor::ItemsLocation)
        .Op("SetCamera", &VelkSelectorEditor::SetCamera)
        .Op("AddItemScript", &VelkSelectorEditor::AddItemScript)
        .Op("ResetItemRotation", &VelkSelectorEditor::ResetItemRotation)
        .Op("LookAtRotation", &VelkSelectorEditor::LookAtRotation);
}

void VelkSelectorEditor::OnCreate() {
    // Items starts empty, so children present at creation count as a change of number and are
    // equipped straight away.
    storageInArray();
}

void VelkSelectorEditor::OnStart() {
    Layout();
}

void VelkSelectorEditor::OnFrame() {
    Layout();
}

void VelkSelectorEditor::Layout() {
    UpdateLinearVector({LinearX, LinearY, LinearZ});
    storageInArray();
    ItemsLocation();
    SetCamera();
}

void VelkSelectorEditor::UpdateLinearVector(ih::Vec3 v) {
    LinearVector = v;
}

// Items mirrors the children; a change of their number also equips them (AddItemScript).
void VelkSelectorEditor::storageInArray() {
    const std::vector<ih::Entity*>& kids = entity()->children();
    bool same = kids.size() == Items.size();
    for (size_t i = 0; same && i < kids.size(); ++i) same = Items[i].get() == kids[i];
    if (same) return;
    // Compared before the assignment, which makes both sizes equal.
    const bool countChanged = kids.size() != Items.size();
    Items.assign(kids.begin(), kids.end());
    if (countChanged) AddItemScript();
}

void VelkSelectorEditor::AddItemScript() {
    for (const auto& item : Items) {
        if (!item) continue;
        if (!item->GetComponent<VelkItem>()) item->AddComponent<VelkItem>();
        // Drawn children get a box of their renderer's size, which VelkItem::BoundingBox then
        // finds ahead of the model's own collider. Components already there are kept, so repeated
        // calls add nothing.
        for (ih::Entity* g : item->children())
            if (g->GetComponent<ih::Renderer>() && !g->GetComponent<ih::Collider>()) {
                auto* box = g->AddComponent<ih::BoxCollider>();
                box->size = g->GetComponent<ih::Renderer>()->size;
            }
        if (!item->GetComponent<ih::Collider>()) item->AddComponent<ih::BoxCollider>();
    }
}

ih::Vec3 VelkSelectorEditor::Slot(size_t k) const {
    // Model 0 sits at the origin. With Radius 3, model 2 lies at 3 times LinearVector.
    if (layoutType == SelectorType::Linear) return LinearVector * (Radius * float(k) * 0.5f);
    // Model 0 lands on the +x side. With 4 models and Radius 3, model 1 is at 90 degrees, which is
    // (0, 0, 3).
    const float rad = glm::radians(angle * float(k));
    return {std::cos(rad) * Radius, 0, std::sin(rad) * Radius};
}

void VelkSelectorEditor::ItemsLocation() {
    if (Items.empty()) return;
    // Whole-number division: 4 models give 90, 7 give 51. The early return above keeps the divisor
    // from being zero.
    angle = float(360 / int32_t(Items.size()));
    for (size_t k = 0; k < Items.size(); ++k) {
        ih::Entity* model = Items[k].get();
        if (!model) continue;
        const ih::Renderer* r = ModelRenderer(*model);
        const ih::Vec3 pos = model->position();
        const ih::Vec3 centre = r ? r->bounds().center : pos;
        // Puts the centre of the drawn bounds on the slot, not the pivot. A model whose centre is
        // 1 above its pivot goes to y -1 for a slot at y 0. Without a renderer the pivot itself is
        // used.
        model->SetPosition(Slot(k) + (pos - centre));
    }
}

void VelkSelectorEditor::SetCamera() {
    ih::Camera* cam = MenuCamera.get();
    if (!cam) return;
    ih::Entity* e = cam->entity();
    // Starting from a fixed rotation keeps CameraRotation from adding up frame after frame.
    e->SetEulerAngles({0, -90, 0});
    e->SetPosition(ih::Vec3(CameraOffset, entity()->position().y, 0) + CameraPosition);
    e->SetEulerAngles(e->eulerAngles() + CameraRotation);
}

void VelkSelectorEditor::LookAtRotation() {
    if (layoutType != SelectorType::Circular) return;
    const ih::Vec3 centre = entity()->position();
    for (const auto& item : Items) {
        if (!item) continue;
        item->LookAt(centre, ih::kUp);
        // LookAt faces the model to the centre, so the half turn makes it face outwards.
        item->Rotate(ih::kUp, 180.0f);
    }
}

void VelkSelectorEditor::ResetItemRotation() {
    // The identity rotation, with w first.
    for (const auto& item : Items)
        if (item) item->SetLocalRotation(ih::Quat(1, 0, 0, 0));
}

}  // namespace ironhawk
