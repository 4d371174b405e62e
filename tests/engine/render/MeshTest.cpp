/*
 * Checks meshes built in code, without any model file. One test compares the built-in primitives
 * with their expected sizes and winding; the other fills a mesh by hand and reads back its bounds,
 * submeshes, UV channels and computed normals. Both rely on one rule: Cross(b - a, c - a) points
 * out of a triangle's front. The second test's steps depend on their order, since later checks use
 * the vertices and triangles set before them.
 */
#include "engine/base/Exceptions.h"
#include "engine/render/Mesh.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::render;

class MeshTest : public testkit::WorldFixture {};

TEST_F(MeshTest, PrimitivesHaveTheirUnitSizesAndOutwardNormals) {
    struct Case {
        PrimitiveType type;
        Vector3 extents;
    };
    // Extents are half sizes: the cube's 0.5 means one unit wide, and the plane's 5 means ten.
    const Case cases[] = {
        {PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},     {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}},  {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},    {PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        auto mesh = Mesh::CreatePrimitive(c.type);
        SCOPED_TRACE(mesh->name);
        EXPECT_NEAR(mesh->bounds().extents.x, c.extents.x, 1e-4);
        EXPECT_NEAR(mesh->bounds().extents.y, c.extents.y, 1e-4);
        EXPECT_NEAR(mesh->bounds().extents.z, c.extents.z, 1e-4);
        EXPECT_NEAR(mesh->bounds().center.magnitude(), 0, 1e-4);
        EXPECT_EQ(mesh->subMeshCount(), 1);
        ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
        auto tris = mesh->triangles();
        // Without triangles the loop below would pass having checked nothing.
        ASSERT_GT(tris.size(), 0u);
        // Every triangle is clockwise seen from outside, so its cross product points along its normals.
        for (size_t i = 0; i < tris.size(); i += 3) {
            auto& v = mesh->vertices();
            Vector3 face = Vector3::Cross(v[tris[i + 1]] - v[tris[i]], v[tris[i + 2]] - v[tris[i]]);
            if (face.sqrMagnitude() < 1e-12f) continue; // the poles of the sphere
            // On curved surfaces the corner normals differ, so their sum stands for the triangle's
            // direction.
            Vector3 n = mesh->normals()[tris[i]] + mesh->normals()[tris[i + 1]] + mesh->normals()[tris[i + 2]];
            ASSERT_GT(Vector3::Dot(face, n), 0.0f) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(Mesh::SharedPrimitive(PrimitiveType::Cube), Mesh::SharedPrimitive(PrimitiveType::Cube));
    EXPECT_EQ(Mesh::SharedPrimitive(PrimitiveType::Cube)->assetPath, "primitive:Cube");
}

TEST_F(MeshTest, SubMeshesUVChannelsAndBadTriangles) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -3}});
    EXPECT_EQ(mesh.bounds().min(), Vector3(0, 0, -3));
    EXPECT_EQ(mesh.bounds().max(), Vector3(1, 2, 0));
    mesh.SetTriangles({0, 1, 2}, 0);
    mesh.SetTriangles({0, 2, 3}, 1);
    EXPECT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // Two indices make no whole triangle, and index 4 is one past the last of four vertices.
    EXPECT_THROW(mesh.SetTriangles({0, 1}, 0), ArgumentException);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 4}, 0), ArgumentException);
    EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2})); // kept after the refusals
    EXPECT_THROW(mesh.GetTriangles(2), IndexOutOfRangeException);

    mesh.SetUVs(3, std::vector<Vector3>{{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(mesh.GetUVDimension(3), 3);
    EXPECT_FLOAT_EQ(mesh.GetUVs(3)[0].z, 3);
    mesh.SetUVs(3, std::vector<Vector2>(4));
    EXPECT_EQ(mesh.GetUVDimension(3), 2);
    EXPECT_THROW(mesh.SetUVs(8, std::vector<Vector2>{}), ArgumentOutOfRangeException);

    mesh.RecalculateNormals();
    // Cross((1,0,0), (0,2,0)) is (0,0,2), which normalises to z = 1.
    EXPECT_NEAR(mesh.normals()[1].z, 1, 1e-5); // only in the first triangle, clockwise seen from +z
}

} // namespace
