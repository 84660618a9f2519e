#pragma once
// A guidance arrow: points at a live humanoid soldier of the scene and hides while there is
// none; a soldier switched off (3 s after death) hands the arrow to the next one found.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class HumanoidAi;

class ArrowScript : public ih::Component {
    IH_OBJECT(ArrowScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<ArrowScript>& t);

    ih::Ref<ih::Entity> obj;  // the visible arrow, the first child
    std::vector<ih::Ref<HumanoidAi>> enemies;
    ih::Ref<ih::Entity> target;

    void OnStart() override;
    void OnFrame() override;

private:
    void Show(bool on);
};

}  // namespace ironhawk
