#pragma once
// Components and behaviours. A component lives on one entity and has an enabled flag and the
// lifecycle hooks; behaviours are the game's components. The hooks a type overrides are noted
// in its description, so the frame walks only components that have work to do.
#include <cstdint>
#include <string_view>

#include "engine/core/name.h"
#include "engine/core/reflection.h"

namespace ih {

class Entity;
class World;
struct ContactInfo;
class Routine;

class Component : public Object {
public:
    using ComponentBase = Component;
    static const TypeInfo& StaticType();
    static void Describe(TypeBuilder<Component>&) {}

    Entity* entity() const { return entity_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an entity that is active in its hierarchy.
    bool IsActiveAndEnabled() const;

    // Lifecycle, called by the world in the order the frame documents (frame.cpp).
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnIK() {}
    virtual void OnDestroy() {}
    // Physics events (delivered after the physics step).
    virtual void OnContactStart(const ContactInfo&) {}
    virtual void OnContactEnd(const ContactInfo&) {}
    virtual void OnTriggerEntry(Component& other) {}
    virtual void OnTriggerExit(Component& other) {}

    // Delayed and repeating calls of an operation of this component, by name, in game time.
    // A period <= 0 repeats once every frame; a non-finite delay or period is refused with an
    // error.
    void Invoke(Name op, float delay);
    void InvokeRepeating(Name op, float delay, float period);
    void CancelInvoke(Name op);
    void CancelInvoke();
    bool IsInvoking(Name op) const;
    bool IsInvoking() const;

    // Stepwise routines owned by this component; they stop when it is disabled or destroyed.
    uint32_t StartRoutine(Routine r, Name name = {});
    void StopRoutine(uint32_t handle);
    void StopRoutine(Name name);
    void StopAllRoutines();

    // Conveniences that read like the game's algorithms.
    template <class T>
    T* GetComponent() const;
    const std::string& name() const;
    // Its place in the world's creation order: the same in every run of the same session.
    uint64_t creationOrder() const { return seq_; }

protected:
    Component() = default;

private:
    friend class World;
    friend class Entity;
    friend class TimerQueue;
    friend class SceneLoader;
    Entity* entity_ = nullptr;
    uint64_t seq_ = 0;       // creation order
    bool enabled_ = true;
    bool created_ = false;   // OnCreate ran
    bool started_ = false;   // OnStart ran
    bool runnable_ = false;  // started, enabled and active: the per-frame pass calls it
    bool enableHooked_ = false;  // OnEnable ran without a matching OnDisable
    bool pendingStart_ = false;
    uint32_t timers_ = 0;    // delayed calls scheduled (skip scans when none)
    uint32_t routines_ = 0;  // routines running
};

using Behaviour = Component;



}  // namespace ih
