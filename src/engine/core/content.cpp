/*
 * Turns JSON into live objects: entities in a world, and the assets and template prototypes of a
 * library. Text is checked for depth and parsed, then a SceneLoader creates objects and registers
 * their ids before it reads fields that may refer to them. Problems are appended to the caller's
 * error list with file and path, and each loader's own count decides whether its result is
 * accepted. Prototypes live in the library's private world, inside a batch that the constructor
 * opens. Documents must stay in place until their fields are loaded, because pending components
 * hold pointers into them.
 */
#include "engine/core/content.h"

#include <fstream>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// The deepest nesting of arrays and objects in `text`, or the byte where it first passes
// `limit`; counted before parsing so a hostile file never reaches a recursive walk.
size_t DepthFault(std::string_view text, int limit) {
    // Brackets are counted only outside strings. With limit 1, the text [{}] reaches depth 2 at
    // the brace and gives back byte 1. Whether brackets match is left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escape covers exactly one character, so a quote after a backslash does not end
            // the string and a bracket behind it is still text.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: …" without the tag.
std::string ParseMessage(const std::string& what) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (what.rfind("[json.exception.", 0) == 0)
        if (size_t end = what.find("] "); end != std::string::npos) return what.substr(end + 2);
    return what;
}

}  // namespace

json ParseJsonText(std::string_view text, std::vector<std::string>& errors, const std::string& label) {
    if (size_t at = DepthFault(text, kMaxJsonDepth); at != std::string_view::npos) {
        errors.push_back(label + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                         " arrays and objects (at byte " + std::to_string(at) + ")");
        // A null value stands for failure. Text that is just the word null parses to the same
        // value, so the error list is what tells the two apart.
        return nullptr;
    }
    // Exceptions for the position of the fault; a number beyond double range is an
    // out_of_range error, not a parse_error.
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        errors.push_back(label + ": not valid JSON: " + ParseMessage(e.what()));
    }
    return nullptr;
}

std::vector<fs::path> ListJsonFiles(const fs::path& dir, std::vector<std::string>& errors,
                                    const std::function<std::string(const fs::path&)>& label) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that does not exist gives an empty list and no error, so a content folder may lack
    // templates or assets.
    if (!fs::is_directory(dir, ec)) return out;
    // Every name ending in .json that is not a folder: ReadJsonFile then refuses what is not
    // a regular file (a FIFO, a symlink loop) by name, instead of it being skipped unseen.
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps a failed query on one entry from ending the whole walk. Such
        // an entry counts as not a folder, is listed, and its fault shows up when it is read.
        std::error_code tec;
        if (it->path().extension() == ".json" && !it->is_directory(tec)) out.push_back(it->path());
    }
    // Files found before the walk failed are still returned.
    if (ec) errors.push_back(label(dir) + ": cannot be listed: " + ec.message());
    // Directory order is unspecified. Sorting makes the load order, and with it the order of
    // messages and of asset creation, the same on every run.
    std::sort(out.begin(), out.end());
    return out;
}

json ReadJsonFile(const fs::path& file, std::vector<std::string>& errors, const std::string& label) {
    std::string text, why;
    if (ReadRegularFile(file, text, why) != FileRead::Ok) {
        errors.push_back(label + ": cannot be read: " + why);
        return nullptr;
    }
    return ParseJsonText(text, errors, label);
}

// Reads one file's entities into a world: pass one creates every entity and component and
// records ids, pass two reads fields (so references may point forward in the file).
class SceneLoader : public LoadContext {
public:
    // The library may be null, in which case ids resolve within the file alone and no template is
    // found. The error list is held by reference and must outlive the loader.
    SceneLoader(World& w, const ContentLibrary* lib, std::string file, std::vector<std::string>& errors)
        : world_(w), lib_(lib), file_(std::move(file)), errors_(errors) {}

    void Error(std::string what) override {
        errors_.push_back(file_ + ": " + Path() + ": " + std::move(what));
        // Several loaders can share one error list, so this count tells how many of the errors
        // belong to this one.
        ++count_;
    }
    int count() const { return count_; }

    // Ids of the file are tried before library assets, so a local id hides an asset of the same
    // name. An object of the wrong type is an error, and the search does not go on to the assets.
    Object* ResolveObject(std::string_view id, const TypeInfo& want) override {
        auto wrong = [&](Object* o) -> Object* {
            Error("\"" + std::string(id) + "\" is " + o->Type().name + ", expected " + want.name);
            return nullptr;
        };
        if (auto it = ids_.find(std::string(id)); it != ids_.end()) {
            Object* o = it->second;
            if (o->Type().IsA(want)) return o;
            if (auto* e = dynamic_cast<Entity*>(o); e && want.kind == TypeKind::Component) {
                // An entity's id may stand where a component is wanted: the first component of a
                // fitting type is taken. To refer to a second one of the same type, that component
                // needs its own id.
                for (auto& c : e->components())
                    if (c->Type().IsA(want)) return c.get();
                Error("entity \"" + std::string(id) + "\" has no " + want.name);
                return nullptr;
            }
            return wrong(o);
        }
        if (lib_)
            if (Asset* a = lib_->FindAsset(id)) return a->Type().IsA(want) ? a : wrong(a);
        Error("no object with id \"" + std::string(id) + "\"");
        return nullptr;
    }

    const Template* ResolveTemplate(std::string_view name) override {
        const Template* t = lib_ ? lib_->FindTemplate(name) : nullptr;
        if (!t) Error("no template named \"" + std::string(name) + "\"");
        return t;
    }

    // Entities and components share one id table. On a duplicate the first object keeps the id and
    // the later one stays unregistered.
    void Register(const std::string& id, Object* o) {
        if (id.empty()) return;
        if (!ids_.emplace(id, o).second) Error("duplicate id \"" + id + "\"");
    }

    // Reads an optional key of an entity or component object; false when absent.
    template <class V>
    bool Read(const json& j, const char* key, V& out) {
        // An absent key leaves the output untouched, so callers set the default beforehand. The
        // result says that the key was there, not that its value loaded without error.
        if (!j.contains(key)) return false;
        PathScope p(*this, key);
        Codec<V>::Load(out, j[key], *this);
        return true;
    }
    void ReadId(const json& j, Object* o) {
        std::string id;
        if (!Read(j, "id", id)) return;
        // The scope inside Read has already closed; it is opened again so that a duplicate is
        // reported at the id key.
        PathScope p(*this, "id");
        Register(id, o);
    }

    // Pass one.
    Entity* CreateEntity(const json& j, Entity* parent) {
        // This is the one case that returns null. Later faults are recorded and reading goes on,
        // so one attempt can report several of them.
        if (!j.is_object()) {
            Expect(*this, "entity object", j);
            return nullptr;
        }
        static const char* keys[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                     "scale", "components", "children"};
        // A misspelt key such as "postion" is reported here; otherwise the entity would silently
        // keep its default.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known |= it.key() == k;
            if (!known) {
                PathScope p(*this, it.key());
                Error("unknown entity key \"" + it.key() + "\"");
            }
        }
        std::string name = "Entity";
        Read(j, "name", name);
        Entity* e = world_.CreateEntity(name, parent);
        ReadId(j, e);
        std::string tag;
        // An empty tag leaves the entity with the tag it was created with.
        if (Read(j, "tag", tag) && !tag.empty()) e->SetTag(tag);
        int32_t layer = 0;
        if (Read(j, "layer", layer)) {
            // Both ends are allowed: 31 is set, 32 is an error and the entity keeps its layer.
            if (layer < 0 || layer > 31) {
                PathScope p(*this, "layer");
                Error("expected a layer 0..31, found " + std::to_string(layer));
            } else {
                e->SetLayer(layer);
            }
        }
        // These go straight into the entity's fields without its setters. The one TransformChanged
        // call below must therefore follow position, rotation and scale, and it runs before any
        // component or child is added.
        Read(j, "active", e->activeSelf_);
        Read(j, "position", e->localPos_);
        Read(j, "rotation", e->localRot_);
        Read(j, "scale", e->localScale_);
        e->TransformChanged();
        if (j.contains("components")) {
            PathScope p(*this, "components");
            const json& cs = j["components"];
            if (!cs.is_array()) Expect(*this, "array", cs);
            else
                for (size_t i = 0; i < cs.size(); ++i) {
                    PathScope pi(*this, std::to_string(i));
                    CreateComponent(e, cs[i]);
                }
        }
        if (j.contains("children")) {
            PathScope p(*this, "children");
            const json& ch = j["children"];
            if (!ch.is_array()) {
                // depth_ is 0 at a root. With a limit of 3, entities at depths 0, 1 and 2 are
                // made, and children below depth 2 are refused as a whole before any is created.
                Expect(*this, "array", ch);
            } else if (!ch.empty() && depth_ + 1 >= kMaxEntityDepth) {
                Error("entities nest deeper than " + std::to_string(kMaxEntityDepth) + " levels");
            } else {
                ++depth_;
                for (size_t i = 0; i < ch.size(); ++i) {
                    PathScope pi(*this, std::to_string(i));
                    CreateEntity(ch[i], e);
                }
                --depth_;
            }
        }
        return e;
    }

    void CreateComponent(Entity* e, const json& j) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            Expect(*this, "component object with a \"type\"", j);
            return;
        }
        const std::string type = j["type"].get<std::string>();
        const TypeInfo* t = Types().Find(type);
        // A registered type without a create function is refused too, with the same message as an
        // unknown name.
        if (!t || t->kind != TypeKind::Component || !t->create) {
            PathScope p(*this, "type");
            Error("unknown component type \"" + type + "\"");
            return;
        }
        Component* c = e->AddComponent(*t);
        if (!c) return;
        ReadId(j, c);
        Read(j, "enabled", c->enabled_);
        // Fields wait for pass two, because their references may name objects not made yet. The
        // list follows file order, an entity's own components before those of its children, and
        // FirstInFile relies on that.
        pendingFields_.push_back({c, &j, Path()});
    }

    // Pass two.
    void LoadAllFields() {
        for (auto& pf : pendingFields_)
            AtPath(pf.path, [&] {
                // These three keys are not fields: pass one has already dealt with them.
                LoadFields(pf.c->Type(), static_cast<Object*>(pf.c), *pf.j, *this, {"type", "id", "enabled"});
            });
        // Type checks see every field of the file, references included.
        for (auto& pf : pendingFields_)
            if (pf.c->Type().check) AtPath(pf.path, [&] { pf.c->Type().check(*pf.c, *this); });
    }

    // Considers components only, never entities or assets, and gives null when none fits. In pass
    // two the list is complete, so the answer does not depend on which component is asking.
    Object* FirstInFile(const TypeInfo& t) override {
        for (auto& pf : pendingFields_)
            if (pf.c->Type().IsA(t)) return pf.c;
        return nullptr;
    }

private:
    // Runs f with the context re-entered at a component's path, for messages.
    template <class F>
    void AtPath(const std::string& path, F f) {
        // A path such as entities/0/components/1 is split into four parts, pushed and later
        // popped. No other scope may be open at the call, or messages would carry its prefix as
        // well; the callers close theirs before LoadAllFields.
        std::vector<std::string> parts;
        std::stringstream ss(path);
        for (std::string part; std::getline(ss, part, '/');)
            if (!part.empty()) parts.push_back(part);
        for (auto& p : parts) Push(p);
        f();
        for (size_t i = 0; i < parts.size(); ++i) Pop();
    }
    struct PendingFields {
        Component* c;
        const json* j;
        std::string path;
    };
    World& world_;
    const ContentLibrary* lib_;
    std::string file_;
    std::vector<std::string>& errors_;
    int count_ = 0;
    int depth_ = 0;  // of the entity being read, below its root
    std::unordered_map<std::string, Object*> ids_;
    std::vector<PendingFields> pendingFields_;
};

bool InstantiateScene(World& world, const ContentLibrary& lib, const json& doc, const std::string& file,
                      std::vector<std::string>& errors, std::vector<Entity*>* roots) {
    SceneLoader loader(world, &lib, file, errors);
    // A document of the wrong shape is turned away before the batch begins, so the world is not
    // touched.
    if (!doc.is_object() || !doc.contains("entities") || !doc["entities"].is_array()) {
        loader.Error("expected an object with an \"entities\" array");
        return false;
    }
    // The "settings" key is accepted here but not read.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "entities" && it.key() != "settings") {
            PathScope p(loader, it.key());
            loader.Error("unknown key \"" + it.key() + "\"");
        }
    // The batch spans both passes, so hooks wait until fields and references are in place.
    world.BeginBatch();
    std::vector<Entity*> made;
    {
        PathScope p(loader, "entities");
        const json& es = doc["entities"];
        for (size_t i = 0; i < es.size(); ++i) {
            PathScope pi(loader, std::to_string(i));
            if (Entity* e = loader.CreateEntity(es[i], nullptr)) made.push_back(e);
        }
    }
    // Runs even after errors in pass one, so faults in fields are reported in the same attempt.
    loader.LoadAllFields();
    // One error rejects the whole scene. The roots are destroyed while the batch is still open,
    // before anything in them could start.
    if (loader.count() > 0) {
        for (Entity* e : made) world.DestroyImmediate(e);
        world.EndBatch();
        world.Reap();
        return false;
    }
    world.EndBatch();
    // Replaces the caller's list instead of adding to it, and leaves it alone on failure.
    if (roots) *roots = made;
    return true;
}

// --- The library ------------------------------------------------------------------------

ContentLibrary::ContentLibrary() : protos_(std::make_unique<World>()) {
    protos_->BeginBatch();  // prototypes never run a hook
}
ContentLibrary::~ContentLibrary() = default;

const Template* ContentLibrary::FindTemplate(std::string_view name) const {
    auto it = templates_.find(std::string(name));
    return it == templates_.end() ? nullptr : it->second.get();
}

Asset* ContentLibrary::FindAsset(std::string_view id) const {
    auto it = assets_.find(std::string(id));
    return it == assets_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ContentLibrary::TemplateNames() const {
    std::vector<std::string> names;
    for (auto& [n, t] : templates_) names.push_back(n);
    // Sorted so that callers do not depend on the map's order.
    std::sort(names.begin(), names.end());
    return names;
}

bool ContentLibrary::AddAssets(const json& doc, const std::string& file, std::vector<std::string>& errors) {
    return AddAssetDocs({{&doc, file}}, errors);
}

// Every asset of every document exists before any field is read, so assets may refer to each
// other across files.
bool ContentLibrary::AddAssetDocs(const std::vector<std::pair<const json*, std::string>>& docs,
                                  std::vector<std::string>& errors) {
    // Remembers where an asset came from, so that the second loop can find its JSON again and
    // report at the same path.
    struct Made {
        Asset* asset;
        size_t doc, index;
    };
    std::vector<Made> made;
    std::vector<std::unique_ptr<SceneLoader>> ctxs;
    int bad = 0;
    for (size_t d = 0; d < docs.size(); ++d) {
        // One context per document, added before any check can skip the document, so ctxs[d]
        // always belongs to docs[d].
        ctxs.push_back(std::make_unique<SceneLoader>(*protos_, this, docs[d].second, errors));
        SceneLoader& ctx = *ctxs.back();
        const json& doc = *docs[d].first;
        if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) {
            ctx.Error("expected an object with an \"assets\" array");
            continue;
        }
        PathScope p(ctx, "assets");
        const json& as = doc["assets"];
        for (size_t i = 0; i < as.size(); ++i) {
            PathScope pi(ctx, std::to_string(i));
            const json& a = as[i];
            if (!a.is_object() || !a.contains("type") || !a["type"].is_string() || !a.contains("id") ||
                !a["id"].is_string()) {
                Expect(ctx, "asset object with \"type\" and \"id\" strings", a);
                continue;
            }
            const std::string type = a["type"].get<std::string>(), id = a["id"].get<std::string>();
            const TypeInfo* t = Types().Find(type);
            if (!t || t->kind != TypeKind::Asset || !t->create) {
                PathScope pt(ctx, "type");
                ctx.Error("unknown asset type \"" + type + "\"");
                continue;
            }
            // Ids are unique across the whole library, earlier calls included. The first asset
            // keeps the id, and the check comes before creation so that no object is made for
            // nothing.
            if (assets_.count(id)) {
                PathScope pt(ctx, "id");
                ctx.Error("duplicate asset id \"" + id + "\"");
                continue;
            }
            // The kind test above is what makes this cast valid. Ownership passes to assets_,
            // while assetOrder_ and made keep plain pointers.
            auto* asset = static_cast<Asset*>(t->create());
            asset->id_ = id;
            assets_.emplace(id, std::unique_ptr<Asset>(asset));
            assetOrder_.push_back(asset);
            made.push_back({asset, d, i});
        }
    }
    for (const Made& m : made) {
        SceneLoader& ctx = *ctxs[m.doc];
        PathScope p(ctx, "assets");
        PathScope pi(ctx, std::to_string(m.index));
        LoadFields(m.asset->Type(), static_cast<Object*>(m.asset), (*docs[m.doc].first)["assets"][m.index], ctx,
                   {"type", "id"});
    }
    for (auto& c : ctxs) bad += c->count();
    return bad == 0;
}

bool ContentLibrary::AddTemplate(const std::string& name, const json& doc, const std::string& file,
                                 std::vector<std::string>& errors) {
    auto t = std::make_unique<Template>();
    t->name_ = name;
    t->file_ = file;
    t->doc_ = doc;
    Template* raw = t.get();
    // Filed before it is built, so its own fields may name it. An existing template of the same
    // name is replaced.
    templates_[name] = std::move(t);
    return BuildTemplate(*raw, errors);
}

bool ContentLibrary::BuildTemplate(Template& t, std::vector<std::string>& errors) {
    SceneLoader loader(*protos_, this, t.file_, errors);
    // The loader keeps pointers into this JSON, so it reads the template's own copy and not the
    // caller's document.
    const json& doc = t.doc_;
    // Zero roots and two roots are both refused, as a template has a single root_.
    if (!doc.is_object() || !doc.contains("entities") || !doc["entities"].is_array() ||
        doc["entities"].size() != 1) {
        loader.Error("expected an object with an \"entities\" array of exactly one root entity");
        return false;
    }
    Entity* root = nullptr;
    {
        PathScope p(loader, "entities");
        PathScope p0(loader, "0");
        root = loader.CreateEntity(doc["entities"][0], nullptr);
    }
    loader.LoadAllFields();
    if (loader.count() > 0) {
        // The root is null when the entry was not an object, and then there is nothing to remove.
        if (root) protos_->DestroyImmediate(root);
        return false;
    }
    t.root_ = root;
    return true;
}

bool ContentLibrary::Load(const fs::path& folder, std::vector<std::string>& errors) {
    folder_ = folder;
    // The caller's list may already hold errors, so success means that it did not grow: 2 before
    // and 2 after is true.
    const size_t before = errors.size();
    // Messages name files as the other content messages do: relative to the content folder.
    auto label = [&](const fs::path& p) { return p.lexically_relative(folder).generic_string(); };
    auto files = [&](const fs::path& dir) {
        std::vector<std::string> listErrors;
        std::vector<fs::path> out = ListJsonFiles(dir, listErrors, label);
        errors.insert(errors.end(), listErrors.begin(), listErrors.end());
        return out;
    };
    // Templates and assets may name each other: register every template, create and read
    // every asset, then build the templates.
    std::vector<Template*> pending;
    for (auto& f : files(folder / "templates")) {
        json doc = ReadJsonFile(f, errors, label(f));
        // The reader has already reported the fault; the other files still load.
        if (doc.is_null()) continue;
        auto t = std::make_unique<Template>();
        // The path below the templates folder without its extension becomes the name:
        // templates/props/crate.json is "props/crate".
        t->name_ = f.lexically_relative(folder / "templates").replace_extension().generic_string();
        t->file_ = label(f);
        t->doc_ = std::move(doc);
        pending.push_back(t.get());
        // std::move is only a cast here: the pointer is emptied by the assignment itself, after
        // the key has been read through it. The pointer in pending stays valid because the object
        // does not move.
        templates_[t->name_] = std::move(t);
    }
    std::vector<json> assetDocs;
    std::vector<std::string> assetLabels;
    for (auto& f : files(folder / "assets")) {
        json doc = ReadJsonFile(f, errors, label(f));
        if (doc.is_null()) continue;
        assetDocs.push_back(std::move(doc));
        assetLabels.push_back(label(f));
    }
    // Addresses are taken only once assetDocs is full, since a growing vector would move its
    // elements and leave them dangling.
    std::vector<std::pair<const json*, std::string>> docs;
    for (size_t i = 0; i < assetDocs.size(); ++i) docs.emplace_back(&assetDocs[i], assetLabels[i]);
    AddAssetDocs(docs, errors);
    for (Template* t : pending) BuildTemplate(*t, errors);
    return errors.size() == before;
}

}  // namespace ih
