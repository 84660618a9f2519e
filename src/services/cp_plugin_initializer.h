#pragma once
// The persistent downloader of the cross-promotion images: one archive per app, from the
// content server of the build's settings followed by the bundle identifier and ".zip",
// unpacked into "CP Plugin" of the data folder. A failed download is tried again after
// `timeToRecheckInSecondsIfDownloadFails`; a failed or refused one leaves the previous images.
#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/net/http_system.h"
#include "services/update_manager.h"

namespace ironhawk {

class CPPluginInitializer : public ih::Component {
    IH_OBJECT(CPPluginInitializer, ih::Component)
public:
    enum class Store : int32_t { Google = 0, Amazon = 1, Apple = 2 };
    static void Describe(ih::TypeBuilder<CPPluginInitializer>& t);

    static inline ih::Ref<CPPluginInitializer> instance;
    Store storeType = Store::Google;
    ih::Ref<UpdateManager> updateManager;
    std::string bundleID;
    std::string downloadDirectoryPath;
    std::string fileToDownLoadPath;
    std::string downloadedFilePath;
    bool loadInSequence = true;
    float timeToRecheckInSecondsIfDownloadFails = 60;
    bool downloadedSuccessfully = false;

    void OnCreate() override;
    void OnEnable() override;

    void InitiaLizeDirectories();
    ih::Routine DownloadAndSaveZip(float loadTime);
    void DeleteAndRedownload();

    bool HasArchive() const;
    std::filesystem::path folder() const { return folder_; }

private:
    void StartDownload(float loadTime);
    std::filesystem::path folder_;
};

}  // namespace ironhawk
