/*
 * Tells whether a helicopter is on a roof and whether it is parked on a pad. Each physics step
 * casts two rays and turns their hits into the roof flag, which also drives the helicopter's
 * indicator. Touching a landing surface starts a routine that keeps measuring the distance to the
 * four park markers until the contact ends. Both results change through setters that write a trace
 * event only when the value really changes.
 */
#include "missions/parkdistance.h"

#include <cmath>

#include "engine/core/content_context.h"
#include "engine/core/world.h"
#include "engine/physics/contact_info.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

namespace {

const ih::Name kPerfectPark = "PerfectPark";

// Matches any part of the tag, so "LandingPad" would count as "Landing"; a null entity gives
// false.
bool TagHas(const ih::Entity* e, std::string_view part) {
    return e && e->tag().find(part) != std::string::npos;
}

// A park check measures a pad's four markers: one without them can never report a park.
void CheckPark(const parkdistance& p, ih::LoadContext& ctx) {
    const std::pair<const char*, const ih::Ref<ih::Entity>*> markers[] = {
        {"parkPointFr", &p.parkPointFr}, {"parkPointFl", &p.parkPointFl},
        {"parkPointRr", &p.parkPointRr}, {"parkPointRl", &p.parkPointRl},
        {"ray1Point", &p.ray1Point},     {"ray2Point", &p.ray2Point}};
    for (const auto& [name, ref] : markers)
        if (!*ref) {
            ih::PathScope s(ctx, name);
            ctx.Error(std::string("a park check needs its four park markers and two ray points, found no ") + name);
        }
}

}  // namespace

void parkdistance::Describe(ih::TypeBuilder<parkdistance>& t) {
    t.Field("ray1Point", &parkdistance::ray1Point)
        .Field("ray2Point", &parkdistance::ray2Point)
        .Field("raycast1offsetX", &parkdistance::raycast1offsetX)
        .Field("raycast1offsetY", &parkdistance::raycast1offsetY)
        .Field("raycast1offsetZ", &parkdistance::raycast1offsetZ)
        .Field("raycast2offsetX", &parkdistance::raycast2offsetX)
        .Field("raycast2offsetY", &parkdistance::raycast2offsetY)
        .Field("raycast2offsetZ", &parkdistance::raycast2offsetZ)
        .Field("RayCastRange", &parkdistance::RayCastRange)
        .Field("parkPointFr", &parkdistance::parkPointFr)
        .Field("parkPointFl", &parkdistance::parkPointFl)
        .Field("parkPointRr", &parkdistance::parkPointRr)
        .Field("parkPointRl", &parkdistance::parkPointRl)
        .Check(&CheckPark);
}

void parkdistance::OnStart() { heli_ = GetComponent<HelicopterController>(); }

void parkdistance::OnPhysicsStep() {
    ih::Entity* p1 = ray1Point.get();
    ih::Entity* p2 = ray2Point.get();
    if (!p1 || !p2) return;
    ih::World& w = world();
    // The offsets are added along the world axes and do not turn with the ray point, while the ray
    // follows the point's own downward direction and tilts with it.
    const ih::Vec3 o1 = p1->position() + ih::Vec3(raycast1offsetX, raycast1offsetY, raycast1offsetZ);
    const ih::Vec3 o2 = p2->position() + ih::Vec3(raycast2offsetX, raycast2offsetY, raycast2offsetZ);
    auto c1 = ih::Raycast(w, o1, -p1->up() * RayCastRange);
    auto c2 = ih::Raycast(w, o2, -p2->up() * RayCastRange);
    // A miss is stored as a default hit, so these fields do not keep a result from an earlier
    // step.
    hit1 = c1.value_or(ih::RaycastHit{});
    hit2 = c2.value_or(ih::RaycastHit{});
    if (!c1 || !c2) return;
    // Two near hits on buildings set the flag and two far hits clear it. A mix, such as one near
    // and one far at a roof's edge, keeps the last value, so the flag does not flicker there.
    if (TagHas(c1->entity, "Buildings") && TagHas(c2->entity, "Buildings") && c1->distance < kRoofGap &&
        c2->distance < kRoofGap)
        SetOnRoof(true);
    else if (c1->distance > kRoofGap && c2->distance > kRoofGap)
        SetOnRoof(false);
}

void parkdistance::SetOnRoof(bool on) {
    HelicopterController* heli = heli_.get();
    // Done before the early return, so the indicator is brought in line even when the flag itself
    // has not changed.
    if (ih::Entity* indicator = heli ? heli->helionoff.get() : nullptr) indicator->SetActive(on);
    if (dontdestroy == on) return;
    dontdestroy = on;
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "landing", {{"by", entity()->Path()}, {"roof", on}});
}

void parkdistance::OnContactStart(const ih::ContactInfo& c) {
    // Touching a building counts as a crash only while the roof flag is off, so this depends on
    // what the rays last reported.
    if (TagHas(c.entity, "Buildings") && !dontdestroy) StartRoutine(FailRoutine(), "FailRoutine");
    if (TagHas(c.entity, "Landing")) StartRoutine(PerfectPark(), kPerfectPark);
}

void parkdistance::OnContactEnd(const ih::ContactInfo& c) {
    // PerfectPark loops without an end of its own; leaving the landing surface is what stops it,
    // found by the name it was started under.
    if (TagHas(c.entity, "Landing")) StopRoutine(kPerfectPark);
}

// A crash into a building's side: the routine is kept as a place for its consequence.
ih::Routine parkdistance::FailRoutine() { co_await ih::Wait(0.5f); }

float parkdistance::DistanceTo(const ih::Ref<ih::Entity>& marker) const {
    const ih::Entity* m = marker.get();
    // A missing marker gives infinity, which fails the range test, so an incomplete pad cannot
    // count as parked.
    return m ? glm::distance(entity()->position(), m->position()) : INFINITY;
}

void parkdistance::SetPerfect(bool on) {
    if (inperfection == on) return;
    inperfection = on;
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "park", {{"by", entity()->Path()}, {"perfect", on},
                                         {"distances", {distanceFr, distanceFl, distanceRr, distanceRl}}});
}

ih::Routine parkdistance::PerfectPark() {
    for (;;) {
        distanceFl = DistanceTo(parkPointFl);
        distanceFr = DistanceTo(parkPointFr);
        distanceRl = DistanceTo(parkPointRl);
        distanceRr = DistanceTo(parkPointRr);
        if (distanceFl < kParkRange && distanceFr < kParkRange && distanceRl < kParkRange && distanceRr < kParkRange) {
            // Losing contact during this wait stops the routine, so a brief touch is not reported
            // as a park.
            co_await ih::Wait(kParkSettle);
            onetime = 1;
            if (oneetime == 0) oneetime = 1;
            SetPerfect(true);
        } else if (onetime == 1) {
            // onetime is 1 only after a reported park, so drifting out of range withdraws it once
            // and later passes do nothing.
            onetime = 0;
            oneetime = 0;
            SetPerfect(false);
        }
        // Reached on both paths; without it a helicopter out of range would keep this loop
        // spinning within one frame.
        co_await ih::NextFrame();
    }
}

}  // namespace ironhawk
