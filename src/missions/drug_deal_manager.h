#pragma once
// The scene set-up of a drug deal: copies of designer-chosen templates placed when a
// chase-style stage starts, removed when it completes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"

namespace ironhawk {

class DrugDealManager : public ih::Component {
    IH_OBJECT(DrugDealManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DrugDealManager>& t) {
        t.Field("gm", &DrugDealManager::gm)
            .Field("lm", &DrugDealManager::lm)
            .Op("Init", &DrugDealManager::Init)
            .Op("Reset", &DrugDealManager::Reset);
    }
    std::vector<ih::TemplateRef> gm;        // the deal's objects
    std::vector<ih::Ref<ih::Entity>> lm;    // entry i places gm entry i
    std::vector<ih::Ref<ih::Entity>> list;  // the copies placed

    // A template without a place of its own is skipped with a warning.
    void Init();
    void Reset();
};

}  // namespace ironhawk
