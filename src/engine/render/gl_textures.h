#pragma once
// OpenGL copies of textures for the user interface (raw images, image textures), uploaded on
// first use and again when the pixels are replaced; freed when the texture is gone or has not
// been drawn for a while. Also reads back the frame for screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace ih {

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The OpenGL name of the texture's current pixels; 0 for an empty texture.
    unsigned Get(const Texture& t);
    // Call once a frame: frees what is gone or unused for `keepFrames` frames.
    void EndFrame(int keepFrames = 120);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Ref<Texture> texture;
        const Texture* key = nullptr;
        unsigned id = 0;
        const uint8_t* data = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    std::vector<Entry> entries_;
    uint64_t frame_ = 0;
};

// An offscreen colour and depth target (screenshots, benchmarks): frames drawn without a
// visible window.
class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;
    bool Create(int width, int height, std::string* error);
    void Bind() const;          // draws and reads go here
    static void BindDefault();  // back to the window
    int width() const { return w_; }
    int height() const { return h_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
};

// The pixels of the current read framebuffer as RGBA8, top row first.
bool GlReadPixels(int width, int height, std::vector<uint8_t>& rgba);

}  // namespace ih
