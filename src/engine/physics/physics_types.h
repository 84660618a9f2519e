#pragma once
#include "engine/core/bounds.h"
// Handles, definitions and results of the physics backend. Y up, forward +Z, metres, seconds.
#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace ih {

// Handles: slot index + generation. Generation 0 is the null handle; a handle whose slot has been
// destroyed (or reused) is stale and every call taking it logs and does nothing.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return generation == 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return generation == 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
    friend bool operator<(ColliderId a, ColliderId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
};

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

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    Pose pose;
    float mass = 1.0f;
    bool useGravity = true;
    bool allowSleep = true;  // false keeps the body awake (never deactivated)
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
};

// A collider's frame is `pose`: its world pose when static, its pose relative to the body when
// attached. `center` offsets the shape inside that frame. Capsules run along local Y and `height`
// is tip to tip (a height below 2·radius gives a sphere).
struct ColliderDef {
    ShapeType shape = ShapeType::Box;
    glm::vec3 halfExtents{0.5f};
    float radius = 0.5f;
    float height = 2.0f;
    glm::vec3 center{0.0f};
    Pose pose;
    bool isTrigger = false;
    int layer = kDefaultLayer;
    uint64_t userData = 0;
    float friction = 0.5f;  // a body uses the values of its first solid collider
    float restitution = 0.0f;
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
