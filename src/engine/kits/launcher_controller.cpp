/*
 * Fires launchers by index and decides which crosshair and HUD objects are active. The index and
 * list are public fields that can change after OnStart, so current, LaunchWeapon and SwitchToNext
 * check the range themselves. ShowFlags works visibility out afresh each frame, so a switch needs
 * no show or hide step of its own.
 */
#include "engine/kits/launcher_controller.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

void LauncherController::OnStart() {
    if (launchers.empty()) {
        std::vector<WeaponLauncher*> found;
        entity()->GetComponentsInChildren(found, true);
        for (WeaponLauncher* w : found) launchers.push_back(w);
    }
    // With no launchers the index becomes 0, which is still out of range, so current() returns
    // null.
    if (currentIndex < 0 || currentIndex >= int32_t(launchers.size())) currentIndex = 0;
}

WeaponLauncher* LauncherController::current() const {
    if (currentIndex < 0 || currentIndex >= int32_t(launchers.size())) return nullptr;
    return launchers[currentIndex].get();
}

bool LauncherController::LaunchWeapon(int32_t n) {
    WeaponLauncher* w = n >= 0 && n < int32_t(launchers.size()) ? launchers[n].get() : nullptr;
    if (!w) {
        // Indices 0 to 62 have a bit each; 63, larger and negative ones share the last, so after a
        // warning for -1, index 70 is silent.
        const uint64_t bit = n >= 0 && n < 64 ? 1ull << n : 1ull << 63;
        if (!(warned_ & bit)) log::Warning("{}: no weapon launcher {}", entity()->Path(), n);
        warned_ |= bit;
        return false;
    }
    // Checked after the lookup, so a missing launcher is reported even while the controller is
    // off.
    if (!IsActiveAndEnabled()) return false;
    return w->Launch();
}

void LauncherController::SwitchToNext() {
    if (launchers.empty()) return;
    const int32_t n = int32_t(launchers.size());
    // With three launchers 2 steps to 0; an index out of range restarts at 0.
    currentIndex = currentIndex >= 0 && currentIndex < n ? (currentIndex + 1) % n : 0;
}

void LauncherController::SetCrosshair(bool on) {
    if (WeaponLauncher* w = current()) {
        // Sets the flags only; the objects follow when ShowFlags next runs.
        w->showCrosshair = on;
        w->showHud = on;
    }
}

// An object is shown when it is one of the current launcher's shown ones, so an object that
// launchers share (one crosshair) follows the current launcher instead of flickering.
void LauncherController::ShowFlags(bool enabled) {
    if (world().closing()) return;
    const WeaponLauncher* cur = enabled ? current() : nullptr;
    const Entity* crosshair = cur && cur->showCrosshair ? cur->crosshair.get() : nullptr;
    const Entity* hud = cur && cur->showHud ? cur->hud.get() : nullptr;
    auto show = [&](Entity* e) {
        if (!e) return;
        // If launchers A and B share a crosshair and A is current, visiting B still finds it equal
        // and leaves it on.
        const bool on = e == crosshair || e == hud;
        if (e->activeSelf() != on) e->SetActive(on);
    };
    for (const auto& l : launchers)
        if (WeaponLauncher* w = l.get()) {
            show(w->crosshair.get());
            show(w->hud.get());
        }
}

}  // namespace ih
