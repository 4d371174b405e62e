/*
 * Converts a parsed glTF file into a Model: nodes and skins first, then textures, materials,
 * meshes and bind poses. The order matters, since materials point at finished textures and bind
 * poses need both the meshes' weights and the nodes' skins. Geometry passes through
 * AccessorReader, which checks that an accessor lies inside its buffer before reading a number
 * from it. Bad nodes, skins or scene entries and required extensions fail the whole file, while a
 * bad texture, material or mesh leaves a null asset and its error in its slot, so the file's
 * indices stay valid.
 */
#include "engine/render/ModelReader.h"

#include "engine/assets/ContentFile.h"
#include "engine/math/Matrix4x4.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace engine::render {

namespace {

// More vertices or indices than this in one accessor are refused.
constexpr size_t kMaxElements = size_t(1) << 24;
// Node trees deeper than this are refused (they are built recursively).
constexpr size_t kMaxDepth = 256;

// One accessor's elements as floats (normalised integers scaled to 0..1) or as unsigned
// integers, checked against its buffer view and buffer.
class AccessorReader {
public:
    // Keeps a reference, so the parsed file has to outlive the reader.
    explicit AccessorReader(const tinygltf::Model& gltf) : gltf_(gltf) {}

    // `types` lists the accepted element types (TINYGLTF_TYPE_*), `components` the accepted
    // component types; false with `error` set when the accessor can't be read as asked.
    bool Floats(int index, std::initializer_list<int> types, std::initializer_list<int> components,
                std::vector<float>& out, int& width, std::string& error) {
        const tinygltf::Accessor* a = Check(index, types, components, error);
        if (!a) return false;
        // Three for VEC3, sixteen for MAT4; `out` ends up with count * width floats, element after
        // element.
        width = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type));
        return Each(*a, width, out, error, [&](size_t at, const unsigned char* p) { out[at] = Component(*a, p); });
    }

    // Kept apart from Floats because a float holds whole numbers exactly only up to 2^24, while
    // these may use all 32 bits. They stay unsigned so that BuildMesh can compare them with the
    // vertex count before turning them into int.
    bool Indices(int index, std::vector<std::uint32_t>& out, std::string& error) {
        const tinygltf::Accessor* a =
            Check(index, {TINYGLTF_TYPE_SCALAR},
                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                  error);
        if (!a) return false;
        return Each(*a, 1, out, error, [&](size_t at, const unsigned char* p) {
            switch (a->componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[at] = *p; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                // The bytes need not be aligned for a 16-bit read, so the value is copied out
                // rather than read through a cast pointer.
                std::memcpy(&v, p, sizeof v);
                out[at] = v;
                break;
            }
            default: std::memcpy(&out[at], p, sizeof(std::uint32_t)); break;
            }
        });
    }

private:
    // Looks at the accessor's description only and touches no buffer. The result points into
    // gltf_.accessors, which Each relies on to work out the index for its messages.
    const tinygltf::Accessor* Check(int index, std::initializer_list<int> types, std::initializer_list<int> components,
                                    std::string& error) const {
        const std::string name = "accessor " + std::to_string(index);
        if (index < 0 || size_t(index) >= gltf_.accessors.size()) {
            error = name + " is not in the file (it has " + std::to_string(gltf_.accessors.size()) + ")";
            return nullptr;
        }
        const auto& a = gltf_.accessors[size_t(index)];
        if (std::find(types.begin(), types.end(), a.type) == types.end() ||
            std::find(components.begin(), components.end(), a.componentType) == components.end()) {
            error = name + " has the wrong element or component type for its use";
            return nullptr;
        }
        // A sparse accessor keeps replacement values in further buffer views, which Each does not
        // look at.
        if (a.sparse.isSparse) {
            error = name + " is sparse, which models here can't be";
            return nullptr;
        }
        // The limit of 16,777,216 elements also keeps the size sums in Each far from overflowing
        // 64 bits.
        if (a.count > kMaxElements) {
            error = name + " has " + std::to_string(a.count) + " elements, more than allowed";
            return nullptr;
        }
        return &a;
    }

    // With the normalised flag a byte of 255 becomes 1 and 51 becomes 0.2. Without it the number
    // stays as it is, which is how joint indices come through; a float holds each 16-bit value
    // exactly, so none is altered.
    float Component(const tinygltf::Accessor& a, const unsigned char* p) const {
        switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? float(*p) / 255.0f : float(*p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, sizeof v);
            return a.normalized ? float(v) / 65535.0f : float(v);
        }
        // The component types that callers of Floats accept leave only 32-bit floats for this
        // case.
        default: {
            float v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        }
    }

    // Sizes `out` and calls `read(element * width + component, bytes)` for each component
    // once the whole range is known to lie inside the view and its buffer.
    template <class T, class Read>
    bool Each(const tinygltf::Accessor& a, int width, std::vector<T>& out, std::string& error, Read read) const {
        // The index is recovered from the address, so `a` must be an element of gltf_.accessors
        // and not a copy.
        const std::string name = "accessor " + std::to_string(&a - gltf_.accessors.data());
        // Without a view it would be zeros of any size the file claims; exporters write one.
        if (a.bufferView < 0 || size_t(a.bufferView) >= gltf_.bufferViews.size()) {
            error = name + " names buffer view " + std::to_string(a.bufferView) + ", which is not in the file";
            return false;
        }
        const auto& view = gltf_.bufferViews[size_t(a.bufferView)];
        if (view.buffer < 0 || size_t(view.buffer) >= gltf_.buffers.size()) {
            error = name + "'s buffer view names buffer " + std::to_string(view.buffer) + ", which is not in the file";
            return false;
        }
        const auto& data = gltf_.buffers[size_t(view.buffer)].data;
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const std::uint64_t element = std::uint64_t(componentSize) * std::uint64_t(width);
        // A stride of zero means the elements are packed without gaps.
        const std::uint64_t stride = view.byteStride ? std::uint64_t(view.byteStride) : element;
        // A stride below the element size would make elements overlap. The upper bound keeps the
        // multiplication further down small: at most 256 * 2^24 = 2^32.
        if (stride < element || stride > 256) {
            error = name + "'s buffer view strides " + std::to_string(stride) + " bytes for elements of " +
                    std::to_string(element);
            return false;
        }
        // Each sum is checked before the next is taken, so no offset in the file can wrap.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
            error = name + "'s buffer view reaches past the end of its buffer of " + std::to_string(data.size()) + " bytes";
            return false;
        }
        // The last element needs no padding after it: three float VEC3s at a stride of 16 need 16
        // * 2 + 12 = 44 bytes, not 48. A count of zero is handled apart because count - 1 would
        // wrap.
        const std::uint64_t need = a.count == 0 ? 0 : stride * (a.count - 1) + element;
        if (a.byteOffset > view.byteLength || need > view.byteLength - a.byteOffset) {
            error = name + " reaches past the end of its buffer (" + std::to_string(need) + " bytes from byte " +
                    std::to_string(a.byteOffset) + " of a view of " + std::to_string(view.byteLength) + ")";
            return false;
        }
        const std::uint64_t start = std::uint64_t(view.byteOffset) + std::uint64_t(a.byteOffset);
        // Memory is taken only after the range check. Each component is backed by at least one
        // byte, so a false count can't ask for more numbers than the buffer has bytes.
        out.assign(a.count * size_t(width), T{});
        // For float VEC3s at a stride of 16, the y of element 2 is read 16 * 2 + 4 = 36 bytes past
        // start and lands in out[7].
        for (size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < width; ++c)
                read(i * size_t(width) + size_t(c), data.data() + start + stride * i + std::uint64_t(componentSize) * std::uint64_t(c));
        return true;
    }

    const tinygltf::Model& gltf_;
};

// A number of the file as a float: beyond the float range it is clamped, not undefined.
float F(double d) {
    // Converting a double outside the float range is undefined in C++, so 1e300 becomes the
    // largest float. NaN would pass through clamp and is turned into 0 first.
    constexpr double kMax = double(std::numeric_limits<float>::max());
    return std::isnan(d) ? 0.0f : float(std::clamp(d, -kMax, kMax));
}

// The file's colours are linear; the engine's are display (sRGB) values.
Color Display(Color linear) {
    // The sRGB curve is a straight line up to 0.0031308 and a power above it: linear 0.002 gives
    // about 0.026 and linear 0.5 about 0.735. Alpha is not a colour and passes unchanged.
    auto channel = [](float c) {
        c = std::clamp(c, 0.0f, 1.0f);
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    };
    return Color(channel(linear.r), channel(linear.g), channel(linear.b), linear.a);
}

// An unnamed part is called by kind and index, such as "mesh 2", so errors and lookups have a name
// to use.
std::string PartName(const std::string& name, const char* kind, size_t index) {
    return name.empty() ? std::string(kind) + " " + std::to_string(index) : name;
}

// Smooth normals over one primitive's triangles (sub-mesh indices into `v`).
void SmoothNormals(const std::vector<Vector3>& v, const std::vector<int>& tri, std::vector<Vector3>& n) {
    // The sums are added to what `n` already holds, so the entries of this primitive's vertices
    // have to be zero on entry.
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        auto a = size_t(tri[i]), b = size_t(tri[i + 1]), c = size_t(tri[i + 2]);
        // The cross product's length is twice the triangle's area, so large faces pull a shared
        // vertex's normal harder than small ones. The positions are mirrored and the winding
        // reversed by now; the two sign changes cancel and the normal points out of the front
        // face.
        const Vector3 f = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        n[a] = n[a] + f;
        n[b] = n[b] + f;
        n[c] = n[c] + f;
    }
    // A vertex shared by several triangles is normalised once for each of them, which changes
    // nothing after the first time. Vertices that no triangle uses keep the value they had.
    for (int i : tri) n[size_t(i)] = n[size_t(i)].normalized();
}

// Builds one glTF mesh: its primitives' vertices one after another, each primitive a sub-mesh.
std::shared_ptr<Mesh> BuildMesh(const tinygltf::Model& gltf, const tinygltf::Mesh& source, std::vector<int>& materials,
                                std::string& error) {
    AccessorReader reader(gltf);
    // Each primitive extends all five lists to the same length, so base + i means the same vertex
    // in every one of them.
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colours;
    std::vector<BoneWeight> bones;
    // One primitive may have an attribute that another lacks. The gaps are padded, and these flags
    // keep a channel that no primitive has from being set on the mesh.
    bool anyUV = false, anyColour = false, anyBones = false;
    std::vector<std::vector<int>> subMeshes;
    std::vector<std::pair<int, int>> unlit; // primitives without normals: vertex range
    for (size_t p = 0; p < source.primitives.size(); ++p) {
        const auto& prim = source.primitives[p];
        const std::string place = "primitive " + std::to_string(p) + ": ";
        // A mode of -1 counts as triangles; strips and fans are refused along with the rest.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
            error = place + "draws points or lines (mode " + std::to_string(prim.mode) + "); only triangles are drawn";
            return nullptr;
        }
        auto attribute = [&](const char* key) {
            auto it = prim.attributes.find(key);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const int position = attribute("POSITION");
        if (position < 0) {
            error = place + "has no POSITION";
            return nullptr;
        }
        std::vector<float> data;
        int width = 0;
        if (!reader.Floats(position, {TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, data, width, error)) {
            error = place + "POSITION: " + error;
            return nullptr;
        }
        // Both are fixed here, before `data` is reused for the other attributes. If the first
        // primitive has 24 vertices, base is 24 for the second.
        const size_t base = positions.size(), count = data.size() / 3;
        // The limit is on the sum over the primitives, which also keeps base + index within an
        // int.
        if (base + count > kMaxElements) {
            error = place + "the mesh has more vertices than allowed";
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i) positions.emplace_back(-data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);

        // One value per vertex of an attribute, or false with `error` naming it.
        auto perVertex = [&](const char* key, int accessor, std::initializer_list<int> types,
                             std::initializer_list<int> components, std::vector<float>& out) {
            // The call also sets the outer `width`, which the COLOR_0 branch needs to tell three
            // components from four. If the read works but the count differs, `error` is still
            // empty and the general message is used.
            if (reader.Floats(accessor, types, components, out, width, error) && out.size() == count * size_t(width))
                return true;
            error = place + key + ": " + (error.empty() ? "not one per vertex" : error);
            return false;
        };
        const std::initializer_list<int> real = {TINYGLTF_COMPONENT_TYPE_FLOAT};
        const std::initializer_list<int> fraction = {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};

        // Done even for a primitive without normals, so that the next one's still start at its own
        // base.
        normals.resize(positions.size());
        if (int normal = attribute("NORMAL"); normal >= 0) {
            if (!perVertex("NORMAL", normal, {TINYGLTF_TYPE_VEC3}, real, data)) return nullptr;
            for (size_t i = 0; i < count; ++i) normals[base + i] = Vector3(-data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
        } else {
            // Smoothing has to wait, since this primitive's triangles are read further down.
            unlit.emplace_back(int(p), int(base));
        }

        uvs.resize(positions.size());
        if (int uv = attribute("TEXCOORD_0"); uv >= 0) {
            if (!perVertex("TEXCOORD_0", uv, {TINYGLTF_TYPE_VEC2}, fraction, data)) return nullptr;
            anyUV = true;
            // The images are turned over as well, so v follows: 0.25 in the file becomes 0.75.
            for (size_t i = 0; i < count; ++i) uvs[base + i] = Vector2(data[i * 2], 1.0f - data[i * 2 + 1]);
        }

        // White fills in for a primitive without colours when another in the mesh has them.
        colours.resize(positions.size(), Color::white);
        if (int colour = attribute("COLOR_0"); colour >= 0) {
            if (!perVertex("COLOR_0", colour, {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, fraction, data)) return nullptr;
            anyColour = true;
            for (size_t i = 0; i < count; ++i) {
                const float* c = &data[i * size_t(width)];
                // A colour of three components counts as opaque.
                colours[base + i] = Display(Color(c[0], c[1], c[2], width == 4 ? c[3] : 1.0f));
            }
        }

        bones.resize(positions.size());
        // Either attribute makes the other required, as a weight means nothing without the bone it
        // belongs to.
        if (int joints = attribute("JOINTS_0"), weights = attribute("WEIGHTS_0"); joints >= 0 || weights >= 0) {
            if (joints < 0 || weights < 0) {
                error = place + "JOINTS_0 and WEIGHTS_0 come together";
                return nullptr;
            }
            // A second buffer, because `data` still holds the joints while the weights are read.
            std::vector<float> w;
            if (!perVertex("JOINTS_0", joints, {TINYGLTF_TYPE_VEC4},
                           {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, data) ||
                !perVertex("WEIGHTS_0", weights, {TINYGLTF_TYPE_VEC4}, fraction, w))
                return nullptr;
            anyBones = true;
            for (size_t i = 0; i < count; ++i) {
                const float* j = &data[i * 4];
                const float* k = &w[i * 4];
                // The joint numbers are whole, so the casts lose nothing. They index the skin's
                // joint list and not the file's nodes; BindMesh checks them once the skin is
                // known.
                bones[base + i] = {int(j[0]), int(j[1]), int(j[2]), int(j[3]), k[0], k[1], k[2], k[3]};
            }
        }

        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            if (!reader.Indices(prim.indices, indices, error)) {
                error = place + "indices: " + error;
                return nullptr;
            }
        } else {
            // Without an index accessor the vertices are taken in order, so 0, 1, 2 make the first
            // triangle.
            indices.resize(count);
            for (size_t i = 0; i < count; ++i) indices[i] = std::uint32_t(i);
        }
        if (indices.size() % 3 != 0) {
            error = place + std::to_string(indices.size()) + " indices do not make whole triangles";
            return nullptr;
        }
        std::vector<int> triangles;
        triangles.reserve(indices.size());
        for (size_t i = 0; i < indices.size(); i += 3) {
            // Indices count from the primitive's own first vertex, so they are compared with count
            // before base is added. A bad one could otherwise land on a vertex of another
            // primitive and go unnoticed. With base 24, indices 0, 1, 2 are stored as 24, 26, 25.
            for (size_t k = 0; k < 3; ++k)
                if (indices[i + k] >= count) {
                    error = place + "index " + std::to_string(indices[i + k]) + " names no vertex (the primitive has " +
                            std::to_string(count) + ")";
                    return nullptr;
                }
            // The mirror turns the winding over; reversing it keeps the front faces in front.
            triangles.insert(triangles.end(), {int(base + indices[i]), int(base + indices[i + 2]), int(base + indices[i + 1])});
        }
        subMeshes.push_back(std::move(triangles));
        // Grows together with subMeshes, so entry s belongs to sub-mesh s; -1 stands for no
        // material.
        materials.push_back(prim.material);
    }
    // This has to run before the positions are moved into the mesh. Each primitive that got
    // through pushed exactly one sub-mesh, so p indexes both lists.
    for (auto [p, base] : unlit) SmoothNormals(positions, subMeshes[size_t(p)], normals);

    auto mesh = std::make_shared<Mesh>();
    mesh->name = source.name;
    // Vertices go in before the triangles, because SetTriangles refuses an index that names no
    // vertex.
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    if (anyUV) mesh->SetUVs(0, uvs);
    if (anyColour) mesh->SetColors(std::move(colours));
    if (anyBones) mesh->SetBoneWeights(std::move(bones));
    for (size_t s = 0; s < subMeshes.size(); ++s) mesh->SetTriangles(std::move(subMeshes[s]), int(s));
    return mesh;
}

// `error` gets only the reason; ReadModel puts the file and the texture's name in front.
std::shared_ptr<Texture2D> BuildTexture(const tinygltf::Model& gltf, const tinygltf::Texture& source,
                                        const std::map<int, std::string>& imageErrors, std::string& error) {
    if (source.source < 0 || size_t(source.source) >= gltf.images.size()) {
        error = "it names image " + std::to_string(source.source) + ", which is not in the file";
        return nullptr;
    }
    const auto& image = gltf.images[size_t(source.source)];
    const std::string what = "image " + std::to_string(source.source) + (image.uri.empty() ? "" : " ('" + image.uri + "')");
    // Looked up before the pixel test, which would also fail for such an image but could give only
    // a general message.
    if (auto it = imageErrors.find(source.source); it != imageErrors.end()) {
        error = what + ": " + it->second;
        return nullptr;
    }
    // Four bytes per pixel are required whatever `component` says: that holds the file's own
    // channel count and only chooses the texture format.
    if (image.image.empty() || image.width < 1 || image.height < 1 ||
        image.image.size() != size_t(image.width) * size_t(image.height) * 4) {
        error = what + " could not be read";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(image.width, image.height,
                                               image.component == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32);
    // Files store the top row first; rows here start at the bottom.
    std::vector<Color32> pixels(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // In an image four rows high, y = 0 takes the file's row 3, its bottom one.
            const unsigned char* p = &image.image[(size_t(image.height - 1 - y) * size_t(image.width) + size_t(x)) * 4];
            pixels[size_t(y) * size_t(image.width) + size_t(x)] = Color32(p[0], p[1], p[2], p[3]);
        }
    texture->SetPixels32(pixels);
    texture->Apply();
    texture->name = !source.name.empty() ? source.name : !image.name.empty() ? image.name : what;
    // A texture without a usable sampler keeps the modes a new Texture2D starts with.
    if (source.sampler >= 0 && size_t(source.sampler) < gltf.samplers.size()) {
        const auto& sampler = gltf.samplers[size_t(source.sampler)];
        if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) texture->filterMode = FilterMode::Point;
        // Tested second, so it wins when the file asks for nearest magnification and trilinear
        // minification together.
        if (sampler.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR) texture->filterMode = FilterMode::Trilinear;
        // Only wrapS is consulted; a value other than these two leaves the wrap mode as it was.
        if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) texture->wrapMode = TextureWrapMode::Clamp;
        if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) texture->wrapMode = TextureWrapMode::Mirror;
    }
    return texture;
}

// Takes the Model because the material gets the finished Texture2D from it, so the textures have
// to be read first.
std::shared_ptr<Material> BuildMaterial(const tinygltf::Material& source, const Model& model, std::string& error) {
    const auto& pbr = source.pbrMetallicRoughness;
    auto m = std::make_shared<Material>("Standard");
    m->name = source.name;
    m->renderQueue = source.alphaMode == "BLEND" ? 3000 : 2000;
    // A factor of another length counts as not given.
    if (pbr.baseColorFactor.size() == 4) {
        const auto& f = pbr.baseColorFactor;
        m->SetColor(Display(Color(F(f[0]), F(f[1]), F(f[2]), F(f[3]))));
    } else {
        m->SetColor(Color::white);
    }
    m->SetFloat("_Metallic", F(pbr.metallicFactor));
    // A roughness of 0.3 becomes a glossiness of 0.7.
    m->SetFloat("_Glossiness", 1.0f - F(pbr.roughnessFactor));
    if (const int t = pbr.baseColorTexture.index; t >= 0) {
        if (size_t(t) >= model.textures.size()) {
            error = "its base colour texture " + std::to_string(t) + " is not in the file";
            return nullptr;
        }
        const auto& texture = model.textures[size_t(t)];
        // A material whose texture failed is given up as a whole, and its error quotes the
        // texture's.
        if (!texture.asset) {
            error = "its base colour texture '" + texture.name + "': " + texture.error;
            return nullptr;
        }
        m->SetMainTexture(texture.asset);
    }
    return m;
}

// The mirror S of a matrix M taken to this side: S M S (the X row and column change sign,
// their shared corner stays).
Matrix4x4 Mirrored(Matrix4x4 m) {
    // An entry changes sign once for each of its two indices that is 0. m00 changes twice and so
    // stays as it was, while a shift of 5 along X in m03 becomes -5.
    m.m01 = -m.m01;
    m.m02 = -m.m02;
    m.m03 = -m.m03;
    m.m10 = -m.m10;
    m.m20 = -m.m20;
    m.m30 = -m.m30;
    return m;
}

// The bind poses of a skinned mesh from the first skin a node uses it with; false with
// `error` set when its weights name joints the skin has not.
bool BindMesh(const tinygltf::Model& gltf, const Model& model, int mesh, Mesh& target, std::string& error) {
    if (target.boneWeights().empty()) return true;
    const Model::Node* user = nullptr;
    for (auto& node : model.nodes)
        if (node.mesh == mesh && node.skin >= 0) {
            // A mesh has room for one set of bind poses, so the first such node in file order
            // decides.
            user = &node;
            break;
        }
    if (!user) return true; // weights without a skin: drawn as it stands
    // ReadNodes has already checked this index against the file's skins.
    const auto& source = gltf.skins[size_t(user->skin)];
    const size_t joints = source.joints.size();
    // All four slots are checked whatever their weights: a slot of weight zero that names joint 9
    // of a skin with four still fails the mesh.
    for (const BoneWeight& w : target.boneWeights())
        for (int j : {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3})
            if (size_t(j) >= joints) {
                error = "joint " + std::to_string(j) + " is not among the " + std::to_string(joints) + " of skin '" +
                        model.skins[size_t(user->skin)].name + "'";
                return false;
            }
    // Identity is what glTF prescribes for a skin without inverse bind matrices.
    std::vector<Matrix4x4> poses(joints, Matrix4x4::identity);
    if (source.inverseBindMatrices >= 0) {
        AccessorReader reader(gltf);
        std::vector<float> data;
        int width = 0;
        // Exactly sixteen floats per joint are wanted. `error` stays empty when the read worked
        // and only the count is wrong.
        if (!reader.Floats(source.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, data, width,
                           error) ||
            data.size() != joints * 16) {
            error = "the inverse bind matrices of skin '" + model.skins[size_t(user->skin)].name +
                    "': " + (error.empty() ? "not one per joint" : error);
            return false;
        }
        for (size_t j = 0; j < joints; ++j) {
            Matrix4x4 m;
            // glTF stores a matrix column after column, and the numbers are taken over in that
            // order.
            for (int k = 0; k < 16; ++k) m[k] = data[j * 16 + size_t(k)];
            poses[j] = Mirrored(m);
        }
    }
    target.SetBindposes(std::move(poses));
    return true;
}

// A node's local transform, mirrored like the geometry.
void ReadTransform(const tinygltf::Node& source, Model::Node& node) {
    Vector3 t, s = Vector3::one;
    Quaternion r = Quaternion::identity;
    // A matrix, when the node has one, wins over separate translation, rotation and scale.
    if (source.matrix.size() == 16) {
        // Column c starts at number c * 4 and its fourth number is left out, so col(3) reads
        // numbers 12, 13 and 14, the translation.
        auto col = [&](int c) {
            return Vector3(F(source.matrix[size_t(c * 4)]), F(source.matrix[size_t(c * 4 + 1)]),
                           F(source.matrix[size_t(c * 4 + 2)]));
        };
        t = col(3);
        // The scale is the length of each axis column: (2, 0, 0), (0, 3, 0) and (0, 0, 4) give 2,
        // 3, 4. The rotation then comes from the directions of the Z and Y columns.
        s = Vector3(col(0).magnitude(), col(1).magnitude(), col(2).magnitude());
        r = Quaternion::LookRotation(col(2), col(1));
    } else {
        if (source.translation.size() == 3)
            t = Vector3(F(source.translation[0]), F(source.translation[1]), F(source.translation[2]));
        if (source.rotation.size() == 4)
            r = Quaternion(F(source.rotation[0]), F(source.rotation[1]), F(source.rotation[2]), F(source.rotation[3]));
        if (source.scale.size() == 3) s = Vector3(F(source.scale[0]), F(source.scale[1]), F(source.scale[2]));
    }
    // Up to here the values are in the file's axes, and the mirror is applied once for both forms.
    // Mirroring X leaves a turn about X alone and reverses turns about Y and Z, hence the signs.
    // Scale along the axes is the same on both sides.
    node.localPosition = Vector3(-t.x, t.y, t.z);
    node.localRotation = Quaternion::Normalize(Quaternion(r.x, -r.y, -r.z, r.w));
    node.localScale = s;
}

// The node tree of the file's scene; false with `error` set when a node is named twice or
// not at all by the file.
bool ReadNodes(const tinygltf::Model& gltf, Model& model, std::string& error) {
    // All the nodes exist before the loop, because a child's parent is set at once and the child
    // may come later in the file.
    model.nodes.resize(gltf.nodes.size());
    for (size_t i = 0; i < gltf.nodes.size(); ++i) {
        const auto& source = gltf.nodes[i];
        auto& node = model.nodes[i];
        node.name = PartName(source.name, "node", i);
        ReadTransform(source, node);
        if (source.mesh >= 0 && size_t(source.mesh) >= gltf.meshes.size()) {
            error = "node " + std::to_string(i) + " names mesh " + std::to_string(source.mesh) + ", which is not in the file";
            return false;
        }
        node.mesh = source.mesh;
        if (source.skin >= 0 && size_t(source.skin) >= gltf.skins.size()) {
            error = "node " + std::to_string(i) + " names skin " + std::to_string(source.skin) + ", which is not in the file";
            return false;
        }
        node.skin = source.skin;
        for (int child : source.children) {
            if (child < 0 || size_t(child) >= gltf.nodes.size() || size_t(child) == i) {
                error = "node " + std::to_string(i) + " names child " + std::to_string(child) + ", which is not in the file";
                return false;
            }
            // This also catches a child listed twice by the same node. With one parent at most,
            // nodes can form only trees or closed rings, and the walk after this loop finds the
            // rings.
            if (model.nodes[size_t(child)].parent >= 0) {
                error = "node " + std::to_string(child) + " has two parents";
                return false;
            }
            model.nodes[size_t(child)].parent = int(i);
            node.children.push_back(child);
        }
    }
    // A cycle leaves its nodes with parents all the way round: walk up from each node.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        // If nodes 1 and 2 are each other's child, the walk never meets -1 and is stopped at step
        // 257. A node with exactly 256 ancestors still passes.
        size_t steps = 0;
        for (int at = model.nodes[i].parent; at >= 0; at = model.nodes[size_t(at)].parent)
            if (++steps > kMaxDepth) {
                error = "node " + std::to_string(i) + " is its own ancestor or nested deeper than " +
                        std::to_string(kMaxDepth);
                return false;
            }
    }
    for (size_t i = 0; i < gltf.skins.size(); ++i) {
        const auto& source = gltf.skins[i];
        Model::Skin skin;
        skin.name = PartName(source.name, "skin", i);
        for (int joint : source.joints) {
            // Checked here so that the prefab builder can use a joint as a node index without
            // asking again. A joint need not belong to the scene.
            if (joint < 0 || size_t(joint) >= gltf.nodes.size()) {
                error = "skin " + std::to_string(i) + " names joint node " + std::to_string(joint) + ", which is not in the file";
                return false;
            }
            skin.joints.push_back(joint);
        }
        if (source.skeleton >= 0 && size_t(source.skeleton) >= gltf.nodes.size()) {
            error = "skin " + std::to_string(i) + " names skeleton node " + std::to_string(source.skeleton) +
                    ", which is not in the file";
            return false;
        }
        skin.skeleton = source.skeleton;
        model.skins.push_back(std::move(skin));
    }
    // Without a default scene the first one is used. If the file has no such scene, each node
    // without a parent becomes a root.
    const int scene = gltf.defaultScene >= 0 ? gltf.defaultScene : 0;
    if (size_t(scene) < gltf.scenes.size()) {
        for (int n : gltf.scenes[size_t(scene)].nodes) {
            // The parents are complete by now, so a node that hangs under another is refused; it
            // could otherwise be built once as a root and again below its parent.
            if (n < 0 || size_t(n) >= model.nodes.size() || model.nodes[size_t(n)].parent >= 0) {
                error = "the scene names node " + std::to_string(n) + ", which is not a root node of the file";
                return false;
            }
            model.roots.push_back(n);
        }
    } else {
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].parent < 0) model.roots.push_back(int(i));
    }
    return true;
}

// Canonical content paths of the parts: by name where it is unique and not a number, else by index.
template <class T>
void NameParts(std::vector<Model::Part<T>>& parts, const std::string& path, const char* kind) {
    // Four parts named "Rim", "Rim", "7" and "Hull" get the keys 0, 1, 2 and Hull. A name made of
    // digits can't serve as a key, because FindPart reads digits as an index, and a repeated name
    // would find only the first part.
    for (size_t i = 0; i < parts.size(); ++i) {
        auto& part = parts[i];
        const bool number = !part.name.empty() && std::all_of(part.name.begin(), part.name.end(),
                                                               [](unsigned char c) { return std::isdigit(c); });
        // Failed parts count as well, since a lookup by name can stop at one of them.
        const bool unique = std::count_if(parts.begin(), parts.end(), [&](auto& p) { return p.name == part.name; }) == 1;
        if (part.asset)
            part.asset->assetPath = path + "#" + kind + ":" + (unique && !number ? part.name : std::to_string(i));
    }
}

} // namespace

// Null means the file as a whole can't be used. Otherwise a Model comes back even if some or all
// of its parts failed, each with its own error.
std::shared_ptr<Model> ReadModel(const tinygltf::Model& gltf, const std::map<int, std::string>& imageErrors,
                                 const std::string& path, std::string& error) {
    auto model = std::make_shared<Model>();
    model->assetPath = path;
    const std::string file = ContentFilePath(path);
    // Compressed or quantised geometry and texture transforms are not read here: a file that
    // can't be shown without them says so rather than drawing wrong.
    if (!gltf.extensionsRequired.empty()) {
        error = file + ": needs the glTF extension '" + gltf.extensionsRequired.front() + "', which is not supported";
        return nullptr;
    }
    if (!ReadNodes(gltf, *model, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    for (size_t i = 0; i < gltf.textures.size(); ++i) {
        Model::Part<Texture2D> part;
        part.name = PartName(gltf.textures[i].name, "texture", i);
        part.asset = BuildTexture(gltf, gltf.textures[i], imageErrors, part.error);
        // Pushed even when it failed, so that index i in the file stays index i here; materials
        // and meshes are treated the same way.
        model->textures.push_back(std::move(part));
    }
    for (size_t i = 0; i < gltf.materials.size(); ++i) {
        Model::Part<Material> part;
        part.name = PartName(gltf.materials[i].name, "material", i);
        part.asset = BuildMaterial(gltf.materials[i], *model, part.error);
        // Replaces the file's bare name, which may be empty, with the one the part is looked up
        // by.
        if (part.asset) part.asset->name = part.name;
        else part.error = file + ": material '" + part.name + "': " + part.error;
        model->materials.push_back(std::move(part));
    }
    // The file's name goes in front of the texture errors only now, after the materials have
    // quoted them; a material's message would otherwise name the file twice.
    for (auto& texture : model->textures)
        if (!texture.asset) texture.error = file + ": texture '" + texture.name + "': " + texture.error;
    for (size_t i = 0; i < gltf.meshes.size(); ++i) {
        Model::Part<Mesh> part;
        part.name = PartName(gltf.meshes[i].name, "mesh", i);
        std::vector<int> materials;
        part.asset = BuildMesh(gltf, gltf.meshes[i], materials, part.error);
        if (part.asset) part.asset->name = part.name;
        else part.error = file + ": mesh '" + part.name + "': " + part.error;
        // A value of -1 passes as no material. Once the asset is dropped the condition fails for
        // the rest, so the first bad index is the one reported.
        for (int m : materials)
            if (part.asset && m >= int(model->materials.size())) {
                part.asset = nullptr;
                part.error = file + ": mesh '" + part.name + "': a primitive names material " + std::to_string(m) +
                             ", which is not in the file";
            }
        model->meshes.push_back(std::move(part));
        // Failed meshes get an entry too, which keeps this list in step with the meshes.
        model->subMeshMaterials.push_back(std::move(materials));
    }
    for (size_t m = 0; m < model->meshes.size(); ++m) {
        auto& part = model->meshes[m];
        // The error of a mesh that was built is still empty here, and BindMesh relies on that to
        // tell a wrong matrix count from a failed read.
        if (part.asset && !BindMesh(gltf, *model, int(m), *part.asset, part.error)) {
            part.asset = nullptr;
            part.error = file + ": mesh '" + part.name + "': " + part.error;
        }
    }
    // Comes after binding has settled which meshes remain, as only parts with an asset get a path.
    NameParts(model->meshes, path, "mesh");
    NameParts(model->materials, path, "material");
    NameParts(model->textures, path, "texture");
    return model;
}

} // namespace engine::render
