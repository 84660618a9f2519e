#pragma once
// The base of the foot soldiers: health, sight and attack distances, the navigation agent and
// the animation rig, and the shared actions the decision loops of the subclasses use: walking
// to a target, stopping, facing a target, the timed shooting cycle whose shots are line casts
// from the muzzle flashes, damage and death. A dead soldier is switched off 3 s later (or goes
// back to the enemy pool when it came from there), which runs the switched-off callbacks of
// its ObjectManager (a mission stage frees the spawn position it stood on that way). Switched
// on again after that, it starts a fresh life.
#include <cstdint>
#include <string>
#include <vector>

#include "enemies/object_manager.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/scene_queries.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class Enemy : public ObjectManager {
    IH_OBJECT(Enemy, ObjectManager)
public:
    enum class AnimationType : int32_t { Humanoid = 0, Generic = 1, Legacy = 2 };
    enum class ShooingType : int32_t { rayCast = 0, lineCast = 1, bullet = 2 };

    static void Describe(ih::TypeBuilder<Enemy>& t);

    int32_t totalHealth = 100;
    int32_t currentHealth = 0;  // set to totalHealth by Init
    bool isDead = false;
    float attackDistance = 10;
    float detectDistance = 20;
    int32_t damage = 1;  // carried by each hit the soldier deals
    std::string tagToDetect;
    ih::Ref<ih::NavMeshAgent> agent;  // found by SetUpAi
    float agentStopDist = 10;
    float speed = 3.5f;
    float acceleration = 8;
    float fireRate = 0.5f;  // seconds of each half of a shooting cycle
    ih::Ref<ih::Entity> target;
    AnimationType animType = AnimationType::Humanoid;
    ShooingType shootType = ShooingType::rayCast;  // stored; the cycle always casts lines
    ih::TemplateRef bullet;                        // tracer copied at each flash on a hit
    ih::Ref<ih::Animator> animMechanim;            // found by Init for a Humanoid rig
    ih::Ref<ih::LegacyAnimation> animLegacy;       // found by Init for a Legacy rig
    ih::EventList OnDead, OnHit;                   // for designers; nothing here raises them
    std::vector<ih::Ref<ih::Entity>> bulletSpwnPoint;  // one line cast per entry and shot
    // Switched on and off by the cycle; flash i is where cast i starts.
    std::vector<ih::Ref<ih::Entity>> muzzleFlash;
    ih::Ref<ih::Entity> head;  // eye point of the sight check
    ih::RaycastHit hit;        // the last cast
    ih::Ref<ih::Text3D> txtMesh;  // the health as "100 % "
    ih::Ref<ih::AudioSource> audS;
    ih::Ref<ih::Entity> canvas;  // health bar
    ih::Ref<ih::Image> health;   // its fill
    bool showHealth = false;
    bool shot = false;  // a shooting cycle is running
    // Scene data that nothing reads.
    ih::Ref<ih::Entity> lookAt, lookAtTarget;
    bool hasWayPoint = false;
    std::vector<ih::Ref<ih::Entity>> wayPoints;
    int32_t currentWayPoint = 0;
    std::vector<ih::Ref<ih::Entity>> enemyList;

    void Init();
    void SetUpAi();
    ih::Entity* SetTarget(ih::Entity* value) {
        target = value;
        return value;
    }
    virtual void Hit();
    virtual void Move(ih::NavMeshAgent* a, ih::Entity* to);
    virtual void Move(ih::NavMeshAgent* a, const ih::Vec3& point);
    virtual void Stop(ih::NavMeshAgent* a);
    // Starts one shooting cycle unless one is running.
    virtual void Attack();
    virtual void MuzzleFlash(bool value);
    virtual void SendDamage(ih::Entity* obj);
    // Health used up: dead once, switched off 3 s later.
    virtual void Dead();
    void LookAt(ih::Entity* to);
    void LookAt(const ih::Vec3& point);
    ih::Routine StartShooting();
    void LineCastTarget();
    void RayCastTarget();
    void BulletSpawn(ih::Entity* pos);
    void Deactive();
    void CheckingTarget();
    void AnimMecanim() {}

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void ShowHealthText();
    // The start step of the subclasses has run: a later switch-on is a reuse.
    bool started_ = false;
    // A fresh life for a soldier switched on again after its death (a pooled one reused).
    virtual void Revive();

private:
    void TraceShot(const ih::RaycastHit* h);
    void HurtTarget(ih::Entity& t);
    bool stopWarned_ = false;
    bool hadLife_ = false;  // was switched off once since its start
};

}  // namespace ironhawk
