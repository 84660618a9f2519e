/*
 * Loads glTF models, binary or text, into one flat list of nodes, vertices and triangle indices.
 * LoadModelFile reads the file and hands it to LoadModelBytes, which lets tinygltf parse it with
 * file callbacks limited to the model's folder. Builder then walks the node tree, and ReadFloats
 * and ReadIndices check and convert the data of each primitive. The X axis is mirrored on the way,
 * in node transforms, positions, normals and windings alike, and these must stay in agreement. Any
 * failure leaves the output empty with a reason in the error string.
 */
#include "engine/render/model_data.h"

#include <tiny_gltf.h>

#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace ih {

namespace fs = std::filesystem;

glm::mat4 ModelNode::Local() const {
    return glm::translate(glm::mat4(1), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1), scale);
}

// A single pass is enough because a parent stands before its children in nodes, as Builder::Node
// stores them; in another order this would read a matrix not yet written. A root has parent -1 and
// uses its local matrix as it is.
void ModelData::RestPose(std::vector<glm::mat4>& out) const {
    out.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const glm::mat4 l = nodes[i].Local();
        out[i] = nodes[i].parent >= 0 ? out[size_t(nodes[i].parent)] * l : l;
    }
}

// Returns the first match in tree order when names repeat, or -1 when there is none.
int ModelData::FindNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

namespace {

// External files: only beside the model (no absolute paths, no way up), never written.
struct Folder {
    fs::path root;
};

bool Inside(const std::string& path, const Folder& f, fs::path& full) {
    const fs::path p = fs::path(path).lexically_normal();
    const fs::path rel = p.lexically_relative(f.root.lexically_normal());
    if (rel.empty() || *rel.begin() == ".." || fs::path(path).is_relative()) return false;
    full = p;
    return true;
}

bool FileExists(const std::string& path, void* user) {
    fs::path full;
    std::error_code ec;
    return Inside(path, *static_cast<Folder*>(user), full) && fs::is_regular_file(full, ec);
}

std::string ExpandPath(const std::string& path, void*) { return path; }

bool ReadWhole(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    fs::path full;
    std::error_code ec;
    if (!Inside(path, *static_cast<Folder*>(user), full)) {
        if (err) *err += "\"" + path + "\" lies outside the model's folder\n";
        return false;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const auto size = fs::file_size(full, ec);
    if (ec || !fs::is_regular_file(full, ec) || size > kMaxModelFileBytes) {
        if (err) *err += "cannot read \"" + path + "\"\n";
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    out->resize(size_t(size));
    in.read(reinterpret_cast<char*>(out->data()), std::streamsize(size));
    // A read that ends early sets the fail bit, so a file that shrank since its size was taken is
    // refused.
    if (!in) {
        if (err) *err += "cannot read \"" + path + "\"\n";
        return false;
    }
    return true;
}

bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Images are not drawn: accepted without decoding.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// Reads an accessor's elements as floats (normalised integers scaled to 0..1), checking every
// byte it touches against its buffer.
bool ReadFloats(const tinygltf::Model& m, int index, int wantComponents, std::vector<float>& out, int& components,
                std::string& why) {
    // The failures here and below assign the reason and then use the comma operator to return
    // false. On success, components holds the count the file really has.
    if (index < 0 || size_t(index) >= m.accessors.size()) return (why = "accessor " + std::to_string(index) + " missing"), false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.sparse.isSparse) return (why = "sparse accessors are not supported"), false;
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) return (why = "accessor without a buffer view"), false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) return (why = "buffer view without a buffer"), false;
    const std::vector<unsigned char>& data = m.buffers[size_t(v.buffer)].data;
    components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    // wantComponents 0 accepts any count, and 4 also accepts 3, for colours without alpha; callers
    // asking for 4 must look at components. An unknown type gives a size of zero or less and stops
    // here.
    if (components <= 0 || csize <= 0 || (wantComponents && components != wantComponents && !(wantComponents == 4 && components == 3)))
        return (why = "accessor " + std::to_string(index) + " has the wrong type"), false;
    const size_t elem = size_t(components) * size_t(csize);
    // A byteStride of 0 means the elements are tightly packed.
    const size_t stride = v.byteStride ? v.byteStride : elem;
    if (a.count > kMaxModelVertices * 3) return (why = "accessor " + std::to_string(index) + " is too long"), false;
    if (a.count) {
        const size_t start = v.byteOffset + a.byteOffset;
        // The last element needs only its own bytes, not a full stride: three elements of 12 bytes
        // at stride 16 end at start + 2 * 16 + 12 = start + 44. The end is checked against both
        // the buffer and the view.
        const size_t last = start + stride * (a.count - 1) + elem;
        if (stride < elem || last > data.size() || a.byteOffset + stride * (a.count - 1) + elem > v.byteLength)
            return (why = "accessor " + std::to_string(index) + " runs past its buffer"), false;
    }
    out.resize(a.count * size_t(components));
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + v.byteOffset + a.byteOffset + stride * i;
        for (int c = 0; c < components; ++c) {
            const unsigned char* q = p + size_t(c) * size_t(csize);
            float f = 0;
            switch (a.componentType) {
                // memcpy is used because the data may not be aligned for the type.
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? float(*q) / 255.f : float(*q); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? float(s) / 65535.f : float(s);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t s;
                    std::memcpy(&s, q, 4);
                    f = float(s);
                    break;
                }
                default: return (why = "accessor " + std::to_string(index) + " has an unsupported component type"), false;
            }
            if (!std::isfinite(f)) return (why = "accessor " + std::to_string(index) + " holds a non-finite number"), false;
            out[i * size_t(components) + size_t(c)] = f;
        }
    }
    return true;
}

bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, std::string& why) {
    const tinygltf::Accessor* a = index >= 0 && size_t(index) < m.accessors.size() ? &m.accessors[size_t(index)] : nullptr;
    if (!a || a->type != TINYGLTF_TYPE_SCALAR) return (why = "index accessor missing or not scalar"), false;
    std::vector<float> f;
    int comps = 0;
    // Indices travel as floats, which hold whole numbers exactly only up to 16,777,216, so
    // kMaxModelVertices must not go above that.
    if (!ReadFloats(m, index, 1, f, comps, why)) return false;
    out.resize(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        // Past what a vertex list may hold (or not a whole number): refused before any cast.
        if (!(f[i] >= 0) || f[i] >= float(kMaxModelVertices) || f[i] != std::floor(f[i]))
            return (why = "an index past the primitive's vertices"), false;
        out[i] = uint32_t(f[i]);
    }
    return true;
}

class Builder {
public:
    Builder(const tinygltf::Model& m, ModelData& out) : m_(m), out_(out) {}

    bool Build(std::string& why) {
        std::vector<int> roots;
        // A negative defaultScene means the file names none, and the first scene is used.
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
        if (size_t(scene) < m_.scenes.size()) roots = m_.scenes[size_t(scene)].nodes;
        else
            for (size_t i = 0; i < m_.nodes.size(); ++i) roots.push_back(int(i));  // no scene: every node
        visited_.assign(m_.nodes.size(), false);
        // Without scenes the roots start as the full node list. Children must be taken out, or
        // Node would reach them both from here and through their parents and refuse the file as
        // having a node twice.
        if (m_.scenes.empty()) {  // roots only: those nobody names as a child
            std::vector<bool> child(m_.nodes.size(), false);
            for (const auto& n : m_.nodes)
                for (int c : n.children)
                    if (c >= 0 && size_t(c) < child.size()) child[size_t(c)] = true;
            roots.erase(std::remove_if(roots.begin(), roots.end(), [&](int r) { return child[size_t(r)]; }), roots.end());
        }
        for (int r : roots)
            if (!Node(r, -1, 0, why)) return false;
        if (out_.indices.empty()) return (why = "no triangles to draw"), false;
        return true;
    }

private:
    // Adds a node, its mesh and then its children, depth first. Each source node may be visited
    // once, which also stops cycles; the depth limit bounds the recursion. A mesh used by several
    // nodes is copied for each, since every vertex carries one node index.
    bool Node(int index, int parent, int depth, std::string& why) {
        if (index < 0 || size_t(index) >= m_.nodes.size()) return (why = "node " + std::to_string(index) + " missing"), false;
        if (visited_[size_t(index)]) return (why = "node " + std::to_string(index) + " appears twice in the tree"), false;
        if (depth > 64) return (why = "nodes nested too deep"), false;
        if (out_.nodes.size() >= kMaxModelNodes) return (why = "more than " + std::to_string(kMaxModelNodes) + " nodes"), false;
        visited_[size_t(index)] = true;
        const tinygltf::Node& n = m_.nodes[size_t(index)];
        ModelNode mn;
        mn.name = n.name;
        mn.parent = parent;
        if (n.matrix.size() == 16) {
            glm::mat4 mat;
            // Both sides are column-major, so elements 12 to 14 land in mat[3] as the translation.
            for (int i = 0; i < 16; ++i) mat[i / 4][i % 4] = float(n.matrix[size_t(i)]);
            Vec3 skew;
            Vec4 persp;
            if (!glm::decompose(mat, mn.scale, mn.rotation, mn.translation, skew, persp))
                return (why = "node \"" + n.name + "\" has a matrix that cannot be taken apart"), false;
        } else {
            if (n.translation.size() == 3) mn.translation = Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
            // glTF stores x, y, z, w, while the constructor takes w first.
            if (n.rotation.size() == 4)
                mn.rotation = glm::normalize(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
            if (n.scale.size() == 3) mn.scale = Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
        }
        // A sum of squares catches a bad component in one test. It also refuses huge finite
        // values: 1e20 squared is past the range of a float.
        if (!std::isfinite(glm::dot(mn.translation, mn.translation) + glm::dot(mn.scale, mn.scale)) ||
            !std::isfinite(mn.rotation.w))
            return (why = "node \"" + n.name + "\" has a non-finite transform"), false;
        // glTF is right-handed with +X to the model's left; the engine's +X is right: mirror X.
        mn.translation.x = -mn.translation.x;
        // Mirroring X keeps turns about X and reverses those about Y and Z. A quarter turn about
        // Y, (w 0.707, y 0.707), becomes (w 0.707, y -0.707). Scale is unaffected by the mirror.
        mn.rotation = Quat(mn.rotation.w, mn.rotation.x, -mn.rotation.y, -mn.rotation.z);
        // The index is kept rather than a reference, because adding children may move the vector's
        // storage.
        const int self = int(out_.nodes.size());
        out_.nodes.push_back(mn);
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m_.meshes.size()) return (why = "node \"" + n.name + "\" names a missing mesh"), false;
            for (const auto& p : m_.meshes[size_t(n.mesh)].primitives)
                if (!Primitive(p, uint32_t(self), why)) return false;
        }
        for (int c : n.children)
            if (!Node(c, self, depth + 1, why)) return false;
        return true;
    }

    // Appends one triangle list to the shared vertices and indices. Everything is read and checked
    // before the first vertex is added.
    bool Primitive(const tinygltf::Primitive& p, uint32_t node, std::string& why) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return true;  // lines and points are not drawn
        const auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) return (why = "a primitive without positions"), false;
        std::vector<float> position, normal, color;
        int comps = 0, colorComps = 0;
        if (!ReadFloats(m_, pos->second, 3, position, comps, why)) return false;
        const size_t count = position.size() / 3;
        if (out_.vertices.size() + count > kMaxModelVertices) return (why = "more than " + std::to_string(kMaxModelVertices) + " vertices"), false;
        if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
            if (!ReadFloats(m_, it->second, 3, normal, comps, why)) return false;
            if (normal.size() != position.size()) return (why = "normals and positions differ in count"), false;
        }
        if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
            if (!ReadFloats(m_, it->second, 4, color, colorComps, why)) return false;
            // colorComps is 3 or 4 once ReadFloats has succeeded, so this cannot divide by zero.
            if (color.size() / size_t(colorComps) != count) return (why = "colours and positions differ in count"), false;
        }
        std::vector<uint32_t> idx;
        if (p.indices >= 0) {
            if (!ReadIndices(m_, p.indices, idx, why)) return false;
        } else {
            // Without an index accessor the vertices are taken in order, three to a triangle.
            idx.resize(count);
            for (size_t i = 0; i < count; ++i) idx[i] = uint32_t(i);
        }
        if (idx.size() % 3) return (why = "a triangle list whose length is not a multiple of 3"), false;
        // Once this holds, first + i below stays within the vertices this primitive adds.
        for (uint32_t i : idx)
            if (i >= count) return (why = "an index past the primitive's vertices"), false;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);  // the mirror turns windings

        Color base{1, 1, 1, 1};
        float emissive = 0;
        if (p.material >= 0 && size_t(p.material) < m_.materials.size()) {
            const auto& mat = m_.materials[size_t(p.material)];
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) base = Color{float(f[0]), float(f[1]), float(f[2]), float(f[3])};
            const auto& e = mat.emissiveFactor;
            // Any emission makes the whole primitive fully emissive, with the stronger of the two
            // colours per channel: base (0.2, 0.2, 0.2) and emission (1, 0.5, 0) give (1, 0.5,
            // 0.2).
            if (e.size() == 3 && e[0] + e[1] + e[2] > 0) {
                emissive = 1;
                base = Color{std::max(base.r, float(e[0])), std::max(base.g, float(e[1])), std::max(base.b, float(e[2])), base.a};
            }
        }
        // Indices in the file count from the primitive's own first vertex; this offset moves them
        // into the shared list.
        const uint32_t first = uint32_t(out_.vertices.size());
        for (size_t i = 0; i < count; ++i) {
            ModelVertex v;
            v.position = Vec3(-position[i * 3], position[i * 3 + 1], position[i * 3 + 2]);
            if (!normal.empty()) v.normal = Vec3(-normal[i * 3], normal[i * 3 + 1], normal[i * 3 + 2]);
            v.color = base;
            if (!color.empty()) {
                const float* c = &color[i * size_t(colorComps)];
                // The vertex colour multiplies the material's, so a white base leaves it
                // unchanged. Three-component colours keep the material's alpha.
                v.color = Color{base.r * c[0], base.g * c[1], base.b * c[2], base.a * (colorComps == 4 ? c[3] : 1.f)};
            }
            v.emissive = emissive;
            v.node = node;
            out_.vertices.push_back(v);
        }
        if (normal.empty()) {  // flat normals: each triangle's own (shared corners take the last)
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                ModelVertex* v[3] = {&out_.vertices[first + idx[t]], &out_.vertices[first + idx[t + 1]], &out_.vertices[first + idx[t + 2]]};
                // Uses the mirrored positions and swapped corners, so the normal still points
                // outward. File corners (0,0,0), (1,0,0), (0,1,0) become (0,0,0), (0,1,0),
                // (-1,0,0), and the cross product is (0,0,1), as in the file. A triangle without
                // area gets an up vector instead of a division by zero.
                const Vec3 n = glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
                const float len = glm::length(n);
                for (auto* x : v) x->normal = len > 0 ? n / len : Vec3(0, 1, 0);
            }
        }
        for (uint32_t i : idx) out_.indices.push_back(first + i);
        return true;
    }

    const tinygltf::Model& m_;
    ModelData& out_;
    std::vector<bool> visited_;
};

}  // namespace

// Clears out first and again on failure, so a caller never sees a half-built model. folder is
// where files named by the model are looked for.
bool LoadModelBytes(const std::vector<uint8_t>& bytes, const fs::path& folder, ModelData& out, std::string* error) {
    out = {};
    auto fail = [&](const std::string& why) {
        out = {};
        if (error) *error = why;
        return false;
    };
    if (bytes.empty()) return fail("the file is empty");
    if (bytes.size() > kMaxModelFileBytes) return fail("the file is larger than 64 MiB");
    tinygltf::TinyGLTF loader;
    Folder f{fs::absolute(folder).lexically_normal()};
    // The callbacks get a pointer to f, which must therefore live until loading is done. Its root
    // is absolute and normalised, as Inside needs.
    loader.SetFsCallbacks({&FileExists, &ExpandPath, &ReadWhole, &NoWrite, &f});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    const std::string base = f.root.string();
    // A binary file starts with the four bytes "glTF"; anything else is parsed as JSON text. The
    // size limit above keeps the casts to unsigned from cutting the length short.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), base);
    } else {
        const std::string text(bytes.begin(), bytes.end());
        ok = loader.LoadASCIIFromString(&model, &err, &warn, text.c_str(), unsigned(text.size()), base);
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        return fail("not a readable glTF 2.0 file: " + (err.empty() ? std::string("unknown fault") : err));
    }
    std::string why;
    Builder b(model, out);
    if (!b.Build(why)) return fail(why);
    std::vector<glm::mat4> pose;
    out.RestPose(pose);
    // The bounds start inside out so that the first vertex replaces both. Build fails without
    // indices, and each index names a vertex, so there is at least one. Positions go through the
    // rest pose because they are stored relative to their node.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const ModelVertex& v : out.vertices) {
        const Vec3 p = Vec3(pose[v.node] * Vec4(v.position, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    out.boundsMin = lo;
    out.boundsMax = hi;
    return true;
}

bool LoadModelFile(const fs::path& file, ModelData& out, std::string* error) {
    out = {};
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        if (error) *error = "no such file";
        return false;
    }
    const auto size = fs::file_size(file, ec);
    // ec is tested first, since the size means nothing after an error. An empty file passes here
    // and is refused by LoadModelBytes.
    if (ec || size > kMaxModelFileBytes) {
        if (error) *error = ec ? "cannot read the file" : "the file is larger than 64 MiB";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (!in) {
        if (error) *error = "cannot read the file";
        return false;
    }
    return LoadModelBytes(bytes, file.parent_path(), out, error);
}

}  // namespace ih
