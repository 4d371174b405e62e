// Scene loads held for activation, what a load answers, objects that are not saved with
// their scene, and what code sees while a world shuts down.
#include "engine/base/Exceptions.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/OperationTask.h"
#include "engine/core/World.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Registers three scenes that each make one object named after them, in a registry scoped to the
// test, and starts in the first. First is therefore scene 0, and additive loads are counted from
// 1.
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
    // Must be cleared before the next frame, which would otherwise activate the scene.
    held->allowSceneActivation = false;
    auto behind = SceneManager::LoadSceneAsync("Third", LoadSceneMode::Additive);
    Frames(3);
    EXPECT_FALSE(held->isDone());
    EXPECT_FLOAT_EQ(held->progress(), 0.9f);
    EXPECT_FALSE(behind->isDone());
    EXPECT_EQ(GameObject::Find("in Second"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    held->allowSceneActivation = true;
    // One frame is enough for both: the held load finishes and the queue behind it moves on at
    // once.
    Frame();
    EXPECT_TRUE(held->isDone());
    EXPECT_TRUE(behind->isDone());
    EXPECT_NE(GameObject::Find("in Second"), nullptr);
    EXPECT_NE(GameObject::Find("in Third"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneAt(1).name(), "Second") << "the order of the requests is kept";
}

TEST_F(SceneLoading, ALoadTellsTheSceneItMadeEvenWhenTheSameSceneIsLoadedTwice) {
    // The cast reaches the scene handle, which tells apart two loads of the same name; it stays
    // invalid until the load has run.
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
    // No such scene is registered, so this load has already failed when it returns and its task is
    // complete without a frame.
    Task<> missing = ToTask(SceneManager::LoadSceneAsync("Nowhere"));
    EXPECT_TRUE(missing.IsCompletedSuccessfully()) << "a failed operation is done as well";
    EXPECT_FALSE(loaded.IsCompleted());
    Frame();
    EXPECT_TRUE(loaded.IsCompletedSuccessfully());
    EXPECT_THROW(ToTask(nullptr), ArgumentNullException);
}

TEST_F(SceneLoading, ARootNotSavedWithItsSceneOutlivesItsUnloadingButItsChildrenFollowTheirRoot) {
    auto* probe = GameObject::Create("probe");
    // The flag works on a root: instead of dying with its scene, the probe moves to the scene of
    // objects that survive loads.
    probe->hideFlags = HideFlags::HideAndDontSave;
    auto* plain = GameObject::Create("plain");
    auto* child = GameObject::Create("marked child");
    // On a child the same protection has no effect, since it hangs under a plain root and is
    // destroyed with it.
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
// Records its last hooks with the quitting flag, as in "quit:1". Both hooks write through the
// pointer unchecked, so it must be set right after the component is added, and the list must live
// until the component is destroyed.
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
    // The scene change destroys the watcher with the flag still off and sends no quit call; the
    // keeper survives it because it was marked to.
    EXPECT_EQ(seen, std::vector<std::string>{"destroy:0"});
    world.Shutdown();
    // Only the keeper is left at shutdown: it hears of the quit first and is destroyed after, with
    // the flag on both times.
    EXPECT_EQ(seen, (std::vector<std::string>{"destroy:0", "quit:1", "destroy:1"}));
}

namespace {
// Records whether the active scene still counts as loaded at the moment of destruction. The list
// must be set before that and outlive the component.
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

// ---- Loads spread over frames ----

namespace {

// Notes the order in which objects awake. The list is static because Awake runs before a caller
// could set a member on the new component; it is null outside the fixture that uses it, and then
// nothing is noted.
struct Waker : Behaviour {
    static inline std::vector<std::string>* woken = nullptr;
    void Awake() override {
        if (woken) woken->push_back(name());
    }
};

// Makes `count` objects, one a step, each with a Waker; throws at `failAt` when set.
class Maker : public SceneBuildJob {
public:
    // A failAt of -1 never equals the count made, so such a job runs to its end. The count must be
    // at least 1, because Step compares only after making an object.
    Maker(std::string prefix, int count, int failAt) : prefix_(std::move(prefix)), count_(count), failAt_(failAt) {}
    StepResult Step() override {
        // Checked before anything is made: failing at 25 leaves the 25 objects numbered 0 to 24.
        if (made_ == failAt_) throw IOException("the file broke at object " + std::to_string(made_));
        GameObject::Create(prefix_ + std::to_string(made_++))->AddComponent<Waker>();
        // The step that makes the last object reports Done itself, so 40 objects take exactly 40
        // steps.
        return made_ == count_ ? StepResult::Done : StepResult::More;
    }
    float progress() const override { return float(made_) / float(count_); }

private:
    std::string prefix_;
    int count_, failAt_, made_ = 0;
};

// Replaces the load's clock by one that moves only when it is read, so how many steps fit in a
// frame is the same on each run. Scenes registered with steps can spread over frames; those with a
// plain builder are made in one go.
class SpreadLoading : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    std::vector<std::string> woken;
    double now = 0;
    SpreadLoading() {
        Waker::woken = &woken;
        SceneRegistry::Register("scenes/Old.scene.json", [](World&, Scene&) { GameObject::Create("old")->AddComponent<Waker>(); });
        SceneRegistry::RegisterSteps("scenes/Big.scene.json",
                                     [](World&, Scene&, bool) { return std::make_unique<Maker>("big ", 40, -1); });
        SceneRegistry::RegisterSteps("scenes/Cracked.scene.json",
                                     [](World&, Scene&, bool) { return std::make_unique<Maker>("cracked ", 40, 25); });
        SceneRegistry::Register("scenes/Small.scene.json", [](World&, Scene&) { GameObject::Create("small"); });
        for (int count : {5, 9, 10})
            SceneRegistry::RegisterSteps("scenes/Made" + std::to_string(count) + ".scene.json", [count](World&, Scene&, bool) {
                return std::make_unique<Maker>("made ", count, -1);
            });
        world.Start("Old");
        // Starting the world woke the object of the first scene; forgetting it lets the tests see
        // just their own.
        woken.clear();
        // A little under a millisecond passes each time the load looks at the clock.
        world.SetLoadClock([this] { return now += 0.00099; });
    }
    // The static pointer must not outlast the list it points to, which is a member here.
    ~SpreadLoading() override { Waker::woken = nullptr; }
};

} // namespace

TEST_F(SpreadLoading, TheBudgetOfAFrameFollowsTheLoadingPriority) {
    const struct {
        ThreadPriority priority;
        int perFrame; // objects made in a frame, on the clock above: steps until the budget is spent
    } cases[] = {{ThreadPriority::Low, 3}, {ThreadPriority::BelowNormal, 5}, {ThreadPriority::Normal, 9}, {ThreadPriority::High, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.priority));
        Application::SetBackgroundLoadingPriority(c.priority);
        auto load = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Big", LoadSceneMode::Additive));
        Frame();
        EXPECT_EQ(load->scene.rootCount(), c.perFrame);
        int frames = 1;
        while (!load->isDone() && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_TRUE(load->isDone());
        // Made over several frames: the waking has a frame of its own after the last steps.
        EXPECT_EQ(frames, (40 + c.perFrame - 1) / c.perFrame + 1);
        SceneManager::UnloadSceneAsync(load->scene);
        Frame();
    }
}

TEST_F(SpreadLoading, TheObjectsWakeInTheFrameOfTheLastStepsOnlyWhenTheSceneWasMadeInThatFrameWithinItsBudget) {
    // Normal priority: nine steps spend a frame's budget on the clock above.
    Application::SetBackgroundLoadingPriority(ThreadPriority::Normal);
    // At nine steps a frame, Made10 is made as 9 + 1, and Big as 9, 9, 9, 9 and 4, which gives
    // five frames of steps and a sixth to wake.
    const struct {
        const char* scene;
        const char* prefix;
        int buildFrames; // frames with steps
        int wakeFrame;   // the frame (from 1) in which the objects wake
    } cases[] = {
        {"Made5", "made ", 1, 1},  // made within the first frame's budget: woken in it
        {"Made9", "made ", 1, 2},  // made in the first frame, its budget spent: woken in the next
        {"Made10", "made ", 2, 3}, // the last object made in a second frame: woken in a third, with no steps
        {"Big", "big ", 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        woken.clear();
        auto load = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync(c.scene, LoadSceneMode::Additive));
        int frame = 0, madeBeforeWake = -1;
        while (!load->isDone() && frame < 100) {
            // Taken before each frame, so that after the last one it tells how much existed when
            // the waking frame began.
            const int before = load->scene.rootCount();
            Frame();
            ++frame;
            if (load->isDone()) {
                madeBeforeWake = before;
            } else {
                EXPECT_TRUE(woken.empty()) << "frame " << frame;
                EXPECT_FALSE(load->scene.isLoaded());
            }
        }
        ASSERT_TRUE(load->isDone());
        EXPECT_EQ(frame, c.wakeFrame);
        const int count = load->scene.rootCount();
        ASSERT_EQ(int(woken.size()), count) << "every object woke in the last frame";
        EXPECT_EQ(woken.front(), std::string(c.prefix) + "0");
        EXPECT_EQ(woken.back(), c.prefix + std::to_string(count - 1));
        if (c.wakeFrame > c.buildFrames) {
            EXPECT_EQ(madeBeforeWake, count) << "the waking frame makes nothing";
        }
        SceneManager::UnloadSceneAsync(load->scene);
        Frame();
    }
}

// While its objects are being made, the scene stays out of sight: it is not counted, its objects
// cannot be found by name, and none has woken. Only the load operation, with its handle and
// progress, shows that work is under way.
TEST_F(SpreadLoading, ASceneBeingMadeIsNeitherLoadedNorAwakeAndTheRequestsBehindItWait) {
    auto load = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Big", LoadSceneMode::Additive));
    auto behind = SceneManager::LoadSceneAsync("Small", LoadSceneMode::Additive);
    Frame();
    ASSERT_FALSE(load->isDone());
    EXPECT_GT(load->scene.rootCount(), 0) << "some objects are made";
    EXPECT_FALSE(load->scene.isLoaded());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(GameObject::Find("big 0"), nullptr);
    EXPECT_TRUE(woken.empty());
    EXPECT_GT(load->progress(), 0.0f);
    EXPECT_LT(load->progress(), 0.9f);
    EXPECT_FALSE(behind->isDone());

    // Objects made meanwhile by other code join the active scene and wake as usual.
    GameObject::Create("meanwhile")->AddComponent<Waker>();
    EXPECT_EQ(woken, std::vector<std::string>{"meanwhile"});
    EXPECT_EQ(GameObject::Find("meanwhile")->scene().name(), "Old");

    int frames = 0;
    while (!load->isDone() && frames++ < 100) Frame();
    ASSERT_TRUE(load->isDone());
    EXPECT_TRUE(behind->isDone()) << "it ran in the frame the load ended";
    EXPECT_TRUE(load->scene.isLoaded());
    EXPECT_EQ(load->scene.rootCount(), 40);
    // The 40 objects of the scene plus the one made meanwhile, which woke first and so is at index
    // 0.
    ASSERT_EQ(woken.size(), 41u) << "every object woke in the last frame";
    EXPECT_EQ(woken[1], "big 0");
    EXPECT_EQ(woken[40], "big 39");
    EXPECT_EQ(SceneManager::GetSceneAt(2).name(), "Small") << "in the order asked";
}

// A load that replaces the scene does its making beside the old one and swaps them only in the
// last frame, so there is an active scene throughout.
TEST_F(SpreadLoading, ASingleLoadKeepsTheOldScenesUntilItsLastFrameAndLoadSceneRunsWhole) {
    auto load = SceneManager::LoadSceneAsync("Big");
    Frame();
    ASSERT_FALSE(load->isDone());
    EXPECT_NE(GameObject::Find("old"), nullptr) << "the old scene stays while the new one is made";
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Old");
    int frames = 0;
    while (!load->isDone() && frames++ < 100) Frame();
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(GameObject::Find("old"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Big");
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    // The first of these fails at object 25, yet its scene stays and counts: with the Big already
    // active that makes three.
    SceneManager::LoadScene("Cracked", LoadSceneMode::Additive);
    SceneManager::LoadScene("Big", LoadSceneMode::Additive);
    Frame();
    EXPECT_EQ(SceneManager::sceneCount(), 3) << "LoadScene makes its scene whole in the next frame";
}

TEST_F(SpreadLoading, AStepThatFailsEndsTheLoadWithWhatWasMadeAndShuttingDownDropsAHalfMadeScene) {
    auto cracked = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Cracked", LoadSceneMode::Additive));
    int frames = 0;
    while (!cracked->isDone() && frames++ < 100) Frame();
    ASSERT_TRUE(cracked->isDone());
    // An exception in a step fails the operation with its text, but the objects already made are
    // kept and the scene counts as loaded.
    EXPECT_EQ(cracked->status(), AsyncOperation::Status::Failed);
    EXPECT_EQ(cracked->error(), "the file broke at object 25");
    EXPECT_TRUE(log.Contains(LogType::Error, "Scene 'scenes/Cracked.scene.json' failed to load: the file broke at object 25"));
    EXPECT_TRUE(cracked->scene.isLoaded()) << "as a whole load that fails";
    EXPECT_EQ(cracked->scene.rootCount(), 25);

    // Emptied so that the later check speaks of the half-made scene alone.
    woken.clear();
    auto big = std::dynamic_pointer_cast<SceneLoadOperation>(SceneManager::LoadSceneAsync("Big", LoadSceneMode::Additive));
    Frame();
    ASSERT_GT(big->scene.rootCount(), 0);
    // Held as a Ref, since the raw pointer cannot be read once shutdown has destroyed the object.
    Ref<GameObject> first(big->scene.GetRootGameObjects().front());
    world.Shutdown();
    EXPECT_FALSE(first) << "what the load made is gone with the world";
    EXPECT_TRUE(woken.empty()) << "never woken";
    EXPECT_FALSE(big->isDone());
}
