// Scene loads held for activation, what a load answers, objects that are not saved with
// their scene, and what code sees while a world shuts down.
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/OperationTask.h"
#include "engine/core/World.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class SceneLoading : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    SceneLoading() {
        for (const char* name : {"First", "Second", "Third"})
            SceneRegistry::Register(std::string("scenes/") + name + ".scene.json",
                                    [name](World&, Scene&) { GameObject::Create(std::string("in ") + name); });
        world.Start("First");
    }
};

} // namespace

TEST_F(SceneLoading, AHeldLoadWaitsAtNinetyPercentAndHoldsTheRequestsBehindIt) {
    auto held = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
    held->allowSceneActivation = false;
    auto behind = SceneManager::LoadSceneAsync("Third", LoadSceneMode::Additive);
    Frames(3);
    EXPECT_FALSE(held->isDone());
    EXPECT_FLOAT_EQ(held->progress(), 0.9f);
    EXPECT_FALSE(behind->isDone());
    EXPECT_EQ(GameObject::Find("in Second"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    held->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(held->isDone());
    EXPECT_TRUE(behind->isDone());
    EXPECT_NE(GameObject::Find("in Second"), nullptr);
    EXPECT_NE(GameObject::Find("in Third"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneAt(1).name(), "Second") << "the order of the requests is kept";
}

TEST_F(SceneLoading, ALoadTellsTheSceneItMadeEvenWhenTheSameSceneIsLoadedTwice) {
    auto a = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive));
    auto b = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive));
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->scene.IsValid());
    Frame();
    ASSERT_TRUE(a->scene.isLoaded() && b->scene.isLoaded());
    EXPECT_FALSE(a->scene == b->scene);
    EXPECT_EQ(a->scene.rootCount(), 1);
    SceneManager::UnloadSceneAsync(a->scene);
    Frame();
    EXPECT_FALSE(a->scene.IsValid());
    EXPECT_TRUE(b->scene.isLoaded());
}

TEST_F(SceneLoading, AnOperationAsATaskCompletesWhenItIsDoneWhateverItsStatus) {
    auto load = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
    Task<> loaded = ToTask(load);
    Task<> missing = ToTask(SceneManager::LoadSceneAsync("Nowhere"));
    EXPECT_TRUE(missing.IsCompletedSuccessfully()) << "a failed operation is done as well";
    EXPECT_FALSE(loaded.IsCompleted());
    Frame();
    EXPECT_TRUE(loaded.IsCompletedSuccessfully());
    EXPECT_THROW(ToTask(nullptr), ArgumentNullException);
}

TEST_F(SceneLoading, ARootNotSavedWithItsSceneOutlivesItsUnloadingButItsChildrenFollowTheirRoot) {
    auto* probe = GameObject::Create("probe");
    probe->hideFlags = HideFlags::HideAndDontSave;
    auto* plain = GameObject::Create("plain");
    auto* child = GameObject::Create("marked child");
    child->hideFlags = HideFlags::DontSave;
    child->transform()->SetParent(plain->transform());
    Ref<GameObject> plainRef(plain), childRef(child);

    SceneManager::LoadScene("Second");
    Frame();
    EXPECT_TRUE(probe->IsAlive());
    EXPECT_EQ(probe->scene().name(), "DontDestroyOnLoad");
    EXPECT_FALSE(plainRef);
    EXPECT_FALSE(childRef);
}

TEST_F(SceneLoading, BackgroundLoadingPriorityIsKeptPerWorld) {
    EXPECT_EQ(Application::backgroundLoadingPriority(), ThreadPriority::Normal);
    Application::SetBackgroundLoadingPriority(ThreadPriority::High);
    {
        World other("other");
        World::Scope in(other);
        EXPECT_EQ(Application::backgroundLoadingPriority(), ThreadPriority::Normal);
    }
    EXPECT_EQ(Application::backgroundLoadingPriority(), ThreadPriority::High);
}

namespace {
struct QuitWatcher : Behaviour {
    std::vector<std::string>* seen = nullptr;
    void OnApplicationQuit() override { seen->push_back(std::string("quit:") + (Application::isQuitting() ? "1" : "0")); }
    void OnDestroy() override { seen->push_back(std::string("destroy:") + (Application::isQuitting() ? "1" : "0")); }
};
} // namespace

TEST_F(SceneLoading, ComponentsSeeTheApplicationQuittingWhileTheWorldShutsDownButNotOnASceneChange) {
    std::vector<std::string> seen;
    auto* go = GameObject::Create("watcher");
    go->AddComponent<QuitWatcher>()->seen = &seen;
    auto* keeper = GameObject::Create("keeper");
    keeper->AddComponent<QuitWatcher>()->seen = &seen;
    Object::DontDestroyOnLoad(keeper);
    SceneManager::LoadScene("Second");
    Frame();
    EXPECT_EQ(seen, std::vector<std::string>{"destroy:0"});
    world.Shutdown();
    EXPECT_EQ(seen, (std::vector<std::string>{"destroy:0", "quit:1", "destroy:1"}));
}

namespace {
struct SceneWatcher : Behaviour {
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        seen->push_back(name() + (SceneManager::GetActiveScene().isLoaded() ? ":loaded" : ":unloading"));
    }
};
} // namespace

TEST_F(SceneLoading, ObjectsDestroyedByTheirScenesUnloadSeeItNoLongerLoaded) {
    std::vector<std::string> seen;
    auto* early = GameObject::Create("early");
    early->AddComponent<SceneWatcher>()->seen = &seen;
    GameObject::Create("late")->AddComponent<SceneWatcher>()->seen = &seen;
    Object::Destroy(early);
    Frame();
    SceneManager::LoadScene("Second");
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"early:loaded", "late:unloading"}));
    EXPECT_TRUE(SceneManager::GetActiveScene().isLoaded());
}
