/*
 * Keeps an entity's place in the hierarchy, its active state and its transform. Setters store
 * local values and mark the world values of the whole subtree stale; reads rebuild them through
 * the parents on demand. World-space setters convert into the parent's space and end in the local
 * setters, which reject non-finite input. Activation flows down from parent to child, telling the
 * world of each entity whose effective state flips.
 */
#include "engine/core/entity.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

const TypeInfo& Entity::StaticType() {
    static TypeInfo t = [] {
        TypeInfo i;
        detail::DescribeInto<Entity>(i, TypeKind::Object, &Object::StaticType());
        return i;
    }();
    return t;
}

void Entity::Describe(TypeBuilder<Entity>& t) { t.Op("SetActive", &Entity::SetActive); }

Entity::~Entity() = default;

void Entity::SetTag(std::string t) {
    // Hashed before the move below empties t; CompareTag compares only this id.
    tagId_ = HashName(t);
    tag_ = std::move(t);
}

Component* Entity::AddComponent(const TypeInfo& t) {
    if (!t.create || t.kind != TypeKind::Component) {
        log::Error("{}: cannot add {}: not a concrete component type", Path(), t.name);
        return nullptr;
    }
    return Attach(std::unique_ptr<Component>(static_cast<Component*>(t.create())));
}

Component* Entity::Attach(std::unique_ptr<Component> c) {
    Component* p = c.get();
    // The owner is set before the world hears of the component, since Component::GetComponent goes
    // through it.
    p->entity_ = this;
    components_.push_back(std::move(c));
    world_->Attached(p);
    return p;
}

void Entity::SetActive(bool on) {
    if (activeSelf_ == on || !IsAlive()) return;
    activeSelf_ = on;
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// An unchanged result ends the walk, as the children depend on nothing else from above. The world
// is told of a parent before its children, both when switching on and when switching off.
void Entity::RecomputeActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && IsAlive();
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) world_->Activated(this);
    else world_->Deactivated(this);
    // Hooks may have changed the hierarchy: walk a copy, and only children still ours.
    std::vector<Entity*> kids = children_;
    // Passes the current field rather than `now`, which a hook may have outdated.
    for (Entity* c : kids)
        if (c->parent_ == this) c->RecomputeActive(activeInHierarchy_);
}

void Entity::SetParent(Entity* p, bool keepWorld) {
    if (p == parent_) return;
    // The walk starts at p itself, so parenting an entity to itself is refused too.
    for (Entity* a = p; a; a = a->parent_)
        if (a == this) {
            log::Error("{}: cannot become a child of its own descendant {}", Path(), p->Path());
            return;
        }
    // Read before relinking, while the old parent still defines them. With keepWorld, an entity at
    // x = 5 put under an unrotated, unscaled parent at x = 2 gets local x = 3. Local scale is kept
    // as it is, so the world scale may change.
    const Vec3 wp = position();
    const Quat wr = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
    } else {
        TransformChanged();
    }
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Takes the first living child of each name and never backtracks: with two children "A", "A/B"
// searches only the first. An empty path gives this entity, a missing part null.
Entity* Entity::Find(std::string_view path) const {
    const Entity* e = this;
    while (!path.empty() && e) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Entity* next = nullptr;
        for (Entity* c : e->children_)
            if (c->IsAlive() && c->name_ == part) {
                next = c;
                break;
            }
        e = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Entity*>(e);
}

std::string Entity::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

void Entity::NoteChange() {
    if (changeWatchers_ == 0 || changeNoted_) return;
    changeNoted_ = true;
    world_->changed_.push_back(this);
}

// Descends even where values are already stale, because every change must bump each descendant's
// version and reach its watchers.
void Entity::TransformChanged() {
    ++transformVersion_;
    worldDirty_ = inverseDirty_ = true;
    NoteChange();
    for (Entity* c : children_) c->TransformChanged();
}

void Entity::SetLocalPosition(const Vec3& p) {
    if (!IsFinite(p)) {
        log::Error("{}: ignored a non-finite position", Path());
        return;
    }
    localPos_ = p;
    TransformChanged();
}
void Entity::SetLocalRotation(const Quat& q) {
    if (!IsFinite(q)) {
        log::Error("{}: ignored a non-finite rotation", Path());
        return;
    }
    // Kept at unit length, so repeated small rotations do not build up rounding error and skew the
    // matrix.
    localRot_ = glm::normalize(q);
    TransformChanged();
}
void Entity::SetLocalScale(const Vec3& s) {
    if (!IsFinite(s)) return;
    localScale_ = s;
    TransformChanged();
}

// Scale applies first, then rotation, then translation. A fresh entity implies fresh ancestors,
// since a change above marks everything below stale. Rotation is combined separately because scale
// in the matrix would distort one extracted from it.
const glm::mat4& Entity::WorldMatrix() const {
    if (worldDirty_) {
        const glm::mat4 m = glm::translate(glm::mat4(1), localPos_) * glm::mat4_cast(localRot_) *
                            glm::scale(glm::mat4(1), localScale_);
        worldMatrix_ = parent_ ? parent_->WorldMatrix() * m : m;
        worldRot_ = parent_ ? parent_->rotation() * localRot_ : localRot_;
        worldDirty_ = false;
    }
    return worldMatrix_;
}

glm::mat4 Entity::localToWorld() const { return WorldMatrix(); }

Vec3 Entity::position() const { return parent_ ? Vec3(WorldMatrix()[3]) : localPos_; }
Quat Entity::rotation() const {
    if (!parent_) return localRot_;
    // Called only to refresh worldRot_.
    WorldMatrix();
    return worldRot_;
}
// A per-axis product that ignores rotation between the levels: (2,1,1) over (3,1,1) gives (6,1,1).
// It is exact only where the axes line up or the scales are uniform.
Vec3 Entity::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Entity::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Entity::SetRotation(const Quat& q) {
    // Solves parent * local = q: under a parent turned 90 degrees, a world turn of 120 about the
    // same axis is stored as 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Entity::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Entity::TransformPoint(const Vec3& local) const {
    return Vec3(WorldMatrix() * Vec4(local, 1));
}
Vec3 Entity::InverseTransformPoint(const Vec3& world) const {
    // Has its own flag, so the inverse is computed only for entities that are asked for it.
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(WorldMatrix());
        inverseDirty_ = false;
    }
    return Vec3(worldInverse_ * Vec4(world, 1));
}

void Entity::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

void Entity::Rotate(const Vec3& euler, bool worldSpace) {
    const Quat q = EulerToQuat(euler);
    // Multiplying on the left turns about world axes, on the right about the entity's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRot_ * q);
}

void Entity::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRot_ * q);
}

void Entity::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point: at x = 3 around x = 1, 180 degrees about Y gives 1 - 2 =
    // -1. The second step turns the entity by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Entity::Translate(const Vec3& d, bool worldSpace) {
    // An own-axes move is rotated but not scaled, so its length is in world units.
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

}  // namespace ih
