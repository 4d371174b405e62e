// Two games on one machine, played from the lobby to the next lobby with the devices' events:
// both apes walk to a ready chair and sit with E, the take-off launches the mission, a task
// the master deals is done at its station, the ship arrives, and the summary's way back leads
// both to the lobby again. The host plays in the window; the second game has a world of its
// own whose SDL events go straight into its own translator (one window per process).
//
// The mission is the content's Moon mission with a short flight, so the run ends in minutes of
// simulated time; nothing in the game is told to end it.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gl/GlRenderer.h"
#include "engine/net/NetworkObject.h"
#include "engine/platform/InputSystemSink.h"
#include "engine/platform/SdlEventTranslator.h"
#include "engine/platform/WindowSystem.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/MissionSettings.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/stations/match/MatchStations.h"
#include "game/ui/MissionResults.h"
#include "tests/game/window/StationRows.h"
#include "tests/game/window/WindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kCrewWidth = 320, kCrewHeight = 180;
// While the crew waits on the game (the countdown, the flight), one frame in this many is drawn.
constexpr int kCrewFrameEvery = 4;
// Why the run cannot pass yet (it is skipped), or empty.
constexpr std::string_view kPending = "";

// Walks the ape to within `near` of `to` (on the floor plane), or as near as the way allows
// within reach of the hands: the mouse turns the view towards it and W is held while it lies
// ahead. False when it never comes within reach.
bool WalkTo(window_test::PlayTest& t, engine::Vector3 to, float near, float reach, int limit = 60 * 40) {
    bool walking = false;
    float best = 1e9f;
    int stalled = 0;
    for (int frame = 0; frame < limit; ++frame) {
        struct Way {
            float distance, turn;
        };
        const Way way = t.Here([&]() -> Way {
            auto* ape = window_test::PlayTest::Ape();
            auto* camera = engine::render::Camera::main();
            if (!ape || !camera) return {1e9f, 0};
            engine::Vector3 d = to - ape->transform()->position();
            d.y = 0;
            engine::Vector3 f = camera->transform()->forward();
            const float yaw = std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
            return {d.magnitude(), std::remainder(yaw - std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg, 360.0f)};
        });
        stalled = way.distance < best - 0.05f ? 0 : stalled + 1;
        best = std::min(best, way.distance);
        if (way.distance < near || (stalled > 60 && way.distance < reach)) {
            if (walking) t.in.Key(SDL_SCANCODE_W, false);
            t.Frames(20);
            return true;
        }
        t.Turn({way.turn, 0});
        const bool ahead = std::abs(way.turn) < 20;
        if (ahead != walking) t.in.Key(SDL_SCANCODE_W, ahead);
        walking = ahead;
        t.Frames(1);
    }
    if (walking) t.in.Key(SDL_SCANCODE_W, false);
    return false;
}

struct Game {
    std::unique_ptr<window_test::SdlInput> input;
    std::unique_ptr<window_test::PlayTest> play;
};

TEST(CrewPlayTest, TwoGamesSitLaunchWorkLandAndComeBackToTheLobby) {
    if (!kPending.empty()) GTEST_SKIP() << "not playable yet: " << kPending;
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    engine::gl::GlRenderer* renderer = nullptr;
    // The first world opens the window; the second gets the same translation of SDL events
    // into its own input system.
    engine::platform::SdlEventTranslator translator;
    std::unique_ptr<engine::platform::InputSystemSink> sink;
    testkit::ClusterOptions options;
    int worlds = 0;
    options.setUpWorld = [&](engine::World& world) {
        engine::World::Scope scope(world);
        if (worlds++ == 0) {
            engine::platform::WindowOptions window;
            window.width = kCrewWidth;
            window.height = kCrewHeight;
            window.resizable = false;
            window.openGL = true;
            if (auto* system = engine::platform::WindowSystem::Install(world, window, why))
                renderer = engine::gl::GlRenderer::Install(*system, why);
            if (renderer) renderer->SetCaptureFrames(true);
            return;
        }
        sink = std::make_unique<engine::platform::InputSystemSink>(world);
        translator.SetSurfaceSize(kCrewWidth, kCrewHeight, kCrewWidth, kCrewHeight);
        translator.SetSink(sink.get(), engine::Time::realtimeSinceStartupAsDouble());
        translator.AddKeyboardAndMouse(engine::Time::realtimeSinceStartupAsDouble());
    };
    session_test::Peers p(2, options);
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    // The second world's devices go before its world does.
    struct DropSink {
        engine::platform::SdlEventTranslator& translator;
        std::unique_ptr<engine::platform::InputSystemSink>& sink;
        ~DropSink() {
            translator.SetSink(nullptr);
            sink.reset();
        }
    } dropSink{translator, sink};

    // A short flight: the Moon mission as the host picks it, with a minute's travel and a
    // short landing.
    for (int i = 0; i < 2; ++i) {
        auto* mission = p.Mission(i);
        ASSERT_NE(mission, nullptr);
        p.In(i, [&] {
            mission->DistanceRequired = int(mission->ShipSpeedPerSecond * 60);
            mission->LandingTime = 5;
        });
    }
    for (int i = 0; i < 2; ++i) window_test::AddPlayerDevices(p, i);
    p.OpenAllRooms(0);
    ASSERT_TRUE(p.HostAndJoin(2));
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            for (int i = 0; i < 2; ++i)
                if (!p.In(i, [] { return ::Player::PlayerController::Local() != nullptr; })) return false;
            return true;
        },
        1200));

    Game games[2];
    const Uint32 window = p.In(0, [] {
        return SDL_GetWindowID(engine::World::Current()->GetSystem<engine::platform::WindowSystem>()->window().sdlWindow());
    });
    games[0].input = std::make_unique<window_test::SdlInput>(window, [&](int n) { games[0].play->Frames(n); });
    games[1].input = std::make_unique<window_test::SdlInput>(
        [&](const SDL_Event& e) { p.In(1, [&] { translator.Translate(e, engine::Time::realtimeSinceStartupAsDouble()); }); },
        [&](int n) { games[1].play->Frames(n); });
    for (int i = 0; i < 2; ++i) games[i].play = std::make_unique<window_test::PlayTest>(p, i, *games[i].input, kCrewWidth, kCrewHeight);
    auto* windows = p.In(0, [] { return engine::World::Current()->GetSystem<engine::platform::WindowSystem>(); });
    const auto pacing = window_test::FramePacing::Install(*windows, kCrewFrameEvery);
    for (auto& game : games) game.play->Pace(pacing.get());
    auto& host = *games[0].play;
    host.Frames(30);

    // Both walk to a chair and sit.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        auto& t = *games[i].play;
        auto* chair = t.Here([&] { return engine::GameObject::Find("ReadyChair" + std::to_string(i)); });
        ASSERT_NE(chair, nullptr);
        ASSERT_NE(t.Here([&] { return window_test::PlayTest::AimCollider(chair); }), nullptr)
            << "the chair has no collider on the aim's layers";
        const auto seat = t.Here([&] { return chair->transform()->position(); });
        ASSERT_TRUE(WalkTo(t, seat, 1.5f, 3.5f)) << "never reached the chair";
        ASSERT_TRUE(t.Aim(chair)) << "the hands never aimed at the chair";
        t.Interact();
        ASSERT_TRUE(t.FramesUntil([&] { return t.Using(); }, 120)) << "not seated";
    }

    // The take-off launches the mission on both.
    auto inState = [&](int i, auto test) {
        return p.In(i, [&] {
            auto* gm = Orvane::Session::GameManager::Instance();
            auto* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
            return machine && test(*machine);
        });
    };
    auto allIn = [&](auto test) { return inState(0, test) && inState(1, test); };
    ASSERT_TRUE(host.FramesUntil([&] { return allIn([](auto& m) { return m.IsInGame(); }); }, 60 * 60)) << "no launch";
    if (auto frame = renderer->lastFrame()) window_test::KeepFrame(*frame, "Crew launched");
    // Up from the chairs, as the crew gets to work.
    for (auto& game : games) {
        auto& t = *game.play;
        if (!t.Using()) continue;
        t.Exit();
        EXPECT_TRUE(t.FramesUntil([&] { return !t.Using(); }, 300)) << "game " << t.peer << " still seated";
    }

    // The first task the master deals at a station the play-test can work is worked there.
    const window_test::StationRow* row = nullptr;
    Orvane::Interactable::Interactable* station = nullptr;
    std::uint16_t task = 0;
    host.FramesUntil(
        [&] {
            if (inState(0, [](auto& m) { return m.IsInSummaryFlow(); })) return true;
            return p.In(0, [&] {
                auto* tasks = ::TaskSystem::Instance();
                auto* runner = p.Net(0);
                if (!tasks || !runner) return false;
                for (const auto& record : tasks->Tasks) {
                    if (!record.IsActive()) continue;
                    for (int s = 0; s < record.AssignedInteractables.Count(); ++s) {
                        auto* object = runner->FindObject(record.AssignedInteractables[s]);
                        auto* candidate = object ? object->GetComponent<Orvane::Interactable::Interactable>() : nullptr;
                        for (const auto& r : window_test::ShipStations())
                            if (!r.pending && !r.gamepad && candidate && r.station.is(candidate)) {
                                row = &r;
                                station = candidate;
                                task = record.TaskId;
                                return true;
                            }
                    }
                }
                return false;
            });
        },
        60 * 90);
    if (!row) GTEST_SKIP() << "no task was dealt at a station the play-test can work yet";
    host.watch = {task};
    window_test::PlayStation(host, *row, *station);
    EXPECT_TRUE(window_test::Expected(host, *row)) << row->kind << ": progress " << host.watch.progress;
    host.Exit();

    // The ship arrives and both reach the summary.
    ASSERT_TRUE(host.FramesUntil([&] { return allIn([](auto& m) { return m.IsInSummary(); }); }, 60 * 180))
        << "the mission never ended";
    host.Frames(120);
    if (auto frame = renderer->lastFrame()) window_test::KeepFrame(*frame, "Crew summary");

    // The leader's "Play again" takes both crews into the next room's lobby; a crewmate has none.
    auto* results = p.In(0, [] { return engine::FindObjectOfType<Orvane::UI::MissionResultsUIController>(true); });
    ASSERT_NE(results, nullptr);
    auto* again = p.In(0, [&] { return results->summaryNextButton.Get(); });
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(host.FramesUntil([&] { return p.In(0, [&] { return again->activeInHierarchy(); }); }, 600));
    EXPECT_TRUE(p.In(1, [] {
        auto* follower = engine::FindObjectOfType<Orvane::UI::MissionResultsUIController>(true);
        return follower && !follower->summaryNextButton->activeSelf();
    })) << "a crewmate has Play again";
    const std::string firstRoom = p.Code(0);
    const SDL_Point at = p.In(0, [&] { return window_test::MiddleOf(again->transform(), kCrewHeight); });
    host.in.MouseTo(at.x, at.y);
    host.Frames(2);
    host.in.Click();
    auto inNextLobby = [&](int i) {
        return p.In(i, [&] {
            auto* gm = Orvane::Session::GameManager::Instance();
            auto* runner = gm && gm->IsValid() ? gm->Runner() : nullptr;
            auto* state = gm && Orvane::Mission::MatchMachine(gm) ? Orvane::Mission::MatchMachine(gm)->ActiveState() : nullptr;
            return runner && runner->SessionInfo().IsValid() && runner->SessionInfo().Name() != firstRoom && state &&
                   state->StateId() == 0;
        });
    };
    EXPECT_TRUE(host.FramesUntil([&] { return inNextLobby(0) && inNextLobby(1); }, 60 * 60)) << "not both in the next lobby";
    if (auto frame = renderer->lastFrame()) window_test::KeepFrame(*frame, "Crew next lobby");
}

} // namespace
