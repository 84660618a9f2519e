/*
 * Filters what enters the trigger by tag, brings a car to rest, then switches the marker's own
 * entity off, which is the state a MissionReach stage polls for.
 */
#include "missions/reach_point.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/kits/car_controller.h"
#include "engine/physics/rigidbody.h"

namespace ironhawk {

void ReachPoint::OnTriggerEntry(ih::Component& other) {
    ih::Entity* who = other.entity();
    if (!who || !who->CompareTag("Player")) return;
    if (who->GetComponent<ih::CarController>())
        if (auto* body = who->GetComponent<ih::Rigidbody>()) {
            // Kinematic only while the velocities are written; the last call lets the car drive
            // again.
            body->SetKinematic(true);
            body->SetVelocity(ih::Vec3(0.0f));
            body->SetAngularVelocity(ih::Vec3(0.0f));
            body->SetKinematic(false);
        }
    ih::log::Info("{}: reached by {}", entity()->name(), who->name());
    entity()->SetActive(false);
}

}  // namespace ironhawk
