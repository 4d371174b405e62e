// Scene references in content, scene loads through handles, and destroyed assets.
#include "engine/assets/Resources.h"
#include "engine/assets/SceneReference.h"
#include "engine/core/World.h"
#include "tests/engine/assets/ContentTypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace engine;
using namespace content_tests;

namespace {

// Holds one reference and a list of them, so that both a plain field and list elements are read.
// It is registered by the fixture below, not with the shared test types.
class SceneSet : public Asset {
    ENGINE_ASSET(SceneSet)
public:
    SceneReference main;
    std::vector<SceneReference> extra;
    void Reflect(FieldVisitor& v) override {
        v("main", main);
        v("extra", extra);
    }
};

class Streaming : public ContentFixture {
protected:
    // The scenes are registered before the world starts, because the start already needs the menu.
    // Each one creates a single named object, so finding "map" or "menu" tells whether that scene
    // is loaded.
    Streaming() {
        RegisterAsset<SceneSet>("Tests::SceneSet");
        SceneRegistry::Register("scenes/Menu.scene.json", [](World&, Scene&) { GameObject::Create("menu"); });
        SceneRegistry::Register("scenes/Map.scene.json", [](World&, Scene&) { GameObject::Create("map"); });
        world.Start("scenes/Menu.scene.json");
    }
};

} // namespace

TEST_F(Streaming, ReferencesReadAsNormalisedContentPathsAndReportBadValues) {
    // Normalising drops "." and lets "x/.." cancel out, so "scenes/./x/../Map.scene.json" becomes
    // "scenes/Map.scene.json", the path under which the scene is registered.
    Write("sets/good.json", R"({"type": "Tests::SceneSet", "fields": {
        "main": "scenes/./x/../Map.scene.json", "extra": [null, "scenes/Gone.scene.json"]}})");
    Write("sets/bad.json", R"({"type": "Tests::SceneSet", "fields": {"main": 7, "extra": ["/abs.scene.json"]}})");
    auto* good = AssetDatabase::Load<SceneSet>("sets/good.json");
    ASSERT_NE(good, nullptr) << Errors();
    EXPECT_EQ(good->main.AssetGUID(), "scenes/Map.scene.json");
    EXPECT_EQ(good->main.RuntimeKey(), "scenes/Map.scene.json");
    EXPECT_TRUE(good->main.RuntimeKeyIsValid());
    ASSERT_EQ(good->extra.size(), 2u);
    // A null in the list still takes up an element and reads as an empty reference, so the list
    // has two entries.
    EXPECT_EQ(good->extra[0], SceneReference());
    EXPECT_FALSE(good->extra[1].RuntimeKeyIsValid()) << "read as written; not in the build's list";
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();

    auto* bad = AssetDatabase::Load<SceneSet>("sets/bad.json");
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(Reported("sets/bad.json", "fields.main", "expected the content path of a scene"));
    // The empty text accepts any message at this place; what matters is that the absolute path is
    // refused.
    EXPECT_TRUE(Reported("sets/bad.json", "fields.extra[0]", ""));
    EXPECT_EQ(bad->main, SceneReference());
    // A reference is written back as a plain path, and in its normalised form rather than as the
    // file spelled it.
    EXPECT_EQ(AssetDatabase::ToJson(*good)["fields"]["main"], "scenes/Map.scene.json");
}

TEST_F(Streaming, AHandleFollowsItsLoadAndIsReleasedWhenItsUnloadEnds) {
    SceneReference map("scenes/Map.scene.json");
    auto handle = SceneStreaming::LoadSceneAsync(map, LoadSceneMode::Additive);
    std::vector<std::string> completed;
    // The callback and the task are both attached before the load has run, so the one frame below
    // has to finish both.
    handle.OnCompleted([&](SceneLoadHandle h) { completed.push_back(h.Result().name()); });
    Task<> task = handle.ToTask();
    EXPECT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.operation()->priority, 100);
    Frame();
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), AsyncOperation::Status::Succeeded);
    EXPECT_EQ(handle.Result().name(), "Map");
    EXPECT_EQ(completed, std::vector<std::string>{"Map"});
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu") << "an additive load leaves the active scene";

    // The copy refers to the same load, so unloading through the original handle also makes the
    // copy invalid.
    auto copy = handle;
    auto unload = SceneStreaming::UnloadSceneAsync(handle);
    EXPECT_TRUE(copy.IsValid()) << "released when the unload ends, not when it starts";
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(unload->status(), AsyncOperation::Status::Succeeded);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_FALSE(copy.Result().IsValid());
    EXPECT_EQ(GameObject::Find("map"), nullptr);
    EXPECT_NE(GameObject::Find("menu"), nullptr);
    EXPECT_THROW(copy.ToTask(), InvalidOperationException);

    // A handle that is already released fails at once; no frame has to pass before the status can
    // be read.
    auto again = SceneStreaming::UnloadSceneAsync(copy);
    EXPECT_EQ(again->status(), AsyncOperation::Status::Failed);
}

TEST_F(Streaming, AnUnloadAskedDuringTheLoadWaitsForItAndFailuresAreReported) {
    // With activation held back the load stops at 0.9, which gives the unload a load in progress
    // to wait for.
    auto handle = SceneStreaming::LoadSceneAsync(SceneReference("scenes/Map.scene.json"), LoadSceneMode::Additive,
                                                 /*activateOnLoad*/ false);
    auto unload = SceneStreaming::UnloadSceneAsync(handle, /*autoReleaseHandle*/ false);
    // Two frames pass to show that the load is held by the activation flag and is not merely slow.
    Frames(2);
    EXPECT_FLOAT_EQ(handle.PercentComplete(), 0.9f);
    EXPECT_FALSE(unload->isDone());
    handle.operation()->allowSceneActivation = true;
    Frame(); // loads, then asks for the unload
    EXPECT_NE(GameObject::Find("map"), nullptr);
    // The unload begins only once the load has finished, so it needs this further frame; until
    // then the map object still exists.
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(GameObject::Find("map"), nullptr);
    EXPECT_TRUE(handle.IsValid()) << "kept on request";

    // The scene was never registered, so the load fails without a frame passing, and its error
    // names the path.
    auto missing = SceneStreaming::LoadSceneAsync(SceneReference("scenes/Gone.scene.json"));
    EXPECT_TRUE(missing.IsDone());
    EXPECT_EQ(missing.Status(), AsyncOperation::Status::Failed);
    EXPECT_NE(missing.error().find("scenes/Gone.scene.json"), std::string::npos);
    // There is nothing to unload after a failed load, so this operation fails too, but the handle
    // is still released.
    EXPECT_EQ(SceneStreaming::UnloadSceneAsync(missing)->status(), AsyncOperation::Status::Failed);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(SceneLoadHandle().IsDone());
    EXPECT_EQ(SceneStreaming::UnloadSceneAsync(SceneLoadHandle())->status(), AsyncOperation::Status::Failed);
}

TEST_F(Streaming, ADestroyedAssetIsGoneAtTheEndOfTheFrameAndFreedByUnloadUnusedAssets) {
    Write("rooms/galley.json", R"({"type": "Tests::Room", "fields": {"capacity": 4}})");
    Room* galley = AssetDatabase::Load<Room>("rooms/galley.json");
    ASSERT_NE(galley, nullptr);
    // This field is not authored, so it serves as a mark: a copy read anew from the file has 0
    // here again.
    galley->visits = 3;
    Ref<Room> ref(galley);
    Ref<Room> made(Asset::CreateInstance<Room>());
    Object::Destroy(galley);
    Object::DestroyImmediate(made.Get());
    EXPECT_TRUE(ref) << "destroy takes effect at the end of the frame";
    EXPECT_TRUE(made.IsDestroyed());
    Frame();
    EXPECT_TRUE(ref.IsDestroyed());
    // The two are the loaded room and the one created in memory. The raw galley pointer must not
    // be used from here on.
    EXPECT_EQ(AssetDatabase::FreeDestroyedAssets(), 2);

    // With the old object gone, the same path gives a new one instead of a reference to what was
    // destroyed.
    Room* fresh = AssetDatabase::Load<Room>("rooms/galley.json");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->visits, 0) << "read again from its file";
    EXPECT_EQ(AssetDatabase::PathOf(fresh), "rooms/galley.json");
    auto op = Resources::UnloadUnusedAssets();
    EXPECT_TRUE(op->isDone());
    // Getting the same pointer back shows that the room was not freed and read again, although the
    // test holds it only by a raw pointer.
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/galley.json"), fresh) << "a loaded asset stays";
}
