#pragma once
// The hover eagle's controls. Each physics step it reads the two on-screen sticks (the left
// one "Horizontal"/"Vertical", the right one "H1"/"V1") and hands the hover controller the
// step's commands: forward or back, a turn, climb or sink. Its engine switch makes the eagle
// fly (sticks shown, body moved by physics, "BackToFly") or perch (sticks hidden, body held,
// "Sitting"). The keyboard's movement keys give no commands; the sticks do.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "player/pressed_key_code.h"

namespace ironhawk {

class HelicopterController;

class ControlPanel : public ih::Component {
    IH_OBJECT(ControlPanel, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ControlPanel>& t);

    // Stick readings past these give a command.
    static constexpr float kMoveZone = 0.5f, kTurnZone = 0.6f, kLiftZone = 0.2f;

    ih::Ref<ih::AudioSource> MusicSound;
    ih::Ref<HelicopterController> helii;  // the first hover controller, found when enabled
    std::string SpeedUp = "Space", SpeedDown = "C", Forward = "W", Back = "S", Left = "A", Right = "D",
                TurnLeft = "Q", TurnRight = "E";
    std::string MusicOffOn = "M";
    std::vector<std::string> keyCodes;  // the eight movement keys, in command order
    ih::CallbackList<const PressedKeyCodes&> KeyPressed;
    static inline bool heliEngineOnOff = false;  // true: flying
    ih::Vec3 leftJoystick{0.0f}, rightJoystick{0.0f};
    ih::Ref<ih::Entity> js1, js2;  // the on-screen sticks, shown while flying
    // Placed for designers; no operation reads them.
    ih::Ref<ih::Entity> rotjoystick, eagleFlyImage, eagleSitImage;

    // The engine switch (HUD button): perch when flying, fly when perched.
    void EngineOnOff();
    void EagleSit();
    void BackToFly();

    // The commands of the last physics step.
    const PressedKeyCodes& commands() const { return commands_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override { heliEngineOnOff = false; }
    void OnPhysicsStep() override;

private:
    void StartFlying();
    void ShowSticks(bool on);
    ih::AudioSource* EngineSound() const;
    PressedKeyCodes commands_;
    ih::Name musicKey_;
};

}  // namespace ironhawk
