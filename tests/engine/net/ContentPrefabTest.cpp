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

class Crate : public NetworkBehaviour {
    ENGINE_COMPONENT(Crate)

public:
    Networked<int> Weight{this, "Weight", 1};
    Networked<NetworkString<8>> Label{this, "Label"};
    void Reflect(FieldVisitor& v) override {
        v("Weight", Weight);
        v("Label", Label);
    }
};

} // namespace

TEST(NetContentPrefabs, CopiesOfAContentPrefabSpawnWithTheirAuthoredValues) {
    testkit::TempFolder content;
    std::filesystem::create_directories(content.path() / "prefabs");
    std::ofstream(content / "prefabs/Crate.prefab.json") << R"({"type": "prefab", "root": {"name": "Crate", "components": [
        {"type": "engine::net::NetworkObject", "fields": {"IsMasterClientObject": true}},
        {"type": "Crate", "fields": {"Weight": 40, "Label": "heavy"}}]}})";
    testkit::ScopedContentRoot root(content.path().string());
    RegisterNetTypes();
    RegisterComponent<Crate>("Crate");
    testkit::ScopedPrefab crate("prefabs/./Crate.prefab.json");
    EXPECT_EQ(NetworkPrefabTable::NameOf(crate.id()), "prefabs/Crate.prefab.json");

    {
        NetCluster c(2);
        ASSERT_TRUE(c.StartAll());
        NetworkObject* spawned = c.In(0, [&] {
            auto* prefab = AssetDatabase::LoadPrefab("prefabs/Crate.prefab.json");
            EXPECT_NE(prefab, nullptr);
            return c.Runner(0)->Spawn(prefab->GetComponent<NetworkObject>());
        });
        ASSERT_NE(spawned, nullptr);
        c.Step(2);
        Crate* remote = Find<Crate>(c.Runner(1), spawned->Id());
        ASSERT_NE(remote, nullptr);
        EXPECT_EQ(remote->Weight.Get(), 40);
        EXPECT_EQ(remote->Label.Get().Value(), "heavy");
        EXPECT_TRUE(remote->Object()->IsMasterClientObject);
        EXPECT_EQ(c.log.Count(LogType::Error), 0u);

        // A template that is not registered is refused.
        NetworkObject* loose = c.In(0, [&] {
            auto* go = GameObject::Create("Loose");
            return c.Runner(0)->Spawn(go->AddComponent<NetworkObject>());
        });
        EXPECT_EQ(loose, nullptr);
        EXPECT_TRUE(c.log.Contains(LogType::Error, "is not a registered content prefab"));
    }
    EXPECT_THROW(NetworkPrefabTable::RegisterContentPrefab("../outside.json"), ArgumentException);
}
