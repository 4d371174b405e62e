#pragma once
// Triangle geometry as data: vertices with normals, UV channels, colours and bone weights,
// split into sub-meshes (one per material slot), with local bounds. Built in code, loaded from a
// content file (see RenderAssets.h) or made as one of the primitive shapes.
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

// Up to four bones that move a vertex (indices into the skinned renderer's bones), with
// their weights.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
};

class Mesh {
public:
    static constexpr int kUVChannels = 8;

    std::string name;
    // The content path it was loaded from, or "primitive:Cube" for a shared primitive.
    std::string assetPath;

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Replacing the vertices recalculates the bounds.
    void SetVertices(std::vector<Vector3> value);
    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(std::vector<Vector3> value) { normals_ = std::move(value); }
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::vector<Color> value) { colors_ = std::move(value); }
    // One per vertex, or none for a mesh no bones move.
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void SetBoneWeights(std::vector<BoneWeight> value) { boneWeights_ = std::move(value); }
    // Per bone, the inverse of its pose when bound, in the mesh's space (mesh space to bone space).
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void SetBindposes(std::vector<Matrix4x4> value) { bindposes_ = std::move(value); }

    // A UV channel (0..7) holds 2-, 3- or 4-component coordinates, kept as 4-vectors.
    // ArgumentOutOfRangeException for another channel.
    void SetUVs(int channel, const std::vector<Vector2>& uvs);
    void SetUVs(int channel, const std::vector<Vector3>& uvs);
    void SetUVs(int channel, const std::vector<Vector4>& uvs);
    std::vector<Vector2> GetUVs2(int channel) const;
    const std::vector<Vector4>& GetUVs(int channel) const;
    // How many components the channel was last set with (0 when empty).
    int GetUVDimension(int channel) const;
    std::vector<Vector2> uv() const { return GetUVs2(0); }

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Growing adds empty sub-meshes; shrinking drops the last ones.
    void SetSubMeshCount(int count);
    // Triangles of one sub-mesh, or of all of them in order with -1.
    std::vector<int> GetTriangles(int subMesh) const;
    std::vector<int> triangles() const { return GetTriangles(-1); }
    // ArgumentException when the count is not a multiple of three or an index names no
    // vertex; the sub-mesh count grows to include `subMesh`.
    void SetTriangles(std::vector<int> indices, int subMesh = 0);
    // Sets all geometry as one sub-mesh.
    void SetTrianglesAll(std::vector<int> indices) {
        SetSubMeshCount(1);
        SetTriangles(std::move(indices), 0);
    }

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of its triangles' face normals.
    void RecalculateNormals();
    void Clear();

    // A fresh copy of a unit primitive (1 unit across, centred on the origin; the plane is
    // 10 x 10 facing +y, the quad 1 x 1 facing -z; the capsule is 2 tall).
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // The primitive shared by every renderer that names it (per world).
    static std::shared_ptr<Mesh> SharedPrimitive(PrimitiveType type);

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::array<std::vector<Vector4>, kUVChannels> uvs_;
    std::array<int, kUVChannels> uvDimensions_{};
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
};

} // namespace engine::render
