/*
 * Reads a JSON settings file into one document and answers lookups in it by JSON pointer. Load
 * parses and checks a local copy and moves it into doc_ only when nothing was wrong, so a failed
 * load leaves the earlier settings in force. The typed getters go through Get and fall back to the
 * caller's default when the value is absent or of another type.
 */
#include "engine/runtime/settings.h"

#include "engine/core/content.h"
#include "engine/core/file_read.h"

namespace ih {

bool IsWebAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

namespace {
// Keys whose values must be web addresses when present and non-empty.
const char* kAddressKeys[] = {"/storePage", "/publisherPage", "/contentServer", "/analytics/uploadUrl"};
}

bool Settings::Load(const std::filesystem::path& file, std::vector<std::string>& errors) {
    const std::string label = file.filename().string();
    // Only nothing at all is no settings: a symlink loop or a dangling link is an error.
    std::string why;
    if (CheckRegularFile(file, why) == FileRead::Missing) return true;
    // The caller's list may already hold errors, so success is judged by whether it grew here.
    const size_t before = errors.size();
    json doc = ReadJsonFile(file, errors, label);
    if (doc.is_null()) return false;
    if (!doc.is_object()) {
        errors.push_back(label + ": /: expected an object");
        return false;
    }
    for (const char* k : kAddressKeys) {
        const json::json_pointer p(k);
        // Tested first because the non-const lookup below would insert a null member for an absent
        // path.
        if (!doc.contains(p)) continue;
        const json& v = doc[p];
        if (!v.is_string()) errors.push_back(label + ": " + k + ": expected a string, found " + v.type_name());
        else if (!v.get<std::string>().empty() && !IsWebAddress(v.get<std::string>()))
            errors.push_back(label + ": " + k + ": expected an http:// or https:// address, found \"" +
                             v.get<std::string>() + "\"");
    }
    if (doc.contains("bundleId") && !doc["bundleId"].is_string())
        errors.push_back(label + ": /bundleId: expected a string");
    if (errors.size() != before) return false;
    doc_ = std::move(doc);
    return true;
}

const nlohmann::json& Settings::Get(const std::string& pointer) const {
    // Static because Get returns a reference, which must outlive the call when the path is absent.
    static const nlohmann::json null;
    const nlohmann::json::json_pointer p(pointer);
    return doc_.contains(p) ? doc_[p] : null;
}

std::string Settings::String(const std::string& pointer, const std::string& def) const {
    const auto& v = Get(pointer);
    return v.is_string() ? v.get<std::string>() : def;
}
double Settings::Number(const std::string& pointer, double def) const {
    const auto& v = Get(pointer);
    return v.is_number() ? v.get<double>() : def;
}
bool Settings::Bool(const std::string& pointer, bool def) const {
    const auto& v = Get(pointer);
    return v.is_boolean() ? v.get<bool>() : def;
}

}  // namespace ih
