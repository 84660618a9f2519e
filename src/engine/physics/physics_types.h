#pragma once
#include "engine/core/bounds.h"
#include "engine/core/handle.h"
// Handles, definitions and results of the physics backend. Y up, forward +Z, metres, seconds.
#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace ih {

// Handles (core/handle.h): a handle is valid in the world that made it only; a stale handle or
// one of another world is refused by every call taking it (logged, nothing done).
struct BodyTag;
struct ColliderTag;
using BodyId = Handle<BodyTag>;
using ColliderId = Handle<ColliderTag>;

inline constexpr BodyId kStaticBody{};  // pass to CreateCollider for a static collider

// Layers only filter queries; bodies collide whatever their layers.
inline constexpr int kLayerCount = 32;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultQueryMask = ~(1u << kIgnoreRaycastLayer);

enum class BodyType : uint8_t { Kinematic, Dynamic };

// Force: newtons over the next step, divided by mass. Acceleration: m/s² over the next step,
// whatever the mass. Impulse: N·s now, divided by mass. VelocityChange: m/s now, whatever the mass.
// Torques the same with inertia in place of mass.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation = glm::identity<glm::quat>();
};

// Numbers are finite and below 1e9 in magnitude; anything else refuses the body.
struct BodyDef {
    BodyType type = BodyType::Dynamic;  // Dynamic (default) or Kinematic
    Pose pose;                          // world pose, m; default origin, identity
    float mass = 1.0f;                  // kg, > 0; default 1
    bool useGravity = true;             // default true
    bool allowSleep = true;             // false keeps the body awake (never deactivated)
    glm::vec3 velocity{0.0f};           // m/s, world; dynamic bodies only; default 0
    glm::vec3 angularVelocity{0.0f};    // rad/s, world; dynamic bodies only; default 0
    float linearDamping = 0.0f;         // velocity fraction lost per second, 0..1; default 0
    float angularDamping = 0.05f;       // the same for spin, 0..1; default 0.05
};

// A collider's frame is `pose`: its world pose when static, its pose relative to the body when
// attached. `center` offsets the shape inside that frame. Capsules run along local Y and `height`
// is tip to tip (a height below 2·radius gives a sphere).
// Sizes > 0, numbers finite and below 1e9 in magnitude; anything else refuses the collider.
struct ColliderDef {
    ShapeType shape = ShapeType::Box;  // Box (default), Sphere or Capsule
    glm::vec3 halfExtents{0.5f};       // box, m, > 0; default 0.5 (a 1 m cube)
    float radius = 0.5f;               // sphere and capsule, m, > 0; default 0.5
    float height = 2.0f;               // capsule tip to tip, m, > 0; default 2
    glm::vec3 center{0.0f};            // shape offset in the collider's frame, m; default 0
    Pose pose;                         // the frame: world when static, body-relative else
    bool isTrigger = false;            // reports overlaps, never pushes; default false
    int layer = kDefaultLayer;         // 0..31; default 0 "Default"
    uint64_t userData = 0;             // the owner's tag, copied into events; default 0
    float friction = 0.5f;             // >= 0; default 0.5; a body uses its first solid's
    float restitution = 0.0f;          // bounciness, >= 0; default 0
};

ColliderDef BoxDef(glm::vec3 halfExtents, glm::vec3 center = glm::vec3(0.0f));
ColliderDef BoxDefSized(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f));
ColliderDef SphereDef(float radius, glm::vec3 center = glm::vec3(0.0f));
ColliderDef CapsuleDef(float radius, float height, glm::vec3 center = glm::vec3(0.0f));

// World-space axis-aligned boxes are ih::Bounds (engine/core/bounds.h).

// Queries hit trigger colliders unless includeTriggers is false.
struct QueryFilter {
    uint32_t layerMask = kDefaultQueryMask;
    bool includeTriggers = true;
};

struct RayHit {
    ColliderId collider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

enum class EventKind : uint8_t { ContactBegin, ContactEnd, TriggerEnter, TriggerExit };

struct ContactPoint {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};  // from b towards a
};

// a < b always. userData is copied so that an end event of a destroyed collider still says whose
// it was. Contact points only on ContactBegin.
struct PhysicsEvent {
    EventKind kind = EventKind::ContactBegin;
    ColliderId a, b;
    uint64_t userDataA = 0, userDataB = 0;
    int pointCount = 0;
    std::array<ContactPoint, 4> points{};
};

}  // namespace ih
