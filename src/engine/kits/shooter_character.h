#pragma once
// The shooter kit's third-person character. Its float health runs from maxHealth down to 0,
// where it is dead: it stops, and takes no more hits until the game gives it health again.
//
// Each physics step it walks by the joystick's left stick relative to its camera's heading
// (the world's axes without a camera), turning to face where it walks, at walkSpeed or
// sprintSpeed; it falls under `gravity`, stands on what a downward cast finds (on its start
// height without physics), and stops at walls. Its entity's origin is its feet; casts start
// at half its `height`, inside its own collider, so they never see it. A Rigidbody on it is
// driven kinematically (made kinematic at start), which is how it triggers and pushes.
//
// Jump, sprint, melee attacks (weak, strong; the hit boxes are on for the attack's time) and
// power-ups are reported to the listener: a component implementing ShooterListener, the
// `listener` field's or else the first one on the same entity. After a hit has lowered the
// health, onHitApplied gets its damage value (the game hangs its shared health event there).
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/kits/joystick_axes.h"
#include "engine/kits/shooter_damage.h"
#include "engine/kits/shooter_melee.h"

namespace ih {

class Rigidbody;

enum class MeleeKind : int32_t { Weak, Strong };

class ShooterListener {
public:
    virtual ~ShooterListener() = default;
    virtual void OnMeleeAttack(MeleeKind kind) {}
    virtual void OnPowerUp(const Vec3& position) {}
    virtual void OnSprint(const Vec3& position, bool sprinting) {}
    virtual void OnJumpStart(const Vec3& position) {}
    virtual void OnLanding(const Vec3& position) {}
    // Left the ground (airborne true) or stands again (false).
    virtual void OnAirborne(const Vec3& position, bool airborne) {}
};

class ShooterCharacter : public Component {
    IH_OBJECT(ShooterCharacter, Component)
public:
    static void Describe(TypeBuilder<ShooterCharacter>& t);

    // The controller enabled last; it stays when its form is switched off.
    static inline Ref<ShooterCharacter> current;

    float maxHealth = 100;
    float currentHealth = 100;             // set to maxHealth at creation
    float walkSpeed = 4, sprintSpeed = 7;  // m/s
    float turnSpeed = 720;                 // degrees per second
    float jumpSpeed = 6;                   // m/s upwards at take-off
    float gravity = 20;                    // m/s²
    float radius = 0.4f, height = 1.8f;    // for its casts
    Ref<Entity> camera;                    // movement is relative to its heading
    Ref<Component> listener;
    std::vector<Ref<MeleeHitBox>> meleeHitBoxes;
    float weakAttackTime = 0.4f, strongAttackTime = 0.8f;  // seconds the hit boxes are on
    std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";  // read at start
    // Optional animation: parameter names left empty are not set.
    Ref<Animator> animator;
    std::string speedParameter, groundedParameter, deadParameter;
    std::string jumpTrigger, weakAttackTrigger, strongAttackTrigger;

    CallbackList<float> onHitApplied;
    CallbackList<> onDead;

    // Lowers the health by the record's damage value (never below 0). Ignored once dead and
    // for a negative value.
    void TakeDamage(const DamageRecord& damage);
    bool isDead() const { return currentHealth <= 0; }
    const DamageRecord& lastDamage() const { return lastDamage_; }

    // False when it cannot (airborne, dead, already attacking).
    bool Jump();
    void SetSprint(bool on);
    void StartSprint() { SetSprint(true); }
    void StopSprint() { SetSprint(false); }
    bool WeakAttack() { return Attack(MeleeKind::Weak); }
    bool StrongAttack() { return Attack(MeleeKind::Strong); }
    void PowerUp();

    bool isGrounded() const { return grounded_; }
    bool isSprinting() const { return sprinting_; }
    bool isAttacking() const { return attackLeft_ > 0; }
    MeleeKind attackKind() const { return attackKind_; }
    Vec3 velocity() const { return velocity_; }
    ShooterListener* Listener() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    bool Attack(MeleeKind kind);
    void EndAttack();
    void SetHitBoxes(bool on);
    float GroundBelow(const Vec3& feet, float probe, bool& found) const;
    Vec3 Walls(const Vec3& feet, Vec3 move) const;
    void Animate();

    Rigidbody* body_ = nullptr;  // looked up at start; re-checked through bodyRef_
    Ref<Rigidbody> bodyRef_;
    DamageRecord lastDamage_;
    Vec3 velocity_{0};
    float verticalSpeed_ = 0;
    float groundPlane_ = 0;  // without physics
    float attackLeft_ = 0;
    MeleeKind attackKind_ = MeleeKind::Weak;
    bool grounded_ = true;
    bool sprinting_ = false;
    Name hName_ = joystick::kHorizontal, vName_ = joystick::kVertical;  // axes, named at start
    Name speedName_, groundedName_, deadName_;
};

}  // namespace ih
