#pragma once
// The device as the game sees it: the persistent data folder, the build's settings and bundle
// identifier, the local date (from a clock tests can set), opening an address with the
// system's URL handler, and quitting.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/system.h"
#include "engine/runtime/settings.h"

namespace ih {

struct LocalDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const LocalDate&) const = default;
    int DayNumber() const;  // days since 1970-01-01, for differences
};

class Device : public System {
public:
    Device(std::filesystem::path dataFolder, Settings settings);
    static Device* Of(World& w);

    const std::filesystem::path& persistentDataPath() const { return data_; }
    const Settings& settings() const { return settings_; }
    std::string bundleIdentifier() const { return settings_.String("/bundleId", "com.ironhawk.game"); }

    LocalDate Today() const;
    void SetToday(const LocalDate& d) { fixedDate_ = d, hasFixedDate_ = true; }
    void UseSystemDate() { hasFixedDate_ = false; }

    // Traced as "url"; handed to the desktop's handler only when opening is switched on.
    void OpenURL(const std::string& address);
    void SetOpenUrls(bool on) { openUrls_ = on; }

    // Traced as "quit"; the main loop ends after this frame.
    void Quit();
    bool quitRequested() const { return quit_; }

private:
    std::filesystem::path data_;
    Settings settings_;
    LocalDate fixedDate_;
    bool hasFixedDate_ = false;
    bool openUrls_ = false;
    bool quit_ = false;
};

// The data folder: --data, else $XDG_DATA_HOME/ironhawk, else ~/.local/share/ironhawk.
std::filesystem::path DefaultDataFolder();

}  // namespace ih
