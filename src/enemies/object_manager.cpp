#include "enemies/object_manager.h"

namespace ironhawk {

void ObjectManager::OnDisable() {
    std::vector<desDel> run;
    run.swap(myDel);  // a callback may register more; they wait for the next switch-off
    for (auto& d : run) d();
}

}  // namespace ironhawk
