/*
 * Answers the game's questions about the local date and data folder, and carries out its requests
 * to open an address or quit. Both requests are traced through the world; quitting only raises a
 * flag.
 */
#include "engine/runtime/device.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

int LocalDate::DayNumber() const {
    using namespace std::chrono;
    // Calendar arithmetic without a time zone: 1970-01-01 gives 0 and 1970-02-01 gives 31.
    return sys_days{year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                   std::chrono::day{unsigned(day)}}}
        .time_since_epoch()
        .count();
}

Device::Device(std::filesystem::path dataFolder, Settings settings)
    : data_(std::move(dataFolder)), settings_(std::move(settings)) {}

Device* Device::Of(World& w) { return w.GetSystem<Device>(); }

LocalDate Device::Today() const {
    if (hasFixedDate_) return fixedDate_;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void Device::OpenURL(const std::string& address) {
    TraceEvent(world(), "url", {{"address", address}});
    if (!openUrls_) return;
    if (!IsWebAddress(address)) {
        log::Warning("not opening \"{}\": only web addresses are handed to the desktop", address);
        return;
    }
    // An argument vector, never a shell line: the address cannot become a command.
    // Double fork so the handler is never left as our zombie.
    const pid_t pid = fork();
    if (pid == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", address.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stream buffers
            // copied from the parent.
            _exit(127);
        }
        _exit(0);
    }
    if (pid < 0) {
        log::Error("could not start the URL handler");
        return;
    }
    // Returns quickly, since the first child exits as soon as it has forked.
    waitpid(pid, nullptr, 0);
}

void Device::Quit() {
    if (quit_) return;
    quit_ = true;
    TraceEvent(world(), "quit");
}

std::filesystem::path DefaultDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "ironhawk";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/ironhawk";
    return std::filesystem::current_path() / "ironhawk-data";
}

}  // namespace ih
