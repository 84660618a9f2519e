#pragma once
// The shooter kit's damage record: how much, and who sent it.
#include <cstdint>

#include "engine/core/entity.h"
#include "engine/core/reflection.h"

namespace ih {

struct DamageRecord {
    IH_RECORD(DamageRecord)
    static void Describe(TypeBuilder<DamageRecord>& t) {
        t.Field("damageValue", &DamageRecord::damageValue).Field("sender", &DamageRecord::sender);
    }
    int32_t damageValue = 0;
    Ref<Entity> sender;
};

}  // namespace ih
