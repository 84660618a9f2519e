#pragma once
// The base of the foot soldiers: health, sight and attack distances, the navigation agent and
// the animation rig, and the shared actions the decision loops of the subclasses use: walking
// to a point, stopping, facing a target, damage and death. A dead soldier is switched off 3 s
// later, which runs the switched-off callbacks of its ObjectManager (a mission stage frees
// the spawn position it stood on that way).
#include <cstdint>
#include <string>

#include "enemies/object_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/entity.h"
#include "engine/nav/nav_agent.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class Enemy : public ObjectManager {
    IH_OBJECT(Enemy, ObjectManager)
public:
    enum class AnimationType : int32_t { Humanoid = 0, Generic = 1, Legacy = 2 };

    static void Describe(ih::TypeBuilder<Enemy>& t);

    int32_t totalHealth = 100;
    int32_t currentHealth = 0;  // set to totalHealth by Init
    bool isDead = false;
    float attackDistance = 10;
    float detectDistance = 20;
    int32_t damage = 1;
    std::string tagToDetect;
    ih::Ref<ih::NavMeshAgent> agent;  // found by SetUpAi
    float agentStopDist = 10;
    float speed = 3.5f;
    float acceleration = 8;
    float fireRate = 0.5f;
    ih::Ref<ih::Entity> target;
    AnimationType animType = AnimationType::Humanoid;
    ih::Ref<ih::Animator> animMechanim;  // found by Init for a Humanoid rig
    ih::Ref<ih::Entity> head;
    ih::Ref<ih::Text3D> txtMesh;  // the health as "100 % "
    ih::Ref<ih::AudioSource> audS;
    ih::Ref<ih::Entity> canvas;
    bool showHealth = false;

    void Init();
    void SetUpAi();
    ih::Entity* SetTarget(ih::Entity* value) {
        target = value;
        return value;
    }
    virtual void Hit();
    virtual void Move(ih::NavMeshAgent* a, const ih::Vec3& point);
    virtual void Stop(ih::NavMeshAgent* a);
    // Health used up: dead once, switched off 3 s later.
    virtual void Dead();
    void LookAt(const ih::Vec3& point);
    void Deactive();

protected:
    void ShowHealthText();
};

}  // namespace ironhawk
