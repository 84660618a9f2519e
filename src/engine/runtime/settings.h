#pragma once
// The build's settings (content/settings.json): store and publisher pages, the content
// server, the bundle identifier, ad units and SDK keys. Read once, validated, then read-only.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ih {

class Settings {
public:
    // Missing file: defaults. Problems are appended as "file: /path: what".
    bool Load(const std::filesystem::path& file, std::vector<std::string>& errors);
    // A string setting by JSON pointer ("/ads/rewardedAdUnitId"); `def` when absent.
    std::string String(const std::string& pointer, const std::string& def = "") const;
    double Number(const std::string& pointer, double def = 0) const;
    bool Bool(const std::string& pointer, bool def = false) const;
    const nlohmann::json& Get(const std::string& pointer) const;
    const nlohmann::json& raw() const { return doc_; }
    void Set(const nlohmann::json& doc) { doc_ = doc; }

private:
    nlohmann::json doc_ = nlohmann::json::object();
};

// True for "http://…" and "https://…" addresses.
bool IsWebAddress(const std::string& s);

}  // namespace ih
