/*
 * Draws all visible model copies with one instanced call per kind of model. Draw culls the copies,
 * packs their node matrices into one array and their tints and flashes into another, uploads both,
 * and then draws each model's run of them. The vertex shader finds a matrix from the run's start,
 * the instance and the node, so the packing order here and the shader's arithmetic must change
 * together. Meshes are uploaded when first drawn and kept by library index. Until Init succeeds,
 * Draw does nothing.
 */
#include "engine/render/gl_models.h"

#include <algorithm>

#include "engine/render/gl_api.h"

namespace ih {

#ifdef IH_HAVE_GL

namespace {

// A matrix takes four texels, one per column. gl_InstanceID starts at 0 in each draw, so uBase
// supplies the run's start: with uBase 10, 3 nodes per copy, instance 2 and node 1, k = (10 + 6 +
// 1) * 4 = 68, and texels 68 to 71 are read.
const std::string kVertex = std::string(R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aNodeEmit;
layout(location = 4) in vec4 iTint;
layout(location = 5) in float iFlash;
uniform samplerBuffer uNodes;
uniform int uBase;
uniform int uNodeCount;
uniform mat4 uViewProj;
out vec4 vColor;
)") + kGlSceneLighting + R"(
void main() {
    int k = (uBase + gl_InstanceID * uNodeCount + int(aNodeEmit.x)) * 4;
    mat4 m = mat4(texelFetch(uNodes, k), texelFetch(uNodes, k + 1), texelFetch(uNodes, k + 2), texelFetch(uNodes, k + 3));
    vec4 w = m * vec4(aPos, 1.0);
    vColor = SceneLight(SceneNormal(m, aNormal), w.xyz, aColor * iTint, aNodeEmit.y, iFlash);
    gl_Position = uViewProj * w;
}
)";

// Must agree with the order in which Draw packs vertices and with its attribute sizes: 3 + 3 + 4 +
// 1 + 1.
constexpr int kVertexFloats = 12;   // position, normal, colour, node, emissive
constexpr int kInstanceFloats = 5;  // tint, flash

}  // namespace

// Exists just after a successful Init, so a null gl_ means there is nothing to draw with or free.
struct GlModelRenderer::Gl {
    GlScenePass pass;
    GLint uNodes = -1, uBase = -1, uNodeCount = -1;
    GLuint nodeBuffer = 0, nodeTexture = 0, instanceBuffer = 0;
    size_t nodeCapacity = 0, instanceCapacity = 0;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        int nodeCount = 0;
    };
    std::vector<Mesh> meshes;  // by library index; uploaded on first draw
};

GlModelRenderer::GlModelRenderer() = default;

GlModelRenderer::~GlModelRenderer() {
    if (!gl_) return;
    // Models never drawn still hold zero names, which the delete calls ignore.
    for (auto& m : gl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[2] = {m.vbo, m.ibo};
        glDeleteBuffers(2, b);
    }
    GLuint b[2] = {gl_->nodeBuffer, gl_->instanceBuffer};
    glDeleteBuffers(2, b);
    glDeleteTextures(1, &gl_->nodeTexture);
    glDeleteProgram(gl_->pass.program);
    delete gl_;
}

bool GlModelRenderer::Init(std::string* error) {
    if (gl_) return true;
    // Built before gl_ is allocated, so a failure leaves the renderer untouched and Init can be
    // called again.
    const GLuint p = GlBuildProgram(kVertex.c_str(), kGlVertexColorFragment, error);
    if (!p) return false;
    gl_ = new Gl;
    gl_->pass.Find(p);
    gl_->uNodes = glGetUniformLocation(p, "uNodes");
    gl_->uBase = glGetUniformLocation(p, "uBase");
    gl_->uNodeCount = glGetUniformLocation(p, "uNodeCount");
    glGenBuffers(1, &gl_->nodeBuffer);
    glGenBuffers(1, &gl_->instanceBuffer);
    glGenTextures(1, &gl_->nodeTexture);
    return true;
}

void GlModelRenderer::Draw(const SceneView& v, const ModelLibrary& lib, const ModelList& models) {
    // Reset before the early returns, so the counters describe this call even when nothing is
    // drawn.
    drawCalls_ = drawn_ = 0;
    if (!gl_) return;
    // Gather the copies in view: their node matrices into one buffer texture, their tints and
    // flashes into one instance buffer; each model then draws its run of both.
    struct Run {
        // firstInstance counts copies and firstNode counts matrices, both from the start of the
        // shared arrays.
        int model, firstInstance, count, firstNode;
    };
    std::vector<Run> runs;
    // Clearing keeps the vectors' memory, so later frames can fill them without allocating.
    nodes_.clear();
    instances_.clear();
    const glm::mat4 vp = v.viewProj();
    // Stops at the shorter of the two, so a batch with no model in the library is not looked up.
    for (size_t id = 0; id < models.byModel.size() && int(id) < lib.count(); ++id) {
        const ModelBatch& b = models.byModel[id];
        if (b.instances.empty()) continue;
        const size_t perInstance = lib.model(int(id)).nodes.size();
        // Turns float counts into positions: with 6 copies already packed, instances_ holds 30
        // floats and the run starts at 6.
        Run run{int(id), int(instances_.size() / kInstanceFloats), 0, int(nodes_.size() / 16)};
        for (size_t i = 0; i < b.instances.size(); ++i) {
            const ModelInstance& in = b.instances[i];
            // A culled copy adds to neither array, so the two stay in step and gl_InstanceID
            // counts visible copies.
            if (SphereOutsideView(vp, in.center, in.radius)) continue;
            for (size_t n = 0; n < perInstance; ++n) {
                // The batch stores its matrices copy after copy: with 3 nodes, copy 2 starts at
                // matrix 6. glm keeps the columns in order, as the shader reads them.
                const float* m = &b.nodes[i * perInstance + n][0][0];
                nodes_.insert(nodes_.end(), m, m + 16);
            }
            instances_.insert(instances_.end(), {in.tint.r, in.tint.g, in.tint.b, in.tint.a, in.flash});
            ++run.count;
        }
        if (run.count) runs.push_back(run);
    }
    if (runs.empty()) return;

    // Grows but never shrinks, so meshes already uploaded keep their index.
    if (gl_->meshes.size() < size_t(lib.count())) gl_->meshes.resize(size_t(lib.count()));
    glBindBuffer(GL_TEXTURE_BUFFER, gl_->nodeBuffer);
    const size_t nodeBytes = nodes_.size() * sizeof(float);
    if (nodeBytes > gl_->nodeCapacity) {
        // At least doubles, so a slowly growing scene seldom reallocates.
        gl_->nodeCapacity = std::max(nodeBytes, gl_->nodeCapacity * 2);
        glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(gl_->nodeCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(nodeBytes), nodes_.data());
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->instanceBuffer);
    const size_t instBytes = instances_.size() * sizeof(float);
    if (instBytes > gl_->instanceCapacity) {
        gl_->instanceCapacity = std::max(instBytes, gl_->instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gl_->instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instBytes), instances_.data());

    gl_->pass.Begin(v);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_BUFFER, gl_->nodeTexture);
    // RGBA32F makes each texel four floats, one matrix column.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, gl_->nodeBuffer);
    // Unit 0, where the buffer texture was just bound.
    glUniform1i(gl_->uNodes, 0);

    for (const Run& r : runs) {
        Gl::Mesh& mesh = gl_->meshes[size_t(r.model)];
        // A zero vao marks a model not uploaded yet. Its vertices and indices are read this once,
        // so a library entry must not change after its first draw.
        if (!mesh.vao) {
            const ModelData& md = lib.model(r.model);
            std::vector<float> verts;
            verts.reserve(md.vertices.size() * kVertexFloats);
            // The node index travels as a float beside the emissive value; the shader turns it
            // back with int().
            for (const ModelVertex& mv : md.vertices)
                verts.insert(verts.end(), {mv.position.x, mv.position.y, mv.position.z, mv.normal.x, mv.normal.y, mv.normal.z,
                                           mv.color.r, mv.color.g, mv.color.b, mv.color.a, float(mv.node), mv.emissive});
            glGenVertexArrays(1, &mesh.vao);
            glGenBuffers(1, &mesh.vbo);
            glGenBuffers(1, &mesh.ibo);
            glBindVertexArray(mesh.vao);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
            const GLsizei stride = kVertexFloats * sizeof(float);
            const int sizes[4] = {3, 3, 4, 2};
            size_t offset = 0;
            // Attributes 0 to 3 start at bytes 0, 12, 24 and 40 of a 48-byte vertex.
            for (int i = 0; i < 4; ++i) {
                glEnableVertexAttribArray(GLuint(i));
                glVertexAttribPointer(GLuint(i), sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
                offset += size_t(sizes[i]) * sizeof(float);
            }
            // The vertex array records this binding, so it must be bound first; later draws then
            // get their indices by binding the array alone.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(md.indices.size() * sizeof(uint32_t)), md.indices.data(),
                         GL_STATIC_DRAW);
            mesh.indexCount = GLsizei(md.indices.size());
            mesh.nodeCount = int(md.nodes.size());
            glEnableVertexAttribArray(4);
            glEnableVertexAttribArray(5);
            // Tint and flash advance once per copy instead of once per vertex. The setting stays
            // in the vertex array, while the pointers are set anew for each draw.
            glVertexAttribDivisor(4, 1);
            glVertexAttribDivisor(5, 1);
        }
        glBindVertexArray(mesh.vao);
        // The pointer calls capture whichever buffer is bound here, and an upload just above
        // leaves the mesh's own one bound.
        glBindBuffer(GL_ARRAY_BUFFER, gl_->instanceBuffer);
        // OpenGL 3.3 has no base instance for draws, so the run's start goes into the pointers:
        // firstInstance 6 gives byte 6 * 20 = 120 for the tint and 136 for the flash.
        const size_t at = size_t(r.firstInstance) * kInstanceFloats * sizeof(float);
        const GLsizei istride = kInstanceFloats * sizeof(float);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(at));
        glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(at + 4 * sizeof(float)));
        glUniform1i(gl_->uBase, r.firstNode);
        glUniform1i(gl_->uNodeCount, mesh.nodeCount);
        // The null pointer means offset 0 in the mesh's index buffer.
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, r.count);
        ++drawCalls_;
        drawn_ += r.count;
    }
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    GlScenePass::End();
}

#else

struct GlModelRenderer::Gl {};
GlModelRenderer::GlModelRenderer() = default;
GlModelRenderer::~GlModelRenderer() = default;
// Without OpenGL it always fails, with a message if error is given.
bool GlModelRenderer::Init(std::string* error) {
    if (error) *error = "built without OpenGL";
    return false;
}
void GlModelRenderer::Draw(const SceneView&, const ModelLibrary&, const ModelList&) {}

#endif

}  // namespace ih
