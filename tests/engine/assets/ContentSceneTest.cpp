/*
 * Takes scene files the whole way from manifest to running world. Each test writes its files and
 * calls RegisterContentScenes, which turns the manifest's entries into build indices;
 * world.Start() then loads the scene at index 0, and later scenes are asked for by index or name.
 * That order matters, because registering already looks at the files and reports missing ones.
 * Results are read from the active scene, from the awake lines the Movers leave behind, and from
 * the errors logged with file and place.
 */
#include "engine/assets/ContentScenes.h"
#include "engine/core/World.h"
#include "tests/engine/assets/ContentTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using namespace content_tests;

namespace {

class ContentScenes : public ContentFixture {
protected:
    // The crate has its own position, rotation and speed, so a test can tell a value kept from the
    // prefab from one that an override replaced.
    ContentScenes() {
        Write("prefabs/Crate.prefab.json", R"({"type": "prefab", "root": {"name": "Crate",
            "transform": {"localPosition": [1, 2, 3], "localEulerAngles": [0, 90, 0]},
            "components": [{"type": "Tests::Mover", "fields": {"label": "crate", "speed": 2}}],
            "children": [{"name": "Lid"}]}})");
        Write("rooms/galley.json", R"({"type": "Tests::Room", "fields": {"capacity": 4}})");
    }
    // Searches only the top level of the active scene, so a child such as "Seat" isn't found.
    // Inactive roots are found too. The first match wins, and null means there is none.
    GameObject* Root(const std::string& name) {
        for (auto* go : SceneManager::GetActiveScene().GetRootGameObjects())
            if (go->name() == name) return go;
        return nullptr;
    }
};

} // namespace

TEST_F(ContentScenes, ManifestScenesLoadWithObjectsFieldsAndPrefabInstances) {
    // The order here sets the build index: Deck is 0 and is loaded at the start, Hold is 1.
    Write("manifest.json", R"({"scenes": ["scenes/Deck.scene.json", "scenes/Hold.scene.json"]})");
    // References run both ways: the pilot names object 2, which comes later, and that one names
    // the pilot. Id 12 stands in an override and gives the Mover that came with the prefab an id
    // in this scene, so the sleeper can refer to it.
    Write("scenes/Deck.scene.json", R"({"type": "scene", "objects": [
        {"id": 1, "name": "Pilot", "layer": 2, "tag": "Player", "transform": {"localScale": [2, 2, 2]}, "components": [
            {"id": 10, "type": "Tests::Mover", "fields": {"label": "pilot", "speed": 3, "target": {"ref": 2},
             "buddy": {"ref": 11}, "room": {"asset": "rooms/galley.json"}, "prefab": {"asset": "prefabs/Crate.prefab.json"}}}],
         "children": [{"name": "Seat", "components": [{"id": 11, "type": "Tests::Mover", "enabled": false,
             "fields": {"label": "seat", "target": {"ref": 1}}}]}]},
        {"id": 2, "prefab": "prefabs/Crate.prefab.json", "overrides": {"name": "Cargo", "tag": "Loot",
            "transform": {"localPosition": {"y": 9}},
            "components": [{"id": 12, "type": "Tests::Mover", "fields": {"speed": 9, "target": {"ref": 1}}}]}},
        {"prefab": "prefabs/Crate.prefab.json", "overrides": {"name": "Spare", "active": false}},
        {"name": "Sleeper", "active": false, "components": [{"type": "Tests::Mover", "fields": {"label": "sleeper",
            "buddy": {"ref": 12}}}]}
    ]})");
    Write("scenes/Hold.scene.json", R"({"type": "scene", "objects": [{"name": "Hold"}]})");

    ASSERT_EQ(RegisterContentScenes(), 2) << Errors();
    EXPECT_EQ(SceneRegistry::FindByIndex(1)->path, "scenes/Hold.scene.json");
    ASSERT_TRUE(world.Start()) << Errors();
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Deck");

    GameObject* pilot = Root("Pilot");
    GameObject* cargo = Root("Cargo");
    GameObject* spare = Root("Spare");
    // Stops the test here if a root is missing, since the lines below use these pointers
    // unchecked.
    ASSERT_TRUE(pilot && cargo && spare && Root("Sleeper"));
    EXPECT_EQ(pilot->layer, 2);
    EXPECT_EQ(pilot->tag(), "Player");
    auto* m = pilot->GetComponent<Mover>();
    auto* seat = pilot->transform()->Find("Seat")->GetComponent<Mover>();
    EXPECT_EQ(m->target.Get(), cargo);
    EXPECT_EQ(m->buddy.Get(), seat);
    EXPECT_FALSE(seat->enabled());
    EXPECT_EQ(seat->target.Get(), pilot);
    EXPECT_EQ(m->room->capacity, 4);
    // A field that names a prefab gets the template itself. Only an entry in the object list or a
    // child list puts an instance into the scene.
    EXPECT_TRUE(AssetDatabase::IsTemplate(m->prefab.Get()));

    // The instance keeps the prefab's content and takes its overrides.
    EXPECT_EQ(cargo->tag(), "Loot");
    EXPECT_NE(cargo->transform()->Find("Lid"), nullptr);
    auto* cm = cargo->GetComponent<Mover>();
    // The override's Mover entry is merged into the prefab's Mover instead of adding another: the
    // label stays "crate" while the speed goes from 2 to 9.
    EXPECT_EQ(cm->label, "crate");
    EXPECT_EQ(cm->speed, 9.0f);
    EXPECT_EQ(cm->target.Get(), pilot);
    EXPECT_EQ(Root("Sleeper")->GetComponent<Mover>()->buddy.Get(), cm) << "an instance's component, by the id its override gives it";
    EXPECT_EQ(pilot->transform()->localScale(), Vector3(2, 2, 2));
    // The prefab says (1, 2, 3) and the override only {"y": 9}, so x and z stay. The rotation
    // isn't mentioned and stays as well.
    EXPECT_EQ(cargo->transform()->localPosition(), Vector3(1, 9, 3)) << "an override may change one axis";
    EXPECT_EQ(cargo->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(spare->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_FALSE(spare->activeSelf());
    // Cargo's speed of 9 belongs to that instance alone; a second instance of the same prefab
    // still has 2.
    EXPECT_EQ(spare->GetComponent<Mover>()->speed, 2.0f);

    // Awake ran after the whole scene was read, only where active; the disabled seat woke too.
    EXPECT_EQ(awakes, (std::vector<std::string>{"pilot speed=3 target=Cargo", "seat speed=1 target=Pilot",
                                                "crate speed=9 target=Pilot"}));

    // The change of scene is checked only after a frame has run. Deck is replaced, not added to,
    // so its pilot is gone.
    SceneManager::LoadScene(1);
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Hold");
    EXPECT_NE(Root("Hold"), nullptr);
    EXPECT_EQ(Root("Pilot"), nullptr);
}

TEST_F(ContentScenes, BadEntriesAreReportedWithTheirPlaceAndLeftOut) {
    const std::string path = "scenes/Bad.scene.json";
    Write("manifest.json", R"({"scenes": ["scenes/Bad.scene.json"]})");
    // Mixes faults of different reach: a bad value, an unknown component, an entry that is no
    // object, a missing prefab, and one object with five faults of its own.
    Write(path, R"({"type": "scene", "objects": [
        {"name": "Good", "components": [{"type": "Tests::Mover", "fields": {"label": "good", "target": {"ref": 42}}}]},
        {"name": "Odd", "components": [{"type": "Tests::Nope"}, {"type": "Tests::Mover", "fields": {"label": "odd"}}]},
        {"name": "Slow", "components": [{"type": "Tests::Mover", "fields": {"label": "slow", "speed": "fast"}}]},
        7,
        {"prefab": "prefabs/None.prefab.json"},
        {"name": "Twin", "id": 5, "layer": 40, "colour": "red", "transform": {"position": [0, 0, 0]}, "children": [{"name": "Twin2", "id": 5}],
         "components": [{"type": "engine::Transform"}, {"type": "Tests::Mover", "id": 6, "fields": {"label": "twin"}}]}
    ]})");
    ASSERT_EQ(RegisterContentScenes(), 1);
    // Faults inside the object list don't fail the load; the start succeeds with whatever could be
    // read.
    ASSERT_TRUE(world.Start());

    EXPECT_TRUE(Reported(path, "objects[0].components[0].fields.target", "no object or component has the local id 42"));
    EXPECT_TRUE(Reported(path, "objects[1].components[0].type", "unknown component type 'Tests::Nope'"));
    EXPECT_TRUE(Reported(path, "objects[2].components[0].fields.speed", "expected a number"));
    // Places count every entry in the file, readable or not, so the prefab after this number is
    // objects[4].
    EXPECT_TRUE(Reported(path, "objects[3]", "expected an object, found a number"));
    // One missing prefab gives two reports: one against the prefab's own path, and one against the
    // scene entry that asked for it.
    EXPECT_TRUE(Reported("prefabs/None.prefab.json", "", "the file does not exist"));
    EXPECT_TRUE(Reported(path, "objects[4].prefab", "the prefab 'prefabs/None.prefab.json' could not be loaded"));
    EXPECT_TRUE(Reported(path, "objects[5].layer", "expected a layer number between 0 and 31"));
    EXPECT_TRUE(Reported(path, "objects[5].colour", "unknown key"));
    // The parent has already taken id 5, so the report falls on the child.
    EXPECT_TRUE(Reported(path, "objects[5].children[0].id", "the local id 5 is used twice"));
    EXPECT_TRUE(Reported(path, "objects[5].components[0].type", "the Transform is given by the object's"));
    EXPECT_TRUE(Reported(path, "objects[5].transform.position", "engine::Transform has no field 'position'"));
    // Exactly the eleven reports checked above, so no fault is reported twice and none sets off
    // another.
    EXPECT_EQ(log.Count(LogType::Error), 11u) << Errors();

    // Everything that could be read is there.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 4);
    // The unknown component is dropped, and the Mover listed after it is still added.
    EXPECT_EQ(Root("Odd")->GetComponents<Mover>().size(), 1u);
    // "fast" is refused, so the speed keeps the default 1.
    EXPECT_EQ(Root("Slow")->GetComponent<Mover>()->speed, 1.0f);
    EXPECT_EQ(awakes, (std::vector<std::string>{"good speed=1 target=-", "odd speed=1 target=-",
                                                "slow speed=1 target=-", "twin speed=1 target=-"}));
}

TEST_F(ContentScenes, UnreadableSceneFilesFailTheLoadWithTheFileNamed) {
    Write("manifest.json", R"({"scenes": ["scenes/Gone.scene.json", "scenes/Broken.scene.json", "scenes/Wrong.scene.json"]})");
    Write("scenes/Broken.scene.json", R"({"type": "scene", "objects": [)");
    Write("scenes/Wrong.scene.json", R"({"type": "Tests::Room"})");
    ASSERT_EQ(RegisterContentScenes(), 3) << "a missing scene keeps its build index";
    EXPECT_TRUE(Reported("manifest.json", "scenes[0]", "'scenes/Gone.scene.json' does not exist"));

    // Index 0 is the missing file, so there is no first scene to load and the start fails.
    EXPECT_FALSE(world.Start());
    EXPECT_TRUE(Reported("scenes/Gone.scene.json", "", "the file does not exist"));
    // Scenes are found here by the file name without folder and ".scene.json".
    auto broken = SceneManager::LoadSceneAsync("Broken");
    auto wrong = SceneManager::LoadSceneAsync("Wrong");
    Frame();
    // The failure shows in the operation's status once a frame has run, so the caller has to keep
    // the returned operation to see it.
    EXPECT_EQ(broken->status(), AsyncOperation::Status::Failed);
    EXPECT_EQ(wrong->status(), AsyncOperation::Status::Failed);
    EXPECT_TRUE(Reported("scenes/Broken.scene.json", "", "parse error"));
    EXPECT_TRUE(Reported("scenes/Wrong.scene.json", "type", "expected \"scene\""));
}

TEST_F(ContentScenes, BadManifestsRegisterNothingOrSkipBadEntries) {
    // No manifest has been written yet at this point.
    EXPECT_EQ(RegisterContentScenes(), 0);
    EXPECT_TRUE(Reported("manifest.json", "", "the file does not exist"));
    Write("manifest.json", R"({"scenes": "scenes/A.scene.json"})");
    EXPECT_EQ(RegisterContentScenes(), 0);
    EXPECT_TRUE(Reported("manifest.json", "scenes", "expected an array of scene paths"));
    Write("scenes/A.scene.json", R"({"type": "scene"})");
    // Of four entries only the first counts: one is no string, one leaves the content folder, and
    // "scenes/./A.scene.json" normalises to the first path again.
    Write("manifest.json", R"({"scenes": ["scenes/A.scene.json", 3, "../A.scene.json", "scenes/./A.scene.json"]})");
    EXPECT_EQ(RegisterContentScenes(), 1);
    EXPECT_TRUE(Reported("manifest.json", "scenes[1]", "expected a scene path"));
    EXPECT_TRUE(Reported("manifest.json", "scenes[2]", "is not inside the content folder"));
    EXPECT_TRUE(Reported("manifest.json", "scenes[3]", "is listed twice"));
    EXPECT_EQ(SceneRegistry::Count(), 1);
}

// The program's own content: the manifest and the first scene it loads.
TEST_F(ContentScenes, SampleContentBootsIntoTheBootScene) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // Replaces the fixture's own folder, so it has to come before the manifest is read.
    SetContentRoot(dir);
    // Asks for at least one scene rather than a fixed number, so the content can gain scenes
    // without changing this test.
    ASSERT_GE(RegisterContentScenes(), 1) << Errors();
    ASSERT_TRUE(world.Start()) << Errors();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
    EXPECT_NE(GameObject::Find("Boot"), nullptr);
    // The game's own component types are not registered in this program.
    for (const auto& e : log.Messages(LogType::Error))
        EXPECT_NE(e.find("unknown component type"), std::string::npos) << e;
}
