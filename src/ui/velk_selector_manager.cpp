/*
 * Keeps a carousel of models turned or slid to the selected child. The object's children give the
 * count and order, and IndexSelected is the state that arrows, taps and drags all change.
 * UpdateValues brings that index into range, refreshes the cached item and the texts, and raises
 * pressed; Selector then moves the whole object a little each frame until it arrives, and lowers
 * the flag. The circular layout maps an index to a yaw, the linear one to an offset along a
 * vector, and the release of a drag maps back the other way. An input that changes the index
 * without UpdateValues would leave the texts and position behind.
 */
#include "ui/velk_selector_manager.h"

#include <cmath>

#include "base/bike_choice.h"
#include "base/main_ui_handler.h"
#include "base/sound_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/scene_queries.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "services/custom_ads_manager.h"
#include "ui/velk_selector_editor.h"
#include "ui/velk_selector_game_manager.h"

namespace ironhawk {

void VelkSelectorManager::Describe(ih::TypeBuilder<VelkSelectorManager>& t) {
    // The index, the cached item, the spacing and the camera are not listed, since InitItems,
    // OnStart and UpdateValues work them out at run time.
    t.Field("GlobalVariables", &VelkSelectorManager::GlobalVariables)
        .Field("isBikeSelection", &VelkSelectorManager::isBikeSelection)
        .Field("Onclick", &VelkSelectorManager::Onclick)
        .Field("SelectionSpeed", &VelkSelectorManager::SelectionSpeed)
        .Field("DragSpeed", &VelkSelectorManager::DragSpeed)
        .Field("RotationItem", &VelkSelectorManager::RotationItem)
        .Field("RotationVector", &VelkSelectorManager::RotationVector)
        .Field("RotateItem", &VelkSelectorManager::RotateItem)
        .Field("FrameCamera", &VelkSelectorManager::FrameCamera)
        .Field("FirstItem", &VelkSelectorManager::FirstItem)
        .Field("AnimToPlay", &VelkSelectorManager::AnimToPlay)
        .Field("selectorMenu", &VelkSelectorManager::selectorMenu)
        .Field("selectionEndMenu", &VelkSelectorManager::selectionEndMenu)
        .Field("normalSelectButton", &VelkSelectorManager::normalSelectButton)
        .Field("mainUI", &VelkSelectorManager::mainUI)
        .Op("Pressed", &VelkSelectorManager::Pressed)
        .Op("skinChangeButtonPressed", &VelkSelectorManager::skinChangeButtonPressed)
        .Op("Select", &VelkSelectorManager::Select)
        .Op("backToSelection", &VelkSelectorManager::backToSelection)
        .Op("nextScreenButtonPressed", &VelkSelectorManager::nextScreenButtonPressed)
        .Op("backMenuButtonPressed", &VelkSelectorManager::backMenuButtonPressed)
        .Op("CameraFix", &VelkSelectorManager::CameraFix)
        .Op("Selector", &VelkSelectorManager::Selector)
        .Op("InitItems", &VelkSelectorManager::InitItems)
        .Op("UpdateValues", &VelkSelectorManager::UpdateValues);
}

namespace {

// To the nearest whole number, halves to even.
int32_t RoundHalfEven(float v) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4, so a drag released exactly
    // between two models goes to the even index.
    return int32_t(std::nearbyint(v));
}

// Brings an index into 0..n-1 from either side: with n = 5, -1 % 5 is -1, adding 5 gives 4, and
// the second % leaves it; 5 becomes 0. An empty carousel gives 0 instead of dividing by zero.
int32_t Wrap(int32_t i, int32_t n) {
    return n > 0 ? ((i % n) + n) % n : 0;
}

}  // namespace

// Null for an index outside the children, so callers can pass IndexSelected unchecked and test
// only the result.
ih::Entity* VelkSelectorManager::Model(int32_t i) const {
    const auto& kids = entity()->children();
    return i >= 0 && size_t(i) < kids.size() ? kids[size_t(i)] : nullptr;
}

// Without an editor component the carousel counts as circular.
bool VelkSelectorManager::Linear() const {
    return circleS && circleS->layoutType == SelectorType::Linear;
}

// --- Start ---------------------------------------------------------------------------------

void VelkSelectorManager::InitItems() {
    // The layout, spacing and camera all come from this component, so OnStart calls this before it
    // reads them.
    circleS = entity()->GetComponent<VelkSelectorEditor>();
    if (!circleS) return;
    Items = circleS->Items;
    linear = circleS->LinearVector;
}

void VelkSelectorManager::OnStart() {
    InitItems();
    const int32_t n = count();
    // Eight models stand 45 degrees apart. With no models the angle stays 0, and the release of a
    // drag tests for that before dividing by it.
    angle = n > 0 ? float(360 / n) : 0;
    distance = circleS ? circleS->Radius * 0.5f : 0;

    ih::Entity* name = world().Find("TextItemSelected");
    ih::Entity* data = world().Find("ItemData");
    ih::Text* nameText = name ? name->GetComponent<ih::Text>() : nullptr;
    ih::Text* dataText = data ? data->GetComponent<ih::Text>() : nullptr;
    // The labels are kept only as a pair: if either is missing, neither is set, and UpdateValues
    // copes with both being null.
    if (nameText && dataText) {
        TextSelectedName = nameText;
        ItemData = dataText;
        UpdateValues();
        // UpdateValues has just raised the flag; lowering it lets the carousel stand in the pose
        // set below instead of easing away from it.
        pressed = false;
    } else {
        ih::log::Info("TextGUI not found");
    }

    if (circleS) {
        cam = circleS->MenuCamera;
        circleS->SetEnabled(false);
    }
    // CameraFix measures each shift from this position, so it is taken once, before any frame has
    // moved the camera.
    if (cam) InitialPosCam = cam->entity()->position();

    // The starting pose is set at once, without easing. FirstItem counts from 1: a value of 3 in a
    // linear row with a distance of 2 gives index 2 and an offset of -4 along the vector.
    if (Linear()) {
        IndexSelected = Wrap(FirstItem - 1, n);
        entity()->SetPosition(linear * distance * float(-IndexSelected));
    } else {
        entity()->SetEulerAngles({0, angle * float(FirstItem - 1), 0});
    }
    if (current) current->changeMaterials(IndexSelected);
}

// The choice is kept for the next session whichever way it was made (arrows, keys, a tap or a
// drag), not only by the arrows.
void VelkSelectorManager::UpdateValues() {
    pressed = true;
    const int32_t n = count();
    // Stepping past an end comes round to the other: with five models, 5 becomes 0 and -1 becomes
    // 4.
    if (IndexSelected >= n) IndexSelected = 0;
    if (IndexSelected < 0) IndexSelected = n - 1;
    ih::Entity* model = Model(IndexSelected);
    // Null when the child carries no VelkItem; the texts then keep what they showed before.
    current = model ? model->GetComponent<VelkItem>() : nullptr;
    if (TextSelectedName && current) TextSelectedName->SetText(current->objectName);
    if (ItemData && current) ItemData->SetText(current->ItemData);
    if (normalSelectButton) normalSelectButton->SetActive(true);
    // The check on n keeps an empty carousel from overwriting the stored choice.
    if (isBikeSelection && n > 0) BikeChoice::index = IndexSelected;
}

// --- Each frame ----------------------------------------------------------------------------

void VelkSelectorManager::OnFrame() {
    Selector();
    // The model spins about the centre of its rendered bounds, not its own origin, so one whose
    // origin is off to a side still turns in place. A RotationItem of 3 gives a rate of 30 per
    // second.
    if (RotateItem)
        if (ih::Entity* model = Model(IndexSelected))
            if (const ih::Renderer* r = ModelRenderer(*model))
                model->RotateAround(r->bounds().center, RotationVector,
                                    RotationItem * world().time().deltaTime * 10);
    CameraFix();
    if (const ih::Input* in = world().GetSystem<ih::Input>()) {
        if (in->GetKeyDown("LeftArrow") || in->GetKeyDown("DownArrow")) Pressed(false);
        if (in->GetKeyDown("RightArrow") || in->GetKeyDown("UpArrow")) Pressed(true);
    }
    SelectbyClick();
}

// Each step covers a fraction t of what is left, so the motion slows towards the end and would not
// quite arrive by itself; within 0.05 it is set exactly on the target and pressed is lowered.
// Clamping t to 1 makes a long frame land on the target rather than beyond it.
void VelkSelectorManager::Selector() {
    if (!pressed) return;
    ih::Entity* e = entity();
    if (Linear()) {
        // The row moves opposite to the index, which brings the selected model to where the first
        // one stood: index 3 at a distance of 2 puts the object at -6 along the vector.
        const ih::Vec3 target = linear * distance * float(-IndexSelected);
        const float t = std::clamp(world().time().fixedDeltaTime * SelectionSpeed, 0.0f, 1.0f);
        const ih::Vec3 p = glm::mix(e->position(), target, t);
        const ih::Vec3 d = glm::abs(p - target);
        if (d.x < 0.05f && d.y < 0.05f && d.z < 0.05f) {
            e->SetPosition(target);
            pressed = false;
        } else {
            e->SetPosition(p);
        }
    } else {
        const float targetYaw = angle * float(IndexSelected);
        const ih::Quat target = ih::EulerToQuat({0, targetYaw, 0});
        const float t = std::clamp(world().time().deltaTime * SelectionSpeed, 0.0f, 1.0f);
        // The turn takes the shorter arc: from the last of eight models at 315 degrees to the
        // first at 0 it goes 45 degrees on, not 315 back.
        const ih::Quat q = glm::slerp(e->rotation(), target, t);
        if (std::abs(ih::DeltaAngle(ih::QuatToEuler(q).y, targetYaw)) < 0.05f) {
            e->SetRotation(target);
            pressed = false;
        } else {
            e->SetRotation(q);
        }
    }
}

// Shifts the camera along x by how much the selected model's box differs in y from the first
// one's. With 2 for the first and 3 for the selected, (2 - 3) * -1.5 moves it 1.5 from its
// starting x; selecting the first model brings it back. A missing item counts as 0.
void VelkSelectorManager::CameraFix() {
    if (!FrameCamera || !cam) return;
    ih::Entity* first = Model(0);
    ih::Entity* selected = Model(IndexSelected);
    VelkItem* a = first ? first->GetComponent<VelkItem>() : nullptr;
    VelkItem* b = selected ? selected->GetComponent<VelkItem>() : nullptr;
    const float firstH = a ? a->BoundingBox().y : 0, selH = b ? b->BoundingBox().y : 0;
    const ih::Vec3 target(InitialPosCam.x + (firstH - selH) * -1.5f, InitialPosCam.y,
                          InitialPosCam.z);
    ih::Entity* c = cam->entity();
    const float t = std::clamp(world().time().deltaTime * 5, 0.0f, 1.0f);
    c->SetPosition(glm::mix(c->position(), target, t));
}

// --- Buttons -------------------------------------------------------------------------------

void VelkSelectorManager::Pressed(bool next) {
    IndexSelected += next ? 1 : -1;
    // This has to come before changeMaterials: it wraps the index and points current at the newly
    // selected item.
    UpdateValues();
    if (current) current->changeMaterials(IndexSelected);
    SoundManager::PlayButtonSound();
}

// Select is handled here because it concerns the whole carousel; the other actions are passed to
// the selected item, together with the animation name.
void VelkSelectorManager::Action() {
    if (Onclick == ActionOnCLick::SelectSelected) {
        Select();
        return;
    }
    if (Model(IndexSelected) && current) current->doActionOnClick(Onclick, AnimToPlay);
}

void VelkSelectorManager::Select() {
    ih::Entity* model = Model(IndexSelected);
    if (VelkSelectorGameManager* g = GlobalVariables.get(); g && model) {
        g->ItemSelected = model;
        g->SelectedCharacter(model);
    }
    // The carousel and its menu are hidden even when there was no manager or model to hand over.
    // backToSelection shows both again and removes the displayed copy.
    entity()->SetActive(false);
    if (selectorMenu) selectorMenu->SetActive(false);
}

void VelkSelectorManager::backToSelection() {
    entity()->SetActive(true);
    if (selectorMenu) selectorMenu->SetActive(true);
    if (selectionEndMenu) selectionEndMenu->SetActive(false);
    if (VelkSelectorGameManager* g = GlobalVariables.get()) g->destroyCurrentlySelectedItem();
}

void VelkSelectorManager::skinChangeButtonPressed() {
    if (Model(IndexSelected) && current) current->SetNewMaterial(true);
}

void VelkSelectorManager::nextScreenButtonPressed() {
    if (MainUIHandler* ui = mainUI.get())
        ui->cspNextButtonPressed(IndexSelected, current ? current->objectName : "");
    CustomAdsManager::ShowGPStartAdd();
}

void VelkSelectorManager::backMenuButtonPressed() {
    if (MainUIHandler* ui = mainUI.get()) ui->cspBackButtonPressed();
}

// --- Pointer -------------------------------------------------------------------------------

VelkSelectorManager::PointerFrame VelkSelectorManager::ReadPointer() const {
    PointerFrame f;
    const ih::Input* in = world().GetSystem<ih::Input>();
    if (!in) return f;
    // A touch takes precedence over the mouse. A finger counts as held in every phase but Ended,
    // so its first frame is both down and held, and its last is only up.
    if (!in->touches().empty()) {
        const ih::Touch& t = in->touches().front();
        f.position = t.position;
        f.down = t.phase == ih::Touch::Phase::Began;
        f.up = t.phase == ih::Touch::Phase::Ended;
        f.held = !f.up;
        return f;
    }
    f.position = in->pointerPosition();
    f.down = in->GetPointerDown(0);
    f.held = in->GetPointerButton(0);
    f.up = in->GetPointerUp(0);
    return f;
}

// A press on an on-screen control (the arrows, the buttons) belongs to that control, not to
// the carousel: it neither drags nor taps the models.
void VelkSelectorManager::SelectbyClick() {
    const PointerFrame p = ReadPointer();
    ih::Entity* e = entity();
    const int32_t n = count();
    if (p.down) {
        // Decided once, at the press. A press that began on a control leaves this false, so its
        // later movement and release are ignored even if the pointer slides onto a model.
        dragging_ = ih::HitTest(world(), p.position) == nullptr;
        if (!dragging_) return;
        MouseStartPos = p.position;
        TransformStartRot = e->eulerAngles();
        TransformStartPos = e->position();
        Deltamouse = ih::Vec2(0);
    }
    if (!dragging_) return;
    if (p.held || p.up) {
        // Measured from the press and applied to the pose stored then, so small errors do not add
        // up from frame to frame. The release is included, so the last position counts too.
        Deltamouse = MouseStartPos - p.position;
        rot = Deltamouse.x * world().time().fixedDeltaTime * DragSpeed;
        if (Linear()) {
            const float ax = std::abs(Deltamouse.x), ay = std::abs(Deltamouse.y);
            // The stronger axis drives the slide, so the row follows horizontal and vertical drags
            // alike: a difference of (30, -80) gives -80.
            const float along = ax > ay   ? Deltamouse.x
                                : ay > ax ? Deltamouse.y
                                          : std::max(Deltamouse.x, Deltamouse.y);
            const ih::Vec3 lv = circleS ? circleS->LinearVector : linear;
            const ih::Vec3 pos = TransformStartPos + lv * (along * DragSpeed * -0.002f);
            // The offset at which the last model is selected: four models at a distance of 2 give
            // -6. A drag past it, or past 0 at the other end, is held there and sets the index at
            // once.
            const float limit = -(distance * float(n - 1));
            const ih::Vec3 low = linear * limit;
            if (pos.x < low.x || pos.y < low.y || pos.z < low.z) {
                e->SetPosition(lv * limit);
                IndexSelected = n - 1;
            } else if (pos.x > 0 || pos.y > 0 || pos.z > 0) {
                e->SetPosition(ih::Vec3(0));
                IndexSelected = 0;
            } else {
                e->SetPosition(pos);
            }
        } else {
            e->SetEulerAngles(TransformStartRot + ih::Vec3(0, rot, 0));
        }
    }
    if (!p.up) return;
    dragging_ = false;
    // A tap is a release at exactly the point of the press; any other offset counts as a drag.
    if (Deltamouse == ih::Vec2(0)) {
        if (ih::Camera* main = ih::Camera::Main(world())) {
            const ih::Ray ray = main->ScreenPointToRay(p.position);
            if (auto hit = ih::Raycast(world(), ray.origin, ray.direction)) {
                for (int32_t i = 0; i < n; ++i) {
                    ih::Entity* m = Model(i);
                    // The collider may sit on the model itself or on a direct child of it; one
                    // nested deeper does not match.
                    if (hit->entity != m && hit->entity->parent() != m) continue;
                    // The first tap on a model selects it, and a tap on the one already selected
                    // runs its action.
                    if (i != IndexSelected) {
                        IndexSelected = i;
                        UpdateValues();
                    } else {
                        Action();
                        UpdateValues();
                    }
                    return;
                }
            }
        }
        // A tap that met no model steps by screen half: on a screen 1000 wide, x = 300 goes back
        // one and x = 500 goes forward one. UpdateValues brings the index round at the ends.
        IndexSelected += p.position.x < ih::ScreenSizeOf(world()).x * 0.5f ? -1 : 1;
    } else if (Linear()) {
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (linear[k] >= linear[axis]) axis = k;
        const float a = linear[axis] != 0 ? e->position()[axis] / linear[axis] : 0;
        // The slide is turned back into an index along the vector's largest axis: at -3.2 with a
        // distance of 2, 1.6 rounds to 2.
        if (a != 0 && distance > 0) IndexSelected = Wrap(RoundHalfEven(std::abs(a) / distance), n);
    } else if (angle > 0) {
        // With 45 degrees per model, a yaw of 100 gives 2.2 and so index 2, while 350 rounds to 8
        // and wraps to 0.
        IndexSelected = Wrap(RoundHalfEven(e->eulerAngles().y / angle), n);
    }
    UpdateValues();
}

}  // namespace ironhawk
