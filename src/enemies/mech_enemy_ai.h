#pragma once
// One component for the heavy enemy models. A mech walks toward its target on the navigation
// mesh, stops to fire a volley from its spawn points every 2 s while the target is within
// attackDistance and, set against the eagle, turns to face it; what it does depends on its
// aiType and on the form it is set against. An anti-aircraft model turns to its target in
// range and keeps a 2 s firing rhythm without projectiles of its own. A battleship model has
// no behaviour here. Each keeps a Health record and dies once when damage brings it to 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/legacy_animation.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "player/player_health.h"

namespace ironhawk {

// The anti-aircraft model's ranges; only distanceToDetect is consulted, for turning and firing.
struct MechTypeClass {
    IH_RECORD(MechTypeClass)
    static void Describe(ih::TypeBuilder<MechTypeClass>& t) {
        t.Field("distanceToDetect", &MechTypeClass::distanceToDetect)
            .Field("distanceToAttack", &MechTypeClass::distanceToAttack);
    }
    float distanceToDetect = 120;
    float distanceToAttack = 90;
};

// Clip names of the mech's legacy clip player; `run` is never played.
struct AnimationClass {
    IH_RECORD(AnimationClass)
    static void Describe(ih::TypeBuilder<AnimationClass>& t) {
        t.Field("death", &AnimationClass::death)
            .Field("walk", &AnimationClass::walk)
            .Field("run", &AnimationClass::run)
            .Field("idle", &AnimationClass::idle)
            .Field("shootCanon", &AnimationClass::shootCanon)
            .Field("shootRocket", &AnimationClass::shootRocket);
    }
    std::string death, walk, run, idle, shootCanon, shootRocket;
};

class MechEnemyAi : public ih::Component {
    IH_OBJECT(MechEnemyAi, ih::Component)
public:
    enum class ShootType : int32_t { rocket = 0, canon = 1 };
    enum class AiType : int32_t { FollowPlayer = 0, Stationary = 1, WayPoint = 2 };
    enum class CurrentPlayer : int32_t { robot = 0, jet = 1 };
    enum class ModelType : int32_t { battleship = 0, antiAircraft = 1, mech = 2 };

    static void Describe(ih::TypeBuilder<MechEnemyAi>& t);
    static void RegisterEnums();

    static constexpr float kRhythm = 2;  // seconds from a volley's start to its projectiles
    static constexpr float kRepath = 0.5f;  // metres the target moves before a new path

    ih::Ref<ih::LegacyAnimation> anim;
    ih::Ref<ih::Entity> target;
    float detectDiastance = 0;  // walks while the target is nearer than this...
    float attackDistance = 0;   // ...and farther than this; fires while nearer than this
    bool isAlive = false;
    ih::Ref<ih::NavMeshAgent> agent;  // taken at start
    ih::Ref<ih::Rigidbody> rb;        // taken at start
    AnimationClass animClipClass;
    Health health;
    MechTypeClass mechTypeProp;
    ih::TemplateRef bullet;  // copied at each spawn point per volley
    ih::Ref<ih::Entity> muzzleFlash;
    ShootType shootType = ShootType::rocket;
    AiType aiType = AiType::FollowPlayer;
    std::vector<ih::Ref<ih::Entity>> spawnPoints;
    CurrentPlayer player = CurrentPlayer::robot;
    ModelType modelType = ModelType::battleship;
    bool isShooting = false;  // a firing rhythm is running

    void Target(ih::Entity* targ) { target = targ; }
    // Also the named message "ApplyDamage" (int). Ignored once health is at or below 0.
    void ApplyDamage(int32_t damage);
    // Also the named message "TakeDamage" (int): the player's guns, rockets and bombs. It
    // kills as ApplyDamage does; a model worn to 0 by it would otherwise stand for ever.
    void TakeDamage(int32_t damage);
    void OnDead();
    void PlayerMove();
    void PlayerStopMove();
    void PlayerShoot();
    void LookAtTarget();
    void BulletSpawn();
    ih::Routine MuzzleFlash();
    void WeaponPointing() {}

    bool dead() const { return dead_; }

    void OnStart() override;
    void OnFrame() override;

private:
    void MechFrame();
    void AntiAircraftFrame();
    // Plays a clip unless it is already playing: the decision asks for it every frame.
    void PlayClip(const std::string& clip);
    void Halt();
    bool dead_ = false;
    ih::Vec3 asked_{0.0f};  // the target position the agent last walks to
};

}  // namespace ironhawk
