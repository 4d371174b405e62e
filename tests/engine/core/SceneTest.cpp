/*
 * Exercises scene loading, unloading and startup hooks against a live world. The fixture registers
 * three scenes, two of which create an object carrying a Probe while the third throws. Probes
 * append their lifecycle calls to a vector owned by the fixture, so a test can compare the exact
 * order of events. Async loads and unloads need a call to Frame() before their effects can be
 * checked, except that an unknown scene name fails at once. The startup hooks are registered once
 * for the whole program and report through a global pointer that one test sets and clears.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Probe : Behaviour {
    // Shared by all probes and not owned. It has to be set before a scene loads, because the
    // callbacks dereference it without a null check.
    static inline std::vector<std::string>* events = nullptr;
    void Awake() override { events->push_back(name() + ":Awake"); }
    void Start() override { events->push_back(name() + ":Start"); }
    void OnDestroy() override { events->push_back(name() + ":OnDestroy"); }
};

class Scenes : public testkit::WorldFixture {
protected:
    // Starts out empty and puts the earlier list back when destroyed, so the scenes registered
    // below are numbered from 0.
    testkit::ScopedSceneRegistry scenes;
    Scenes() {
        // The vector is declared further down but already exists here, since members are
        // constructed before the constructor body runs.
        Probe::events = &events;
        // The first registration gets build index 0, which is the scene that Start() without an
        // argument loads.
        SceneRegistry::Register("scenes/First.scene.json", [](World&, Scene&) {
            GameObject::Create("first")->AddComponent<Probe>();
        });
        SceneRegistry::Register("scenes/Second.scene.json", [](World&, Scene&) {
            GameObject::Create("second")->AddComponent<Probe>();
        });
        // The loader throws only when it runs, so the request itself is accepted and the failure
        // appears during the next frame.
        SceneRegistry::Register("scenes/Broken.scene.json",
                                [](World&, Scene&) { throw InvalidOperationException("bad content"); });
    }
    std::vector<std::string> events;
};

} // namespace

TEST_F(Scenes, StartLoadsBuildIndexZeroAndSingleLoadReplacesUnmarkedObjects) {
    ASSERT_TRUE(world.Start());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    auto* keeper = GameObject::Create("keeper");
    // Moves the object out of First into a scene of its own, which sceneCount() leaves out.
    Object::DontDestroyOnLoad(keeper);
    auto op = SceneManager::LoadSceneAsync("Second");
    EXPECT_FALSE(op->isDone()); // loads at the start of the next frame
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->status(), AsyncOperation::Status::Succeeded);
    EXPECT_EQ(SceneManager::GetActiveScene().path(), "scenes/Second.scene.json");
    EXPECT_EQ(GameObject::Find("first"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_EQ(keeper->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // First has no Start entry: no frame ran between its load and its replacement. Second is
    // loaded at the beginning of the frame, so its Awake and Start both fall within it.
    EXPECT_EQ(events, (std::vector<std::string>{"first:Awake", "first:OnDestroy", "second:Awake", "second:Start"}));
}

TEST_F(Scenes, AdditiveLoadUnloadAndActiveScene) {
    ASSERT_TRUE(world.Start("scenes/First.scene.json"));
    std::vector<std::string> loaded;
    // Subscribed after Start, so the load of First is not recorded.
    SceneManager::sceneLoaded() += engine::Unowned([&](Scene s, LoadSceneMode m) {
        loaded.push_back(s.name() + (m == LoadSceneMode::Additive ? "+" : ""));
    });
    auto op = SceneManager::LoadSceneAsync("scenes/Second.scene.json", LoadSceneMode::Additive);
    Frame();
    EXPECT_EQ(loaded, std::vector<std::string>{"Second+"});
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    Scene second = SceneManager::GetSceneByPath("scenes/Second.scene.json");
    ASSERT_TRUE(second.isLoaded());
    EXPECT_EQ(GameObject::Find("second")->scene(), second);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    // Second is made active so that unloading it forces a fallback to First, checked below.
    EXPECT_TRUE(SceneManager::SetActiveScene(second));
    auto unload = SceneManager::UnloadSceneAsync(second);
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    // The handle outlives the scene it named and turns invalid.
    EXPECT_FALSE(second.IsValid());
}

TEST_F(Scenes, UnknownAndFailingScenesReportFailure) {
    auto missing = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->status(), AsyncOperation::Status::Failed);
    EXPECT_TRUE(log.Contains(LogType::Error, "Scene 'Nowhere' couldn't be loaded"));
    // This name is registered, so unlike the missing one it fails only once a frame has run the
    // loader.
    auto broken = SceneManager::LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Frame();
    EXPECT_EQ(broken->status(), AsyncOperation::Status::Failed);
    EXPECT_TRUE(log.Contains(LogType::Error, "bad content"));
}

namespace {
// Null outside the startup test, which turns the hooks into no-ops for the other worlds started
// here.
std::vector<std::string>* g_stages = nullptr;
void Earliest() {
    // A root count of 0 shows that the hook ran before the scene's objects were created.
    if (g_stages) g_stages->push_back("earliest:" + std::to_string(SceneManager::GetActiveScene().rootCount()));
}
void BeforeLoad() {
    if (g_stages) g_stages->push_back("before:" + SceneManager::GetActiveScene().name());
}
void AfterLoad() {
    if (g_stages) g_stages->push_back("after:" + SceneManager::GetActiveScene().name());
}
// Registered out of stage order on purpose of the check below: the sequence must come from the
// stage, not from the registration. A false result would skip the remaining calls and fail the
// ASSERT on this flag.
const bool registered = RegisterStartupHook(StartupStage::AfterSceneLoad, &AfterLoad) &&
                        RegisterStartupHook(StartupStage::SubsystemRegistration, &Earliest) &&
                        RegisterStartupHook(StartupStage::BeforeSceneLoad, &BeforeLoad);
} // namespace

TEST_F(Scenes, StartupStagesRunInOrderAroundTheFirstLoadInEachWorld) {
    ASSERT_TRUE(registered);
    std::vector<std::string> stages;
    g_stages = &stages;
    world.Start("First");
    // A second world in the same process must run all three stages again and see its own active
    // scene, not the first world's.
    World other("other");
    other.Start("Second");
    // Cleared because the hooks stay registered while the vector is local to this test.
    g_stages = nullptr;
    EXPECT_EQ(stages, (std::vector<std::string>{"earliest:0", "before:Untitled", "after:First", "earliest:0",
                                                "before:Untitled", "after:Second"}));
}

TEST(ScopedSceneRegistry, PutsBackTheListItFound) {
    testkit::ScopedSceneRegistry outer;
    SceneRegistry::Register("scenes/A.scene.json", [](World&, Scene&) {});
    SceneRegistry::Register("scenes/B.scene.json", [](World&, Scene&) {});
    {
        testkit::ScopedSceneRegistry inner;
        // The two outer entries are hidden while the inner scope lives.
        EXPECT_EQ(SceneRegistry::Count(), 0);
        SceneRegistry::Register("scenes/C.scene.json", [](World&, Scene&) {});
    }
    ASSERT_EQ(SceneRegistry::Count(), 2);
    EXPECT_EQ(SceneRegistry::FindByIndex(1)->path, "scenes/B.scene.json");
    EXPECT_EQ(SceneRegistry::FindByPath("C"), nullptr);
}
