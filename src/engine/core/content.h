#pragma once
// Content files: scenes, templates and data assets as JSON under one content folder.
//   content/scenes/NAME.json     {"entities": [entity, …]}
//   content/templates/NAME.json  {"entities": [one root entity]}
//   content/assets/*.json        {"assets": [{"type": T, "id": ID, fields…}, …]}
// An entity: {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
// "components": [{"type": T, "id", "enabled", fields…}], "children": [entity, …]}.
// Loading validates everything and reports "file: /json/path: what was expected, found".
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/world.h"

namespace ih {

using json = nlohmann::json;

// A template: a prototype hierarchy that is never run, only copied.
class Template {
public:
    const std::string& name() const { return name_; }
    Entity* root() const { return root_; }

private:
    friend class ContentLibrary;
    std::string name_;
    std::string file_;
    json doc_;
    Entity* root_ = nullptr;
};

struct TemplateRef {
    const Template* t = nullptr;
    explicit operator bool() const { return t && t->root(); }
    const Template& operator*() const { return *t; }
};

template <>
struct Codec<TemplateRef> {
    static const char* Kind() { return "template name or null"; }
    static void Load(TemplateRef& m, const json& j, LoadContext& ctx) {
        if (j.is_null()) m.t = nullptr;
        else if (j.is_string()) m.t = ctx.ResolveTemplate(j.get<std::string>());
        else Expect(ctx, Kind(), j);
    }
    static void Copy(TemplateRef& d, const TemplateRef& s, CopyContext&) { d = s; }
    static void Save(const TemplateRef& m, json& j) {
        if (m.t) j = m.t->name();
        else j = nullptr;
    }
};

class ContentLibrary {
public:
    ContentLibrary();
    ~ContentLibrary();

    // Reads every template and asset of the folder. Problems are appended to `errors`; the
    // library keeps what loaded cleanly.
    bool Load(const std::filesystem::path& folder, std::vector<std::string>& errors);
    // Adds one asset or template file's text directly (tests, generated content).
    bool AddAssets(const json& doc, const std::string& file, std::vector<std::string>& errors);
    bool AddTemplate(const std::string& name, const json& doc, const std::string& file,
                     std::vector<std::string>& errors);

    const std::filesystem::path& folder() const { return folder_; }
    const Template* FindTemplate(std::string_view name) const;
    Asset* FindAsset(std::string_view id) const;
    template <class T>
    T* FindAsset(std::string_view id) const {
        return dynamic_cast<T*>(FindAsset(id));
    }
    template <class T>
    std::vector<T*> AssetsOfType() const {
        std::vector<T*> out;
        for (auto& a : assetOrder_)
            if (auto* p = dynamic_cast<T*>(a)) out.push_back(p);
        return out;
    }
    std::vector<std::string> TemplateNames() const;

private:
    friend class SceneLoader;
    bool BuildTemplate(Template& t, std::vector<std::string>& errors);
    bool AddAssetDocs(const std::vector<std::pair<const json*, std::string>>& docs,
                      std::vector<std::string>& errors);
    std::filesystem::path folder_;
    std::unique_ptr<World> protos_;  // holds template prototypes; never runs a frame
    std::unordered_map<std::string, std::unique_ptr<Template>> templates_;
    std::unordered_map<std::string, std::unique_ptr<Asset>> assets_;
    std::vector<Asset*> assetOrder_;
};

// How deep arrays and objects may nest in any JSON file read (content, settings, scripts).
inline constexpr int kMaxJsonDepth = 256;
// How deep entities may nest through "children".
inline constexpr int kMaxEntityDepth = 64;

// Parses JSON text; null and an error naming `label` when it is not JSON, holds a number
// beyond double range or nests deeper than kMaxJsonDepth.
json ParseJsonText(std::string_view text, std::vector<std::string>& errors, const std::string& label);
// Reads a JSON file, which must be a regular file (see file_read.h); null and an error on failure.
json ReadJsonFile(const std::filesystem::path& file, std::vector<std::string>& errors,
                  const std::string& label);

// The files named *.json under `dir` (any depth, sorted), whatever they are; a folder that
// cannot be walked is an error named by `label`. No folder is no files.
std::vector<std::filesystem::path> ListJsonFiles(const std::filesystem::path& dir, std::vector<std::string>& errors,
                                                 const std::function<std::string(const std::filesystem::path&)>& label);

// Creates the entities of a scene document in the world, in file order, and runs their
// creation and enable hooks (unless the world is inside a batch). On any error nothing is
// created and false is returned with every problem in `errors`.
bool InstantiateScene(World& world, const ContentLibrary& lib, const json& doc, const std::string& file,
                      std::vector<std::string>& errors, std::vector<Entity*>* roots = nullptr);

}  // namespace ih
