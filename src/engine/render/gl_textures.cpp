/*
 * Keeps OpenGL textures in step with engine textures, and provides an offscreen target and a pixel
 * readback. Get finds or makes the entry for a texture, stamps it with the current frame and
 * uploads the pixels if their buffer or size differs from the last upload. EndFrame frees stale
 * entries and then advances the frame counter those stamps are measured against. Without
 * IH_HAVE_GL the same functions report failure, return 0 or do nothing.
 */
#include "engine/render/gl_textures.h"

#include <cstring>

#include "engine/render/gl_api.h"

namespace ih {

#ifdef IH_HAVE_GL

GlTextureCache::~GlTextureCache() {
    for (auto& e : entries_) glDeleteTextures(1, &e.id);
}

unsigned GlTextureCache::Get(const Texture& t) {
    if (t.empty()) return 0;
    Entry* found = nullptr;
    // Both the raw address and the reference must match, so an entry whose reference no longer
    // yields its object is not taken for a new texture at the same address.
    for (auto& e : entries_)
        if (e.key == &t && e.texture.get() == &t) found = &e;
    if (!found) {
        entries_.push_back({});
        found = &entries_.back();
        found->texture = const_cast<Texture*>(&t);
        found->key = &t;
        glGenTextures(1, &found->id);
    }
    found->lastUsed = frame_;
    // Compares the buffer's address and size, not its contents. A new entry starts with a null
    // address and so uploads at once.
    if (found->data != t.pixels().data() || found->w != t.width() || found->h != t.height()) {
        found->data = t.pixels().data();
        found->w = t.width();
        found->h = t.height();
        glBindTexture(GL_TEXTURE_2D, found->id);
        // The default minifying filter needs mipmaps, and none are uploaded; without this the
        // texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.pixels().data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return found->id;
}

void GlTextureCache::EndFrame(int keepFrames) {
    // Runs backwards so that an erase moves only entries already checked. With keepFrames 120, a
    // texture last used in frame 10 survives the call at frame 130 and is freed at 131.
    for (size_t i = entries_.size(); i-- > 0;) {
        Entry& e = entries_[i];
        if (e.texture.get() && frame_ - e.lastUsed <= uint64_t(keepFrames)) continue;
        glDeleteTextures(1, &e.id);
        entries_.erase(entries_.begin() + long(i));
    }
    ++frame_;
}

GlFramebuffer::~GlFramebuffer() {
    if (!fbo_) return;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
}

bool GlFramebuffer::Create(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "offscreen target: bad size";
        return false;
    }
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The names are kept on failure, and the destructor deletes them because fbo_ is set.
    if (!ok) {
        if (error) *error = "offscreen target: framebuffer incomplete";
        return false;
    }
    w_ = width;
    h_ = height;
    return true;
}

void GlFramebuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w_, h_);
}

// Changes only the binding: the viewport set by Bind stays until the caller sets another.
void GlFramebuffer::BindDefault() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

bool GlReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // Clears errors left by earlier calls, so that the check after glReadPixels reports only this
    // read. On failure rgba is left untouched.
    while (glGetError() != GL_NO_ERROR) {
    }
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> flipped(row * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(flipped.size());
    for (int y = 0; y < height; ++y)  // OpenGL's rows run bottom up
        std::memcpy(&rgba[size_t(y) * row], &flipped[size_t(height - 1 - y) * row], row);
    return true;
}

#else

GlFramebuffer::~GlFramebuffer() = default;
bool GlFramebuffer::Create(int, int, std::string* error) {
    if (error) *error = "built without OpenGL";
    return false;
}
void GlFramebuffer::Bind() const {}
void GlFramebuffer::BindDefault() {}
GlTextureCache::~GlTextureCache() = default;
unsigned GlTextureCache::Get(const Texture&) { return 0; }
void GlTextureCache::EndFrame(int) {}
bool GlReadPixels(int, int, std::vector<uint8_t>&) { return false; }

#endif

}  // namespace ih
