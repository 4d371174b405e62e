/*
 * Covers renderers built in code: which material a slot holds, which property values apply to it,
 * where the bounds lie and which cameras include the renderer. A slot keeps its shared material
 * until material() or materials() is read, which puts a copy in its place, while property blocks
 * override values without touching the material. Visibility combines the state of the renderer and
 * its object with the camera's culling mask, so those tests change one condition at a time.
 */
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::render;
using Materials = std::vector<std::shared_ptr<Material>>;

class RendererTest : public testkit::WorldFixture {};

TEST_F(RendererTest, ReadingMaterialsCopiesSharedOnesOnceAndLeavesTheSharedOnesAlone) {
    auto hull = std::make_shared<Material>("Standard");
    hull->name = "Hull";
    hull->SetFloat("_Dissolve", 0.25f);
    auto glass = std::make_shared<Material>("Standard");
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials({hull, glass});
    b->SetSharedMaterials({hull, glass});

    EXPECT_EQ(a->sharedMaterial(), hull); // reading the shared one copies nothing
    // The first read copies the shared material into slot 0, with its values and a marked name.
    // Later reads return that same copy.
    auto own = a->material();
    ASSERT_NE(own, hull);
    EXPECT_EQ(own->name, "Hull (Instance)");
    EXPECT_FLOAT_EQ(own->GetFloat("_Dissolve"), 0.25f);
    EXPECT_EQ(a->material(), own); // once
    own->SetFloat("_Dissolve", 1.0f);
    EXPECT_FLOAT_EQ(hull->GetFloat("_Dissolve"), 0.25f);
    // Copying is per renderer: b was given the same two materials and still holds the originals.
    EXPECT_EQ(b->sharedMaterials(), (Materials{hull, glass}));

    // materials copies only the slots that are not this renderer's own yet.
    auto all = a->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], own);
    EXPECT_NE(all[1], glass);
    // The copies have taken over the slots, so sharedMaterials() now returns them and not hull and
    // glass.
    EXPECT_EQ(a->sharedMaterials(), all);

    // Assigning shared materials gives up the copies; assigned own ones are used as they are.
    a->SetSharedMaterials({hull});
    EXPECT_FALSE(a->IsOwnMaterial(0));
    a->SetMaterials({glass});
    EXPECT_EQ(a->material(), glass);
    // An empty list is allowed, and material() then answers null.
    a->SetSharedMaterials({});
    EXPECT_EQ(a->material(), nullptr);
}

TEST_F(RendererTest, PropertyBlocksOverrideMaterialsPerSlotThenPerRendererThenGlobals) {
    auto m = std::make_shared<Material>("Skin");
    m->SetFloat("_Fur", 0.5f);
    m->SetColor("_Color_Override", Color::red);
    auto* r = GameObject::Create("ape")->AddComponent<SkinnedMeshRenderer>();
    // Both slots hold the same material, so a difference between them can only come from the
    // property blocks.
    r->SetSharedMaterials({m, m});
    Shader::SetGlobalFloat("_FlickerAmount", 0.75f);

    EXPECT_FALSE(r->HasPropertyBlock());
    MaterialPropertyBlock all;
    all.SetFloat("_Fur", 0.9f);
    r->SetPropertyBlock(all);
    MaterialPropertyBlock second;
    second.SetColor("_Color_Override", Color::blue);
    r->SetPropertyBlock(second, 1);

    EXPECT_TRUE(r->HasPropertyBlock());
    // Slot 0 has no block of its own. The renderer's block gives 0.9 in place of the material's
    // 0.5, and since that block has no colour, the material's red remains. Slot 1 takes blue from
    // its own block.
    EXPECT_FLOAT_EQ(r->EffectiveFloat(0, "_Fur"), 0.9f);
    EXPECT_EQ(r->EffectiveColor(0, "_Color_Override"), Color::red);
    EXPECT_EQ(r->EffectiveColor(1, "_Color_Override"), Color::blue);
    // Neither the blocks nor the material set this property, so the lookup ends at the global
    // value.
    EXPECT_FLOAT_EQ(r->EffectiveFloat(1, "_FlickerAmount"), 0.75f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Fur"), 0.5f); // no material was copied or changed
    EXPECT_FALSE(r->IsOwnMaterial(0));

    MaterialPropertyBlock read;
    r->GetPropertyBlock(read, 1);
    EXPECT_TRUE(read.HasProperty("_Color_Override"));
    // Reading replaces what the block held from slot 1. Slot 0 comes back empty because the block
    // set for the whole renderer is not reported for a single slot.
    r->GetPropertyBlock(read, 0);
    EXPECT_TRUE(read.isEmpty());
    all.Clear();
    // Setting an empty block counts as removing it, both for the whole renderer and for slot 1.
    r->SetPropertyBlock(all);
    r->SetPropertyBlock(all, 1);
    EXPECT_FALSE(r->HasPropertyBlock());
}

TEST_F(RendererTest, PropertyIdsAreStablePerNameAndServeMaterialsAndGlobals) {
    int id = Shader::PropertyToID("_CrackDamage");
    EXPECT_NE(id, 0);
    EXPECT_EQ(Shader::PropertyToID("_CrackDamage"), id);
    EXPECT_NE(Shader::PropertyToID("_Other"), id);
    // A value set by id is found by name and the other way round, since both lead to the same
    // property.
    Shader::SetGlobalFloat(id, 0.4f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_CrackDamage"), 0.4f);
    Material m;
    m.SetFloat(id, 2.0f);
    EXPECT_TRUE(m.HasProperty("_CrackDamage"));
    EXPECT_FLOAT_EQ(m.GetFloat(id), 2.0f);
    // Asking for an id registers the name but does not give the material such a property.
    EXPECT_FALSE(m.HasProperty(Shader::PropertyToID("_Unset")));
    m.EnableKeyword("_EMISSION");
    // The copy has its own keyword set, so disabling one there leaves the source enabled.
    Material copy(m);
    copy.DisableKeyword("_EMISSION");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(copy.IsKeywordEnabled("_EMISSION"));
}

TEST_F(RendererTest, WorldBoundsFollowTheTransformAndTheMesh) {
    auto* go = GameObject::Create("crate");
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(PrimitiveType::Cube);
    auto* r = go->AddComponent<MeshRenderer>();
    go->transform()->SetPosition({10, 0, 0});
    go->transform()->SetLocalScale({2, 4, 2});
    // The unit cube has extents of 0.5, which the scale of 2, 4, 2 turns into 1, 2, 1 around the
    // object's position.
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 10, 1e-4);
    EXPECT_NEAR(b.extents.x, 1, 1e-4);
    EXPECT_NEAR(b.extents.y, 2, 1e-4);

    EXPECT_TRUE(r->isVisible());
    auto* camera = GameObject::Create("eye")->AddComponent<Camera>();
    // Every layer except 9, so moving the crate to layer 9 is enough to hide it from this camera.
    camera->cullingMask = ~(1 << 9);
    EXPECT_TRUE(r->IsVisibleTo(*camera));
    go->layer = 9;
    EXPECT_FALSE(r->IsVisibleTo(*camera));
    // Puts the layer back, so the next checks can fail only because of the flag and the active
    // state they change.
    go->layer = 0;
    r->forceRenderingOff = true;
    EXPECT_FALSE(r->isVisible());
    r->forceRenderingOff = false;
    go->SetActive(false);
    EXPECT_FALSE(r->isVisible());
}

TEST_F(RendererTest, CamerasLeaveOutTheHiddenLayerUnlessToldOtherwise) {
    // The project's layers (the content folder's tags-and-layers file).
    const int hidden = LayerMask::NameToLayer("Hidden");
    // Stops the test if the layer is unknown, because shifting by a negative index below would be
    // undefined.
    ASSERT_GE(hidden, 0);
    auto* go = GameObject::Create("crate");
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::SharedPrimitive(PrimitiveType::Cube);
    auto* r = go->AddComponent<MeshRenderer>();
    auto* camera = GameObject::Create("eye")->AddComponent<Camera>();
    EXPECT_EQ(camera->cullingMask.value, ~(1 << hidden));
    EXPECT_TRUE(r->IsVisibleTo(*camera));
    go->layer = hidden;
    EXPECT_FALSE(r->IsVisibleTo(*camera)) << "hidden objects are not drawn";

    ReadContext ctx("eye.prefab.json");
    // The list of layer names replaces the default mask and is not added to it. That brings Hidden
    // into view, but leaves out Pickupable, which the list does not name.
    ASSERT_TRUE(FieldsFromJson(ReflectedOf(*camera), {{"cullingMask", {"Default", "Hidden"}}}, ctx));
    EXPECT_TRUE(r->IsVisibleTo(*camera)) << "a camera authored to see the layer does";
    go->layer = LayerMask::NameToLayer("Pickupable");
    EXPECT_FALSE(r->IsVisibleTo(*camera));
}

TEST_F(RendererTest, SpriteBoundsUseThePivotAndPixelsPerUnit) {
    auto texture = std::make_shared<Texture2D>(64, 32);
    auto* r = GameObject::Create("sign")->AddComponent<SpriteRenderer>();
    // 64 x 32 pixels at 32 per unit make 2 x 1 units, and the pivot {0, 0} puts the lower left
    // corner at the origin.
    r->sprite = Sprite::Create(texture, Rect(0, 0, 64, 32), {0, 0}, 32);
    Bounds b = r->localBounds();
    EXPECT_FLOAT_EQ(b.min().x, 0);
    EXPECT_FLOAT_EQ(b.max().x, 2);
    EXPECT_FLOAT_EQ(b.max().y, 1);
    // Flipping mirrors around the pivot, so the range 0 to 2 becomes -2 to 0.
    r->flipX = true;
    EXPECT_FLOAT_EQ(r->localBounds().min().x, -2);
}

TEST_F(RendererTest, LineWidthFollowsTheCurveTimesTheMultiplier) {
    auto* line = GameObject::Create("rope")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {4, 0, 0}});
    // The width runs from 1 to 3 and is then halved by the multiplier: 0.5 at the start, 2 x 0.5 =
    // 1 in the middle and 1.5 at the end.
    line->SetWidths(1.0f, 3.0f);
    line->widthMultiplier = 0.5f;
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->WidthAt(0), 0.5f);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(line->endWidth(), 1.5f);
    // The line lies flat along x, so its height comes from the width alone: half of the widest
    // 1.5.
    EXPECT_NEAR(line->localBounds().extents.y, 0.75f, 1e-5);
    // Growing the count adds points at the origin.
    line->SetPositionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3(0, 0, 0));
    line->SetPosition(2, {1, 2, 3});
    EXPECT_EQ(line->GetPositions()[2], Vector3(1, 2, 3));
    // With three points, index 3 is the first one past the end.
    EXPECT_THROW(line->GetPosition(3), IndexOutOfRangeException);
    EXPECT_THROW(line->SetPosition(-1, {}), IndexOutOfRangeException);
}

} // namespace
