#pragma once
// On a spawned target: callbacks that run once when its object is switched off, whether by
// deactivation or destruction (a spawn position releases itself this way). Soldiers derive
// from it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ironhawk {

using desDel = ih::Callback<>;

class ObjectManager : public ih::Component {
    IH_OBJECT(ObjectManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ObjectManager>&) {}
    std::vector<desDel> myDel;

    void TakeDel(desDel inDel) { myDel.push_back(std::move(inDel)); }

    // In the order of registration, then forgotten. A subclass with its own calls this one.
    void OnDisable() override;
};

}  // namespace ironhawk
