#pragma once
// On every pooled object: returns its own object to the pool of its kind.
#include "enemies/pool_object_type.h"
#include "engine/core/component.h"

namespace ironhawk {

class PoolMan : public ih::Component {
    IH_OBJECT(PoolMan, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PoolMan>& t) { t.Op("OnTurningOf", &PoolMan::OnTurningOf); }
    // enemy and bullet go back to their pools; other kinds stay where they are.
    void OnTurningOf(PoolObjectType obj);
};

}  // namespace ironhawk
