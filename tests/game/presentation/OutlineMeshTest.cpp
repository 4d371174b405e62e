// The outline: smoothed normals written once per mesh into UV channel 3, the mask and fill
// appended to and taken off the renderers, and the styles and z-tests the materials get.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/effects/ParticleSystemRenderer.h"
#include "game/presentation/OutlineMesh.h"
#include "game/presentation/PresentationRegistration.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::render;
using Orvane::Presentation::OutlineMesh;
using Orvane::Presentation::OutlineMeshConfig;
using Mode = OutlineMesh::Mode;

// Exercises the outline on small scene objects and reads the result back from meshes, material
// lists and material values. A test builds an inactive object through Outlined, adds the
// component, sets its fields and only then activates it, because waking loads the materials,
// gathers the renderers and smooths the mesh. The component is switched off before that, so
// SetEnabled alone decides when the materials go on or come off. Style changes are read after a
// frame has run.
class OutlineMeshTest : public testkit::WorldFixture {
protected:
    OutlineMeshTest() { Orvane::Presentation::RegisterPresentationTypes(); }

    // An inactive object with a mesh renderer, ready for an outline to wake on.
    GameObject* Outlined(const char* name, std::shared_ptr<Mesh> mesh, int materials = 1) {
        // Created inactive so that a test can still fill in bakes or switch the outline off before
        // it wakes.
        auto* go = GameObject::Create(name, false);
        // The mesh is held by pointer and not copied, so two objects built from one pointer share
        // it, which the smoothed-once test depends on.
        go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        std::vector<std::shared_ptr<Material>> list;
        // One material per slot; the count matters only to the sub-mesh test, which compares it
        // with the number of sub-meshes.
        for (int i = 0; i < materials; ++i) list.push_back(std::make_shared<Material>("Standard"));
        go->AddComponent<MeshRenderer>()->SetSharedMaterials(list);
        return go;
    }
    // An empty slot gives an empty string and not a gap, so positions in the result match the
    // renderer's slots.
    static std::vector<std::string> Names(const Renderer& r) {
        std::vector<std::string> out;
        for (auto& m : r.sharedMaterials()) out.push_back(m ? m->name : "");
        return out;
    }
};

// Checks the averaging by hand-made vertices first: (0,1,0) and (1,0,0) add up to (1,1,0), which
// normalizes to (k,k,0) with k about 0.707. Opposite normals add up to zero and must stay the zero
// vector, and a lone vertex keeps its own normal.
TEST_F(OutlineMeshTest, SmoothingSharesOneNormalAmongVerticesAtAPosition) {
    auto mesh = std::make_shared<Mesh>();
    // Two at one corner facing up and right, two at another facing apart, one alone.
    mesh->SetVertices({Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    mesh->SetNormals({Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(0, -1, 0)});
    const auto smoothed = OutlineMesh::SmoothNormals(*mesh);
    const float k = 1.0f / std::sqrt(2.0f);
    const Vector3 expected[] = {Vector3(k, k, 0), Vector3(k, k, 0), Vector3(), Vector3(), Vector3(0, -1, 0)};
    ASSERT_EQ(smoothed.size(), 5u);
    // A NaN from normalizing the zero sum would fail here too, since no comparison with NaN is
    // true.
    for (size_t i = 0; i < 5; ++i) EXPECT_LT(Vector3::Distance(smoothed[i], expected[i]), 1e-5f) << "vertex " << i;

    // A cube's corners: three faces' normals meet along the diagonal.
    auto cube = Mesh::CreatePrimitive(PrimitiveType::Cube);
    // The signs differ from corner to corner, so the absolute value is compared: each component is
    // 1/sqrt(3), about 0.577.
    for (const Vector3& n : OutlineMesh::SmoothNormals(*cube)) {
        EXPECT_NEAR(std::fabs(n.x), 1 / std::sqrt(3.0f), 1e-5f);
        EXPECT_NEAR(n.magnitude(), 1, 1e-5f);
    }
}

// Runs one outline through defaults, looking state and all rows of the table, so each step must
// overwrite what the one before left in the same two materials.
TEST_F(OutlineMeshTest, ModesStylesAndConfigSetTheMaterials) {
    struct Row {
        Mode mode;
        int mask, fill;
        // False where the mode must force the fill's width to 0 although the config asks for 6.
        bool width;
    };
    const Row table[] = {{Mode::OutlineAll, 8, 8, true},
                         {Mode::OutlineVisible, 8, 4, true},
                         {Mode::OutlineHidden, 8, 5, true},
                         {Mode::OutlineAndSilhouette, 4, 8, true},
                         {Mode::SilhouetteOnly, 4, 5, false}};
    auto* go = Outlined("Crate", Mesh::CreatePrimitive(PrimitiveType::Cube));
    auto* outline = go->AddComponent<OutlineMesh>();
    outline->SetEnabled(false);
    go->SetActive(true);
    // The component is still disabled here, so this also shows that the materials come with waking
    // and not with enabling.
    ASSERT_TRUE(outline->outlineMaskMaterial && outline->outlineFillMaterial) << "the outline materials load";
    EXPECT_EQ(outline->outlineMaskMaterial->name, "OutlineMask (Instance)");
    EXPECT_EQ(outline->outlineFillMaterial->name, "OutlineFill (Instance)");
    // These references are used to the end of the test, so the outline has to go on writing to the
    // same two materials.
    Material& mask = *outline->outlineMaskMaterial;
    Material& fill = *outline->outlineFillMaterial;
    outline->SetEnabled(true); // restyled in the frames it is shown

    // Without a config: OutlineAll, white 9 when looking, yellow 3 for interest.
    Frames(1);
    EXPECT_EQ(fill.GetColor("_OutlineColor"), Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1));
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 3);
    outline->SetIsLooking(true);
    Frames(1);
    EXPECT_EQ(fill.GetColor("_OutlineColor"), Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), 9);
    EXPECT_EQ(mask.GetInt("_ZTest"), 8);
    EXPECT_EQ(fill.GetInt("_ZTest"), 8);
    // The same value again rewrites nothing.
    fill.SetFloat("_OutlineWidth", -1);
    outline->SetIsLooking(true);
    Frames(1);
    // The -1 is a marker: had the unchanged looking state restyled the fill, the width would be
    // back at 9.
    EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), -1);

    // Only the looking colour and width are set, because the outline is still in its looking state
    // from the steps above.
    auto config = std::make_unique<OutlineMeshConfig>();
    config->lookingOutlineColor = Color(0, 1, 0, 1);
    config->lookingOutlineWidth = 6;
    outline->config = config.get();
    for (const Row& row : table) {
        SCOPED_TRACE(int(row.mode));
        outline->SetOutlineMode(row.mode);
        EXPECT_EQ(config->outlineMode, row.mode) << "written into the shared config";
        Frames(1);
        EXPECT_EQ(mask.GetInt("_ZTest"), row.mask);
        EXPECT_EQ(fill.GetInt("_ZTest"), row.fill);
        EXPECT_FLOAT_EQ(fill.GetFloat("_OutlineWidth"), row.width ? 6.0f : 0.0f);
        EXPECT_EQ(fill.GetColor("_OutlineColor"), Color(0, 1, 0, 1));
    }
    // The config dies with this test body while the outline lives on until the fixture is torn
    // down, so the raw pointer is cleared first.
    outline->config = nullptr;
}

// Follows the material lists through enable, disable, a renderer that arrives late and one that is
// destroyed while the outline is shown.
TEST_F(OutlineMeshTest, EnablingAppendsTheMaskAndFillAndDisablingTakesThemOff) {
    auto* go = Outlined("Console", Mesh::CreatePrimitive(PrimitiveType::Cube));
    auto* child = GameObject::Create("Panel");
    child->transform()->SetParent(go->transform());
    child->AddComponent<MeshFilter>()->sharedMesh = Mesh::CreatePrimitive(PrimitiveType::Sphere);
    auto* panel = child->AddComponent<MeshRenderer>();
    panel->SetSharedMaterial(std::make_shared<Material>("Standard"));
    // Asking for material() gives the renderer its own copy of the shared one, and the new name
    // goes on that copy; IsOwnMaterial checks later that appending did not lose this ownership.
    panel->material()->name = "Paint";
    auto* sparks = GameObject::Create("Sparks");
    sparks->transform()->SetParent(go->transform());
    sparks->AddComponent<ParticleSystemRenderer>();
    auto* outline = go->AddComponent<OutlineMesh>();
    outline->SetEnabled(false);
    go->SetActive(true);
    // The two are the console's own renderer and the panel's.
    ASSERT_EQ(outline->renderers.size(), 2u) << "particle renderers are left out";

    outline->SetEnabled(true);
    // The order is part of the check: existing materials keep their slots, then mask, then fill.
    const std::vector<std::string> shown{"Paint", "OutlineMask (Instance)", "OutlineFill (Instance)"};
    EXPECT_EQ(Names(*panel), shown);
    EXPECT_TRUE(panel->IsOwnMaterial(0)) << "the renderer's own material stays its own";
    outline->SetEnabled(false);
    EXPECT_EQ(Names(*panel), std::vector<std::string>{"Paint"});

    // A renderer added while shown is not outlined until the outline is enabled again.
    outline->SetEnabled(true);
    auto* late = GameObject::Create("Late");
    late->transform()->SetParent(go->transform());
    late->AddComponent<MeshFilter>()->sharedMesh = Mesh::CreatePrimitive(PrimitiveType::Cube);
    auto* lateRenderer = late->AddComponent<MeshRenderer>();
    lateRenderer->SetSharedMaterial(std::make_shared<Material>("Standard"));
    outline->SetRenderersDirty();
    // Marking the list dirty does not touch materials by itself; the late renderer still has just
    // its own one.
    EXPECT_EQ(lateRenderer->sharedMaterials().size(), 1u);
    outline->SetEnabled(false);
    outline->SetEnabled(true);
    // Its own material plus mask and fill, now that enabling has gathered the renderers again.
    EXPECT_EQ(lateRenderer->sharedMaterials().size(), 3u);

    // Taken off one renderer that then leaves: a later disable touches only those still listed.
    outline->RemoveOutlineMaterialsFromRenderer(panel);
    EXPECT_EQ(Names(*panel), std::vector<std::string>{"Paint"});
    outline->SetRenderersDirty();
    // This destroys the panel's renderer as well, so the panel pointer must not be used below this
    // line.
    Object::DestroyImmediate(child);
    outline->SetEnabled(false);
    EXPECT_EQ(lateRenderer->sharedMaterials().size(), 1u);
}

// Smoothing happens on waking, even with the component disabled, so the order of activation
// decides which outline writes to a shared mesh.
TEST_F(OutlineMeshTest, AMeshIsSmoothedOnceByTheFirstOutlineAndBakesAreCheckedAgainstIt) {
    auto shared = Mesh::CreatePrimitive(PrimitiveType::Cube);
    auto* first = Outlined("First", shared);
    first->AddComponent<OutlineMesh>()->SetEnabled(false);
    auto* second = Outlined("Second", shared);
    auto* late = second->AddComponent<OutlineMesh>();
    late->SetEnabled(false);
    // The second one brings a bake of its own; the mesh was smoothed already.
    late->bakeKeys = {shared};
    // The length fits the mesh, so this bake is not refused for its size; it stays unused only
    // because the channel is already filled.
    late->bakeValues = {OutlineMesh::ListVector3{std::vector<Vector3>(size_t(shared->vertexCount()), Vector3::up)}};
    // First has to wake before Second, or the bake of up vectors would reach the mesh first.
    first->SetActive(true);
    second->SetActive(true);
    ASSERT_EQ(shared->GetUVs(3).size(), size_t(shared->vertexCount()));
    // The second outline's bake would have left x at 0 instead of about 0.577.
    EXPECT_NEAR(std::fabs(shared->GetUVs(3)[0].x), 1 / std::sqrt(3.0f), 1e-5f) << "written once, by the first";

    // A bake whose length no longer matches is computed again, with a warning.
    auto other = Mesh::CreatePrimitive(PrimitiveType::Cube);
    auto* stale = Outlined("Stale", other);
    auto* outline = stale->AddComponent<OutlineMesh>();
    outline->SetEnabled(false);
    outline->bakeKeys = {other};
    // One normal for a whole cube, so the length check must reject it.
    outline->bakeValues = {OutlineMesh::ListVector3{{Vector3::up}}};
    stale->SetActive(true);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Rebaking smooth normals for: Stale"));
    EXPECT_NEAR(std::fabs(other->GetUVs(3)[0].y), 1 / std::sqrt(3.0f), 1e-5f);

    // The editor's bake, then dropped when precomputing is switched off.
    outline->precomputeOutline = true;
    // Emptied so that the entry found after OnValidate can only come from the bake it makes.
    outline->bakeKeys.clear();
    outline->bakeValues.clear();
    outline->OnValidate();
    // Keys and values are parallel lists: entry 0 of one is the mesh, entry 0 of the other its
    // normals, one per vertex.
    ASSERT_EQ(outline->bakeKeys.size(), 1u);
    EXPECT_EQ(outline->bakeValues[0].data.size(), size_t(other->vertexCount()));
    outline->precomputeOutline = false;
    outline->OnValidate();
    EXPECT_TRUE(outline->bakeKeys.empty());
}

// With three materials for three sub-meshes a fourth sub-mesh holding all triangles is added; with
// two materials the mesh keeps its three.
TEST_F(OutlineMeshTest, SubMeshesAreCombinedOnlyWhereEveryOneHasAMaterial) {
    auto threeOf = [] {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
        for (int s = 0; s < 3; ++s) mesh->SetTriangles({0, 1, 2}, s);
        return mesh;
    };
    struct Case {
        int materials, subMeshesAfter;
    };
    for (const Case c : {Case{3, 4}, Case{2, 3}}) {
        // Combining changes the mesh itself, so each case needs a fresh one.
        auto mesh = threeOf();
        auto* go = Outlined("Split", mesh, c.materials);
        go->AddComponent<OutlineMesh>()->SetEnabled(false);
        go->SetActive(true);
        EXPECT_EQ(mesh->subMeshCount(), c.subMeshesAfter) << c.materials << " materials";
        if (c.subMeshesAfter == 4) {
            // Three sub-meshes of one triangle each give 3 x 3 = 9 indices. The index 3 exists
            // only in the combined case, hence the condition around it.
            EXPECT_EQ(mesh->GetTriangles(3).size(), 9u) << "every triangle";
        }
    }

    // A skinned mesh keeps its own normals for the fill: channel 3 is zero.
    auto* body = GameObject::Create("Body", false);
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    // The mesh sits on the renderer itself here, with no mesh filter, so the outline has to find
    // it by another path than in the tests above.
    skinned->sharedMesh = Mesh::CreatePrimitive(PrimitiveType::Cube);
    body->AddComponent<OutlineMesh>()->SetEnabled(false);
    body->SetActive(true);
    const auto& zero = skinned->sharedMesh->GetUVs(3);
    ASSERT_EQ(zero.size(), size_t(skinned->sharedMesh->vertexCount()));
    for (const Vector4& v : zero) EXPECT_EQ(v, Vector4());
}

} // namespace
