/*
 * Prepares the promotion folder, decides on enabling whether a download is needed, and fetches and
 * installs the archive in a routine. OnCreate has to run first, since OnEnable relies on the
 * bundle identifier and the registered instance. An archive already on disk leads to the update
 * manager's day check instead of a download. DeleteAndRedownload starts the same routine without
 * looking for an archive, and downloadedSuccessfully tells CPPlugin that one was installed in this
 * run.
 */
#include "services/cp_plugin_initializer.h"

#include <system_error>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "services/promotion_archive.h"
#include "services/update_manager.h"

namespace ironhawk {

namespace fs = std::filesystem;

void CPPluginInitializer::Describe(ih::TypeBuilder<CPPluginInitializer>& t) {
    t.Field("storeType", &CPPluginInitializer::storeType)
        .Field("updateManager", &CPPluginInitializer::updateManager)
        .Field("loadInSequence", &CPPluginInitializer::loadInSequence)
        .Field("timeToRecheckInSecondsIfDownloadFails",
               &CPPluginInitializer::timeToRecheckInSecondsIfDownloadFails)
        .Op("InitiaLizeDirectories", &CPPluginInitializer::InitiaLizeDirectories)
        .Op("DeleteAndRedownload", &CPPluginInitializer::DeleteAndRedownload);
}

void CPPluginInitializer::OnCreate() {
    const ih::Device* d = ih::Device::Of(world());
    bundleID = d ? d->bundleIdentifier() : std::string();
    // Without an identifier there is no archive name to ask for, so this copy does not register as
    // instance, and OnEnable stops early as well.
    if (bundleID.empty()) {
        ih::log::Info("******* CPK: Please provice bundle id");
        return;
    }
    updateManager = GetComponent<UpdateManager>();
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        world().Destroy(entity());
    InitiaLizeDirectories();
    world().KeepAlive(entity());
}

void CPPluginInitializer::InitiaLizeDirectories() {
    const ih::Device* d = ih::Device::Of(world());
    if (!d) return;
    downloadDirectoryPath = d->persistentDataPath().string() + "/CP Plugin/";
    folder_ = d->persistentDataPath() / "CP Plugin";
    RecoverPromotionFolder(folder_);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) ih::log::Error("CPK: cannot create {}: {}", folder_.string(), ec.message());
    const std::string server = d->settings().String("/contentServer", "");
    // The parts are joined as they are, so the setting has to bring its own trailing separator.
    fileToDownLoadPath = server + bundleID + ".zip";
    downloadedFilePath = downloadDirectoryPath + bundleID + ".zip";
}

bool CPPluginInitializer::HasArchive() const {
    std::error_code ec;
    // An empty identifier is ruled out first, as it would look for a file named just ".zip". The
    // name matches the one DownloadAndSaveZip hands to the install step, and a file system error
    // counts as no archive.
    return !bundleID.empty() && fs::is_regular_file(folder_ / (bundleID + ".zip"), ec);
}

void CPPluginInitializer::OnEnable() {
    // Sets folder_, which HasArchive reads below.
    InitiaLizeDirectories();
    if (bundleID.empty()) return;
    // A later scene's copy is on its way out: the first downloader alone checks and downloads.
    if (instance.get() != this) return;
    if (HasArchive()) {
        if (updateManager) updateManager->CheckForDayUpdate();
        return;
    }
    StartDownload(0);
}

// One download at a time: a new one replaces a pending retry.
void CPPluginInitializer::StartDownload(float loadTime) {
    StopRoutine("DownloadAndSaveZip");
    StartRoutine(DownloadAndSaveZip(loadTime), "DownloadAndSaveZip");
}

// The previous images stay until a new archive has been checked (promotion_archive.h).
void CPPluginInitializer::DeleteAndRedownload() {
    StartDownload(0);
}

ih::Routine CPPluginInitializer::DownloadAndSaveZip(float loadTime) {
    if (loadTime > 0) co_await ih::Wait(loadTime);
    ih::log::Info("************* CPK: Downloading");
    ih::HttpRequest req = ih::InstallHttp(world()).Get(fileToDownLoadPath);
    // The request lives in the routine's own frame, so the reference held by the lambda stays
    // valid while the routine is suspended.
    co_await ih::WaitUntil([&req] { return req.done(); });
    const ih::HttpResult& r = req.result();
    if (r.kind != ih::HttpResult::Kind::Ok) {
        ih::log::Error("CPK: download of {} failed: {}", fileToDownLoadPath, r.error);
        const float again = timeToRecheckInSecondsIfDownloadFails;
        ih::log::Info("CPK: download retried in {} seconds", again);
        // The retry runs under the same name, so StartDownload can still cancel it while it waits.
        // With the default of 60, the next request goes out 60 seconds later, and each further
        // failure schedules another.
        StartRoutine(DownloadAndSaveZip(again), "DownloadAndSaveZip");
        co_return;
    }
    ih::log::Info("************* CPK: Download Complete");
    if (HasArchive()) ih::log::Info("********* CPK: Delete Directories");
    const PromotionInstall in = InstallPromotionArchive(r.body, folder_, bundleID + ".zip");
    // Unlike a failed request, a refused archive schedules no retry, and downloadedSuccessfully
    // keeps its earlier value.
    if (!in.ok) {
        ih::log::Error("CPK: archive from {} refused, the previous promotion stays: {}",
                       fileToDownLoadPath, in.error);
        co_return;
    }
    downloadedSuccessfully = true;
    ih::log::Info("CPK: {} images unpacked", in.images.size());
}

}  // namespace ironhawk
