/*
 * Picks one promotion image from the folder that CPPluginInitializer fills, decodes it into a
 * texture and puts it on the button. InitializeImages drives the chain: it lists the file names if
 * nothing is loaded yet, chooses an index and calls LoadImage. That index, kept in random, ties
 * the picture to the store page, since OpenURL takes the app's identifier from the same entry of
 * fileNames. A successful load sets filesLoadedAndReady, without which ShowAdButton and
 * HideAdButton do nothing.
 */
#include "services/cp_plugin.h"

#include <system_error>

#include "base/global_strings.h"
#include "engine/core/entity.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/image_decode.h"
#include "engine/render/texture.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"
#include "engine/ui/graphics.h"
#include "services/cp_plugin_initializer.h"
#include "services/promotion_archive.h"

namespace ironhawk {

namespace fs = std::filesystem;

void CPPlugin::Describe(ih::TypeBuilder<CPPlugin>& t) {
    t.Field("adImage", &CPPlugin::adImage)
        .Op("InitializeImages", &CPPlugin::InitializeImages)
        .Op("OpenURL", &CPPlugin::OpenURL)
        .Op("ShowAdButton", &CPPlugin::ShowAdButton)
        .Op("HideAdButton", &CPPlugin::HideAdButton);
}

CPPlugin::~CPPlugin() = default;

void CPPlugin::OnCreate() {
    // A later copy removes its whole entity and leaves the registered instance as it was.
    if (instance && instance.get() != this) {
        world().Destroy(entity());
        return;
    }
    instance = this;
    // The button is the parent of the image's entity, so switching it off hides the picture too;
    // it stays hidden until ShowAdButton.
    if (adImage) adButton = adImage->entity()->parent();
    if (adButton) adButton->SetActive(false);
}

void CPPlugin::OnEnable() {
    CPPluginInitializer* d = CPPluginInitializer::instance.get();
    // An archive already on disk is enough, so images can be shown without a download in this run.
    if (d && (d->downloadedSuccessfully || d->HasArchive()))
        InitializeImages();
    else
        ih::log::Error("******** Cross Promotion Kit Not Initialized");
}

void CPPlugin::InitializeImages() {
    // While nothing is loaded, each call lists the folder again; afterwards the list is reused and
    // only the index moves.
    if (!filesLoadedAndReady) GetFileNames();
    const CPPluginInitializer* d = CPPluginInitializer::instance.get();
    const int32_t n = int32_t(fileNames.size());
    ih::Prefs* p = ih::Prefs::Of(world());
    if (d && d->loadInSequence) {
        // The stored index is the last one chosen, so the next is one further and wraps at the
        // end: with 3 files, 0 leads to 1 and 2 leads back to 0. With nothing stored the first
        // choice is 1, or 0 when there is a single file.
        random = (p ? p->GetInt(Keys::adImageLoadSequence, 0) : 0) + 1;
        if (random >= n) random = 0;
    } else {
        random = n > 0 ? world().random().Range(0, n) : 0;
    }
    // Saved before the image is loaded, so in sequence a file that fails to load is passed over by
    // the next call instead of being tried again.
    if (p) {
        p->SetInt(Keys::adImageLoadSequence, random);
        p->Save();
    }
    LoadImage();
}

void CPPlugin::GetFileNames() {
    ih::log::Info("************* CP Plugin: Getting File Names");
    const CPPluginInitializer* d = CPPluginInitializer::instance.get();
    if (!d) return;
    fileNames.clear();  // a new download's images replace the old names
    std::error_code ec;
    // The error_code overloads report a missing or unreadable folder without throwing; the loop
    // then ends and LoadImage finds no names.
    for (fs::directory_iterator it(d->folder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsPromotionImage(it->path())) continue;
        fileNames.push_back(it->path().filename().string());
        ih::log::Info("****** CP Plugin: Loaded File: {}", fileNames.back());
    }
}

void CPPlugin::LoadImage() {
    if (fileNames.empty()) {
        ih::log::Error("********* CPK: No Files Found");
        return;
    }
    ih::log::Info("******** CPK: Loading Images");
    const CPPluginInitializer* d = CPPluginInitializer::instance.get();
    const std::string dir = d ? d->folder().string() : std::string();
    std::unique_ptr<ih::Texture> t = LoadTexture(dir + "/" + fileNames[size_t(random)]);
    // A file that went or broke since the listing keeps the image shown before.
    if (!t) return;
    texture_ = std::move(t);
    if (adImage) adImage->SetTexture(texture_.get());
    filesLoadedAndReady = true;
    ih::log::Info("****** CPK: Files Loaded And Ready");
}

std::unique_ptr<ih::Texture> CPPlugin::LoadTexture(const std::string& FilePath) {
    std::error_code ec;
    const bool exists = fs::is_regular_file(FilePath, ec);
    ih::log::Info("********** CPK: file exists: {}", exists ? "True" : "False");
    if (!exists) return nullptr;
    std::string err;
    std::optional<ih::DecodedImage> img = ih::LoadImageFile(FilePath, &err);
    if (!img) {
        ih::log::Error("CPK: {}", err);
        return nullptr;
    }
    return ih::Texture::FromPixels(img->width, img->height, std::move(img->rgba));
}

void CPPlugin::OpenURL() {
    if (fileNames.empty() || random < 0 || size_t(random) >= fileNames.size()) return;
    std::string id = fileNames[size_t(random)];
    auto strip = [&id](const std::string& ext) {
        if (auto at = id.find(ext); at != std::string::npos) {
            id.erase(at, ext.size());
            return true;
        }
        return false;
    };
    // What is left of the file name is the identifier: my.game.png gives my.game. A name with
    // neither extension gives an empty one.
    if (!strip(".png") && !strip(".jpg")) id.clear();
    const CPPluginInitializer* d = CPPluginInitializer::instance.get();
    ih::Device* dev = ih::Device::Of(world());
    if (!d || !dev) return;
    switch (d->storeType) {
        case CPPluginInitializer::Store::Google:
            dev->OpenURL(dev->settings().String("/storeAppPrefix", "") + id);
            break;
        case CPPluginInitializer::Store::Amazon:
            dev->OpenURL(dev->settings().String("/storeProductPrefix", "") + id);
            break;
        case CPPluginInitializer::Store::Apple:
            filesLoadedAndReady = false;
            break;
    }
}

void CPPlugin::ShowAdButton() {
    if (!filesLoadedAndReady) return;
    // Chooses again before the button appears, so in sequence mode each showing moves one image
    // on.
    InitializeImages();
    if (adButton) adButton->SetActive(true);
}

void CPPlugin::HideAdButton() {
    if (filesLoadedAndReady && adButton) adButton->SetActive(false);
}

}  // namespace ironhawk
