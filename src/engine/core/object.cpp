#include "engine/core/object.h"

#include "engine/core/type_info.h"

namespace ih {

Object::~Object() { Orphan(); }

void Object::Orphan() {
    dead_ = true;
    if (!anchor_) return;
    anchor_->target = nullptr;
    if (anchor_->weak == 0 && anchor_->retain == 0) delete anchor_;
    anchor_ = nullptr;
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
