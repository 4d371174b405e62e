// App start, the start-up group, scene states and their transitions, reloads, background
// time and quitting, in one world on a manual clock.
#include "engine/assets/SceneReference.h"
#include "engine/core/Application.h"
#include "engine/text/DateTime.h"
#include "engine/core/Time.h"
#include "framework/services/RuntimeAppServicesInitializer.h"
#include "game/input/CursorManager.h"
#include "game/core/FrontEndViews.h"
#include "game/session/DependentSystemGroupInitializer.h"
#include "game/session/InitialSceneLoader.h"
#include "engine/core/PlayerPrefs.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "vellora/NetworkingEvents.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/service/LocalPublisherService.h"
#include "vellora/VLManager.h"
#include "vellora/user/VelloraUserManager.h"
#include "game/session/SceneStateManager.h"
#include "game/presentation/GameUtilities.h"
#include "tests/support/game/SessionPeers.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using engine::LogType;
using Orvane::Session::PopupRequest;
using Orvane::Session::SessionPopups;
using State = SceneStateManager::SceneStateType;

namespace scene_flow_test {

// Each entry is "path@frame", added when a test scene is built: "tests/Game1@42" means Game1 came
// in on frame 42. It is shared by the whole binary, so the fixture's constructor clears it, and
// ReadyManager clears it again once the first menu is up.
std::vector<std::string> g_loads;

// Replaces scene files with builders that note the load and create a single root object. The
// lambda keeps a bare pointer, which is sound because the paths are string literals and outlive
// the registry's use of them.
void RegisterTestScenes() {
    for (const char* path : {"tests/Menu", "tests/Shared", "tests/Game1", "tests/Game2", "tests/Game3", "tests/Main"})
        engine::SceneRegistry::Register(path, [path](engine::World&, engine::Scene&) {
            g_loads.push_back(std::string(path) + "@" + std::to_string(engine::Time::frameCount()));
            engine::GameObject::Create(std::string(path) + " root");
        });
}

// Finishes within the call, so `runs` tells how often a start-up group has started it. The reload
// test expects 1 after the first run and 2 after the reload.
struct ImmediateInitializer : engine::Behaviour, Orvane::Initialization::IDependentSystemInitializer {
    ENGINE_COMPONENT(ImmediateInitializer)
public:
    int runs = 0;
    engine::Task<> InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry>, engine::CancellationToken) override {
        ++runs;
        return engine::Task<>::CompletedTask();
    }
};

struct NeverInitializer : engine::Behaviour, Orvane::Initialization::IDependentSystemInitializer {
    ENGINE_COMPONENT(NeverInitializer)
public:
    // No test completes this source, so a group that includes this initializer can end just by
    // time-out or cancellation. It is public because one test copies it to keep the task alive
    // after the component is destroyed.
    engine::TaskCompletionSource<> never;
    engine::Task<> InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry>, engine::CancellationToken) override {
        return never.Task();
    }
};

// The front end's screens as the flow sees them: they record what they are asked.
struct RecordingLoadingScreen : engine::Behaviour, Orvane::Core::ILoadingScreenView {
    ENGINE_COMPONENT(RecordingLoadingScreen)
public:
    void TriggerPolaroidsLoading(const std::string&) override { Show("Polaroids"); }
    void TriggerLaunchLoading(const std::string&) override { Show("Launch"); }
    void TriggerHangarLoading(const std::string&) override { Show("Hangar"); }
    void Hide() override { shown = false; }
    // Constant, whatever was triggered; assertions read `shown` instead.
    bool IsShowing() const override { return false; }
    bool shown = false;
    // Hide leaves it as it was, so the look chosen last can still be checked after the screen is
    // gone.
    std::string variant;

private:
    void Show(const char* look) {
        shown = true;
        variant = look;
    }
};

// Counts the main scene's notices, so that a second closing would show up as 2.
struct RecordingSplash : engine::Behaviour, Orvane::Core::IStartUpSplash {
    ENGINE_COMPONENT(RecordingSplash)
public:
    void OnMainSceneLoaded() override { ++closings; }
    int closings = 0;
};

// Raises the brand splash's finished event `showSeconds` after it starts.
struct TimedBrandSplash : engine::Behaviour {
    ENGINE_COMPONENT(TimedBrandSplash)
public:
    float showSeconds = 0;

protected:
    void Update() override {
        // The frame's time is added before the comparison, so a `showSeconds` of 0 finishes on the
        // first Update. The test on `finished_` comes first, which stops both the counting and any
        // second event.
        if (finished_ || (shown_ += engine::Time::deltaTime()) < showSeconds) return;
        finished_ = true;
        Orvane::Core::OnTessikSplashFinishedEvent().Invoke();
    }

private:
    float shown_ = 0;
    bool finished_ = false;
};

// The failure travels inside an already faulted task instead of being thrown from the call, so the
// group meets it when it looks at the task, not while starting its initializers.
struct FailingInitializer : engine::Behaviour, Orvane::Initialization::IDependentSystemInitializer {
    ENGINE_COMPONENT(FailingInitializer)
public:
    engine::Task<> InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry>, engine::CancellationToken) override {
        return engine::Task<>::FromException(std::make_exception_ptr(engine::InvalidOperationException("registration refused")));
    }
};

// Sets up the root object with the services the flow needs, and turns outward effects into
// records: popups in `popups`, network events as times in `downAt` and `upAt`, loads in `g_loads`.
// It makes no manager itself, so a test can change the token or reachability before MakeManager.
class SceneFlow : public testkit::WorldFixture {
protected:
    SceneFlow() {
        session_test::RegisterOnce();
        RegisterTestScenes();
        g_loads.clear();
        // Ties wall-clock time to the manual clock: after 31 stepped seconds UtcNow reads 31
        // seconds past the start of 2026. Nothing here then depends on how long the test really
        // takes.
        engine::DateTime::SetUtcNowSource([this] { return engine::DateTime(2026, 1, 1).AddSeconds(world.time().realtimeSinceStartup); });
        main = engine::GameObject::Create("Main");
        main->AddComponent<KestrumGames::Services::RuntimeAppServicesInitializer>();
        main->AddComponent<MainThreadDispatcher>();
        main->AddComponent<Orvane::Utilities::EventManager>();
        account = main->AddComponent<Vellora::Common::VLManager>();
        // With a token in place the first state is not held up. The tests of the offline path
        // clear it before they make a manager.
        account->GetVelloraUserManager()->SetAccessToken("local");
        // These tests count the scene flow's own network notifications, not the root's checks.
        account->SetEnabled(false);
        screen = main->AddComponent<RecordingLoadingScreen>();
        splash = main->AddComponent<RecordingSplash>();
        SessionPopups::SetPresenter([this](PopupRequest r) { popups.push_back(std::move(r)); });
        Vellora::Events::NetworkingEvents::OnNetworkWentDown().Add(engine::Unowned([this] { downAt.push_back(Now()); }));
        Vellora::Events::NetworkingEvents::OnNetworkWentUp().Add(engine::Unowned([this] { upAt.push_back(Now()); }));
    }
    // The source captured `this`; left installed, the next question for the time would read a
    // destroyed fixture.
    ~SceneFlow() override { engine::DateTime::SetUtcNowSource({}); }

    float Now() { return world.time().realtimeSinceStartup; }

    // Fills in the manager's fields right after adding it, before a frame can run, so it starts
    // with its state list in place. The initializers sit on a child object, which lets a test
    // switch them off and on without touching the manager; destroying the manager's object takes
    // them along.
    SceneStateManager* MakeManager(std::vector<SceneStateManager::SceneList> lists) {
        auto* go = engine::GameObject::Create("SceneStateManager");
        initializers = engine::GameObject::Create("Initializers");
        initializers->transform()->SetParent(go->transform());
        auto* m = go->AddComponent<SceneStateManager>();
        m->sceneStates = std::move(lists);
        m->initializersRoot = initializers;
        return m;
    }
    // The order of `scenes` is kept and matters: it is the order in which the transition test
    // expects the loads to come.
    static SceneStateManager::SceneList List(State state, std::vector<std::string> scenes, RecordingLoadingScreen* view) {
        SceneStateManager::SceneList l;
        l.State = state;
        l.LoadingScreenView = view;
        for (auto& s : scenes) l.Scenes.emplace_back(s);
        return l;
    }
    // Brings a manager to the menu and drops the loads that took, so a test sees just its own.
    // "tests/Shared" stands in both lists on purpose, to show what a transition keeps. The check
    // is an EXPECT because gtest's fatal ASSERT cannot be used in a function that returns a value.
    SceneStateManager* ReadyManager() {
        auto* m = MakeManager({List(State::Menu, {"tests/Menu", "tests/Shared"}, screen),
                               List(State::Game, {"tests/Shared", "tests/Game1", "tests/Game2", "tests/Game3"}, screen)});
        Frames(10);
        EXPECT_EQ(m->CurrentState(), State::Menu);
        g_loads.clear();
        return m;
    }
    bool Settled(SceneStateManager* m) { return !m->IsLoadingOrUnloading(); }
    // Asks `done` before each frame and once more at the end: a condition that already holds costs
    // no frame, and one met on the last frame still counts. The limit turns a hang into a failed
    // assertion.
    bool RunUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }

    engine::GameObject* main = nullptr;
    engine::GameObject* initializers = nullptr;
    Vellora::Common::VLManager* account = nullptr;
    RecordingLoadingScreen* screen = nullptr;
    RecordingSplash* splash = nullptr;
    std::vector<PopupRequest> popups;
    std::vector<float> downAt, upAt;
};

TEST_F(SceneFlow, TheFirstStateWaitsForReachabilityAndTheTokenThenShowsTheMenu) {
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    auto* m = MakeManager({List(State::Menu, {"tests/Menu"}, screen)});
    // Five seconds without a network, in which no state may be entered and no scene loaded.
    Frames(100, 0.05f);
    EXPECT_EQ(m->StateHistory().size(), 0u);
    EXPECT_TRUE(g_loads.empty());

    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(40, 0.05f);
    EXPECT_TRUE(downAt.empty());
    EXPECT_EQ(m->CurrentState(), State::Menu);
    // The history holds the states that were left, not the current one, so entering the menu for
    // the first time records None. The log line below says 0 because it is written before that
    // entry is added.
    EXPECT_EQ(m->StateHistory(), std::vector<State>{State::None});
    EXPECT_FALSE(screen->shown) << "the first menu comes without a loading screen";
    EXPECT_EQ(splash->closings, 1);
    EXPECT_FALSE(m->IsInitialLoad());
    EXPECT_TRUE(log.Contains(LogType::Log, "SceneStateManager - EnterState: Menu from None with 0 history"));
}

// An unreachable publisher: after a few seconds the menu opens offline, the network-down
// event comes once, and the up event follows when the account signs in later.
TEST_F(SceneFlow, WithoutAnAccountTheMenuOpensOfflineAfterAFewSeconds) {
    // Must come before the manager exists, or its first check would already find the fixture's
    // token.
    account->GetVelloraUserManager()->SetAccessToken("");
    auto* m = MakeManager({List(State::Menu, {"tests/Menu"}, screen)});
    Frames(3, 0.05f);
    // Taken after three frames, so the six seconds are measured from about when the manager began
    // to wait. The tolerance of 0.3 s is six frames of 0.05 s.
    float firstCheck = Now();
    Frames(200, 0.05f); // 10 s without a token
    ASSERT_EQ(downAt.size(), 1u) << "the network-down event comes once";
    EXPECT_NEAR(downAt[0] - firstCheck, 6.0f, 0.3f);
    EXPECT_TRUE(upAt.empty());
    EXPECT_EQ(m->CurrentState(), State::Menu);
    EXPECT_FALSE(m->IsInitialLoad());

    account->GetVelloraUserManager()->SetAccessToken("token");
    // Two seconds are enough for the waiting manager to notice the token. The unchanged history
    // below shows that the late sign-in raises the event without entering the menu a second time.
    Frames(40, 0.05f);
    EXPECT_EQ(upAt.size(), 1u);
    EXPECT_EQ(downAt.size(), 1u);
    EXPECT_EQ(m->CurrentState(), State::Menu);
    EXPECT_EQ(m->StateHistory(), std::vector<State>{State::None});
}

TEST_F(SceneFlow, TransitionsKeepSharedScenesAndLoadTheOthersInOrder) {
    auto* m = ReadyManager();
    // An effect pool of the menu is forgotten by the transition that asks for it.
    auto* fx = engine::GameObject::Create("GameUtilities")->AddComponent<Orvane::Presentation::GameUtilities>();
    fx->Spawn(engine::GameObject::Create("Spark"), engine::Vector3::zero, engine::Quaternion::identity);
    // Without a pool at this point the count of 0 at the end would prove nothing.
    ASSERT_EQ(fx->objectPools.Count(), 1);
    int gameEvents = 0;
    Orvane::Utilities::EventManager::StartListening("EnterState_Game", engine::Unowned([&](std::any) { ++gameEvents; }));
    auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    auto priority = engine::Application::backgroundLoadingPriority();
    m->SetSceneState(State::Game, true, nullptr, signal, SceneStateManager::LoadingType::Launch);
    // No frame has run since the request: the event and the loading screen come from within
    // SetSceneState itself.
    EXPECT_EQ(gameEvents, 1);
    EXPECT_EQ(screen->variant, "Launch");
    EXPECT_TRUE(screen->shown);
    Frames(20);
    ASSERT_EQ(g_loads.size(), 3u) << "the shared scene is neither unloaded nor loaded again";
    // A find from the back limited to position 0 is a prefix test. The "@" belongs to the prefix
    // so that the whole path has to match.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g_loads[i].rfind("tests/Game" + std::to_string(i + 1) + "@", 0), 0u) << g_loads[i];
    // Takes the number after the "@": "tests/Game2@57" gives 57.
    auto frameOf = [](const std::string& s) { return std::stoi(s.substr(s.find('@') + 1)); };
    // Strictly less, not equal: each scene comes in on a later frame than the one before, so the
    // loads run one after another and not side by side.
    EXPECT_LT(frameOf(g_loads[0]), frameOf(g_loads[1]));
    EXPECT_LT(frameOf(g_loads[1]), frameOf(g_loads[2]));
    EXPECT_TRUE(engine::SceneManager::GetSceneByPath("tests/Shared").isLoaded());
    EXPECT_FALSE(engine::SceneManager::GetSceneByPath("tests/Menu").isLoaded());
    // The priority is back as soon as the scenes are in, although the transition is still open and
    // waiting for the signal.
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(), priority);
    EXPECT_TRUE(screen->shown) << "the loading screen waits for the caller's signal";
    EXPECT_TRUE(m->IsLoadingOrUnloading());

    // Requests made meanwhile run after it, in the order they were made.
    auto menu = m->SetSceneState(State::Menu, false, nullptr, nullptr, SceneStateManager::LoadingType::Generic);
    // 7 is cast in to reach the branch for unknown loading types: it logs a warning and falls back
    // to the Polaroids look, both checked below.
    auto game = m->SetSceneState(State::Game, true, nullptr, nullptr, static_cast<SceneStateManager::LoadingType>(7));
    EXPECT_EQ(gameEvents, 2) << "raised at the request, before the chained transition";
    Frames(10);
    EXPECT_EQ(m->CurrentState(), State::Game);
    // The caller's signal still holds the first transition open, so the queued ones must not have
    // begun, however many frames pass.
    EXPECT_FALSE(menu.IsCompleted());
    signal->TrySetResult(true);
    ASSERT_TRUE(RunUntil([&] { return game.IsCompleted(); }));
    EXPECT_TRUE(menu.IsCompletedSuccessfully());
    // One entry for each state left: None for the first menu, Menu for the first game, Game for
    // the queued menu, Menu again for the last game.
    EXPECT_EQ(m->StateHistory(), (std::vector<State>{State::None, State::Menu, State::Game, State::Menu}));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Type not implemented: 7"));
    EXPECT_EQ(screen->variant, "Polaroids");
    EXPECT_FALSE(screen->shown);
    EXPECT_EQ(fx->objectPools.Count(), 0);
    EXPECT_TRUE(fx->objectToPoolMap.empty());
}

TEST_F(SceneFlow, AFailedLoadStillRestoresTheLoadingPriority) {
    // Stands in for a scene that cannot be built: the exception is thrown in the middle of the
    // manager's load.
    engine::SceneRegistry::Register("tests/Broken", [](engine::World&, engine::Scene&) {
        throw engine::IOException("the scene file is damaged");
    });
    auto* m = MakeManager({List(State::Menu, {"tests/Broken", "tests/Menu"}, screen)});
    // Set before the first frame, so it is the value in force when the loads begin and the one
    // that has to come back.
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::BelowNormal);
    Frames(10);
    EXPECT_EQ(m->CurrentState(), State::Menu);
    EXPECT_FALSE(m->IsLoadingOrUnloading());
    EXPECT_EQ(engine::Application::backgroundLoadingPriority(), engine::ThreadPriority::BelowNormal);
    EXPECT_TRUE(engine::SceneManager::GetSceneByPath("tests/Menu").isLoaded()) << "the next scene still loads";
}

TEST_F(SceneFlow, AFailureEventReloadsToTheFirstStateAfterThePopup) {
    auto* m = ReadyManager();
    auto* probe = initializers->AddComponent<ImmediateInitializer>();
    auto* group = initializers->AddComponent<Orvane::Services::DependentSystemGroupInitializer>();
    group->dependentSystemInitializers = {probe};
    // The group was added to an active object before it had its list. Switching the object off and
    // on enables it again, now with the list filled; the count of 1 below shows that the probe ran
    // just once.
    initializers->SetActive(false);
    initializers->SetActive(true);
    Frames(3);
    ASSERT_EQ(probe->runs, 1);

    // The payload is wrapped in a std::string explicitly, since a bare literal would arrive in the
    // std::any as a const char*. The code ends up behind the generic text: "Error_Generic X42".
    Orvane::Utilities::EventManager::TriggerEvent("CatastrophicFailureEvent", std::string("X42"));
    m->ReloadToInitialStateWithErrorCode("again"); // ignored while the first runs
    Frames(10);
    EXPECT_TRUE(log.Contains(LogType::Error, "Reload Init Error: Error_Generic X42"));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "Popup_GenericError");
    EXPECT_EQ(popups[0].body, "Error_Generic X42");
    EXPECT_TRUE(m->IsReloading());
    EXPECT_FALSE(engine::SceneManager::GetSceneByPath("tests/Menu").isLoaded()) << "the state's scenes unload first";
    EXPECT_EQ(m->GetNumTimesReloaded(), 1);

    // The reload stops here until the player confirms; the start-up group and the first state come
    // after that.
    popups[0].onConfirm();
    Frames(10);
    EXPECT_FALSE(m->IsReloading());
    EXPECT_EQ(probe->runs, 2) << "the start-up group ran again";
    EXPECT_EQ(m->CurrentState(), State::Menu);
    // The reload starts the history afresh. Had it been carried over, the earlier Menu would stand
    // in it too.
    EXPECT_EQ(m->StateHistory(), std::vector<State>{State::None});

    // A popup whose confirm was not to proceed still lets the reload finish.
    popups.clear();
    m->ReloadToInitialStateWithPopup("Title", "Body", false);
    Frames(5);
    ASSERT_EQ(popups.size(), 1u);
    popups[0].onConfirm();
    Frames(10);
    EXPECT_FALSE(m->IsReloading());
    // One for the event and one for this popup; the request ignored in between was not counted.
    EXPECT_EQ(m->GetNumTimesReloaded(), 2);
}

TEST_F(SceneFlow, LongBackgroundTimeLeavesAnOnlineGame) {
    auto* m = ReadyManager();
    auto* runnerGo = engine::GameObject::Create("Runner");
    auto* runner = runnerGo->AddComponent<Orvane::GameSessionRunner>();
    runner->InitialMissionSettings = engine::Asset::CreateInstance<Orvane::Session::MissionSettingsSO>();
    m->SetSceneState(State::Game, false, nullptr, nullptr, SceneStateManager::LoadingType::Generic);
    Frames(10);
    ASSERT_EQ(m->CurrentState(), State::Game);

    struct Case {
        float seconds;
        bool leaves;
    };
    // The two sides of the limit: exactly 30 s away keeps the game, 31 s leaves it. The order
    // matters, because the second case ends in the menu and the first needs the game still
    // running.
    for (auto c : {Case{30, false}, Case{31, true}}) {
        SCOPED_TRACE(c.seconds);
        // Stopped anew for each case, so the restoring is tested whether or not the game is left.
        // Scaled time stands still meanwhile, so the time away has to be taken from a clock that
        // ignores the scale.
        engine::Time::SetTimeScale(0);
        world.SendApplicationPause(true);
        world.StepSeconds(c.seconds, 0.5f);
        world.SendApplicationPause(false);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << "a stopped time scale is restored";
        Frames(20);
        EXPECT_EQ(m->CurrentState(), c.leaves ? State::Menu : State::Game);
    }
    // One popup for both cases together, so the 30 s pause raised none. It is never confirmed
    // here: the return to the menu does not wait for it.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].body, "error_lostconnection");
}

TEST_F(SceneFlow, TheLoadingScreenHoldsItsCursorLayerUntilItHides) {
    auto* cursor = main->AddComponent<Orvane::Input::CursorManager>();
    auto* m = ReadyManager();
    using Orvane::Input::CursorStateLayer;
    auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    m->SetSceneState(State::Game, true, nullptr, signal, SceneStateManager::LoadingType::Hangar);
    Frames(5);
    EXPECT_EQ(screen->variant, "Hangar");
    EXPECT_TRUE(cursor->IsLayerActive(CursorStateLayer::LoadingScreen));
    // The signal is all the transition still waits for, so the hiding screen is what gives the
    // cursor layer back.
    signal->TrySetResult(true);
    Frames(5);
    EXPECT_FALSE(cursor->IsLayerActive(CursorStateLayer::LoadingScreen));
    // Quit is not among ReadyManager's states, so it is added here, without scenes but with a
    // loading screen. No signal is passed either, so the layer is not held by a pending wait.
    m->sceneStates.push_back(List(State::Quit, {}, screen));
    m->SetSceneState(State::Quit, true, nullptr, nullptr, SceneStateManager::LoadingType::Generic);
    Frames(5);
    EXPECT_TRUE(cursor->IsLayerActive(CursorStateLayer::LoadingScreen)) << "quitting leaves the loading screen's layer on";
}

TEST_F(SceneFlow, QuittingRunsOnce) {
    auto* m = ReadyManager();
    // Two ways to ask for the same thing, one static and one on the instance, called with no frame
    // between them. The second must not quit again, hence the exact count of log lines.
    SceneStateManager::QuitToDesktop();
    m->QuittingGame();
    Frames(3);
    EXPECT_EQ(m->CurrentState(), State::Quit);
    auto lines = log.Messages(LogType::Log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Quitting game..."), 1);
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(SceneFlow, TheLoaderWaitsASecondThenForTheSplash) {
    struct Case {
        float splashSeconds;
        float loadAfter;
    };
    // The later of the two times decides. A splash of 0.5 s is over early and the loader still
    // waits its full second; one of 5 s holds the load until it ends.
    for (auto c : {Case{0.5f, 1.0f}, Case{5.0f, 5.0f}}) {
        SCOPED_TRACE(c.splashSeconds);
        g_loads.clear();
        // Each case gets a world of its own, entered over the fixture's, so its clock starts from
        // nothing and no loader or splash is left from the case before.
        engine::World w("loader");
        engine::World::Scope scope(w);
        auto* go = engine::GameObject::Create("Boot");
        go->AddComponent<TimedBrandSplash>()->showSeconds = c.splashSeconds;
        auto* loader = go->AddComponent<InitialSceneLoader>();
        loader->mainScene = engine::SceneReference("tests/Main");
        int loadedEvents = 0;
        loader->onMainSceneLoaded.AddListener(engine::Unowned([&] { ++loadedEvents; }));
        float loadedAt = -1;
        // 400 steps of 0.02 s make 8 s, comfortably past the longer splash, so a loader that does
        // not load fails the size check below instead of looping on.
        for (int i = 0; i < 400 && g_loads.empty(); ++i) {
            w.Step(0.02f);
            loadedAt = w.time().time;
        }
        ASSERT_EQ(g_loads.size(), 1u);
        // Allows about three frames for the event and the load to get through.
        EXPECT_NEAR(loadedAt, c.loadAfter, 0.07f);
        w.Shutdown();
    }

    engine::World w("missing");
    engine::World::Scope scope(w);
    auto* go = engine::GameObject::Create("Boot");
    // With its default of 0 seconds the splash finishes on the first frame, so it is not what
    // keeps the scene from loading.
    go->AddComponent<TimedBrandSplash>();
    auto* loader = go->AddComponent<InitialSceneLoader>();
    loader->mainScene = engine::SceneReference("tests/NoSuchScene");
    int loadedEvents = 0;
    loader->onMainSceneLoaded.AddListener(engine::Unowned([&] { ++loadedEvents; }));
    // Two seconds, past the loader's own wait. The error must appear exactly once, so a missing
    // scene is not tried again frame after frame.
    w.StepFrames(100, 0.02f);
    auto errors = log.Messages(LogType::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Failed to load scene: tests/NoSuchScene"), 1);
    EXPECT_EQ(loadedEvents, 0);
    w.Shutdown();
}

TEST_F(SceneFlow, TheStartUpGroupReportsInitializersStillRunningAfter30Seconds) {
    auto* m = ReadyManager();
    (void)m;
    // Off while the list is being filled, so the group is first enabled with everything in place.
    initializers->SetActive(false);
    auto* quick = initializers->AddComponent<ImmediateInitializer>();
    auto* never = initializers->AddComponent<NeverInitializer>();
    auto* group = initializers->AddComponent<Orvane::Services::DependentSystemGroupInitializer>();
    // `screen` is a component but not an initializer. The group has to pass over it, and the
    // time-out message below must name neither it nor `quick`, which has finished.
    group->dependentSystemInitializers = {quick, screen, never};
    initializers->SetActive(true);
    // 29.5 s and then 1 s more bring the wait to either side of the 30 s limit.
    world.StepSeconds(29.5f, 0.1f);
    EXPECT_FALSE(log.Contains(LogType::Error, "Timed out"));
    world.StepSeconds(1.0f, 0.1f);
    auto errors = log.Messages(LogType::Error);
    ASSERT_EQ(std::count_if(errors.begin(), errors.end(), [](auto& e) { return e.find("Timed out") != std::string::npos; }), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "Timed out during initialization waiting for: [scene_flow_test::NeverInitializer]"));

    // A failing initializer goes to the exception log; a reload's cancellation logs nothing.
    log.Clear();
    initializers->SetActive(false);
    auto* failing = initializers->AddComponent<FailingInitializer>();
    group->dependentSystemInitializers = {failing, never};
    initializers->SetActive(true);
    world.StepSeconds(1.0f, 0.1f);
    // The failed task is already there, but the group is still waiting for `never`. Cancelling now
    // ends the run before the failure is reported, and the 31 s that follow show that the time-out
    // was dropped as well.
    m->CancelInitToken(true);
    world.StepSeconds(31.0f, 0.5f);
    EXPECT_EQ(log.Count(LogType::Exception), 0u) << "the run ended cancelled: the failure waits for the others";
    EXPECT_FALSE(log.Contains(LogType::Error, "Timed out"));
}

// The manager (or the start-up group) destroyed while its work waits: nothing of it runs
// afterwards, whatever it waited on.
class DestroyedWhileWaiting;
// One row of the parameterized test. The functions take the fixture by reference to a class that
// is merely declared so far, because the fixture in turn needs this struct as its parameter type.
struct DestroyedCase {
    // Also becomes the test's name with all but letters and digits removed, so two rows must still
    // differ after that.
    const char* waitingOn;
    // Starts the wait; answers the object to destroy.
    std::function<engine::Object*(DestroyedWhileWaiting&)> begin;
    // Ends what was waited on.
    std::function<void(DestroyedWhileWaiting&)> finish;
    // Scene loads already under way finish without the manager.
    bool loadsGoOn = false;
};

// The `using` lines make protected members of the base public: the rows' lambdas are not members
// and could not reach them otherwise.
class DestroyedWhileWaiting : public SceneFlow, public ::testing::WithParamInterface<DestroyedCase> {
public:
    using SceneFlow::account;
    using SceneFlow::Frames;
    using SceneFlow::List;
    using SceneFlow::MakeManager;
    using SceneFlow::popups;
    using SceneFlow::ReadyManager;
    using SceneFlow::screen;
    SceneStateManager::CompletionSignal signal = std::make_shared<engine::TaskCompletionSource<bool>>();
    NeverInitializer* never = nullptr;

    // Returns after three frames, when the group is already waiting on `never`. The fixture's
    // manager is up by then and stays.
    Orvane::Services::DependentSystemGroupInitializer* StartGroupThatNeverEnds() {
        ReadyManager();
        initializers->SetActive(false);
        never = initializers->AddComponent<NeverInitializer>();
        auto* group = initializers->AddComponent<Orvane::Services::DependentSystemGroupInitializer>();
        group->dependentSystemInitializers = {never};
        initializers->SetActive(true);
        Frames(3);
        return group;
    }
    // One second over the group's limit of 30.
    void TimeOut() { world.StepSeconds(31.0f, 0.5f); }
    engine::GameObject* initializersObject() { return initializers; }
};

// The order is the point: start the wait, forget what was recorded so far, destroy the object at
// once, and then end the wait. Whatever is logged or loaded from there on was set off after the
// destruction.
TEST_P(DestroyedWhileWaiting, NothingOfItRunsAfterwards) {
    engine::Object* doomed = GetParam().begin(*this);
    g_loads.clear();
    log.Clear();
    engine::Object::DestroyImmediate(doomed);
    GetParam().finish(*this);
    Frames(20);
    if (!GetParam().loadsGoOn) {
        EXPECT_TRUE(g_loads.empty()) << g_loads.size() << " scenes loaded after the manager went";
    }
    for (const auto& e : log.Messages(LogType::Error)) ADD_FAILURE() << e;
    EXPECT_EQ(log.Count(LogType::Exception), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SceneFlow, DestroyedWhileWaiting,
    ::testing::Values(
        DestroyedCase{"a delay",
                      [](DestroyedWhileWaiting& t) -> engine::Object* {
                          t.account->GetVelloraUserManager()->SetAccessToken("");
                          auto* m = t.MakeManager({DestroyedWhileWaiting::List(State::Menu, {"tests/Menu"}, t.screen)});
                          t.Frames(10, 0.05f); // inside the 1 s wait for the account's token
                          return m->gameObject();
                      },
                      [](DestroyedWhileWaiting& t) {
                          // The token and the two seconds after it would have brought a living
                          // manager to its menu.
                          t.account->GetVelloraUserManager()->SetAccessToken("token");
                          t.Frames(40, 0.05f);
                      }},
        DestroyedCase{"a scene load",
                      [](DestroyedWhileWaiting& t) -> engine::Object* {
                          auto* m = t.ReadyManager();
                          m->SetSceneState(State::Game, false, nullptr, nullptr, SceneStateManager::LoadingType::Generic);
                          // No frame runs between the request and the destruction, so the
                          // transition is caught with its loads still under way. That is why this
                          // row allows loads afterwards.
                          return m->gameObject();
                      },
                      [](DestroyedWhileWaiting& t) { t.Frames(20); }, true},
        DestroyedCase{"a task",
                      [](DestroyedWhileWaiting& t) -> engine::Object* {
                          auto* m = t.ReadyManager();
                          m->SetSceneState(State::Game, true, nullptr, t.signal, SceneStateManager::LoadingType::Generic);
                          t.Frames(20); // the scenes are in; the caller's signal is awaited
                          return m->gameObject();
                      },
                      [](DestroyedWhileWaiting& t) { t.signal->TrySetResult(true); }},
        DestroyedCase{"a reload's popup",
                      [](DestroyedWhileWaiting& t) -> engine::Object* {
                          auto* m = t.ReadyManager();
                          m->ReloadToInitialStateWithPopup("Title", "Body", true);
                          t.Frames(5);
                          return m->gameObject();
                      },
                      [](DestroyedWhileWaiting& t) {
                          ASSERT_EQ(t.popups.size(), 1u);
                          // The popup outlives the manager, so its callback is still called and
                          // has to find nothing left to do.
                          t.popups[0].onConfirm();
                      }},
        DestroyedCase{"the start-up group's time-out",
                      [](DestroyedWhileWaiting& t) -> engine::Object* {
                          t.StartGroupThatNeverEnds();
                          // Here the start-up group goes and the manager stays, unlike in the
                          // other rows.
                          return t.initializersObject();
                      },
                      [](DestroyedWhileWaiting& t) { t.TimeOut(); }}),
    [](const ::testing::TestParamInfo<DestroyedCase>& info) {
        // gtest accepts no spaces or punctuation in parameter names: "a reload's popup" becomes
        // "areloadspopup".
        std::string name;
        for (char c : std::string(info.param.waitingOn))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    });

TEST_F(SceneFlow, TheStartUpGroupNamesAnInitializerDestroyedWhileItRan) {
    ReadyManager();
    initializers->SetActive(false);
    auto* never = initializers->AddComponent<NeverInitializer>();
    auto* group = initializers->AddComponent<Orvane::Services::DependentSystemGroupInitializer>();
    group->dependentSystemInitializers = {never};
    initializers->SetActive(true);
    Frames(3);
    engine::TaskCompletionSource<> keep = never->never; // the wait outlives its initializer
    // Destroys the component alone; the group lives on and still reaches its time-out. It then has
    // to name an entry that is gone, which is why the message uses a fixed text in place of a type
    // name.
    engine::Object::DestroyImmediate(never);
    world.StepSeconds(31.0f, 0.5f);
    EXPECT_TRUE(log.Contains(LogType::Error, "Timed out during initialization waiting for: [a destroyed initializer]"));
}

TEST(ContentFlow, TheContentBootsThroughTheMainSceneToTheMenu) {
    session_test::RegisterOnce();
    engine::LogCapture log;
    engine::World world("content");
    engine::World::Scope scope(world);
    // The account signs up with the local publisher service, as the game does by default.
    testkit::TempFolder publisherData;
    Vellora::Service::LocalPublisherService publisher({.dataDir = publisherData.path()});
    std::string why;
    ASSERT_TRUE(publisher.Start(why)) << why;
    // Keeps a proxy set in the environment from catching the requests to the local service.
    testkit::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    // Keeps stored preferences in memory, so the run does not depend on what an earlier one saved.
    engine::PlayerPrefs::UseInMemoryStore();
    // Has to precede the world's start, since the sign-up begins with the boot scene and needs the
    // address by then.
    ASSERT_TRUE(Vellora::Common::VLApiUtility::SetLoopbackBaseUrl(publisher.BaseUrl()));
    ASSERT_TRUE(world.Start("scenes/Boot.scene.json"));
    // The sign-up runs on the service's threads: the world keeps to the real clock (as the
    // game does), so its own time-outs are not outrun while it waits. The minute is a failure
    // guard only.
    SceneStateManager* manager = nullptr;
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < guard) {
        world.StepRealtime();
        // Gives the service's threads room to work between the world's steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        manager = SceneStateManager::Instance();
        // The manager is fetched anew on each pass because it is null until the scene that holds
        // it has loaded. Both conditions must hold, so the loop does not stop in the middle of the
        // first load.
        if (manager && manager->CurrentState() == State::Menu && !manager->IsInitialLoad()) break;
    }
    // Fatal, because the next lines go through the pointer; it is still null if the minute ran out
    // before a manager appeared.
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->CurrentState(), State::Menu);
    EXPECT_TRUE(engine::SceneManager::GetSceneByPath("scenes/Menu.scene.json").isLoaded());
    // The boot scene must be gone once the menu is up, not left loaded beside it.
    EXPECT_FALSE(engine::SceneManager::GetSceneByPath("scenes/Boot.scene.json").isLoaded());
    EXPECT_NE(Orvane::GameSessionRunner::Instance(), nullptr);
    for (const auto& e : log.Messages(LogType::Error)) ADD_FAILURE() << e;
    world.Shutdown();
}

} // namespace scene_flow_test
