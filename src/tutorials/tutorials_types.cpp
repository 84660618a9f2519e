#include "tutorials/tutorials_types.h"

#include "engine/core/reflection.h"
#include "tutorials/tutorial_manager.h"

namespace ironhawk {

void RegisterTutorialsTypes() {
    ih::Types().Add<TutorialManager>();
}

}  // namespace ironhawk
