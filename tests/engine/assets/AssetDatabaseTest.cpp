/*
 * Loads small JSON files through AssetDatabase and checks what comes out: one object per path and
 * world, references resolved even in cycles, prefabs kept as templates that only their copies
 * bring to life, and a report naming file and place for each broken file. The fixture writes rooms
 * and prefabs that refer to one another. The tests load them by path and mostly compare pointers,
 * because which instance a reference reaches matters as much as its values. Errors are read back
 * from the fixture's log, so a test that counts them has to do so before it provokes more, or
 * clear the log first.
 */
#include "engine/core/FieldJson.h"
#include "engine/core/Instantiate.h"
#include "engine/core/World.h"
#include "tests/engine/assets/ContentTypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace engine;
using namespace content_tests;

namespace {

class Assets : public ContentFixture {
protected:
    // Only writes files and loads nothing, so each test decides which asset is loaded first. The
    // order of the writes doesn't matter: the galley names the bridge before that file exists, and
    // references are looked up at load time.
    Assets() {
        Write("rooms/galley.json", R"({"type": "Tests::Room", "name": "Galley",
            "fields": {"title": "The galley", "capacity": 4, "next": {"asset": "rooms/bridge.json"}}})");
        // No name: the file's name. Refers back to the galley.
        Write("rooms/bridge.json", R"({"type": "Tests::Room",
            "fields": {"capacity": 2, "next": {"asset": "rooms/galley.json"}, "prop": {"asset": "prefabs/Crate.prefab.json"}}})");
        // Gives neither speed nor target, so the Mover keeps its defaults and its awake line reads
        // "lid speed=1 target=-".
        Write("prefabs/Lid.prefab.json", R"({"type": "prefab", "root": {"name": "Lid", "tag": "Lid",
            "components": [{"type": "Tests::Mover", "fields": {"label": "lid"}}]}})");
        // The ids count only inside this file: 1 is the root, 2 its Mover, 3 the handle and 4 the
        // handle's Mover. The root's Mover refers to 3 and 4, which stand further down, so a local
        // id has to work before its object has been read. The root has no name and takes "Crate"
        // from the file name, without ".prefab.json".
        Write("prefabs/Crate.prefab.json", R"({"type": "prefab", "root": {
            "id": 1, "layer": 3,
            "components": [{"id": 2, "type": "Tests::Mover", "fields": {
                "label": "crate", "speed": 5, "target": {"ref": 3}, "buddy": {"ref": 4},
                "room": {"asset": "rooms/galley.json"}, "prefab": {"asset": "prefabs/Crate.prefab.json"}}}],
            "children": [
                {"id": 3, "name": "Handle", "active": false,
                 "components": [{"id": 4, "type": "Tests::Mover", "fields": {"label": "handle", "target": {"ref": 1}}}]},
                {"prefab": "prefabs/Lid.prefab.json", "overrides": {"name": "TopLid"}}
            ]}})");
    }
};

} // namespace

TEST_F(Assets, AnAssetLoadsOncePerPathWithItsReferencesResolved) {
    Room* galley = AssetDatabase::Load<Room>("rooms/galley.json");
    ASSERT_NE(galley, nullptr) << Errors();
    EXPECT_EQ(galley->name(), "Galley");
    EXPECT_EQ(galley->title, "The galley");
    EXPECT_EQ(galley->capacity, 4);
    ASSERT_TRUE(galley->next);
    Room* bridge = galley->next.Get();
    EXPECT_EQ(bridge->name(), "bridge");
    // The cycle galley, bridge, galley closes on the same object rather than on a second galley.
    EXPECT_EQ(bridge->next.Get(), galley) << "assets that refer to each other resolve";
    // The after-load step runs once for each asset, although each is also reached through the
    // other's reference. The same count is checked again below, after further loads of both paths.
    EXPECT_EQ(galley->afterLoads, 1);
    EXPECT_EQ(bridge->afterLoads, 1);
    // The path is normalised before the lookup: "." drops out and "x/.." cancels, which leaves
    // "rooms/galley.json". The fixture writes no folder x, so the path is shortened as text.
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/./x/../galley.json"), galley);
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/bridge.json"), bridge);
    EXPECT_EQ(galley->afterLoads, 1);
    EXPECT_EQ(AssetDatabase::PathOf(galley), "rooms/galley.json");
    EXPECT_EQ(galley->assetPath(), "rooms/galley.json");
    // Has to come before the load with the wrong type below, which logs an error on purpose.
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();

    // Asking for another type reports and answers null; the asset stays loaded.
    EXPECT_EQ(AssetDatabase::Load<RoomList>("rooms/galley.json"), nullptr);
    // The message gives the C++ type names, while the file itself says "Tests::Room".
    EXPECT_TRUE(Reported("rooms/galley.json", "", "is a content_tests::Room, not a content_tests::RoomList"));
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/galley.json"), galley);

    // A reference is saved as the path of its asset, not as its contents, so the cycle between the
    // two rooms doesn't matter here.
    nlohmann::json saved = AssetDatabase::ToJson(*galley);
    EXPECT_EQ(saved["type"], "Tests::Room");
    EXPECT_EQ(saved["name"], "Galley");
    EXPECT_EQ(saved["fields"]["next"], nlohmann::json({{"asset", "rooms/bridge.json"}}));
    EXPECT_EQ(saved["fields"]["capacity"], 4);
}

TEST_F(Assets, EachWorldGetsItsOwnInstances) {
    Room* mine = AssetDatabase::Load<Room>("rooms/galley.json");
    ASSERT_NE(mine, nullptr);
    // Marks this world's instance. The peer's galley must still show 0, which proves it was read
    // afresh and not shared.
    mine->visits = 5;
    World peer("peer");
    {
        // AssetDatabase takes no world argument: it works on the current one, which is the peer
        // until this block ends. The same path therefore gives a different object inside the block
        // and the first one again after it.
        World::Scope inPeer(peer);
        Room* theirs = AssetDatabase::Load<Room>("rooms/galley.json");
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(theirs, mine);
        EXPECT_EQ(theirs->visits, 0);
        EXPECT_EQ(&theirs->world(), &peer);
        EXPECT_EQ(theirs->next->next.Get(), theirs) << "references stay inside the peer's own assets";
        EXPECT_EQ(AssetDatabase::Load<Room>("rooms/galley.json"), theirs);
        EXPECT_EQ(AssetDatabase::PathOf(mine), "") << "the other world's asset is not this world's";
    }
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/galley.json"), mine);
    // A Ref can be asked whether its object still lives. The raw pointer could not answer that
    // after the shutdown below.
    Ref<Room> held = mine;
    {
        World::Scope inPeer(peer);
        peer.Shutdown();
    }
    EXPECT_TRUE(held.IsAlive()) << "shutting a peer down leaves this world's assets";
}

TEST_F(Assets, APrefabIsASleepingTemplateAndItsCopiesLive) {
    GameObject* crate = AssetDatabase::LoadPrefab("prefabs/Crate.prefab.json");
    ASSERT_NE(crate, nullptr) << Errors();
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_EQ(crate->layer, 3);
    EXPECT_TRUE(AssetDatabase::IsTemplate(crate));
    // The template belongs to no scene, which is why the root list and both searches below come
    // back empty.
    EXPECT_FALSE(crate->scene().IsValid());
    EXPECT_TRUE(world.RootObjects().empty());
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);
    EXPECT_TRUE(FindObjectsOfType<Mover>(true).empty());
    auto* mover = crate->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->HasAwoken());
    // Switching an object on and running a frame would wake an ordinary one, so both are tried
    // before the awake list is checked.
    crate->SetActive(false);
    crate->SetActive(true);
    Frame();
    EXPECT_TRUE(awakes.empty()) << "a template never wakes";

    // Fields, local ids and asset references inside the template.
    GameObject* handle = crate->transform()->Find("Handle")->gameObject();
    EXPECT_EQ(mover->speed, 5.0f);
    // The same "ref" form serves both kinds of field: id 3 gives an object for target, id 4 a
    // component for buddy.
    EXPECT_EQ(mover->target.Get(), handle);
    EXPECT_EQ(mover->buddy.Get(), handle->GetComponent<Mover>());
    EXPECT_EQ(mover->room.Get(), AssetDatabase::Load<Room>("rooms/galley.json"));
    EXPECT_EQ(mover->prefab.Get(), crate) << "a prefab may name itself";
    // Closes a longer cycle across file kinds: crate, galley, bridge and back to the same crate
    // template.
    EXPECT_EQ(AssetDatabase::Load<Room>("rooms/bridge.json")->prop.Get(), crate);
    // The nested prefab instance, with its override.
    Transform* lid = crate->transform()->Find("TopLid");
    ASSERT_NE(lid, nullptr);
    // The override changes only the name, so the tag still comes from the nested prefab's own
    // file.
    EXPECT_EQ(lid->gameObject()->tag(), "Lid");
    EXPECT_EQ(lid->GetComponent<Mover>()->label, "lid");
    EXPECT_TRUE(AssetDatabase::IsTemplate(lid->gameObject()));

    GameObject* copy = Instantiate(crate);
    EXPECT_EQ(copy->name(), "Crate(Clone)");
    EXPECT_FALSE(AssetDatabase::IsTemplate(copy));
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
    // Three Movers were copied but only two woke. The crate's line already shows its speed and
    // target, so the fields are filled in before Awake runs.
    EXPECT_EQ(awakes, (std::vector<std::string>{"crate speed=5 target=Handle", "lid speed=1 target=-"}))
        << "the inactive handle sleeps";
    auto* live = copy->GetComponent<Mover>();
    GameObject* liveHandle = copy->transform()->Find("Handle")->gameObject();
    EXPECT_EQ(live->target.Get(), liveHandle);
    EXPECT_EQ(liveHandle->GetComponent<Mover>()->target.Get(), copy);
    // In the template this field pointed at the template's own root. That root is part of what was
    // copied, so the reference moves to the copy; the room lies outside and stays shared.
    EXPECT_EQ(live->prefab.Get(), copy) << "like every reference into the copied hierarchy";
    EXPECT_EQ(live->room.Get(), mover->room.Get());
    // Making a copy leaves the loaded template in place: the path still answers with it, not with
    // the copy.
    EXPECT_EQ(AssetDatabase::LoadPrefab("prefabs/Crate.prefab.json"), crate);
}

TEST_F(Assets, AComponentFieldNamingAPrefabFileMeansThatComponentOfItsRoot) {
    // The buddy field holds a Mover, yet the file names a prefab. The loader takes the Mover on
    // that prefab's root, so no local id is needed.
    Write("prefabs/Pal.prefab.json", R"({"type": "prefab", "root": {"name": "Pal",
        "components": [{"type": "Tests::Mover", "fields": {"buddy": {"asset": "prefabs/Lid.prefab.json"}}}]}})");
    GameObject* pal = AssetDatabase::LoadPrefab("prefabs/Pal.prefab.json");
    ASSERT_NE(pal, nullptr) << Errors();
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
    Mover* lid = AssetDatabase::LoadPrefab("prefabs/Lid.prefab.json")->GetComponent<Mover>();
    EXPECT_EQ(pal->GetComponent<Mover>()->buddy.Get(), lid);
    // A copy keeps naming the template, which lies outside the copied hierarchy.
    EXPECT_EQ(Instantiate(pal)->GetComponent<Mover>()->buddy.Get(), lid);
    ContentWriteContext write;
    nlohmann::json fields = FieldsToJson(ReflectedOf(*pal->GetComponent<Mover>()), write);
    // Saving goes the opposite way: a component on a template's root is written as its prefab's
    // path.
    EXPECT_EQ(fields["buddy"], nlohmann::json({{"asset", "prefabs/Lid.prefab.json"}}));
    EXPECT_EQ(write.problemCount(), 0);
}

TEST_F(Assets, BrokenFilesAreReportedWithFileAndPlaceAndLoadAsNull) {
    // One broken file and the report it must cause. The rows fall into two groups: a file whose
    // top level can't be used loads as null, while a fault in a single value or entry costs only
    // that part.
    struct Case {
        const char* path;
        const char* text; // nullptr: no file
        // The path inside the file, such as "root.components[0].fields.buddy". It is empty when
        // the report concerns the file as a whole.
        const char* place;
        // A piece of the expected text: the parse error row stops before the column number.
        const char* message;
        bool loads; // the asset still loads, the bad value left at its default
    };
    const Case cases[] = {
        {"bad/missing.json", nullptr, "", "the file does not exist", false},
        {"bad/syntax.json", R"({"type": "Tests::Room", "fields": {"capacity": 3,}})", "", "parse error at line 1, column", false},
        {"bad/array.json", R"([1, 2])", "", "expected an object at the top of the file", false},
        {"bad/notype.json", R"({"fields": {}})", "type", "expected the type name of the file", false},
        {"bad/unknown.json", R"({"type": "Tests::Nope"})", "type", "unknown asset type 'Tests::Nope'", false},
        {"bad/component.json", R"({"type": "Tests::Mover"})", "type", "'Tests::Mover' is a component type", false},
        {"bad/scene.json", R"({"type": "scene", "objects": []})", "", "a scene can't be loaded as an asset", false},
        {"bad/noroot.json", R"({"type": "prefab"})", "", "a prefab needs a \"root\" object", false},
        {"bad/rootless.json", R"({"type": "prefab", "root": 3})", "root", "expected an object, found a number", false},
        {"bad/self.json", R"({"type": "prefab", "root": {"children": [{"prefab": "bad/self.json"}]}})",
         "", "the prefab contains an instance of itself", true},
        {"bad/field.json", R"({"type": "Tests::Room", "fields": {"capacity": "many", "title": "kept"}})",
         "fields.capacity", "expected an integer", true},
        {"bad/dangling.json", R"({"type": "Tests::Room", "fields": {"next": {"asset": "rooms/none.json"}}})",
         "fields.next", "the asset 'rooms/none.json' could not be loaded", true},
        {"bad/localref.json", R"({"type": "Tests::Room", "fields": {"prop": {"ref": 1}}})",
         "fields.prop", "references by local id are only allowed inside prefab and scene files", true},
        {"bad/key.json", R"({"type": "Tests::Room", "colour": "red"})", "colour", "unknown key", true},
        {"bad/nopal.json", R"({"type": "prefab", "root": {"components": [{"type": "Tests::Mover",
            "fields": {"buddy": {"asset": "prefabs/none.prefab.json"}, "label": "kept"}}]}})",
         "root.components[0].fields.buddy", "the asset 'prefabs/none.prefab.json' could not be loaded", true},
        {"bad/wrongpal.json", R"({"type": "prefab", "root": {"components": [{"type": "Tests::Mover",
            "fields": {"buddy": {"asset": "bad/bare.json"}, "label": "kept"}}]}})",
         "root.components[0].fields.buddy", "the prefab 'bare' has no content_tests::Mover on its root object", true},
    };
    // The wrongpal row needs a prefab that loads but has no Mover. It is written up front, because
    // the loop writes only the file of the row it is about to load.
    Write("bad/bare.json", R"({"type": "prefab", "root": {"name": "bare"}})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this, a report from an earlier row could satisfy the check for a later one.
        log.Clear();
        if (c.text) Write(c.path, c.text);
        // Asks for no particular type, so rooms and prefabs can share one table.
        Object* loaded = AssetDatabase::LoadObject(c.path);
        EXPECT_EQ(loaded != nullptr, c.loads);
        EXPECT_TRUE(Reported(c.path, c.place, c.message)) << Errors();
    }
    for (const char* pal : {"bad/nopal.json", "bad/wrongpal.json"}) {
        auto* mover = AssetDatabase::LoadPrefab(pal)->GetComponent<Mover>();
        // A buddy that can't be resolved is left unset, and the label that follows it in the file
        // is still read.
        EXPECT_FALSE(mover->buddy.IsSet());
        EXPECT_EQ(mover->label, "kept") << pal;
    }
    auto* field = AssetDatabase::Load<Room>("bad/field.json");
    // "many" is no integer, so capacity stays at its default of 0 while the title beside it is
    // taken.
    EXPECT_EQ(field->capacity, 0);
    EXPECT_EQ(field->title, "kept");
    // The prefab that contained itself loads without the recursive child.
    EXPECT_EQ(AssetDatabase::LoadPrefab("bad/self.json")->transform()->childCount(), 0);
    // Paths that are not content paths.
    log.Clear();
    // One path climbs out of the content folder and the other is absolute. Each is refused with
    // one error, which makes the two counted below.
    EXPECT_EQ(AssetDatabase::LoadObject("../outside.json"), nullptr);
    EXPECT_EQ(AssetDatabase::LoadObject("/etc/hostname"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    // A file that appears later loads then: failures are not remembered.
    Write("bad/missing.json", R"({"type": "Tests::Room"})");
    // The first row of the table failed on this very path, when no file was there.
    EXPECT_NE(AssetDatabase::LoadObject("bad/missing.json"), nullptr);
}

TEST_F(Assets, ManifestListsGiveSixteenBitIndices) {
    // The null and the repeated galley are deliberate: both keep their places, so the list has
    // four entries and the positions after a gap don't shift.
    Write("rooms/list.json", R"({"type": "Tests::RoomList", "fields": {"rooms": [
        {"asset": "rooms/galley.json"}, {"asset": "rooms/bridge.json"}, null, {"asset": "rooms/galley.json"}]}})");
    auto* list = AssetDatabase::Load<RoomList>("rooms/list.json");
    ASSERT_NE(list, nullptr) << Errors();
    auto* galley = AssetDatabase::Load<Room>("rooms/galley.json");
    auto* bridge = AssetDatabase::Load<Room>("rooms/bridge.json");
    // Made in memory and never put in the list, so it stands for a room the list doesn't know.
    auto* stray = Asset::CreateInstance<Room>();
    EXPECT_EQ(list->rooms.Count(), 4);
    EXPECT_EQ(list->rooms.IndexOf(galley), 0) << "the first position";
    EXPECT_EQ(list->rooms.IndexOf(bridge), 1);
    EXPECT_EQ(list->rooms.IndexOf(stray), 65535);
    // 65535, the largest 16-bit value, means "not in the list". Null gets it too, although
    // position 2 holds a null.
    EXPECT_EQ(list->rooms.IndexOf(nullptr), 65535);
    EXPECT_EQ(list->rooms.Get(1), bridge);
    EXPECT_EQ(list->rooms.Get(2), nullptr);
    // With four entries the last index is 3, so 4 is the first one past the end.
    EXPECT_EQ(list->rooms.Get(4), nullptr);
    EXPECT_EQ(list->rooms.Get(-1), nullptr);
    // The "not in the list" index reads back as null, so a stray or null room that went through
    // IndexOf comes out of Get as null.
    EXPECT_EQ(list->rooms.Get(65535), nullptr);
}
