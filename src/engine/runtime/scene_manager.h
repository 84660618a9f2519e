#pragma once
// The build list and scene loading. content/build.json lists scene names in build order
// (index 0 first); a scene's file is content/scenes/NAME.json. A load takes effect at the end
// of the frame: the new scene's entities are created in file order, then every older entity
// that is not persistent is destroyed, then the new ones' hooks run. A scene file that does not
// load leaves the old scene as it was. A background load reads and parses the file on a worker
// thread and switches when it is ready and allowed; a newer one replaces it.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/system.h"

namespace ih {

struct BuildList {
    // A scene's file is scenes/NAME.json: its name must fit one file name.
    static constexpr size_t kMaxSceneName = 200;
    std::vector<std::string> scenes;
    bool Load(const std::filesystem::path& file, std::vector<std::string>& errors);
    int IndexOf(std::string_view name) const;
};

// What a background load reports to a loading screen.
struct SceneLoadOperation {
    bool allowSceneActivation = true;
    bool isDone = false;
    bool superseded = false;  // done because a newer background load replaced it: never switched
    float progress = 0;       // 0.9 when loaded and waiting to be allowed, 1 when done
};

class SceneManager : public System {
public:
    SceneManager(const ContentLibrary& lib, BuildList build);
    static SceneManager* Of(World& w);

    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

    // Loads now, outside any frame (the first scene of a run). False with errors on failure.
    bool LoadNow(std::string_view name, std::vector<std::string>& errors);

    const std::string& activeSceneName() const { return world().activeSceneName; }
    int activeSceneIndex() const { return world().activeSceneIndex; }
    const BuildList& build() const { return build_; }
    int sceneCount() const { return int(build_.scenes.size()); }
    // Set when a load failed: the scene's problems were logged and the old scene stayed.
    bool failed() const { return failed_; }

    void OnFrameEnd() override;

private:
    struct Parsed {
        json doc;
        std::vector<std::string> errors;
    };
    std::filesystem::path FileOf(std::string_view name) const;
    bool Switch(const std::string& name, const json& doc, std::vector<std::string>& errors);
    void Report(const std::string& name, const std::vector<std::string>& errors);

    const ContentLibrary& lib_;
    BuildList build_;
    std::string pending_;
    bool failed_ = false;
    struct Async {
        std::string name;
        std::future<Parsed> parse;
        std::shared_ptr<SceneLoadOperation> op;
        std::unique_ptr<Parsed> ready;
    };
    std::unique_ptr<Async> async_;
    std::vector<std::future<Parsed>> retired_;  // parses of replaced loads, dropped once finished
};

}  // namespace ih
