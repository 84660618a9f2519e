#pragma once
// The autopilot's hover eagle, for the level that hands the player its own hover eagle: it
// holds a height by the right stick, turns and flies by the left one, stops over each gun and
// marked target on the roofs and drops a bomb (B), and once they are down settles on the pad
// its minimap shows. It reads only the field view and acts only through the hands.
#include <cstdint>
#include <string>

#include "app/autopilot/eagle_tactics.h"
#include "app/autopilot/field_view.h"
#include "app/autopilot/target_memory.h"

namespace ih {

class PlayerHands;

class HoverTactics {
public:
    void BeginLevel();
    bool Wants(const FieldView& v) const { return v.form == PlayerForm::HoverEagle; }
    void Frame(const FieldView& v, PlayerHands& hands, float dt);

    long bombs() const { return bombs_; }
    std::string Status() const;

private:
    enum class Phase { Search, Bomb, Land };

    const Remembered* PickTarget(const FieldView& v);
    const SeenThing* Pad(const FieldView& v) const;
    void Climb(const FieldView& v, float rate, float dt);
    void HoldHeight(const FieldView& v, float wanted, float dt);
    void FlyOver(const FieldView& v, const Vec3& at, float speedCap, float stopRadius, float dt);

    FlightControls controls_;
    TargetMemory memory_;
    PlayerForm lastForm_ = PlayerForm::None;
    Phase phase_ = Phase::Search;
    uint64_t target_ = 0;
    float lift_ = 0.49f;        // the right stick that balances the weight, learnt as it flies
    float sinceBomb_ = 1e9f;
    float sinceTurn_ = 0;       // seconds since the left stick last turned it
    bool turning_ = false;
    bool descending_ = false;   // onto the pad
    float flat_ = 0;            // to what it flies over, for the status line
    Vec3 lastPos_{0}, vel_{0};
    float lastYaw_ = 0, yawRate_ = 0;
    float lastTime_ = -1;
    long bombs_ = 0;
};

}  // namespace ih
