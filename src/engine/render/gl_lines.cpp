/*
 * Turns boxes and crosses into world-space line vertices and draws them in one call. LineList
 * collects pairs on the CPU; GlLineRenderer copies the whole list into one buffer on each Draw,
 * enlarging it when needed. Init must succeed first: a zero program_ makes Draw and the destructor
 * do nothing. Without OpenGL, Init reports failure and Draw is empty.
 */
#include "engine/render/gl_lines.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/gl_api.h"

namespace ih {

void LineList::AddBox(const glm::mat4& m, const Vec3& size, const Color& c) {
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the side in x, y and z: corner 5 is +x, -y, +z.
        const Vec3 l((i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y, (i & 4 ? 0.5f : -0.5f) * size.z);
        corner[i] = Vec3(m * Vec4(l, 1));
    }
    // Corners joined by an edge differ in one bit. Starting just where that bit is clear gives
    // each edge once: 8 × 3 / 2 = 12.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) Add(corner[i], corner[i | bit], c);
}

// s is the reach from the centre, so each line is 2s long.
void LineList::AddCross(const Vec3& p, float s, const Color& c) {
    Add(p - Vec3(s, 0, 0), p + Vec3(s, 0, 0), c);
    Add(p - Vec3(0, s, 0), p + Vec3(0, s, 0), c);
    Add(p - Vec3(0, 0, s), p + Vec3(0, 0, s), c);
}

#ifdef IH_HAVE_GL

namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";
}  // namespace

GlLineRenderer::GlLineRenderer() = default;

GlLineRenderer::~GlLineRenderer() {
    if (!program_) return;
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

// Repeating it after success changes nothing; after a failure it can be tried again.
bool GlLineRenderer::Init(std::string* error) {
    if (program_) return true;
    program_ = GlBuildProgram(kVertex, kGlVertexColorFragment, error);
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(LineList::Vertex);
    glEnableVertexAttribArray(0);
    // The vertex array remembers vbo_ by name, so Draw can reallocate the buffer's storage without
    // setting these pointers again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LineList::Vertex, c)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void GlLineRenderer::Draw(const glm::mat4& viewProj, const LineList& lines) {
    // Reset before the early return, so an empty list reports 0 calls.
    drawCalls_ = 0;
    if (!program_ || lines.vertices.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Lines are tested against depth but don't write it, so they never hide what is drawn later;
    // GL_LEQUAL lets a line at exactly a surface's depth show.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = lines.vertices.size() * sizeof(LineList::Vertex);
    if (bytes > capacity_) {
        // At least doubles, so a slowly growing list rarely reallocates: 2856 bytes with a
        // capacity of 2800 gives 5600.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), lines.vertices.data());
    glDrawArrays(GL_LINES, 0, GLsizei(lines.vertices.size()));
    drawCalls_ = 1;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Depth writes must come back on, or the next depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

#else

GlLineRenderer::GlLineRenderer() = default;
GlLineRenderer::~GlLineRenderer() = default;
bool GlLineRenderer::Init(std::string* error) {
    if (error) *error = "built without OpenGL";
    return false;
}
void GlLineRenderer::Draw(const glm::mat4&, const LineList&) {}

#endif

}  // namespace ih
