#include "enemies/enemy.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

void Enemy::Describe(ih::TypeBuilder<Enemy>& t) {
    t.Field("totalHealth", &Enemy::totalHealth)
        .Field("attackDistance", &Enemy::attackDistance)
        .Field("detectDistance", &Enemy::detectDistance)
        .Field("damage", &Enemy::damage)
        .Field("tagToDetect", &Enemy::tagToDetect)
        .Field("agentStopDist", &Enemy::agentStopDist)
        .Field("speed", &Enemy::speed)
        .Field("acceleration", &Enemy::acceleration)
        .Field("fireRate", &Enemy::fireRate)
        .Field("target", &Enemy::target)
        .Field("animType", &Enemy::animType)
        .Field("head", &Enemy::head)
        .Field("txtMesh", &Enemy::txtMesh)
        .Field("canvas", &Enemy::canvas)
        .Op("Init", &Enemy::Init)
        .Op("SetUpAi", &Enemy::SetUpAi)
        .Op("Hit", &Enemy::Hit)
        .Op("Dead", &Enemy::Dead)
        .Op("Deactive", &Enemy::Deactive);
}

void Enemy::Init() {
    switch (animType) {
        case AnimationType::Humanoid:
            animMechanim = GetComponent<ih::Animator>();
            if (!animMechanim)
                ih::log::Error("{}: no animation state machine component", entity()->name());
            break;
        case AnimationType::Generic:
            ih::log::Warning("Please Define Animation Type");
            break;
        case AnimationType::Legacy:
            ih::log::Error("Animation Component not found");
            break;
    }
    audS = GetComponent<ih::AudioSource>();
    currentHealth = totalHealth;
    if (txtMesh) txtMesh->text = std::to_string(totalHealth) + " % ";
}

void Enemy::SetUpAi() {
    ih::NavMeshAgent* a = GetComponent<ih::NavMeshAgent>();
    if (!a) {
        ih::log::Error("{}: navigation agent component not found", entity()->name());
        return;
    }
    agent = a;
    a->stoppingDistance = agentStopDist;
    a->speed = speed;
    a->acceleration = acceleration;
}

void Enemy::Hit() {
    if (currentHealth > 0) --currentHealth;
}

void Enemy::Move(ih::NavMeshAgent* a, const ih::Vec3& point) {
    if (!a || point == ih::Vec3(0.0f)) return;
    a->SetStopped(false);
    a->SetDestination(point);
}

void Enemy::Stop(ih::NavMeshAgent* a) {
    if (a && !a->isStopped()) a->SetStopped(true);
}

void Enemy::Dead() {
    if (currentHealth > 0 || isDead) return;
    isDead = true;
    Invoke("Deactive", 3.0f);
}

void Enemy::LookAt(const ih::Vec3& point) {
    const ih::Vec3 from = entity()->position();
    const ih::Vec3 d{point.x - from.x, 0.0f, point.z - from.z};
    if (d.x == 0 && d.z == 0) return;
    entity()->SetRotation(ih::EulerToQuat({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f}));
}

void Enemy::Deactive() {
    entity()->SetActive(false);
}

void Enemy::ShowHealthText() {
    if (txtMesh) txtMesh->text = std::to_string(currentHealth) + " % ";
}

}  // namespace ironhawk
