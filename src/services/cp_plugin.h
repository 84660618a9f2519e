#pragma once
// The cross-promotion button: one of the downloaded images (in turn or at random) on an image
// button; pressing it opens the promoted app's store page, whose identifier is the image's
// file name. CrossPromotionEnableDisable lets a panel show and hide it as it opens and closes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class CPPlugin : public ih::Component {
    IH_OBJECT(CPPlugin, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CPPlugin>& t);
    ~CPPlugin() override;

    static inline ih::Ref<CPPlugin> instance;
    ih::Ref<ih::Entity> adButton;
    ih::Ref<ih::RawImage> adImage;
    std::vector<std::string> fileNames;
    int32_t random = 0;
    bool filesLoadedAndReady = false;

    void OnCreate() override;
    void OnEnable() override;

    void InitializeImages();
    void GetFileNames();
    void LoadImage();
    // Null when the file is missing or does not decode.
    std::unique_ptr<ih::Texture> LoadTexture(const std::string& FilePath);
    void OpenURL();
    void ShowAdButton();
    void HideAdButton();

    const ih::Texture* texture() const { return texture_.get(); }

private:
    std::unique_ptr<ih::Texture> texture_;  // the image on the button, ours
};

class CrossPromotionEnableDisable : public ih::Component {
    IH_OBJECT(CrossPromotionEnableDisable, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CrossPromotionEnableDisable>& t) {
        t.Field("onEnable", &CrossPromotionEnableDisable::onEnable)
            .Field("onDisable", &CrossPromotionEnableDisable::onDisable);
    }
    ih::EventList onEnable, onDisable;
    void OnEnable() override { onEnable.Invoke(); }
    void OnDisable() override { onDisable.Invoke(); }
};

}  // namespace ironhawk
