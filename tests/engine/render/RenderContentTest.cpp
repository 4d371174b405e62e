/*
 * Loads materials, textures, sprites, meshes and prefabs from files the tests write themselves,
 * and checks the resulting objects and the messages for bad input. Within one world, loading a
 * path again gives the same object, so the tests compare pointers to prove sharing. The prefab
 * test follows references the whole way: from paths in JSON to shared assets on components, and
 * back to JSON through FieldToJson.
 */
#include "engine/core/FieldJson.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderContentFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using namespace engine::render;

class RenderContentTest : public render_tests::RenderContentFixture {
protected:
    // Writes a 32 x 16 texture, the size that the sprite rects in these tests are measured
    // against.
    void WriteIcons() {
        Texture2D t(32, 16);
        t.SetPixel(0, 0, Color::red);
        WriteBytes("textures/icons.png", t.EncodeToPNG());
    }
};

TEST_F(RenderContentTest, MaterialsLoadWithTheirPropertiesKeywordsAndTexturesOncePerWorld) {
    WriteIcons();
    // A bare number becomes a float property. The other kinds are wrapped in an object whose key
    // names the type, which is how an int can be told from a float. _Color and _MainTex are the
    // properties that color() and mainTexture() read.
    Write("materials/Hull.material.json", R"({"type": "material", "name": "Hull", "shader": "Standard",
        "renderQueue": 2000, "keywords": ["_EMISSION"],
        "properties": {"_HueShift": 0.5, "_Mode": {"int": 3}, "_Color": {"color": [1, 0, 0, 1]},
                       "_Tint": {"vector": [1, 2, 3, 4]}, "_MainTex": {"texture": "textures/icons.png"}}})");
    std::string error;
    auto m = RenderAssets::LoadMaterial("materials/Hull.material.json", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name, "Hull");
    EXPECT_EQ(m->shader(), "Standard");
    EXPECT_EQ(m->renderQueue, 2000);
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(m->GetFloat("_HueShift"), 0.5f);
    EXPECT_EQ(m->GetInt("_Mode"), 3);
    EXPECT_EQ(m->color(), Color::red);
    EXPECT_EQ(m->GetVector("_Tint"), Vector4(1, 2, 3, 4));
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width, 32);
    // The texture reached through the material and the one loaded directly are the same object, so
    // a texture is not decoded again for each user.
    EXPECT_EQ(m->mainTexture(), RenderAssets::LoadTexture("textures/icons.png", error));
    // The path is normalised before the lookup, so "./" does not lead to a second copy.
    EXPECT_EQ(RenderAssets::LoadMaterial("materials/./Hull.material.json", error), m);

    World other{"other"};
    {
        // Within this scope loads belong to the other world, which builds its own material from
        // the same file.
        World::Scope in(other);
        EXPECT_NE(RenderAssets::Load<Material>("materials/Hull.material.json"), m);
    }
    other.Shutdown();
}

TEST_F(RenderContentTest, BadContentIsReportedWithFileAndPlaceAndAnswersNull) {
    WriteIcons();
    // A bare property value has to be a number, so the string is rejected. The files after it
    // break one rule each: a missing texture, a wrong type, a rect 64 wide on a texture of 32, and
    // a triangle index of 5 with only three vertices.
    Write("bad/Prop.material.json", R"({"type": "material", "properties": {"_Blend": "high"}})");
    Write("bad/Tex.material.json", R"({"type": "material", "properties": {"_MainTex": {"texture": "missing.png"}}})");
    Write("bad/Wrong.material.json", R"({"type": "sprite"})");
    Write("bad/Rect.sprite.json", R"({"type": "sprite", "texture": "textures/icons.png", "rect": [0, 0, 64, 16]})");
    Write("bad/Tri.mesh.json", R"({"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "subMeshes": [[0, 1, 5]]})");
    WriteBytes("bad/junk.png", {1, 2, 3});
    struct Case {
        std::string what, error;
        bool loaded;
    };
    // One string per load, so that a message left by one case cannot satisfy the check of another.
    std::string e1, e2, e3, e4, e5, e6, e7;
    // The comma operator runs the load first and then yields the error string it filled, so the
    // case stores the finished message.
    const Case cases[] = {
        {"property", (RenderAssets::LoadMaterial("bad/Prop.material.json", e1), e1), false},
        {"texture", (RenderAssets::LoadMaterial("bad/Tex.material.json", e2), e2), false},
        {"type", (RenderAssets::LoadMaterial("bad/Wrong.material.json", e3), e3), false},
        {"rect", (RenderAssets::LoadSprite("bad/Rect.sprite.json", e4), e4), false},
        {"triangle", (RenderAssets::LoadMesh("bad/Tri.mesh.json", e5), e5), false},
        {"png", (RenderAssets::LoadTexture("bad/junk.png", e6), e6), false},
        {"escape", (RenderAssets::LoadTexture("../outside.png", e7), e7), false},
    };
    // Matched to cases by index, so both lists must keep the same order and length.
    const char* expected[] = {"properties._Blend: expected a number", "missing.png", "\"type\": \"material\"",
                              "rect: the rect must lie inside the 32 x 16 texture", "subMeshes[0]: triangle index 5",
                              "junk.png: not a PNG", "outside"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NE(cases[i].error.find(expected[i]), std::string::npos) << cases[i].error;
    }
    // A failure is logged as well as returned, and the log entry puts the resolved file path in
    // front of the place.
    EXPECT_TRUE(LoggedError(ContentFilePath("bad/Prop.material.json") + ": properties._Blend"));
    // The "primitive:" prefix asks for a built-in mesh and not a file. An unknown shape answers
    // null.
    EXPECT_EQ(RenderAssets::Load<Mesh>("primitive:Cone"), nullptr);
}

TEST_F(RenderContentTest, PrefabsNameMeshesMaterialsSpritesAndLinesByPath) {
    WriteIcons();
    Write("materials/Paint.material.json", R"({"type": "material", "properties": {"_Dissolve": 0.0}})");
    // The rect picks the right half of the 32 pixel wide texture.
    Write("sprites/Icon.sprite.json",
          R"({"type": "sprite", "texture": "textures/icons.png", "rect": [16, 0, 16, 16], "pivot": [0, 1], "border": [1, 2, 3, 4]})");
    // The mesh gives three components per point in uv3 and no normals, which the checks on UV
    // dimension and generated normals rely on.
    Write("meshes/Tri.mesh.json", R"({"type": "mesh", "vertices": [[0,0,0],[0,1,0],[1,0,0]],
        "uv0": [[0,0],[0,1],[1,0]], "uv3": [[1,2,3],[1,2,3],[1,2,3]], "subMeshes": [[0, 1, 2]]})");
    // Uses three ways to name a reference: an object with "primitive", an object with "asset", and
    // a plain path string.
    Write("prefabs/Ship.prefab.json", R"({"type": "prefab", "root": {"id": 1, "name": "Ship", "components": [
        {"id": 2, "type": "engine::render::MeshFilter", "fields": {"mesh": {"primitive": "Cube"}}},
        {"id": 3, "type": "engine::render::MeshRenderer", "fields": {"materials": [{"asset": "materials/Paint.material.json"}], "sortingOrder": 4}},
        {"id": 4, "type": "engine::render::LineRenderer", "fields": {"positions": [[0,0,0],[0,2,0]], "widthMultiplier": 0.2, "loop": true}}],
      "children": [
        {"id": 5, "name": "Sign", "components": [
          {"id": 6, "type": "engine::render::SpriteRenderer", "fields": {"sprite": {"asset": "sprites/Icon.sprite.json"}, "flipY": true}},
          {"id": 7, "type": "engine::render::MeshFilter", "fields": {"mesh": "meshes/Tri.mesh.json"}}]}]}})");
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Ship.prefab.json");
    ASSERT_TRUE(prefab) << log.Messages(LogType::Error).size();
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
    auto* a = Instantiate(prefab);
    auto* b = Instantiate(prefab);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->sortingOrder, 4);
    // Loaded only after both ships exist, and still the same object that their renderers hold.
    auto paint = RenderAssets::Load<Material>("materials/Paint.material.json");
    EXPECT_EQ(ra->sharedMaterial(), paint);
    EXPECT_EQ(rb->sharedMaterial(), paint);
    // Reading material() gives this renderer its own copy, so the change reaches neither the other
    // ship nor the loaded asset.
    ra->material()->SetFloat("_Dissolve", 1.0f); // one ship dissolves alone
    EXPECT_FLOAT_EQ(rb->material()->GetFloat("_Dissolve"), 0.0f);
    EXPECT_FLOAT_EQ(paint->GetFloat("_Dissolve"), 0.0f);
    EXPECT_EQ(a->GetComponent<MeshFilter>()->sharedMesh, Mesh::SharedPrimitive(PrimitiveType::Cube));

    auto* line = a->GetComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_TRUE(line->loop);
    // The prefab sets no width curve, so the default width of 1 times the multiplier 0.2 applies
    // here.
    EXPECT_FLOAT_EQ(line->WidthAt(0.3f), 0.2f);

    auto* sign = a->transform()->GetChild(0)->gameObject();
    auto* sprite = sign->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite->sprite);
    EXPECT_EQ(sprite->sprite->rect, Rect(16, 0, 16, 16));
    EXPECT_EQ(sprite->sprite->pivot, Vector2(0, 1));
    EXPECT_EQ(sprite->sprite->border, Vector4(1, 2, 3, 4));
    EXPECT_EQ(sprite->sprite->texture->width, 32);
    auto tri = sign->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->vertexCount(), 3);
    // Channel 3 keeps all three components and is not cut down to two.
    EXPECT_EQ(tri->GetUVDimension(3), 3);
    EXPECT_EQ(tri->normals().size(), 3u); // made from the triangles

    // Written back, the references stay paths.
    ContentWriteContext write;
    // The sprite is written as the path it was loaded from and the cube as its primitive name,
    // both in the object form the prefab above uses for reading.
    auto json = FieldToJson(sprite->sprite, write);
    EXPECT_EQ(json, nlohmann::json({{"asset", "sprites/Icon.sprite.json"}}));
    EXPECT_EQ(FieldToJson(a->GetComponent<MeshFilter>()->sharedMesh, write),
              nlohmann::json({{"primitive", "Cube"}}));
}

} // namespace
