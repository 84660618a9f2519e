#pragma once
// Textures: RGBA8 pixels, rows top to bottom. A content texture names a file under the content
// folder and is decoded by Load (a broken file logs an error and leaves it empty); a run-time
// texture is made from pixels and owned by whoever made it. Everything but Load is inline, so
// widgets elsewhere can hold and read textures without linking the decoder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace ih {

class ContentLibrary;

class Texture : public Asset {
    IH_OBJECT(Texture, Asset)
public:
    static void Describe(TypeBuilder<Texture>& t) { t.Field("file", &Texture::file); }

    std::string file;  // relative to the content folder

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool empty() const { return pixels_.empty(); }
    // Load ran (successfully or not) or the pixels were given.
    bool loaded() const { return loaded_; }

    // Pixel (x, y) with y = 0 the top row; transparent black outside.
    Color GetPixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
        const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }

    // Replaces the pixels; `rgba` must hold w * h * 4 bytes. False (and an error, and nothing
    // changed) otherwise.
    bool SetPixels(int w, int h, std::vector<uint8_t> rgba) {
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384 ||
            rgba.size() != size_t(w) * size_t(h) * 4) {
            log::Error("texture {}: {}x{} pixels need {} bytes, got {}", label(), w, h,
                       int64_t(w) * int64_t(h) * 4, rgba.size());
            return false;
        }
        width_ = w;
        height_ = h;
        pixels_ = std::move(rgba);
        loaded_ = loadOk_ = true;
        return true;
    }

    // A run-time texture. Bad sizes give an empty texture (and an error), never null.
    static std::unique_ptr<Texture> FromPixels(int w, int h, std::vector<uint8_t> rgba) {
        auto t = std::make_unique<Texture>();
        t->SetPixels(w, h, std::move(rgba));
        t->loaded_ = true;
        return t;
    }

    // Decodes `file` under the content folder (PNG or JPEG). A missing or broken file, or a
    // path leaving the folder, logs an error and leaves the texture empty. Runs once; later
    // calls return the first result.
    bool Load(const std::filesystem::path& contentRoot);

private:
    std::string label() const {
        return id().empty() ? std::string("(run time)") : "\"" + id() + "\"";
    }

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    bool loaded_ = false;
    bool loadOk_ = false;
};

// Loads every texture of a library from its folder; false when any failed (each logged).
bool LoadTextures(const ContentLibrary& lib);

}  // namespace ih
