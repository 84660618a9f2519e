/*
 * Checks the list of scenes a build may load, then carries out scene changes. LoadScene only notes
 * a request, and LoadSceneAsync starts a worker that parses the file; OnFrameEnd acts on both, a
 * ready background load ahead of a plain request. LoadNow switches within the call instead. The
 * routes meet in Switch, which makes the new entities inside a batch before it clears the old
 * scene. Names are looked up in the build list before a path is made from them.
 */
#include "engine/runtime/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

bool BuildList::Load(const std::filesystem::path& file, std::vector<std::string>& errors) {
    const std::string label = "build.json";
    json doc = ReadJsonFile(file, errors, label);
    if (doc.is_null()) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        errors.push_back(label + ": /: expected an object with a \"scenes\" array of names");
        return false;
    }
    if (doc["scenes"].empty()) {
        errors.push_back(label + ": /scenes: expected at least one scene, found none");
        return false;
    }
    // Failures above this point leave the old list as it was. A failure in the loop leaves the
    // entries accepted so far, so after false the list is only partial.
    scenes.clear();
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const json& s = doc["scenes"][i];
        if (!s.is_string() || s.get<std::string>().empty()) {
            errors.push_back(label + ": /scenes/" + std::to_string(i) + ": expected a scene name");
            return false;
        }
        // The name is a file name under scenes/: it must be one that the file system can hold.
        const std::string& n = s.get_ref<const std::string&>();
        // The explicit length 3 keeps the NUL in the set of refused characters; without it the
        // string would end after the backslash.
        if (n.size() > kMaxSceneName || n == "." || n == ".." || n.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
            errors.push_back(label + ": /scenes/" + std::to_string(i) + ": expected a scene name of at most " +
                             std::to_string(kMaxSceneName) + " bytes without / or \\, found " +
                             (n.size() > 40 ? "one of " + std::to_string(n.size()) + " bytes" : "\"" + n + "\""));
            return false;
        }
        // Names must be unique because IndexOf returns the first match: a repeated name at
        // position 3 would be reported under its earlier index.
        if (IndexOf(s.get<std::string>()) >= 0) {
            errors.push_back(label + ": /scenes/" + std::to_string(i) + ": duplicate scene \"" +
                             s.get<std::string>() + "\"");
            return false;
        }
        scenes.push_back(s.get<std::string>());
    }
    return true;
}

int BuildList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == name) return int(i);
    return -1;
}

SceneManager::SceneManager(const ContentLibrary& lib, BuildList build) : lib_(lib), build_(std::move(build)) {}

SceneManager* SceneManager::Of(World& w) { return w.GetSystem<SceneManager>(); }

std::filesystem::path SceneManager::FileOf(std::string_view name) const {
    return lib_.folder() / "scenes" / (std::string(name) + ".json");
}

bool SceneManager::LoadScene(std::string_view name) {
    if (build_.IndexOf(name) < 0) {
        log::Error("Scene '{}' couldn't be loaded because it has not been added to the build list", name);
        return false;
    }
    // Only noted here, so the calling code finishes its frame in the old scene. A later request in
    // the same frame replaces this one.
    pending_ = std::string(name);
    return true;
}

bool SceneManager::LoadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        log::Error("Cannot load scene with build index {}: the build list has {} scenes", index, sceneCount());
        return false;
    }
    pending_ = build_.scenes[size_t(index)];
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index) {
    if (index < 0 || index >= sceneCount()) {
        LoadScene(index);  // logs
        return nullptr;
    }
    return LoadSceneAsync(build_.scenes[size_t(index)]);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (build_.IndexOf(name) < 0) {
        LoadScene(name);  // logs
        return nullptr;
    }
    if (async_) {
        // The older load ends now without switching; its worker finishes on its own.
        log::Info("background load of scene \"{}\" replaced by \"{}\"", async_->name, name);
        async_->op->superseded = true;
        async_->op->progress = 1;
        async_->op->isDone = true;
        // The future of std::async waits for its worker when destroyed, so dropping it here could
        // stall the frame. It is kept in retired_ until the worker is done. It is no longer valid
        // if OnFrameEnd has already taken the result.
        if (async_->parse.valid()) retired_.push_back(std::move(async_->parse));
        async_.reset();
    }
    auto a = std::make_unique<Async>();
    a->name = std::string(name);
    a->op = std::make_shared<SceneLoadOperation>();
    const auto file = FileOf(name);
    const std::string label = "scenes/" + a->name + ".json";
    // The worker captures copies of the path and label and touches no member, so it needs no lock.
    a->parse = std::async(std::launch::async, [file, label] {
        Parsed p;
        p.doc = ReadJsonFile(file, p.errors, label);
        return p;
    });
    async_ = std::move(a);
    return async_->op;
}

bool SceneManager::LoadNow(std::string_view name, std::vector<std::string>& errors) {
    if (build_.IndexOf(name) < 0) {
        errors.push_back("no scene named \"" + std::string(name) + "\" in the build list");
        return false;
    }
    // Errors go to the caller's list, not the log, and a request already waiting in pending_ is
    // left alone.
    json doc = ReadJsonFile(FileOf(name), errors, "scenes/" + std::string(name) + ".json");
    if (doc.is_null()) return false;
    return Switch(std::string(name), doc, errors);
}

bool SceneManager::Switch(const std::string& name, const json& doc, std::vector<std::string>& errors) {
    World& w = world();
    // The new entities are made first, hooks held back, so a bad file leaves the old scene as
    // it was; the old scene is gone before any hook of the new one runs.
    w.BeginBatch();
    std::vector<Entity*> made;
    if (!InstantiateScene(w, lib_, doc, "scenes/" + name + ".json", errors, &made)) {
        w.EndBatch();
        failed_ = true;
        return false;
    }
    w.ClearScene(made);
    w.activeSceneName = name;
    w.activeSceneIndex = build_.IndexOf(name);
    // Traced while the batch is still open, so this event comes before anything the new scene's
    // hooks trace.
    TraceEvent(w, "scene.load", {{"name", name}, {"index", w.activeSceneIndex}});
    w.EndBatch();
    return true;
}

void SceneManager::OnFrameEnd() {
    // A zero wait only polls. Unfinished futures stay, because erasing one would block until its
    // worker ends.
    std::erase_if(retired_, [](std::future<Parsed>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // A background load is ready the frame after it was asked for: the worker's parse is
    // awaited here, so runs stay deterministic whatever the disk's speed.
    if (async_) {
        if (!async_->ready && async_->parse.valid()) {
            async_->ready = std::make_unique<Parsed>(async_->parse.get());
            async_->op->progress = 0.9f;
        }
        // While activation is held back, the parsed scene waits in async_ and control falls
        // through, so a plain request can still switch scenes meanwhile.
        if (async_->ready && async_->op->allowSceneActivation) {
            // Moved out before switching, so a hook of the new scene that starts another
            // background load does not meet this one in async_.
            auto a = std::move(async_);
            std::vector<std::string> errors = a->ready->errors;
            if (errors.empty()) Switch(a->name, a->ready->doc, errors);
            Report(a->name, errors);
            a->op->progress = 1;
            // Set after a failure too: isDone says the load has ended, not that the scene changed.
            a->op->isDone = true;
            // A plain request waiting in the same frame is dropped in favour of the background
            // load.
            pending_.clear();
            return;
        }
    }
    if (pending_.empty()) return;
    const std::string name = std::move(pending_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly. Doing this
    // before Switch lets a request made by the new scene's hooks survive until the next frame end.
    pending_.clear();
    std::vector<std::string> errors;
    json doc = ReadJsonFile(FileOf(name), errors, "scenes/" + name + ".json");
    if (!doc.is_null()) Switch(name, doc, errors);
    Report(name, errors);
}

void SceneManager::Report(const std::string& name, const std::vector<std::string>& errors) {
    if (errors.empty()) return;
    for (auto& e : errors) log::Error("{}", e);
    log::Error("scene \"{}\" did not load; \"{}\" stays active", name, world().activeSceneName);
    // Switch sets this only when making the entities fails; here it also covers files that could
    // not be read or parsed.
    failed_ = true;
}

}  // namespace ih
