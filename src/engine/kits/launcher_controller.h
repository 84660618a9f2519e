#pragma once
// The weapon launcher kit's controller: a list of launchers (those below it when the list is
// empty at start) and the index of the current one. Launch fires the current weapon, each at
// its own rate; LaunchWeapon fires weapon n; SwitchToNext steps to the next one, round the
// end. Each frame it shows the current launcher's crosshair and HUD objects while their flags
// are set and hides every other's.
#include <vector>

#include "engine/core/component.h"
#include "engine/kits/launcher_weapon.h"

namespace ih {

class LauncherController : public Component {
    IH_OBJECT(LauncherController, Component)
public:
    static void Describe(TypeBuilder<LauncherController>& t) {
        t.Field("launchers", &LauncherController::launchers)
            .Field("currentIndex", &LauncherController::currentIndex)
            .Op("Launch", &LauncherController::Launch)
            .Op("LaunchWeapon", &LauncherController::LaunchWeapon)
            .Op("SwitchToNext", &LauncherController::SwitchToNext)
            .Op("SetCrosshair", &LauncherController::SetCrosshair);
    }
    std::vector<Ref<WeaponLauncher>> launchers;
    int32_t currentIndex = 0;

    bool Launch() { return LaunchWeapon(currentIndex); }
    // False for an index with no launcher (warned once per index) or one not ready yet.
    bool LaunchWeapon(int32_t n);
    void SwitchToNext();
    WeaponLauncher* current() const;
    // Both flags of the current launcher.
    void SetCrosshair(bool on);

    void OnStart() override;
    void OnFrame() override { ShowFlags(true); }
    void OnDisable() override { ShowFlags(false); }

private:
    void ShowFlags(bool enabled);
    uint64_t warned_ = 0;  // bit per index already warned about
};

}  // namespace ih
