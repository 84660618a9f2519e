/*
 * Shows one chosen model on a display spot and can spin it like a turntable. SelectedCharacter
 * replaces the first child with a copy of the given model and remembers the copy in ItemSelected,
 * which OnFrame then turns. At scene start the first child, if there is one, is the model chosen.
 */
#include "ui/velk_selector_game_manager.h"

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "ui/velk_item.h"

namespace ironhawk {

void VelkSelectorGameManager::Describe(ih::TypeBuilder<VelkSelectorGameManager>& t) {
    t.Field("PosInMainScreen", &VelkSelectorGameManager::PosInMainScreen)
        .Field("ItemSelected", &VelkSelectorGameManager::ItemSelected)
        .Field("TurnTable", &VelkSelectorGameManager::TurnTable)
        .Field("Speed", &VelkSelectorGameManager::Speed)
        .Field("Level", &VelkSelectorGameManager::Level)
        .Op("SelectedCharacter", &VelkSelectorGameManager::SelectedCharacter)
        .Op("destroyCurrentlySelectedItem", &VelkSelectorGameManager::destroyCurrentlySelectedItem)
        .Op("Children", &VelkSelectorGameManager::Children);
}

void VelkSelectorGameManager::OnStart() {
    if (!entity()->children().empty()) SelectedCharacter(entity()->children().front());
}

void VelkSelectorGameManager::SelectedCharacter(ih::Entity* Item) {
    if (!Item) return;
    if (!entity()->children().empty()) world().Destroy(entity()->children().front());
    ih::Entity* copy = world().Instantiate(*Item, entity());
    ItemSelected = copy;
    if (ih::Entity* spot = PosInMainScreen.get())
        copy->SetPositionAndRotation(spot->position(), spot->rotation());
    // The copy is switched on explicitly, so a model that is inactive in its carousel still shows.
    copy->SetActive(true);
    if (const ih::Renderer* r = ModelRenderer(*copy)) {
        const ih::Vec3 centre = r->bounds().center;
        // Moves the copy so that its drawn centre takes the place of its pivot: with the pivot at
        // y 0 and the centre at y 1, the copy goes to y -1.
        if (centre != copy->position())
            copy->SetPosition(copy->position() + (copy->position() - centre));
    }
}

void VelkSelectorGameManager::OnFrame() {
    ih::Entity* shown = ItemSelected.get();
    if (entity()->children().empty() || !shown || !TurnTable) return;
    const ih::Renderer* r = ModelRenderer(*shown);
    if (!r) return;
    // Turning about the bounds centre keeps an off-centre model from swinging round its pivot.
    // Speed 5 with a deltaTime of 0.02 gives an angle of 5 * 0.02 * 10 = 1.
    shown->RotateAround(r->bounds().center, ih::kUp, Speed * world().time().deltaTime * 10);
}

void VelkSelectorGameManager::destroyCurrentlySelectedItem() {
    if (ItemSelected) world().Destroy(ItemSelected.get());
}

void VelkSelectorGameManager::Children(bool state) {
    // Affects the first child alone, and does nothing when there is none.
    if (!entity()->children().empty()) entity()->children().front()->SetActive(state);
}

}  // namespace ironhawk
