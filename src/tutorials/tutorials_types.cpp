/*
 * Hands the tutorial component classes to the shared type registry in one call; a further
 * component of this folder belongs here too, with its header included above and its own Add line.
 */
#include "tutorials/tutorials_types.h"

#include "engine/core/reflection.h"
#include "tutorials/custom_tutorial.h"
#include "tutorials/mini_tutorial.h"
#include "tutorials/tutorial_completion_script.h"
#include "tutorials/tutorial_manager.h"
#include "tutorials/tutorial_scene_manager.h"

namespace ironhawk {

void RegisterTutorialsTypes() {
    ih::Types().Add<MiniTutorial>();
    ih::Types().Add<TutorialManager>();
    ih::Types().Add<TutorialSceneManager>();
    ih::Types().Add<TutorialCompletionScript>();
    ih::Types().Add<TutorialAxisScript>();
    ih::Types().Add<CustomTutorial>();
    ih::Types().Add<MasterMiniTutorail>();
}

}  // namespace ironhawk
