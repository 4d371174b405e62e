/*
 * Checks that collider and rigidbody settings survive being copied with Instantiate and being read
 * from or written to JSON through ReflectedOf. Each test sets fields one of these ways and
 * compares the getters. Where the shape matters, it also casts a ray downwards to show that the
 * physics world holds the same shape. Layer names are static state of LayerMask, so they are reset
 * before each test.
 */
#include "PhysicsFixture.h"

#include "engine/core/Instantiate.h"
#include "engine/core/FieldJson.h"

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {
class Fields : public PhysicsFixture {
protected:
    // The test's own naming, not the project's.
    void SetUp() override {
        LayerMask::ResetLayerNames();
        LayerMask::SetLayerName(8, "Pickupable");
    }
};
} // namespace

TEST_F(Fields, CopiesKeepTheShapeTheBodyAndTheMesh) {
    auto* box = Box("Crate", {0, 5, 0}, {1, 2, 3});
    box->SetExcludeLayers(LayerMask::GetMask("Pickupable"));
    auto* rb = Body(box);
    rb->SetMass(4);
    rb->SetUseGravity(false);
    auto* mesh = Floor("Floor", 0, 5);
    auto* boxCopy = Instantiate(box->gameObject())->GetComponent<BoxCollider>();
    ExpectNear(boxCopy->size(), {1, 2, 3}, 0);
    EXPECT_EQ(boxCopy->excludeLayers().value, 1 << 8);
    auto* rbCopy = boxCopy->GetComponent<Rigidbody>();
    EXPECT_EQ(rbCopy->mass(), 4.0f);
    EXPECT_FALSE(rbCopy->useGravity());
    auto* meshCopy = Instantiate(mesh->gameObject())->GetComponent<MeshCollider>();
    // Compares pointers: the copy shares the original's collision mesh instead of getting its own.
    EXPECT_EQ(meshCopy->sharedMesh(), mesh->sharedMesh());
    // The copies are in the physics world as they are.
    Object::DestroyImmediate(mesh->gameObject());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, ~0));
    EXPECT_EQ(hit.collider.Get(), box); // lower id of the two crates at the same spot
    // At x = 3, z = 3 the ray passes beside both crates, which reach only 0.5 in x and 1.5 in z.
    // The original floor is destroyed by now, so the hit can only be the copy.
    ASSERT_TRUE(Physics::Raycast({3, 10, 3}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider.Get(), meshCopy);
}

TEST_F(Fields, LayerMasksReadAsNumbersOrNames) {
    auto* box = Box("Crate", {0, 0, 0}, {1, 1, 1});
    ReadContext ctx("test.json");
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*box), {{"excludeLayers", {"Pickupable", "Default"}}, {"size", {2, 2, 2}}}, ctx));
    // Listed names are combined: Pickupable is bit 8 (256) and Default is bit 0 (1), giving 257.
    EXPECT_EQ(box->excludeLayers().value, (1 << 8) | 1);
    ExpectNear(box->size(), {2, 2, 2}, 0);
    // A bare number is taken as the mask itself and replaces the old 257 instead of being added to
    // it.
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*box), nlohmann::json({{"excludeLayers", 4}}), ctx));
    EXPECT_EQ(box->excludeLayers().value, 4);
    log.Clear();
    // An unknown name fails the read, counts one error in ctx and leaves the field at 4.
    EXPECT_FALSE(FieldsFromJson(ReflectedOf(*box), nlohmann::json({{"excludeLayers", {"Nowhere"}}}), ctx));
    EXPECT_EQ(box->excludeLayers().value, 4);
    EXPECT_EQ(ctx.errorCount(), 1);
}

TEST_F(Fields, MeshCollidersTakeRenderMeshesNamedInContent) {
    auto* go = GameObject::Create("Crate");
    go->SetActive(false); // as the content loader does: fields first, then the object goes live
    auto* collider = go->AddComponent<MeshCollider>();
    ReadContext ctx("test.json");
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*collider), nlohmann::json({{"sharedMesh", {{"primitive", "Cube"}}}}), ctx));
    go->SetActive(true);
    ASSERT_TRUE(collider->sharedMesh());
    // Six faces of two triangles each.
    EXPECT_EQ(collider->sharedMesh()->triangleCount(), 12);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
    // The object was never moved, so the top face of the unit cube lies half a side above the
    // origin.
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4);

    // The same render mesh gives the same collision mesh; it is written back as it was named.
    auto* twin = GameObject::Create("Twin")->AddComponent<MeshCollider>();
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*twin), nlohmann::json({{"sharedMesh", {{"primitive", "Cube"}}}}), ctx));
    EXPECT_EQ(twin->sharedMesh(), collider->sharedMesh());
    WriteContext write;
    EXPECT_EQ(FieldsToJson(ReflectedOf(*twin), write)["sharedMesh"], nlohmann::json({{"primitive", "Cube"}}));

    log.Clear();
    // A primitive that cannot be resolved fails the read, and the collider keeps the mesh it had.
    EXPECT_FALSE(FieldsFromJson(ReflectedOf(*twin), nlohmann::json({{"sharedMesh", {{"primitive", "Cone"}}}}), ctx));
    EXPECT_EQ(twin->sharedMesh(), collider->sharedMesh());
}
