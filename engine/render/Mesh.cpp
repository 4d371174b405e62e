/*
 * Stores and checks mesh data, derives bounds and normals from it, and generates the primitive
 * shapes. CreatePrimitive fills a Builder through Face, Revolve and Disc or by direct calls, and
 * Make moves the result into a new Mesh; SharedPrimitive caches one such mesh per type. Triangle
 * indices are checked against the current vertices, so vertices must be set before triangles.
 * Setting vertices refreshes the bounds, while normals change only when they are set, recalculated
 * or cleared.
 */
#include "engine/render/Mesh.h"

#include "engine/base/Exceptions.h"
#include "engine/math/Mathf.h"
#include "engine/base/WorldLocal.h"

#include <cmath>
#include <map>

namespace engine::render {

namespace {

void CheckChannel(int channel) {
    if (channel < 0 || channel >= Mesh::kUVChannels)
        throw ArgumentOutOfRangeException("UV channel " + std::to_string(channel) + " is outside 0..7", "channel");
}

// Builders for the primitives: each appends vertices with normals and UVs.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    int Add(Vector3 p, Vector3 normal, Vector2 t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        // The new vertex's index, for use in tri.
        return static_cast<int>(v.size()) - 1;
    }
    // Quad a b c d counter-clockwise seen from its front; clockwise winding faces the viewer
    // in a left-handed system, so the triangles go a c b / a d c.
    void Quad(int a, int b, int c, int d) { tri.insert(tri.end(), {a, c, b, a, d, c}); }
    std::shared_ptr<Mesh> Make(const char* name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        // The arrays are moved out, so a builder serves for one mesh; finish any edits to v before
        // this call.
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(0, uv);
        mesh->SetTrianglesAll(std::move(tri));
        return mesh;
    }
};

// Adds a square centred half a unit-normal step from the origin. The normal must equal up cross
// right, or the winding from Quad will face away from it: up (0, 1, 0) and right (1, 0, 0) give
// (0, 0, -1).
void Face(Builder& b, Vector3 normal, Vector3 right, Vector3 up, float half) {
    Vector3 c = normal * half;
    int a = b.Add(c - right * half - up * half, normal, {0, 0});
    int d = b.Add(c - right * half + up * half, normal, {0, 1});
    int e = b.Add(c + right * half + up * half, normal, {1, 1});
    int f = b.Add(c + right * half - up * half, normal, {1, 0});
    b.Quad(a, f, e, d);
}

// A ring-and-segment surface of revolution around y: profile(t) gives radius and height.
template <class Profile, class NormalOf>
void Revolve(Builder& b, int rings, int segments, Profile profile, NormalOf normalOf) {
    int start = static_cast<int>(b.v.size());
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        auto [radius, y] = profile(t);
        // Runs to s == segments so that the seam has two vertices in one place, one with u = 0 and
        // one with u = 1; sharing one would squeeze the whole texture back across the last
        // segment.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float angle = u * 2.0f * Mathf::PI;
            Vector3 p(std::cos(angle) * radius, y, std::sin(angle) * radius);
            b.Add(p, normalOf(p, t), {u, t});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = start + r * (segments + 1) + s;
            // The vertex directly above a, one ring of segments + 1 vertices later. The winding
            // faces outward only if the profile's height rises with t. Where the radius is zero,
            // at a pole, one triangle of each pair collapses to no area.
            int c = a + segments + 1;
            b.tri.insert(b.tri.end(), {a, c, a + 1, a + 1, c, c + 1});
        }
}

void Disc(Builder& b, float y, float radius, int segments, bool up) {
    Vector3 normal(0, up ? 1.0f : -1.0f, 0);
    // A disc has its own centre and rim vertices, so its flat normal does not blend with the side
    // it closes.
    int centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float angle = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * Mathf::PI;
        b.Add({std::cos(angle) * radius, y, std::sin(angle) * radius}, normal,
              {0.5f + std::cos(angle) * 0.5f, 0.5f + std::sin(angle) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) {
        int a = centre + 1 + s;
        // Angles run from +x towards +z, so the top and bottom need opposite orders to face
        // outward.
        if (up)
            b.tri.insert(b.tri.end(), {centre, a + 1, a});
        else
            b.tri.insert(b.tri.end(), {centre, a, a + 1});
    }
}

} // namespace

void Mesh::SetVertices(std::vector<Vector3> value) {
    vertices_ = std::move(value);
    // Only the bounds follow the new vertices; normals, UVs and triangles stay as they were.
    RecalculateBounds();
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>& uvs) {
    CheckChannel(channel);
    auto& out = uvs_[static_cast<size_t>(channel)];
    out.clear();
    // Every channel is stored as four components padded with zeros; uvDimensions_ remembers how
    // many were given, with 0 for an empty channel.
    for (auto& t : uvs) out.emplace_back(t.x, t.y, 0.0f, 0.0f);
    uvDimensions_[static_cast<size_t>(channel)] = uvs.empty() ? 0 : 2;
}

void Mesh::SetUVs(int channel, const std::vector<Vector3>& uvs) {
    CheckChannel(channel);
    auto& out = uvs_[static_cast<size_t>(channel)];
    out.clear();
    for (auto& t : uvs) out.emplace_back(t.x, t.y, t.z, 0.0f);
    uvDimensions_[static_cast<size_t>(channel)] = uvs.empty() ? 0 : 3;
}

void Mesh::SetUVs(int channel, const std::vector<Vector4>& uvs) {
    CheckChannel(channel);
    uvs_[static_cast<size_t>(channel)] = uvs;
    uvDimensions_[static_cast<size_t>(channel)] = uvs.empty() ? 0 : 4;
}

const std::vector<Vector4>& Mesh::GetUVs(int channel) const {
    CheckChannel(channel);
    return uvs_[static_cast<size_t>(channel)];
}

std::vector<Vector2> Mesh::GetUVs2(int channel) const {
    std::vector<Vector2> out;
    for (auto& t : GetUVs(channel)) out.emplace_back(t.x, t.y);
    return out;
}

int Mesh::GetUVDimension(int channel) const {
    CheckChannel(channel);
    return uvDimensions_[static_cast<size_t>(channel)];
}

// Growing adds sub-meshes without triangles; shrinking drops the last ones with their triangles.
void Mesh::SetSubMeshCount(int count) { subMeshes_.resize(static_cast<size_t>(std::max(0, count))); }

std::vector<int> Mesh::GetTriangles(int subMesh) const {
    // A negative index asks for all sub-meshes joined in order, whereas SetTriangles rejects it.
    if (subMesh < 0) {
        std::vector<int> all;
        for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
        return all;
    }
    if (subMesh >= subMeshCount())
        throw IndexOutOfRangeException("sub-mesh " + std::to_string(subMesh) + " of " + std::to_string(subMeshCount()));
    return subMeshes_[static_cast<size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<int> indices, int subMesh) {
    if (subMesh < 0) throw ArgumentOutOfRangeException("sub-mesh index is negative", "subMesh");
    // Every check runs before anything changes, so a throw leaves the mesh as it was.
    if (indices.size() % 3 != 0)
        throw ArgumentException("triangle index count " + std::to_string(indices.size()) + " is not a multiple of 3");
    for (int i : indices)
        if (i < 0 || i >= vertexCount())
            throw ArgumentException("triangle index " + std::to_string(i) + " names no vertex (the mesh has " +
                                    std::to_string(vertexCount()) + ")");
    // Gaps are filled with empty sub-meshes: setting index 2 on a mesh that has one also creates
    // an empty sub-mesh 1.
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& p : vertices_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    bounds_ = Bounds();
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> sum(vertices_.size());
    for (auto& s : subMeshes_)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            auto a = static_cast<size_t>(s[i]), b = static_cast<size_t>(s[i + 1]), c = static_cast<size_t>(s[i + 2]);
            // Left unnormalised on purpose of weighting: its length is twice the triangle's area,
            // so larger triangles pull a shared vertex's normal harder. Vertices at the same
            // position but with different indices are not merged, so hard edges such as the cube's
            // stay hard.
            Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            sum[a] = sum[a] + n;
            sum[b] = sum[b] + n;
            sum[c] = sum[c] + n;
        }
    for (auto& n : sum) n = n.normalized();
    normals_ = std::move(sum);
}

// Drops all geometry and skinning data but leaves name and assetPath alone.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    for (auto& c : uvs_) c.clear();
    uvDimensions_ = {};
    subMeshes_.clear();
    bounds_ = Bounds();
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    Builder b;
    switch (type) {
    case PrimitiveType::Cube:
        Face(b, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0.5f);
        Face(b, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 0.5f);
        Face(b, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.5f);
        Face(b, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 0.5f);
        Face(b, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f);
        Face(b, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 0.5f);
        return b.Make("Cube");
    case PrimitiveType::Quad:
        Face(b, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0.5f);
        // Face places the square at z = -0.5; this brings it onto the origin's plane before Make
        // computes the bounds.
        for (auto& p : b.v) p.z = 0;
        return b.Make("Quad");
    case PrimitiveType::Plane: {
        const int cells = 10;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                b.Add({static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f}, {0, 1, 0},
                      {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                // Each row has cells + 1 = 11 vertices, so cell x = 2, z = 1 starts at 13 and the
                // vertex behind it in +z is 24.
                int a = z * (cells + 1) + x;
                b.tri.insert(b.tri.end(), {a, a + cells + 1, a + 1, a + 1, a + cells + 1, a + cells + 2});
            }
        return b.Make("Plane");
    }
    case PrimitiveType::Sphere:
        Revolve(
            b, 12, 24,
            [](float t) {
                float phi = t * Mathf::PI;
                // t = 0 is the bottom pole at y = -0.5 and t = 1 the top at 0.5, the rising order
                // Revolve needs.
                return std::pair{0.5f * std::sin(phi), -0.5f * std::cos(phi)};
            },
            [](Vector3 p, float) { return p.normalized(); });
        return b.Make("Sphere");
    case PrimitiveType::Cylinder:
        // One ring step makes the open side from y = -1 to 1, with horizontal normals; the two
        // discs close it.
        Revolve(
            b, 1, 24, [](float t) { return std::pair{0.5f, t * 2.0f - 1.0f}; },
            [](Vector3 p, float) { return Vector3(p.x, 0, p.z).normalized(); });
        Disc(b, 1.0f, 0.5f, 24, true);
        Disc(b, -1.0f, 0.5f, 24, false);
        return b.Make("Cylinder");
    case PrimitiveType::Capsule:
        // Two hemispheres of radius 0.5 joined by a cylinder: 2 units tall.
        Revolve(
            b, 16, 24,
            [](float t) {
                if (t <= 0.5f) {
                    float phi = t * Mathf::PI; // 0..pi/2
                    return std::pair{0.5f * std::sin(phi), -0.5f - 0.5f * std::cos(phi)};
                }
                float phi = (t - 0.5f) * Mathf::PI + Mathf::PI * 0.5f;
                // The upper half continues phi from pi/2 to pi, so y climbs from 0.5 to 1.
                return std::pair{0.5f * std::sin(phi), 0.5f - 0.5f * std::cos(phi)};
            },
            [](Vector3 p, float) {
                // Normals point away from the centre of the nearer hemisphere, not from the
                // capsule's middle.
                Vector3 centre(0, p.y > 0 ? 0.5f : -0.5f, 0);
                return (p - centre).normalized();
            });
        return b.Make("Capsule");
    }
    // A value outside the cases gives an empty mesh, not null.
    return std::make_shared<Mesh>();
}

std::shared_ptr<Mesh> Mesh::SharedPrimitive(PrimitiveType type) {
    struct Cache {
        std::map<PrimitiveType, std::shared_ptr<Mesh>> meshes;
    };
    // A reference into the map: the first request creates a null entry, which is filled below.
    // Callers get the same mesh, so changing it affects everyone who holds it; CreatePrimitive
    // gives a separate one.
    auto& slot = WorldStatic<Cache>().meshes[type];
    if (!slot) {
        slot = CreatePrimitive(type);
        slot->assetPath = std::string("primitive:") + slot->name;
    }
    return slot;
}

} // namespace engine::render
