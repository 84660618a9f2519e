#pragma once
// Small behaviours designers put on effects and props: a timed self-removal and three relays
// from an object's enabling and disabling to other objects or to wired callbacks.
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"

namespace ironhawk {

// Removes its object lifeTime seconds of game time after it is switched on. The countdown
// belongs to the switched-on object: switching it off first cancels the removal (a pooled
// effect parked in time is kept), and switching it on again starts a full lifeTime.
class DestroyByTimeExtended : public ih::Component {
    IH_OBJECT(DestroyByTimeExtended, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DestroyByTimeExtended>& t) {
        t.Field("lifeTime", &DestroyByTimeExtended::lifeTime);
    }
    float lifeTime = 2;

    void OnEnable() override;
    void OnDisable() override { StopRoutine(ih::Name::Of("RemoveLater")); }

private:
    ih::Routine RemoveLater();
};

class EnableDisableBeahvior : public ih::Component {
    IH_OBJECT(EnableDisableBeahvior, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EnableDisableBeahvior>& t) {
        t.Field("EnableEvents", &EnableDisableBeahvior::EnableEvents)
            .Field("DisableEvents", &EnableDisableBeahvior::DisableEvents);
    }
    ih::EventList EnableEvents, DisableEvents;

    void OnEnable() override { EnableEvents.Invoke(); }
    void OnDisable() override { DisableEvents.Invoke(); }
};

class EnableObjectOnEnable : public ih::Component {
    IH_OBJECT(EnableObjectOnEnable, ih::Component)
public:
    static void Describe(ih::TypeBuilder<EnableObjectOnEnable>& t) {
        t.Field("objectToEnable", &EnableObjectOnEnable::objectToEnable);
    }
    ih::Ref<ih::Entity> objectToEnable;

    void OnEnable() override {
        if (ih::Entity* e = objectToEnable.get()) e->SetActive(true);
    }
};

class DisableObjectOnDisable : public ih::Component {
    IH_OBJECT(DisableObjectOnDisable, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DisableObjectOnDisable>& t) {
        t.Field("objectToDisable", &DisableObjectOnDisable::objectToDisable);
    }
    ih::Ref<ih::Entity> objectToDisable;

    void OnDisable() override {
        if (ih::Entity* e = objectToDisable.get()) e->SetActive(false);
    }
};

// A marker designers put on timed particle effects; it does nothing.
class PEDestoryTimed : public ih::Component {
    IH_OBJECT(PEDestoryTimed, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PEDestoryTimed>&) {}
};

}  // namespace ironhawk
