#pragma once
// A button's way to another scene of the build by name (the menu's Training button).
#include <string>

#include "engine/core/component.h"

namespace ironhawk {

class SceneLoader : public ih::Component {
    IH_OBJECT(SceneLoader, ih::Component)
public:
    static void Describe(ih::TypeBuilder<SceneLoader>& t) { t.Op("LoadScene", &SceneLoader::LoadScene); }
    void LoadScene(std::string scene);
};

}  // namespace ironhawk
