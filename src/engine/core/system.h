#pragma once
// A world-wide facility that takes part in the frame (physics, navigation, audio, the scene
// manager…). Systems run in the order they were added; frame.cpp says when each hook runs.
namespace ih {

class World;

class System {
public:
    virtual ~System() = default;
    virtual void OnFrameBegin() {}           // input sampled, downloads delivered
    virtual void OnPhysicsStep(float dt) {}  // after behaviours' physics-step hooks
    virtual void OnFrame() {}                // after behaviours' per-frame hooks
    virtual void OnAnimation() {}            // before the inverse-kinematics hooks
    virtual void OnFrameEnd() {}             // after deferred destruction

    World& world() const { return *world_; }

private:
    friend class World;
    World* world_ = nullptr;
};

}  // namespace ih
