/*
 * Checks that a component instantiates each template it lists once per run, with the template's
 * name as the key, and puts the copy in the persistent scene. The fixture builds two templates
 * that count Awake calls and registers two scenes listing them in different groupings. The tests
 * then count root objects carrying the "(Clone)" suffix.
 */
#include "game/utilities/LazySingletonInstantiate.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/game/GameKit.h"

#include "engine/assets/AssetDatabase.h"

#include <gtest/gtest.h>

using namespace engine;
using Utils::LazySingletonInstantiate;

namespace {

struct ManagerProbe : Behaviour {
    ENGINE_COMPONENT(ManagerProbe)
public:
    // Static, so it outlives a single test; the fixture constructor sets it back to zero.
    static inline int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

class LazyTemplates : public testkit::GameWorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    LazyTemplates() {
        ManagerProbe::awakes = 0;
        audio = Template("AudioManager", Vector3(1, 2, 3));
        input = Template("InputManager", Vector3::zero);
        SceneRegistry::Register("scenes/Menu.scene.json", [this](World&, Scene&) { Lister({audio, input}); });
        // Map lists the same templates through two components and in the opposite order, so a
        // repeat would show across scenes as well as across components.
        SceneRegistry::Register("scenes/Map.scene.json", [this](World&, Scene&) {
            Lister({input});
            Lister({audio});
        });
    }

    GameObject* Template(const char* name, Vector3 position) {
        auto* t = AssetDatabase::MakeTemplateObject(name, true);
        // The counter is zeroed before the templates are built, so the later total of 2 also shows
        // that adding a probe to a template runs no Awake.
        t->AddComponent<ManagerProbe>();
        t->transform()->SetPosition(position);
        return t;
    }
    static void Lister(std::vector<GameObject*> templates) {
        // The object starts inactive so the list can be filled first. The component works through
        // its list during SetActive(true); on an active object it would find the list empty.
        auto* go = GameObject::Create("lazy", false);
        auto* lazy = go->AddComponent<LazySingletonInstantiate>();
        for (auto* t : templates) lazy->SingletonTemplates.emplace_back(t);
        go->SetActive(true);
    }
    static int Copies(const std::string& name) {
        int n = 0;
        for (auto* root : World::Require().RootObjects())
            if (root->name() == name + "(Clone)") ++n;
        return n;
    }

    GameObject* audio = nullptr;
    GameObject* input = nullptr;
};

} // namespace

TEST_F(LazyTemplates, EachTemplateIsInstantiatedOncePerRunAcrossScenesAndComponents) {
    // If this stale name survived the start, AudioManager would count as done and no copy would be
    // made.
    LazySingletonInstantiate::instantiatedTemplateList() = {"AudioManager"}; // left from an earlier run
    ASSERT_TRUE(world.Start("scenes/Menu.scene.json")); // the earliest stage forgets it
    EXPECT_EQ(LazySingletonInstantiate::instantiatedTemplateList(),
              (std::vector<std::string>{"AudioManager", "InputManager"}));
    EXPECT_EQ(Copies("AudioManager"), 1);
    EXPECT_EQ(Copies("InputManager"), 1);
    auto* copy = GameObject::Find("AudioManager(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(ManagerProbe::awakes, 2);

    SceneManager::LoadScene("scenes/Map.scene.json");
    Frame();
    EXPECT_EQ(Copies("AudioManager"), 1);
    EXPECT_EQ(Copies("InputManager"), 1);
    // Still 2 after the second scene: the earlier copies lived through the load and no further
    // copy was made and then removed.
    EXPECT_EQ(ManagerProbe::awakes, 2);
}

TEST_F(LazyTemplates, TwoTemplatesWithOneNameCountAsOne) {
    auto* other = Template("AudioManager", Vector3::zero);
    Lister({audio, other});
    EXPECT_EQ(Copies("AudioManager"), 1);
    // The position tells the two apart: (1, 2, 3) belongs to the template listed first, so the
    // second one, at zero, was skipped.
    EXPECT_EQ(GameObject::Find("AudioManager(Clone)")->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(LazyTemplates, AnEmptyEntryIsAnErrorAndStopsTheList) {
    auto* go = GameObject::Create("lazy", false);
    auto* lazy = go->AddComponent<LazySingletonInstantiate>();
    // The empty entry comes first, so input after it is not reached. The error is logged and does
    // not escape from SetActive.
    lazy->SingletonTemplates = {Ref<GameObject>(), Ref<GameObject>(input)};
    go->SetActive(true);
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_EQ(Copies("InputManager"), 0);
}
