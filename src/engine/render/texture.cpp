/*
 * Decodes a texture's file into pixels once and remembers the outcome, for one texture or a whole
 * library.
 */
#include "engine/render/texture.h"

#include "engine/core/content.h"
#include "engine/net/image_decode.h"

namespace ih {

namespace fs = std::filesystem;

bool Texture::Load(const fs::path& contentRoot) {
    if (loaded_) return loadOk_;
    loaded_ = true;
    loadOk_ = false;
    if (file.empty()) {
        log::Error("texture {}: no file given", label());
        return false;
    }
    // Normalising first folds inner steps, so one look at the first part is enough: "a/../b.png"
    // becomes "b.png" and passes, "a/../../b.png" becomes "../b.png" and is refused.
    const fs::path rel = fs::path(file).lexically_normal();
    if (rel.is_absolute() || rel.has_root_name() || (!rel.empty() && *rel.begin() == "..")) {
        log::Error("texture {}: file \"{}\" is outside the content folder", label(), file);
        return false;
    }
    std::string error;
    std::optional<DecodedImage> img = LoadImageFile(contentRoot / rel, &error);
    if (!img) {
        log::Error("texture {}: {}", label(), error);
        return false;
    }
    width_ = img->width;
    height_ = img->height;
    pixels_ = std::move(img->rgba);
    loadOk_ = true;
    return true;
}

bool LoadTextures(const ContentLibrary& lib) {
    bool ok = true;
    // &= does not short-circuit, so textures after a failed one are still loaded.
    for (Texture* t : lib.AssetsOfType<Texture>()) ok &= t->Load(lib.folder());
    return ok;
}

}  // namespace ih
