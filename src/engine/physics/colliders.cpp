/*
 * Turns the shape fields of a collider into a backend definition and reports shape changes,
 * enabling and disabling to the physics system. Each concrete collider fills in only its own shape
 * and sizes, and the base class adds the scaled centre and validates the whole. Setters store the
 * value first and then ask for re-creation, which happens only while the collider is registered.
 * World bounds are computed from the same definition, without asking the backend.
 */
#include "engine/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace ih {

namespace {
bool Positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}
float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
}  // namespace

void Collider::SetCenter(const Vec3& c) {
    if (!IsFinite(c)) {
        log::Error("{}: ignored a non-finite collider centre", DescribeObject(this));
        return;
    }
    center = c;
    ShapeChanged();
}

void Collider::SetIsTrigger(bool on) {
    if (isTrigger == on) return;
    isTrigger = on;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Forgets an earlier rejection, so the new shape gets a fresh try.
    rejected_ = false;
    if (system_) system_->Recreate(this);
}

// The definition is filled in even when the answer is false; bounds relies on that and ignores the
// result.
bool Collider::MakeDef(const Vec3& scale, ColliderDef& d) const {
    d = ColliderDef{};
    ShapeDef(scale, d);
    d.center = center * scale;
    d.isTrigger = isTrigger;
    if (!IsFinite(d.center)) return false;
    switch (d.shape) {
        case ShapeType::Box:
            return Positive(d.halfExtents.x) && Positive(d.halfExtents.y) &&
                   Positive(d.halfExtents.z);
        case ShapeType::Sphere:
            return Positive(d.radius);
        case ShapeType::Capsule:
            return Positive(d.radius) && Positive(d.height);
    }
    return false;
}

Bounds Collider::bounds() const {
    const Entity& e = *entity();
    ColliderDef d;
    MakeDef(e.lossyScale(), d);
    const Quat r = e.rotation();
    Bounds b;
    b.center = e.position() + r * d.center;
    glm::mat3 m = glm::mat3_cast(r);
    // With absolute values the rotation matrix maps half extents to those of the enclosing
    // axis-aligned box: (1, 2, 3) turned 90 degrees about Z becomes (2, 1, 3).
    for (int i = 0; i < 3; ++i) m[i] = glm::abs(m[i]);
    switch (d.shape) {
        case ShapeType::Box:
            b.extents = m * d.halfExtents;
            break;
        case ShapeType::Sphere:
            b.extents = Vec3(d.radius);
            break;
        case ShapeType::Capsule: {
            // Half the inner segment without the caps. Height 2 and radius 0.5 give 0.5, so an
            // upright capsule reaches 0.5 + 0.5 = 1 from its centre.
            const float half = std::max(0.0f, d.height * 0.5f - d.radius);
            b.extents = m[1] * half + Vec3(d.radius);
            break;
        }
    }
    if (!IsFinite(b.extents) || !(b.extents.x >= 0 && b.extents.y >= 0 && b.extents.z >= 0))
        b.extents = Vec3(0.0f);
    return b;
}

Rigidbody* Collider::attachedRigidbody() const {
    for (const Entity* e = entity(); e; e = e->parent())
        for (auto& c : e->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsAlive() && rb->enabled())
                return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsSystem* s = PhysicsSystem::Of(world())) s->Enter(this);
}

void Collider::OnDisable() {
    if (system_) system_->Leave(this);
}

// The handle is released here and not in OnDisable, so it stays the same when a collider is
// switched off and on.
void Collider::OnDestroy() {
    if (!handle_) return;
    if (PhysicsSystem* s = PhysicsSystem::Of(world())) s->ReleaseHandle(handle_);
    handle_ = 0;
}

void BoxCollider::SetSize(const Vec3& s) {
    size = s;
    ShapeChanged();
}

void BoxCollider::ShapeDef(const Vec3& scale, ColliderDef& d) const {
    d.shape = ShapeType::Box;
    d.halfExtents = size * glm::abs(scale) * 0.5f;
}

void SphereCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

void SphereCollider::ShapeDef(const Vec3& scale, ColliderDef& d) const {
    d.shape = ShapeType::Sphere;
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) becomes
    // 1.5.
    d.radius = radius * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
}

void CapsuleCollider::SetRadius(float r) {
    radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height = h;
    ShapeChanged();
}

void CapsuleCollider::ShapeDef(const Vec3& scale, ColliderDef& d) const {
    d.shape = ShapeType::Capsule;
    d.radius = radius * MaxAbs(scale.x, scale.z);
    d.height = height * std::fabs(scale.y);
}

}  // namespace ih
