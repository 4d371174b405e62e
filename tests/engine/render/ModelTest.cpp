/*
 * Writes small glTF files into a test folder, loads them as meshes, materials and prefabs, and
 * compares the results with the numbers that went in. Triangle() is the seed that Wheel(),
 * Skinned() and TwoMeshes() extend, so its accessors 0 to 3 come first in the files they build.
 * The expectations share one conversion: X is negated, triangle winding is reversed and the V of
 * texture coordinates becomes 1 - V. Files have to be written before they are asked for. Direct
 * loads report failure through an error string, while prefab loads report broken parts in the log.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderAssets.h"
#include "tests/support/GltfWriter.h"
#include "tests/engine/render/RenderContentFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace engine;
using namespace engine::render;
using testkit::GltfWriter;

constexpr float kEps = 1e-5f;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// Takes the position in the index list of a triangle's first corner, not a triangle number, so
// callers step by three. The cross product points out of the front because the engine's triangles
// are clockwise seen from there.
Vector3 FaceNormal(const Mesh& mesh, const std::vector<int>& tri, size_t at) {
    const auto& v = mesh.vertices();
    return Vector3::Cross(v[size_t(tri[at + 1])] - v[size_t(tri[at])], v[size_t(tri[at + 2])] - v[size_t(tri[at])])
        .normalized();
}

// A triangle facing +Z (the front of a glTF model): counter-clockwise seen from +Z.
GltfWriter Triangle(const char* name = "Tri") {
    // Accessors are numbered in the order they are added: position 0, normal 1, UV 2 and indices
    // 3. Error texts checked further down count on this.
    GltfWriter w;
    const int position = w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int normal = w.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int uv = w.Floats({0, 0, 1, 0, 0, 1}, "VEC2", 2);
    const int indices = w.Indices(std::vector<std::uint16_t>{0, 1, 2});
    // The primitive names no material, so helpers that want one set it afterwards.
    w.Add("meshes", {{"name", name},
                     {"primitives", {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                      {"indices", indices}}}}});
    return w;
}

// A 2 x 2 image: red and green on the top row of the file, blue and white below.
std::vector<std::uint8_t> CheckerPng() {
    Texture2D t(2, 2);
    // Texture2D counts rows from the bottom, so y = 1 is the top row of the encoded image.
    t.SetPixel(0, 1, Color::red);
    t.SetPixel(1, 1, Color::green);
    t.SetPixel(0, 0, Color::blue);
    t.SetPixel(1, 0, Color::white);
    return t.EncodeToPNG();
}

class ModelTest : public render_tests::RenderContentFixture {
public:
    // These wrappers are public because the write callbacks of BadCase reach the fixture through a
    // ModelTest reference, and a protected member could not be called that way.
    void WriteText(const std::string& path, const std::string& text) { Write(path, text); }
    void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) { WriteBytes(path, bytes); }
};

TEST_F(ModelTest, TriangleIsMirroredOnXWithItsWindingReversedSoItsFrontStillFacesForward) {
    Write("models/Tri.gltf", Triangle().Gltf());
    std::string error;
    auto mesh = RenderAssets::LoadMesh("models/Tri.gltf", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->name, "Tri");
    // The path was asked for without a fragment, yet the mesh records the full form that names it
    // inside its file.
    EXPECT_EQ(mesh->assetPath, "models/Tri.gltf#mesh:Tri");
    ASSERT_EQ(mesh->vertexCount(), 3);
    ExpectNear(mesh->vertices()[0], Vector3(0, 0, 0), "corner 0");
    ExpectNear(mesh->vertices()[1], Vector3(-1, 0, 0), "corner 1: the file's +X is the engine's -X");
    ExpectNear(mesh->vertices()[2], Vector3(0, 1, 0), "corner 2");
    for (auto& n : mesh->normals()) ExpectNear(n, Vector3::forward, "the model's front faces the engine's forward");
    // Negating X alone would turn the triangle's front to the back. Swapping the last two corners,
    // 0 1 2 to 0 2 1, turns it round again.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1}));
    // With the corners in the order 0, 2, 1 the edges are (0,1,0) and (-1,0,0), whose cross
    // product is (0,0,1).
    ExpectNear(FaceNormal(*mesh, mesh->triangles(), 0), Vector3::forward, "the winding agrees with the normal");
    // The file's top-left texture origin becomes the engine's bottom-left one.
    const auto uv = mesh->uv();
    ASSERT_EQ(uv.size(), 3u);
    // V is flipped as 1 - V: the file's (0,0) becomes (0,1), and its (0,1) becomes (0,0).
    EXPECT_EQ(uv[0], Vector2(0, 1));
    EXPECT_EQ(uv[1], Vector2(1, 1));
    EXPECT_EQ(uv[2], Vector2(0, 0));
    ExpectNear(mesh->bounds().min(), Vector3(-1, 0, 0), "bounds");
    ExpectNear(mesh->bounds().max(), Vector3(0, 1, 0), "bounds");
    // Compares pointers: the "./" in the path and the added mesh name must still lead to the mesh
    // already loaded.
    EXPECT_EQ(RenderAssets::LoadMesh("models/./Tri.gltf#Tri", error), mesh) << "loaded once while the file stands";
    Write("models/Tri.gltf", Triangle("Changed").Gltf());
    // The path names no mesh, so it still finds the file's only one after its name has changed.
    auto changed = RenderAssets::LoadMesh("models/Tri.gltf", error);
    ASSERT_TRUE(changed) << error;
    EXPECT_EQ(changed->name, "Changed") << "read again once the file changed";
}

TEST_F(ModelTest, CubeFromAGlbKeepsItsCornersMirroredAndEveryFaceOutward) {
    // Six faces, each counter-clockwise seen from outside (u x v = n, right-handed).
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
    for (auto& f : faces) {
        // Three floats make a vertex, so this is the number of vertices so far. The third face
        // starts at 24 / 3 = 8.
        const auto base = std::uint32_t(positions.size() / 3);
        // The corners run counter-clockwise in (u, v). With u x v = n, that makes both triangles
        // of the face counter-clockwise seen from outside, as glTF wants.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            // For the first face and corner (-1, -1) this gives (0.5, -0.5, -0.5).
            const Vector3 p = f.n * 0.5f + f.u * (0.5f * c[0]) + f.v * (0.5f * c[1]);
            positions.insert(positions.end(), {p.x, p.y, p.z});
            normals.insert(normals.end(), {f.n.x, f.n.y, f.n.z});
            uvs.insert(uvs.end(), {(c[0] + 1) / 2, (c[1] + 1) / 2});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    GltfWriter w;
    const int p = w.Floats(positions, "VEC3", 3), n = w.Floats(normals, "VEC3", 3), t = w.Floats(uvs, "VEC2", 2);
    const int i = w.Indices(indices);
    w.Add("meshes", {{"name", "Cube"},
                     {"primitives", {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}}, {"indices", i}}}}});
    WriteBytes("models/Cube.glb", w.Glb());

    std::string error;
    auto mesh = RenderAssets::LoadMesh("models/Cube.glb", error);
    ASSERT_TRUE(mesh) << error;
    // Six faces of four corners: the eight corners of the cube are not merged, because each is
    // needed with three different normals.
    ASSERT_EQ(mesh->vertexCount(), 24);
    for (size_t k = 0; k < 24; ++k) {
        // Comparing by the same k also proves that the import keeps the vertex order of the file.
        ExpectNear(mesh->vertices()[k], Vector3(-positions[k * 3], positions[k * 3 + 1], positions[k * 3 + 2]),
                   "vertex " + std::to_string(k));
        ExpectNear(mesh->normals()[k], Vector3(-normals[k * 3], normals[k * 3 + 1], normals[k * 3 + 2]),
                   "normal " + std::to_string(k));
        EXPECT_NEAR(mesh->uv()[k].y, 1 - uvs[k * 2 + 1], kEps);
    }
    const auto tri = mesh->triangles();
    ASSERT_EQ(tri.size(), 36u);
    for (size_t k = 0; k < tri.size(); k += 3) {
        const Vector3 face = FaceNormal(*mesh, tri, k);
        ExpectNear(face, mesh->normals()[size_t(tri[k])], "triangle " + std::to_string(k / 3) + " winds to its normal");
        // The cube is centred on the origin, so the dot product is 0.5 for a face that looks out
        // and -0.5 for one that looks in. The check above would pass if winding and normal both
        // pointed inward; this one would not.
        EXPECT_GT(Vector3::Dot(face, mesh->vertices()[size_t(tri[k])]), 0) << "triangle " << k / 3 << " faces out";
    }
    ExpectNear(mesh->bounds().size(), Vector3::one, "a unit cube");
}

// A wheel of two primitives: a textured rim and a see-through tyre, in a .glb.
GltfWriter Wheel() {
    GltfWriter w = Triangle("Wheel");
    auto& primitive = w.doc["meshes"][0]["primitives"][0];
    // The materials are only added further down, so Rim has to be added first and Tyre second to
    // match the indices 0 and 1.
    primitive["material"] = 0;
    // This is a copy, so both primitives name the same accessors and differ only in their
    // material.
    auto second = primitive;
    second["material"] = 1;
    // Adding to the array may move its elements, so the primitive reference must not be used after
    // this.
    w.doc["meshes"][0]["primitives"].push_back(second);
    const int texture = w.Texture(CheckerPng());
    w.Add("materials", {{"name", "Rim"},
                        {"pbrMetallicRoughness",
                         {{"baseColorFactor", {0.5, 1, 0, 1}}, {"baseColorTexture", {{"index", texture}}},
                          {"metallicFactor", 0.25}, {"roughnessFactor", 0.75}}}});
    w.Add("materials", {{"name", "Tyre"}, {"alphaMode", "BLEND"},
                        {"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 0, 0.5}}}}});
    return w;
}

TEST_F(ModelTest, PrimitivesAreSubMeshesWhoseMaterialsAndTextureAreNamedByPath) {
    WriteBytes("models/Wheel.glb", Wheel().Glb());
    std::string error;
    auto mesh = RenderAssets::LoadMesh("models/Wheel.glb", error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 2, 1}));
    // Both primitives share accessors in the file, but each gets its own vertices in the mesh. The
    // second one's indices are the first's 0, 2, 1 raised by the three vertices before them.
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{3, 5, 4})) << "the second primitive's vertices follow the first's";
    // A mesh can be named by its bare name, by name with the "mesh:" prefix, or by its index, and
    // each form gives the same object.
    for (const char* same : {"models/Wheel.glb#Wheel", "models/Wheel.glb#mesh:Wheel", "models/Wheel.glb#0"})
        EXPECT_EQ(RenderAssets::LoadMesh(same, error), mesh) << same << ": " << error;

    auto rim = RenderAssets::LoadMaterial("models/Wheel.glb#material:Rim", error);
    ASSERT_TRUE(rim) << error;
    EXPECT_EQ(rim->name, "Rim");
    EXPECT_EQ(rim->shader(), "Standard");
    EXPECT_EQ(rim->renderQueue, 2000);
    // Linear 0.5 in the file is about 0.735 on screen.
    EXPECT_NEAR(rim->color().r, 0.7354f, 1e-3f);
    EXPECT_NEAR(rim->color().g, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rim->GetFloat("_Metallic"), 0.25f);
    // Glossiness is the opposite of roughness: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(rim->GetFloat("_Glossiness"), 0.25f);
    // mainTexture() has to be cast to Texture2D before its pixels can be read.
    auto texture = std::dynamic_pointer_cast<Texture2D>(rim->mainTexture());
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->width, 2);
    // Rows start at the bottom here, as the file's image shows them.
    EXPECT_EQ(texture->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    EXPECT_EQ(texture->GetPixel32(1, 0), Color32(255, 255, 255, 255));
    EXPECT_EQ(texture->GetPixel32(0, 1), Color32(255, 0, 0, 255));
    EXPECT_EQ(texture->GetPixel32(1, 1), Color32(0, 255, 0, 255));

    // Here the number after the prefix is an index, so it finds the second material, Tyre.
    auto tyre = RenderAssets::LoadMaterial("models/Wheel.glb#material:1", error);
    ASSERT_TRUE(tyre) << error;
    EXPECT_EQ(tyre->name, "Tyre");
    // The blended alpha mode puts the tyre in a higher queue than the rim's 2000.
    EXPECT_EQ(tyre->renderQueue, 3000);
    // Alpha is not converted from linear as the colour channels are: 0.5 stays 0.5, where the
    // rim's red of 0.5 became about 0.735.
    EXPECT_FLOAT_EQ(tyre->color().a, 0.5f);
    EXPECT_EQ(RenderAssets::LoadMaterial("models/Wheel.glb", error), rim) << "a material field takes the first";
    EXPECT_EQ(RenderAssets::LoadMaterial("models/Wheel.glb#Tyre", error), tyre);

    // Authored fields name them the same way.
    Write("prefabs/Wheel.prefab.json", R"({"type": "prefab", "root": {"name": "Wheel", "components": [
        {"type": "engine::render::MeshFilter", "fields": {"mesh": {"asset": "models/Wheel.glb"}}},
        {"type": "engine::render::MeshRenderer", "fields": {"materials": [
            {"asset": "models/Wheel.glb#material:Rim"}, "models/Wheel.glb#material:Tyre"]}}]}})");
    // The materials list above holds one entry as an object with an "asset" key and one as a plain
    // string, so both notations are covered.
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Wheel.prefab.json");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->GetComponent<MeshFilter>()->sharedMesh, mesh);
    // Equal pointers show that authored fields and direct loads share the same material objects.
    EXPECT_EQ(prefab->GetComponent<MeshRenderer>()->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{rim, tyre}));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(ModelTest, NodeTreeIsAPrefabOfObjectsWithMirroredTransformsAndTheirParts) {
    GltfWriter w = Wheel();
    // A station turned a quarter about up (its front, +Z, towards the file's +X), holding the wheel.
    const float s = std::sqrt(0.5f);
    // The rotation is stored as x, y, z, w. The children 1 and 2 are the nodes added next, so the
    // order of these calls matters.
    w.Add("nodes", {{"name", "Station"}, {"translation", {1, 2, 3}}, {"rotation", {0, s, 0, s}}, {"children", {1, 2}}});
    w.Add("nodes", {{"name", "Wheel"}, {"mesh", 0}, {"translation", {0, 0, 1}}, {"scale", {2, 2, 2}}});
    w.Add("nodes", {{"name", "Empty"}});
    // Only the root is listed, since the wheel and the empty node are reached through the
    // station's children.
    w.Add("scenes", {{"nodes", {0}}});
    Write("models/Station.gltf", w.Gltf());

    auto* prefab = AssetDatabase::LoadPrefab("models/Station.gltf");
    ASSERT_TRUE(prefab);
    auto* copy = Instantiate(prefab);
    // The prefab has a root object of its own, and the file's single root node hangs below it.
    EXPECT_EQ(copy->transform()->childCount(), 1);
    Transform* station = copy->transform()->Find("Station");
    ASSERT_TRUE(station);
    ExpectNear(station->localPosition(), Vector3(-1, 2, 3), "translation mirrored");
    // The file's +X is the engine's -X: the front turns left, and the model stays unmirrored.
    ExpectNear(station->forward(), Vector3::left, "the station faces where the file has it face");
    // Something that faces left has its right-hand side towards the engine's forward.
    ExpectNear(station->right(), Vector3::forward, "");
    Transform* wheel = station->Find("Wheel");
    ASSERT_TRUE(wheel);
    ExpectNear(wheel->localScale(), Vector3(2, 2, 2), "scale");
    // In the file the wheel's offset (0,0,1) is turned to (1,0,0) and added to (1,2,3), giving
    // (2,2,3). Negating X gives (-2,2,3).
    ExpectNear(wheel->position(), Vector3(-2, 2, 3), "the child sits along its parent's front");
    auto* renderer = wheel->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    std::string error;
    EXPECT_EQ(wheel->GetComponent<MeshFilter>()->sharedMesh, RenderAssets::LoadMesh("models/Station.gltf", error));
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[1], RenderAssets::LoadMaterial("models/Station.gltf#material:Tyre", error));
    auto* empty = station->Find("Empty");
    ASSERT_TRUE(empty);
    // A node without a mesh still becomes an object, so the hierarchy stays whole, but it gets no
    // mesh component.
    EXPECT_FALSE(empty->GetComponent<MeshFilter>());

    // Content places it like any prefab.
    Write("prefabs/Deck.prefab.json", R"({"type": "prefab", "root": {"name": "Deck", "children": [
        {"prefab": "models/Station.gltf", "overrides": {"name": "Bridge", "transform": {"localPosition": [0, 0, 5]}}}]}})");
    auto* deck = AssetDatabase::LoadPrefab("prefabs/Deck.prefab.json");
    ASSERT_TRUE(deck);
    // The override renames the root of the placed model, so the path starts at Bridge while the
    // names below it are still the file's.
    Transform* placed = Instantiate(deck)->transform()->Find("Bridge/Station/Wheel");
    ASSERT_TRUE(placed);
    // The override moves the model by 5 along Z, which takes the wheel from 3 to 8.
    ExpectNear(placed->position(), Vector3(-2, 2, 8), "the placed copy's wheel");
    EXPECT_TRUE(placed->GetComponent<MeshRenderer>());
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

// A triangle bent by two joints, a hip turned a quarter about the file's Z and a knee above it.
GltfWriter Skinned(std::uint8_t lastJoint) {
    GltfWriter w = Triangle("Body");
    // Four joint slots per vertex: the first vertex follows joint 0, the second joint 1, and the
    // third is shared by joint 0 and lastJoint. Passing 1 gives a valid skin, while 5 names a
    // joint the skin lacks.
    const std::vector<std::uint8_t> joints{0, 0, 0, 0, 1, 0, 0, 0, 0, lastJoint, 0, 0};
    const int j = w.Add("accessors", {{"bufferView", w.View(joints.data(), joints.size())}, {"componentType", 5121},
                                      {"count", 3}, {"type", "VEC4"}});
    // The weights pair up with the joint slots and add up to 1 for each vertex.
    const int weights = w.Floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4", 4);
    auto& attributes = w.doc["meshes"][0]["primitives"][0]["attributes"];
    attributes["JOINTS_0"] = j;
    attributes["WEIGHTS_0"] = weights;
    const float s = std::sqrt(0.5f);
    // The bind poses, worked out on the file's side.
    const Matrix4x4 hip = Matrix4x4::TRS(Vector3(1, 0, 0), Quaternion(0, 0, s, s), Vector3::one);
    // The hip turns the knee's offset (0,1,0) into (-1,0,0), which cancels its own (1,0,0), so the
    // knee ends up at the origin.
    const Matrix4x4 knee = hip * Matrix4x4::TRS(Vector3(0, 1, 0), Quaternion::identity, Vector3::one);
    std::vector<float> inverse;
    for (const Matrix4x4& m : {hip.inverse(), knee.inverse()})
        for (int k = 0; k < 16; ++k) inverse.push_back(m[k]);
    const int ibm = w.Floats(inverse, "MAT4", 16);
    // The nodes are numbered as they are added, Body 0, Hip 1 and Knee 2, and the children, skin
    // and scene entries below use these numbers.
    w.Add("nodes", {{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
    w.Add("nodes", {{"name", "Hip"}, {"translation", {1, 0, 0}}, {"rotation", {0, 0, s, s}}, {"children", {2}}});
    w.Add("nodes", {{"name", "Knee"}, {"translation", {0, 1, 0}}});
    // The joint numbers stored per vertex are positions in this list, not node numbers: joint 0 is
    // node 1, the hip, and joint 1 is node 2, the knee.
    w.Add("skins", {{"joints", {1, 2}}, {"inverseBindMatrices", ibm}, {"name", "Legs"}});
    w.Add("scenes", {{"nodes", {0, 1}}});
    return w;
}

TEST_F(ModelTest, SkinnedMeshKeepsItsWeightsAndBindPosesThatUndoItsJointsHere) {
    WriteBytes("models/Ape.glb", Skinned(1).Glb());
    std::string error;
    auto mesh = RenderAssets::LoadMesh("models/Ape.glb", error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->boneWeights().size(), 3u);
    // The third vertex is the one bound to two joints, so it shows that indices and weights stay
    // paired.
    const BoneWeight& last = mesh->boneWeights()[2];
    EXPECT_EQ(last.boneIndex0, 0);
    EXPECT_EQ(last.boneIndex1, 1);
    EXPECT_FLOAT_EQ(last.weight0, 0.5f);
    EXPECT_FLOAT_EQ(last.weight1, 0.5f);
    EXPECT_EQ(mesh->boneWeights()[1].boneIndex0, 1);

    auto* copy = Instantiate(AssetDatabase::LoadPrefab("models/Ape.glb"));
    auto* renderer = copy->transform()->Find("Body")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    // A skinned node keeps its mesh in the renderer itself and so needs no MeshFilter.
    EXPECT_FALSE(renderer->GetComponent<MeshFilter>());
    EXPECT_EQ(renderer->sharedMesh, mesh);
    ASSERT_EQ(renderer->bones.size(), 2u);
    // The bones must be transforms of the instantiated copy. If they still pointed into the
    // prefab, moving the copy's joints would not bend its mesh.
    EXPECT_EQ(renderer->bones[0].Get(), copy->transform()->Find("Hip"));
    EXPECT_EQ(renderer->bones[1].Get(), copy->transform()->Find("Hip/Knee"));
    EXPECT_EQ(renderer->rootBone.Get(), copy->transform()->Find("Hip"));
    // Bound, each joint's pose times its bind pose leaves the mesh where it is.
    ASSERT_EQ(mesh->bindposes().size(), 2u);
    for (size_t b = 0; b < 2; ++b) {
        // The product is the identity only if the joint transforms and the bind poses were
        // mirrored alike. The copy stands where it was instantiated, so no other movement enters
        // the product.
        const Matrix4x4 m = renderer->bones[b]->localToWorldMatrix() * mesh->bindposes()[b];
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], Matrix4x4::identity[k], 1e-5f) << "bone " << b << " entry " << k;
    }

    WriteBytes("models/Bad.glb", Skinned(5).Glb());
    EXPECT_FALSE(RenderAssets::LoadMesh("models/Bad.glb", error));
    EXPECT_NE(error.find("mesh 'Body': joint 5 is not among the 2 of skin 'Legs'"), std::string::npos) << error;
}

// A file whose parts are used while some are broken, or a file that can't be read at all.
struct BadCase {
    const char* what;
    std::function<void(ModelTest&)> write;
    std::string asked; // a mesh path, or "material:" + a material path
    // Only a part of the message has to match, so the text around it may vary.
    std::string error;
    // Left empty when the whole file is refused or absent, which skips the second load.
    std::string stillLoads; // a mesh of the same file that loads anyway
};

GltfWriter TwoMeshes() {
    GltfWriter w = Triangle("Good");
    // Bad is a copy that names the same accessors as Good, so an edit to its own entries leaves
    // Good intact.
    auto bad = w.doc["meshes"][0];
    bad["name"] = "Bad";
    w.Add("meshes", bad);
    return w;
}

GltfWriter WithBadMesh(const std::function<void(GltfWriter&, nlohmann::json& primitive)>& edit) {
    GltfWriter w = TwoMeshes();
    // The edit gets the writer as well, so that it can add accessors. It should not add meshes,
    // since that could move the array the primitive reference points into.
    edit(w, w.doc["meshes"][1]["primitives"][0]);
    return w;
}

TEST_F(ModelTest, BadFilesAndPartsAreReportedWhileTheRestOfTheFileLoads) {
    const std::vector<BadCase> cases = {
        {"a missing file", [](ModelTest&) {}, "models/None.glb", "models/None.glb: cannot be opened", ""},
        {"not JSON", [](ModelTest& t) { t.WriteText("models/X.gltf", "{\"asset\": "); }, "models/X.gltf",
         "models/X.gltf: [json.exception.parse_error", ""},
        {"a .glb without its header", [](ModelTest& t) { t.WriteText("models/X.glb", Triangle().Gltf()); }, "models/X.glb",
         "not a binary glTF file", ""},
        {"a truncated .glb",
         [](ModelTest& t) {
             auto bytes = Triangle().Glb();
             // The header still states the full length, so the file is now 20 bytes shorter than
             // it claims.
             bytes.resize(bytes.size() - 20);
             t.WriteFile("models/X.glb", bytes);
         },
         "models/X.glb", "models/X.glb: Invalid glTF binary", ""},
        {"an accessor past its buffer",
         [](ModelTest& t) {
             auto w = WithBadMesh([](GltfWriter& w, nlohmann::json& p) {
                 // Three vectors of three floats take 36 bytes, so reading from byte 8 would need
                 // 44. The new accessor is number 4 because the triangle already has 0 to 3.
                 p["attributes"]["POSITION"] = w.Add("accessors", {{"bufferView", 0}, {"byteOffset", 8}, {"componentType", 5126},
                                                                   {"count", 3}, {"type", "VEC3"}});
             });
             t.WriteText("models/X.gltf", w.Gltf());
         },
         "models/X.gltf#Bad", "mesh 'Bad': primitive 0: POSITION: accessor 4 reaches past the end of its buffer",
         "models/X.gltf#Good"},
        {"an accessor not in the file",
         [](ModelTest& t) {
             t.WriteText("models/X.gltf", WithBadMesh([](GltfWriter&, nlohmann::json& p) { p["attributes"]["NORMAL"] = 40; }).Gltf());
         },
         "models/X.gltf#Bad", "NORMAL: accessor 40 is not in the file", "models/X.gltf#Good"},
        {"an index naming no vertex",
         [](ModelTest& t) {
             // The three vertices are numbered 0 to 2, so 3 is the first index that names none.
             auto w = WithBadMesh([](GltfWriter& w, nlohmann::json& p) { p["indices"] = w.Indices(std::vector<std::uint8_t>{0, 1, 3}); });
             t.WriteFile("models/X.glb", w.Glb());
         },
         "models/X.glb#Bad", "index 3 names no vertex (the primitive has 3)", "models/X.glb#Good"},
        {"lines",
         [](ModelTest& t) {
             t.WriteText("models/X.gltf", WithBadMesh([](GltfWriter&, nlohmann::json& p) { p["mode"] = 1; }).Gltf());
         },
         "models/X.gltf#Bad", "only triangles are drawn", "models/X.gltf#Good"},
        {"a material not in the file",
         [](ModelTest& t) {
             t.WriteText("models/X.gltf", WithBadMesh([](GltfWriter&, nlohmann::json& p) { p["material"] = 7; }).Gltf());
         },
         "models/X.gltf#Bad", "mesh 'Bad': a primitive names material 7, which is not in the file", "models/X.gltf#Good"},
        {"a missing image file beside the model",
         [](ModelTest& t) {
             auto w = TwoMeshes();
             // The image is never written, so the material fails, while Good still loads because
             // it uses no material.
             w.Add("images", {{"uri", "rim.png"}});
             w.Add("textures", {{"source", 0}});
             w.Add("materials", {{"name", "Rim"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
             t.WriteText("models/X.gltf", w.Gltf());
         },
         "material:models/X.gltf#material:Rim", "models/X.gltf: material 'Rim': its base colour texture 'texture 0': image 0 ('rim.png') could not be read",
         "models/X.gltf#Good"},
        {"an image that is not one",
         [](ModelTest& t) {
             auto w = TwoMeshes();
             w.Texture({1, 2, 3, 4, 5, 6, 7, 8});
             w.Add("materials", {{"name", "Rim"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
             t.WriteFile("models/X.glb", w.Glb());
         },
         "material:models/X.glb#Rim", "image 0: not a PNG or JPEG image", "models/X.glb#Good"},
        {"an extension the file needs",
         [](ModelTest& t) {
             auto w = Triangle();
             // The braces make a JSON array with one name, and both lists receive it. A required
             // extension refuses the whole file, so no mesh is expected to load.
             w.doc["extensionsUsed"] = w.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"};
             t.WriteText("models/X.gltf", w.Gltf());
         },
         "models/X.gltf", "needs the glTF extension 'KHR_draco_mesh_compression', which is not supported", ""},
        {"a node that is its own ancestor",
         [](ModelTest& t) {
             auto w = Triangle();
             // Nodes 0 and 1 name each other as children. The file is refused even though only a
             // mesh is asked for.
             w.Add("nodes", {{"children", {1}}});
             w.Add("nodes", {{"children", {0}}});
             t.WriteText("models/X.gltf", w.Gltf());
         },
         "models/X.gltf", "is its own ancestor", ""},
        {"a mesh the file has not",
         [](ModelTest& t) { t.WriteText("models/X.gltf", TwoMeshes().Gltf()); }, "models/X.gltf#Nope",
         "models/X.gltf: has no mesh named 'Nope' (its meshes: Good, Bad)", "models/X.gltf#1"},
        {"a material where a mesh is wanted",
         [](ModelTest& t) { t.WriteText("models/X.gltf", Wheel().Gltf()); }, "models/X.gltf#material:Rim",
         "'material:Rim' names a material where a mesh is wanted", "models/X.gltf#mesh:Wheel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the same file names, so a file left by an earlier case could otherwise
        // be loaded in a later one.
        std::filesystem::remove_all(folder.path() / "models");
        c.write(*this);
        std::string error;
        // Searching backwards from position 0 tests for a prefix. Its nine characters are then cut
        // off, while a second "material:" after the # stays part of the path.
        const bool material = c.asked.rfind("material:", 0) == 0;
        const bool loaded = material ? bool(RenderAssets::LoadMaterial(c.asked.substr(9), error))
                                     : bool(RenderAssets::LoadMesh(c.asked, error));
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (!c.stillLoads.empty()) {
            EXPECT_TRUE(RenderAssets::LoadMesh(c.stillLoads, error)) << error;
        }
    }
}

TEST_F(ModelTest, BuffersAndImagesBesideTheModelLoadFromTheContentFolderOnly) {
    // The content root is a subfolder here, so that a file can lie outside it and still be in the
    // test folder. Writes therefore start with "content/", while loads do not.
    testkit::ScopedContentRoot content{(folder.path() / "content").string()};
    GltfWriter w = Triangle();
    w.doc["meshes"][0]["primitives"][0]["material"] = 0;
    // The address is relative to the model and percent-encoded: it leads from content/models to
    // content/textures, and %20 stands for the space in the file name.
    w.Add("images", {{"uri", "../textures/rim%20paint.png"}});
    w.Add("textures", {{"source", 0}});
    w.Add("materials", {{"name", "Rim"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    WriteBytes("content/models/Wheel.bin", w.bin);
    WriteBytes("content/textures/rim paint.png", CheckerPng());
    Write("content/models/Wheel.gltf", w.GltfWithBuffer("Wheel.bin"));
    std::string error;
    EXPECT_TRUE(RenderAssets::LoadMesh("models/Wheel.gltf", error)) << error;
    auto rim = RenderAssets::LoadMaterial("models/Wheel.gltf#Rim", error);
    ASSERT_TRUE(rim) << error;
    ASSERT_TRUE(rim->mainTexture());
    EXPECT_EQ(rim->mainTexture()->width, 2);

    // A file outside the content folder is not read, though it is there.
    WriteBytes("outside.bin", w.bin);
    // From content/models, two steps up lead to the test folder, where outside.bin was just
    // written, so the refusal comes from its place and not from its absence.
    Write("content/models/Out.gltf", w.GltfWithBuffer("../../outside.bin"));
    EXPECT_FALSE(RenderAssets::LoadMesh("models/Out.gltf", error));
    EXPECT_NE(error.find("models/Out.gltf: File not found : ../../outside.bin"), std::string::npos) << error;
}

TEST_F(ModelTest, APrefabWithABrokenPartLogsItAndBuildsTheRest) {
    auto w = TwoMeshes();
    // Two faults go into one file: the second mesh gets a position accessor that does not exist,
    // and the first a material whose image is missing.
    w.doc["meshes"][1]["primitives"][0]["attributes"]["POSITION"] = 99;
    w.doc["meshes"][0]["primitives"][0]["material"] = 0;
    w.Add("images", {{"uri", "gone.png"}});
    w.Add("textures", {{"source", 0}});
    w.Add("materials", {{"name", "Rim"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    WriteBytes("models/X.glb", w.Glb());
    auto* prefab = AssetDatabase::LoadPrefab("models/X.glb");
    ASSERT_TRUE(prefab);
    // No nodes are added to this file, yet each mesh gets a child of its own, in the order of the
    // file: Good is 0 and Bad is 1.
    ASSERT_EQ(prefab->transform()->childCount(), 2);
    auto* good = prefab->transform()->GetChild(0)->GetComponent<MeshRenderer>();
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->GetComponent<MeshFilter>()->sharedMesh);
    // The failed material leaves a null entry instead of shortening the list, so the slot still
    // lines up with its submesh.
    EXPECT_EQ(good->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{nullptr})) << "drawn with the default look";
    // The broken mesh still gets its object and MeshFilter, and only the mesh inside is null.
    EXPECT_FALSE(prefab->transform()->GetChild(1)->GetComponent<MeshFilter>()->sharedMesh);
    // LoadPrefab takes no error string, so the two faults are looked for in the log.
    EXPECT_TRUE(LoggedError("models/X.glb: mesh 'Bad': primitive 0: POSITION: accessor 99 is not in the file"));
    EXPECT_TRUE(LoggedError("image 0 ('gone.png') could not be read"));
}

} // namespace
