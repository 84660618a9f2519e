/*
 * Gives components their enabled state, delayed calls and routines by forwarding to the world that
 * owns the queues. Operation names are resolved through the component's type description before
 * anything is scheduled. The counters timers_ and routines_ let cancel, query and stop calls
 * return at once when there is nothing to look for, so they must stay in step with the world's
 * queues.
 */
#include "engine/core/component.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

const TypeInfo& Component::StaticType() {
    static TypeInfo t = [] {
        TypeInfo i;
        detail::DescribeInto<Component>(i, TypeKind::Component, &Object::StaticType());
        return i;
    }();
    return t;
}

World& Component::world() const { return entity_->world(); }
const std::string& Component::name() const { return entity_->name(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && IsAlive() && entity_ && entity_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    // Setting the same value again does nothing, so the world is not told twice.
    if (enabled_ == on || !IsAlive()) return;
    enabled_ = on;
    // The flag is already stored, but the world hears of it only for a created component on an
    // active entity.
    if (!entity_ || !entity_->activeInHierarchy() || !created_) return;
    if (on) world().EnableComponent(this);
    else world().DisableComponent(this);
}

static const Operation* ResolveInvoke(const Component& c, Name op) {
    const Operation* o = c.Type().FindOp(op.id, ArgKind::None);
    // An operation that exists but takes an argument also ends here, since a timer has no argument
    // to pass.
    if (!o) log::Warning("{}: no operation \"{}\" without argument to call by name", c.Type().name, op.text);
    return o;
}

// A non-finite time would sit in the queue for ever and hold back every later call.
static bool FiniteTimes(const Component& c, Name op, float delay) {
    if (std::isfinite(delay)) return true;
    log::Error("{}: Invoke(\"{}\") refused: the delay {} is not a finite number", DescribeObject(&c), op.text, delay);
    return false;
}
static bool FiniteTimes(const Component& c, Name op, float delay, float period) {
    if (std::isfinite(delay) && std::isfinite(period)) return true;
    log::Error("{}: InvokeRepeating(\"{}\") refused: delay {} and period {} must be finite numbers",
               DescribeObject(&c), op.text, delay, period);
    return false;
}

void Component::Invoke(Name op, float delay) {
    if (!IsAlive() || !FiniteTimes(*this, op, delay)) return;
    const Operation* o = ResolveInvoke(*this, op);
    if (!o) return;
    ++timers_;
    // The due time is absolute game time: at time 10 a delay of 2 is due at 12. The period -1
    // marks a single call.
    world().timers().Schedule(this, o, world().time().time + delay, -1);
}

void Component::InvokeRepeating(Name op, float delay, float period) {
    if (!IsAlive() || !FiniteTimes(*this, op, delay, period)) return;
    const Operation* o = ResolveInvoke(*this, op);
    if (!o) return;
    ++timers_;
    // A negative period becomes 0, because passing it on would look like the single-call mark: -1
    // is scheduled as 0 and still repeats.
    world().timers().Schedule(this, o, world().time().time + delay, period < 0 ? 0 : period);
}

void Component::CancelInvoke(Name op) {
    if (!timers_) return;
    const Operation* o = Type().FindOpAnyArg(op.id);
    if (!o) return;
    timers_ -= world().timers().Cancel(this, o);
}

void Component::CancelInvoke() {
    if (!timers_) return;
    // A null operation matches all of this component's calls; the returned number of removed
    // entries keeps the count right.
    timers_ -= world().timers().Cancel(this, nullptr);
}

bool Component::IsInvoking(Name op) const {
    if (!timers_) return false;
    const Operation* o = Type().FindOpAnyArg(op.id);
    return o && entity_->world().timers().Has(this, o);
}

bool Component::IsInvoking() const { return timers_ > 0; }

uint32_t Component::StartRoutine(Routine r, Name name) {
    if (!IsActiveAndEnabled()) {
        log::Warning("{}: a routine cannot start on an inactive or disabled component", DescribeObject(this));
        // Callers can take 0 as no routine started.
        return 0;
    }
    return world().StartRoutine(this, std::move(r), name.id);
}

void Component::StopRoutine(uint32_t handle) {
    if (routines_) world().StopRoutine(this, handle);
}
void Component::StopRoutine(Name name) {
    if (routines_) world().StopRoutinesNamed(this, name.id);
}
void Component::StopAllRoutines() {
    if (routines_) world().StopRoutines(this);
}

}  // namespace ih
