// The project's tags and layers: the file the manifest names, what a world takes from it, and
// layers, masks and tags given by name in prefabs.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/LayerSettings.h"
#include "tests/engine/assets/ContentTypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace engine;
using namespace content_tests;

namespace {

// Naming layer 2 is accepted because the name matches the built-in one. Layer 31 is the highest
// slot and the sign bit of an int mask, so masks with "Hidden" test that edge.
constexpr const char* kGoodFile = R"({"type": "tagsAndLayers",
    "layers": [{"layer": 8, "name": "Player"}, {"layer": 9, "name": "Interactable"}, {"layer": 2, "name": "Ignore Raycast"},
               {"layer": 31, "name": "Hidden"}],
    "tags": ["Lid", "Loot"],
    "ignoredCollisions": [["Player", "Hidden"]]})";

class Layers : public ContentFixture {
protected:
    // Writes both files, because the settings are found through the path in the manifest. The
    // settings text goes in untouched, so a test can pass broken JSON. Tests call this before
    // their first lookup of a layer or tag.
    void Project(const std::string& file) {
        Write("manifest.json", R"({"scenes": [], "tagsAndLayers": "settings/TagsAndLayers.json"})");
        Write("settings/TagsAndLayers.json", file);
    }
    // Reads the settings directly, without manifest or world. The context supplies the file name
    // for error messages. The text has to be well-formed JSON, since nlohmann's parse throws
    // otherwise; only its content may be wrong.
    LayerSettings Parse(const std::string& text) {
        ContentReadContext ctx("settings/TagsAndLayers.json");
        return LayerSettings::FromJson(nlohmann::json::parse(text), ctx);
    }
};

} // namespace

TEST_F(Layers, AWorldTakesTheProjectsNamesTagsAndPairs) {
    Project(kGoodFile);
    LayerSettings project = LayerSettings::Project();
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
    // The file lists the pair once, as Player and Hidden, and it has to hold in both directions.
    EXPECT_TRUE(project.IgnoresCollision(8, 31));
    EXPECT_TRUE(project.IgnoresCollision(31, 8));
    EXPECT_FALSE(project.IgnoresCollision(8, 9));

    EXPECT_EQ(LayerMask::NameToLayer("Interactable"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::LayerToName(31), "Hidden");
    // Shifting an unsigned 1 avoids a shift into the sign bit of an int. The bits are 0x80000100,
    // which as an int is -2147483392.
    EXPECT_EQ(LayerMask::GetMask("Player", "Hidden"), static_cast<int>((1u << 8) | (1u << 31)));
    EXPECT_TRUE(Tags::IsDefined("Loot"));
    EXPECT_TRUE(Tags::IsDefined("MainCamera")) << "built-in tags stay";
    EXPECT_FALSE(Tags::IsDefined("Crate"));
    // Closed means that the project has listed its tags. Without a project file the set stays
    // open, as the next test shows.
    EXPECT_TRUE(Tags::IsClosed());

    // Another world of the same process starts with the same table.
    World other("other");
    // Makes the other world current for the static lookups. It is declared after that world, so it
    // ends before the world is destroyed.
    World::Scope scope(other);
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    other.Shutdown();
}

TEST_F(Layers, WithoutAProjectFileOnlyTheBuiltInsExistAndAnyTagIsTaken) {
    Write("manifest.json", R"({"scenes": []})");
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    // An unknown name gives -1, which cannot be confused with a layer because slots run from 0 to
    // 31.
    EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
    EXPECT_FALSE(Tags::IsClosed());
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
}

TEST_F(Layers, BadEntriesAreReportedWithTheirPlaceAndTheRestApplies) {
    struct Case {
        const char* what;
        const char* keys; // after "type"; layer 8 "Player" is always listed first and is sound
        const char* place;
        const char* message;
    };
    // Each case adds one faulty entry beside the sound layer 8, and the place names that entry by
    // its index. In the case of the unknown pair layer the pairs come before the layers in the
    // text, yet only the second name is reported: the layers have to be known before the pairs are
    // resolved, whatever the order of the keys.
    const Case cases[] = {
        {"slot out of range", R"("layers": [{"layer": 8, "name": "Player"}, {"layer": 32, "name": "Far"}])", "layers[1]",
         "between 0 and 31"},
        {"no name", R"("layers": [{"layer": 8, "name": "Player"}, {"layer": 9}])", "layers[1]",
         "expected {\"layer\": number, \"name\": text}"},
        {"renamed built-in", R"("layers": [{"layer": 8, "name": "Player"}, {"layer": 2, "name": "Rays"}])", "layers[1]",
         "built-in layer 'Ignore Raycast'"},
        {"name taken", R"("layers": [{"layer": 8, "name": "Player"}, {"layer": 9, "name": "Player"}])", "layers[1]",
         "'Player' is already layer 8"},
        {"slot taken", R"("layers": [{"layer": 8, "name": "Player"}, {"layer": 8, "name": "Ape"}])", "layers[1]",
         "layer 8 is already named 'Player'"},
        {"tag twice", R"("layers": [{"layer": 8, "name": "Player"}], "tags": ["Lid", "Lid"])", "tags[1]",
         "'Lid' is defined twice"},
        {"empty tag", R"("layers": [{"layer": 8, "name": "Player"}], "tags": [""])", "tags[0]", "expected a tag"},
        {"unknown pair layer", R"("ignoredCollisions": [["Player", "Nowhere"]], "layers": [{"layer": 8, "name": "Player"}])",
         "ignoredCollisions[0][1]", "unknown layer \"Nowhere\""},
        {"pair of three", R"("layers": [{"layer": 8, "name": "Player"}], "ignoredCollisions": [["Player", "Player", "Player"]])",
         "ignoredCollisions[0]", "expected a pair"},
        {"unknown key", R"("layers": [{"layer": 8, "name": "Player"}], "sortingLayers": [])", "sortingLayers", "unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        LayerSettings s = Parse(std::string(R"({"type": "tagsAndLayers", )") + c.keys + "}");
        EXPECT_TRUE(Reported("settings/TagsAndLayers.json", c.place, c.message)) << Errors();
        // Exactly one error shows that a bad entry is dropped without causing follow-up messages
        // about the rest of the file.
        EXPECT_EQ(log.Count(LogType::Error), 1u) << Errors();
        // In the cases where an entry claims a slot or name already in use, the first owner keeps
        // it: layer 8 stays "Player" and layer 2 keeps its built-in name.
        EXPECT_EQ(s.names[8], "Player");
        EXPECT_EQ(s.names[2], "Ignore Raycast");
    }
    log.Clear();
    // Two faults at once: a wrong type does not stop the reading, and layers given as an object
    // are skipped while the tags are still taken. The project's tag is looked for at the back
    // because the built-in ones come before it.
    LayerSettings s = Parse(R"({"type": "layers", "layers": {"Player": 8}, "tags": ["Lid"]})");
    EXPECT_TRUE(Reported("settings/TagsAndLayers.json", "type", "expected \"tagsAndLayers\""));
    EXPECT_TRUE(Reported("settings/TagsAndLayers.json", "layers", "expected a list"));
    EXPECT_EQ(s.tags.back(), "Lid") << "the sound part of the file still applies";
}

TEST_F(Layers, AnUnreadableFileIsReportedAndLeavesTheBuiltIns) {
    // The text stops inside the layers array, so it is not valid JSON and nothing in it can be
    // used. The error concerns the whole file, hence the empty place in the check below.
    Project(R"({"type": "tagsAndLayers", "layers": [)");
    EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_TRUE(Reported("settings/TagsAndLayers.json", "", "the built-in tags and layers are used")) << Errors();
}

TEST_F(Layers, PrefabsGiveLayersMasksAndTagsByName) {
    Project(kGoodFile);
    // Uses the four spellings of a mask: a list sets the bits of its names, "except" sets all bits
    // but those named, a single name sets one bit, and a number is taken as it is.
    Write("prefabs/Crate.prefab.json", R"({"type": "prefab", "root": {"name": "Crate", "layer": "Interactable", "tag": "Loot",
        "components": [{"type": "Tests::Masked", "fields": {"hits": ["Player", "Hidden"], "sees": {"except": ["Hidden"]},
                                                             "only": "Interactable", "raw": -261}}],
        "children": [{"name": "Lid", "layer": 9}]}})");
    GameObject* crate = AssetDatabase::LoadPrefab("prefabs/Crate.prefab.json");
    ASSERT_NE(crate, nullptr) << Errors();
    EXPECT_EQ(log.Count(LogType::Error), 0u) << Errors();
    EXPECT_EQ(crate->layer, 9);
    EXPECT_EQ(crate->transform()->GetChild(0)->gameObject()->layer, 9) << "numbers are still taken";
    EXPECT_TRUE(crate->CompareTag("Loot"));
    auto* masked = crate->GetComponent<Masked>();
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->hits.value, static_cast<int>((1u << 8) | (1u << 31)));
    // All bits except 31 remain, which is 0x7FFFFFFF or 2147483647.
    EXPECT_EQ(masked->sees.value, static_cast<int>(~(1u << 31)));
    EXPECT_EQ(masked->only.value, 1 << 9);
    EXPECT_EQ(masked->raw.value, -261);
}

// The tag case depends on the project file: it lists tags, so an unlisted one is an error. With no
// list, any tag would be taken.
TEST_F(Layers, UndefinedNamesAreLoadErrorsNamingFileAndPlace) {
    Project(kGoodFile);
    struct Case {
        const char* what;
        const char* root; // the prefab's root object
        const char* place;
        const char* message;
    };
    // The place is the path from the prefab's root down to the faulty name, so the second entry of
    // the hits list ends in "hits[1]".
    const Case cases[] = {
        {"object layer", R"({"name": "A", "layer": "Cargo"})", "root.layer", "unknown layer 'Cargo'"},
        {"layer number out of range", R"({"name": "A", "layer": 40})", "root.layer", "between 0 and 31"},
        {"mask list", R"({"name": "A", "components": [{"type": "Tests::Masked", "fields": {"hits": ["Player", "Cargo"]}}]})",
         "root.components[0].fields.hits[1]", "unknown layer 'Cargo'"},
        {"mask except", R"({"name": "A", "components": [{"type": "Tests::Masked", "fields": {"sees": {"except": ["Cargo"]}}}]})",
         "root.components[0].fields.sees.except[0]", "unknown layer 'Cargo'"},
        {"mask shape", R"({"name": "A", "components": [{"type": "Tests::Masked", "fields": {"sees": {"only": ["Player"]}}}]})",
         "root.components[0].fields.sees", "expected a layer mask"},
        {"tag", R"({"name": "A", "tag": "Crate"})", "root.tag", "the tag 'Crate' is not defined"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // A path of its own for each case means that no prefab loaded earlier is asked for again,
        // and that an error found under this path belongs to this case.
        std::string path = "prefabs/Bad" + std::to_string(n++) + ".prefab.json";
        Write(path, std::string(R"({"type": "prefab", "root": )") + c.root + "}");
        GameObject* prefab = AssetDatabase::LoadPrefab(path);
        ASSERT_NE(prefab, nullptr) << "a bad value loses the value, not the object";
        EXPECT_TRUE(Reported(path, c.place, c.message)) << Errors();
        EXPECT_EQ(prefab->layer, 0);
        EXPECT_TRUE(prefab->CompareTag("Untagged"));
        // Only the mask cases carry this component. In the mask list case "Player" is valid and
        // "Cargo" is not, and the mask stays at 1: a list with one bad name is not applied in
        // part.
        if (auto* masked = prefab->GetComponent<Masked>()) {
            EXPECT_EQ(masked->hits.value, 1) << "a mask keeps its default";
            EXPECT_EQ(masked->sees.value, 1);
        }
    }
}
