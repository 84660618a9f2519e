#pragma once
// What a field needs while it is read from a content file or copied to a new object.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ih {

class Object;
class Template;
struct TypeInfo;

class LoadContext {
public:
    virtual ~LoadContext() = default;
    // "file: /json/path: what" — collected, never thrown.
    virtual void Error(std::string what) = 0;
    // An entity or component of the file being read, or an asset; null (and an error) when the
    // id names nothing of that type.
    virtual Object* ResolveObject(std::string_view id, const TypeInfo& want) = 0;
    virtual const Template* ResolveTemplate(std::string_view name) = 0;
    // The first component of that type in the file being read, for checks across objects.
    virtual Object* FirstInFile(const TypeInfo&) { return nullptr; }

    void Push(std::string key) { path_.push_back(std::move(key)); }
    void Pop() { path_.pop_back(); }
    std::string Path() const {
        std::string p;
        for (auto& k : path_) p += "/" + k;
        return p.empty() ? "/" : p;
    }

private:
    std::vector<std::string> path_;
};

struct PathScope {
    PathScope(LoadContext& c, std::string key) : ctx(c) { ctx.Push(std::move(key)); }
    ~PathScope() { ctx.Pop(); }
    LoadContext& ctx;
};

class CopyContext {
public:
    // Objects of the copied hierarchy map to their copies; everything else stays.
    std::unordered_map<const Object*, Object*> map;
    Object* Remap(Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

}  // namespace ih
