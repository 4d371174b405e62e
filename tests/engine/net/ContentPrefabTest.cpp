// Spawning copies of content prefabs, with networked start values and object settings
// authored in the prefab file.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/net/NetTypes.h"
#include "engine/net/NetworkedFields.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// The default weight of 1 differs from the weights authored in the prefab files, so a copy that
// ignored its file would be noticed.
class Crate : public NetworkBehaviour {
    ENGINE_COMPONENT(Crate)

public:
    Networked<int> Weight{this, "Weight", 1};
    Networked<NetworkString<8>> Label{this, "Label"};
    // The names given here are the keys that the prefab file uses under "fields". The networked
    // properties themselves are visited, so an authored value becomes the start value that is
    // replicated.
    void Reflect(FieldVisitor& v) override {
        v("Weight", Weight);
        v("Label", Label);
    }
};

} // namespace

TEST(NetContentPrefabs, CopiesOfAContentPrefabSpawnWithTheirAuthoredValues) {
    // The folder is declared before the content root that points into it, so it is removed only
    // after the root has been restored.
    testkit::TempFolder content;
    std::filesystem::create_directories(content.path() / "prefabs");
    std::ofstream(content / "prefabs/Crate.prefab.json") << R"({"type": "prefab", "root": {"name": "Crate", "components": [
        {"type": "engine::net::NetworkObject", "fields": {"IsMasterClientObject": true}},
        {"type": "Crate", "fields": {"Weight": 40, "Label": "heavy"}}]}})";
    testkit::ScopedContentRoot root(content.path().string());
    // The prefab file names its components by type string, so both registrations have to come
    // before anything loads it.
    RegisterNetTypes();
    RegisterComponent<Crate>("Crate");
    // The path is spelled with a redundant "./" on purpose: the table must store the plain form,
    // or the same file could be registered under two names.
    testkit::ScopedPrefab crate("prefabs/./Crate.prefab.json");
    EXPECT_EQ(NetworkPrefabTable::NameOf(crate.id()), "prefabs/Crate.prefab.json");

    {
        // The cluster has its own block, so its peers are gone before the crate's registration is
        // dropped at the end of the test.
        NetCluster c(2);
        ASSERT_TRUE(c.StartAll());
        NetworkObject* spawned = c.In(0, [&] {
            // Loading by the plain path must lead to the template registered above through the
            // other spelling.
            auto* prefab = AssetDatabase::LoadPrefab("prefabs/Crate.prefab.json");
            EXPECT_NE(prefab, nullptr);
            return c.Runner(0)->Spawn(prefab->GetComponent<NetworkObject>());
        });
        ASSERT_NE(spawned, nullptr);
        c.Step(2);
        Crate* remote = Find<Crate>(c.Runner(1), spawned->Id());
        ASSERT_NE(remote, nullptr);
        // 40 comes from the file; the default would be 1.
        EXPECT_EQ(remote->Weight.Get(), 40);
        EXPECT_EQ(remote->Label.Get().Value(), "heavy");
        // Settings of the NetworkObject component itself are taken from the file too.
        EXPECT_TRUE(remote->Object()->IsMasterClientObject);
        // This has to be checked before the refused spawn below, which logs an error deliberately.
        EXPECT_EQ(c.log.Count(LogType::Error), 0u);

        // A template that is not registered is refused.
        NetworkObject* loose = c.In(0, [&] {
            // This object was built at run time and belongs to no prefab file. Spawning it gives
            // null and an error in the log, not an exception.
            auto* go = GameObject::Create("Loose");
            return c.Runner(0)->Spawn(go->AddComponent<NetworkObject>());
        });
        EXPECT_EQ(loose, nullptr);
        EXPECT_TRUE(c.log.Contains(LogType::Error, "is not a registered content prefab"));
    }
    // Registering a path that climbs out of the content folder throws. The same kind of path in
    // the manifest, as the next test shows, is logged and skipped.
    EXPECT_THROW(NetworkPrefabTable::RegisterContentPrefab("../outside.json"), ArgumentException);
}

TEST(NetContentPrefabs, TheManifestsListIsRegisteredOnEveryPeerAndNothingElseSpawnsByPath) {
    testkit::TempFolder content;
    std::filesystem::create_directories(content.path() / "prefabs");
    // All three files exist and are valid, but Loose is left out of the manifest, which shows that
    // being on disk is not enough to be spawned.
    for (const char* name : {"Crate", "Foam", "Loose"})
        std::ofstream(content / (std::string("prefabs/") + name + ".prefab.json"))
            << R"({"type": "prefab", "root": {"name": ")" << name << R"(", "components": [
            {"type": "engine::net::NetworkObject"}, {"type": "Crate", "fields": {"Weight": 7}}]}})";
    // Entries 0 and 1 are good, the second once its "./" is removed. Entry 2 is not a string,
    // entry 3 repeats entry 1 in its plain form, entry 4 has no file and entry 5 leaves the
    // content folder.
    std::ofstream(content / "manifest.json") << R"({"scenes": [], "networkPrefabs": ["prefabs/Foam.prefab.json",
        "prefabs/./Crate.prefab.json", 3, "prefabs/Crate.prefab.json", "prefabs/Gone.prefab.json", "../Foam.prefab.json"]})";
    testkit::ScopedContentRoot root(content.path().string());
    RegisterNetTypes();
    RegisterComponent<Crate>("Crate");
    // What remains of the manifest after the bad entries are dropped, in the manifest's order and
    // in plain form.
    const std::vector<std::string> listed = {"prefabs/Foam.prefab.json", "prefabs/Crate.prefab.json"};
    {
        NetCluster c(2);
        ASSERT_TRUE(c.StartAll());
        // Bad entries do not stop the peers from starting; each one is logged with its zero-based
        // position in the list.
        for (const auto& [place, text] : std::vector<std::pair<std::string, std::string>>{
                 {"networkPrefabs[2]", "expected a prefab path"},
                 {"networkPrefabs[3]", "'prefabs/Crate.prefab.json' is listed twice"},
                 {"networkPrefabs[4]", "'prefabs/Gone.prefab.json' does not exist"},
                 {"networkPrefabs[5]", "'../Foam.prefab.json' is not inside the content folder"}})
            EXPECT_TRUE(c.log.Contains(LogType::Error, "manifest.json: " + place + ": " + text)) << place;
        // Each peer registers the list in its order, under ids every peer shares.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(c.In(i, [] { return NetworkPrefabTable::RegisterContentList(); }), listed);
        for (const auto& path : listed) EXPECT_TRUE(NetworkPrefabTable::IdOf(path).IsValid()) << path;

        // The spawn comes from peer 1 this time and uses the path, so peer 0 has to find the
        // prefab through its own registration.
        NetworkObject* foam = c.In(1, [&] { return c.Runner(1)->Spawn(std::string("prefabs/Foam.prefab.json")); });
        ASSERT_NE(foam, nullptr);
        // The step limit is generous because the loop ends as soon as peer 0 has the object.
        ASSERT_TRUE(c.StepUntil([&] { return Find<Crate>(c.Runner(0), foam->Id()) != nullptr; }, 600));
        Crate* remote = Find<Crate>(c.Runner(0), foam->Id());
        EXPECT_EQ(remote->Object()->PrefabId(), NetworkPrefabTable::IdOf("prefabs/Foam.prefab.json"));
        EXPECT_EQ(remote->Weight.Get(), 7);

        // A content prefab missing from the list is refused by name and by template, naming it.
        c.log.Clear();
        // The log was emptied just before, since the manifest's errors would otherwise add to the
        // count of 2 expected below, one for each refused spawn.
        EXPECT_EQ(c.In(0, [&] { return c.Runner(0)->Spawn(std::string("prefabs/Loose.prefab.json")); }), nullptr);
        NetworkObject* loose = c.In(0, [&] {
            // Loading an unlisted prefab still works; it is the spawn that is refused.
            auto* prefab = AssetDatabase::LoadPrefab("prefabs/Loose.prefab.json");
            EXPECT_NE(prefab, nullptr);
            return c.Runner(0)->Spawn(prefab->GetComponent<NetworkObject>());
        });
        EXPECT_EQ(loose, nullptr);
        EXPECT_EQ(c.log.Count(LogType::Error), 2u);
        for (const auto& message : c.log.Messages(LogType::Error))
            EXPECT_NE(message.find("'prefabs/Loose.prefab.json' is not listed in the content's network prefabs"), std::string::npos)
                << message;
    }
    // These registrations came from the manifest and no ScopedPrefab owns them. They are removed
    // by hand, after the cluster is gone, so that they do not stay in the shared table for later
    // tests.
    for (const auto& path : listed) NetworkPrefabTable::Unregister(path);
}
