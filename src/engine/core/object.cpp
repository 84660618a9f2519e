#include "engine/core/object.h"

#include "engine/core/type_info.h"

namespace ih {

Object::~Object() {
    dead_ = true;
    if (!anchor_) return;
    anchor_->target = nullptr;
    if (anchor_->kept == this) {
        anchor_->kept = nullptr;
        anchor_->owned = false;
    }
    if (anchor_->weak == 0 && anchor_->retain == 0) delete anchor_;
    anchor_ = nullptr;
}

void Object::Orphan() {
    dead_ = true;
    if (!anchor_ || anchor_->kept == this) return;
    anchor_->target = nullptr;
    if (anchor_->retain > 0) {
        // Retained: stays linked so the world can hand its storage over when it frees it.
        anchor_->kept = this;
        return;
    }
    if (anchor_->weak == 0) delete anchor_;
    anchor_ = nullptr;
}

bool Object::HandOverToRetainers() {
    if (!anchor_ || anchor_->kept != this || anchor_->retain == 0) return false;
    anchor_->owned = true;
    return true;
}

void Object::DropRetain(Anchor* a) {
    Object* k = a->kept;
    if (!k) {
        if (!a->target && a->weak == 0) delete a;  // its object was freed meanwhile
        return;
    }
    if (a->owned) {
        delete k;  // its destructor clears the anchor and frees it when unused
        return;
    }
    // Destroyed, not yet freed: its world frees it as usual.
    a->kept = nullptr;
    k->anchor_ = nullptr;
    if (a->weak == 0) delete a;
}

const TypeInfo& Object::StaticType() {
    static TypeInfo t = [] {
        TypeInfo i;
        i.name = "Object";
        i.fullName = "ih::Object";
        i.kind = TypeKind::Object;
        i.described = true;
        return i;
    }();
    return t;
}

}  // namespace ih
