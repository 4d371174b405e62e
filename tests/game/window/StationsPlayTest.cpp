// Every kind of station on the ship, played in the window: the ape stands in front of it, the
// mouse turns the view until the hands aim at it (the console's row sees its outline in the
// frame), Interact (E, or the gamepad's west button) takes it, and the station's own controls
// are worked through SDL's events as a player works them. The master's record of the task
// shows progress or completion. A row that cannot pass yet says why and is skipped.
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "game/hud/TasksFinishedMessageUiController.h"
#include "game/presentation/OutlineMesh.h"
#include "tests/game/window/StationRows.h"
#include "tests/game/window/WindowSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using window_test::StationRow;
constexpr int kStationsWidth = 320, kStationsHeight = 180;
// While a row waits on the station, one frame in this many is drawn.
constexpr int kStationsFrameEvery = 4;

// What the hands aim at is outlined in the frame, in the looking style: the same view drawn
// with its outline and with the outline taken off differs in the outline's lighter pixels.
void ExpectOutlineShown(engine::gl::GlRenderer& renderer, window_test::PlayTest& t) {
    auto* aimed = t.Here([] {
        auto* hands = window_test::PlayTest::Hands();
        return hands ? dynamic_cast<Orvane::Interactable::Interactable*>(hands->CurrentLookingAtTargetable()) : nullptr;
    });
    ASSERT_NE(aimed, nullptr) << "the hands aim at no station";
    Orvane::Presentation::OutlineMesh* outline = t.Here([&] { return aimed->outline.Get(); });
    ASSERT_NE(outline, nullptr) << aimed->gameObject()->name() << " has no outline";
    EXPECT_TRUE(t.Here([&] { return outline->isActiveAndEnabled() && outline->IsLooking(); }));
    // A previous row's success message covers the frame in its colour: the outline is looked
    // for once the centre messages are done.
    auto messageShowing = [&] {
        return t.Here([] {
            using Messages = Orvane::Hud::TasksFinishedMessageUiController;
            for (auto* m : engine::FindObjectsOfType<Messages>())
                if (m->ShowingMessage() != Messages::Message::Count || m->taskSucceededNotificationsPending > 0 ||
                    m->taskFailedNotificationsPending > 0 || m->emergencySucceededNotificationsPending > 0 ||
                    m->repairSucceededNotificationsPending > 0)
                    return true;
            return false;
        });
    };
    for (int frame = 0; frame < 1800 && messageShowing(); ++frame) t.Frames(1);
    ASSERT_FALSE(messageShowing()) << "a centre message stayed on screen";
    const auto drawn = t.DrawEveryFrame();
    t.Frames(5);
    auto pixels = [&] {
        auto frame = t.Here([&] { return renderer.lastFrame(); });
        return frame ? frame->GetPixels32() : std::vector<engine::Color32>{};
    };
    t.Frames(2);
    if (auto frame = t.Here([&] { return renderer.lastFrame(); })) window_test::KeepFrame(*frame, "Outlined");
    const auto with = pixels();
    // Without its outline the hands cannot switch it back on.
    t.Here([&] {
        aimed->outline = nullptr;
        outline->SetEnabled(false);
        return 0;
    });
    t.Frames(2);
    if (auto frame = t.Here([&] { return renderer.lastFrame(); })) window_test::KeepFrame(*frame, "Not outlined");
    const auto without = pixels();
    t.Here([&] {
        aimed->outline = outline;
        return 0;
    });
    t.Frames(2);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_FALSE(with.empty()) << "no frame was kept";
    // The white line is lighter in every channel than what it covers, also under a banner
    // that tints the frame.
    size_t outlined = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        const int r = with[i].r - without[i].r, g = with[i].g - without[i].g, b = with[i].b - without[i].b;
        if (r >= 30 && g >= 30 && b >= 30 && r + g + b >= 120) ++outlined;
    }
    // A line a few pixels wide round a station a fair part of the frame.
    EXPECT_GT(outlined, 60u) << aimed->gameObject()->name() << ": " << outlined << " pixels lighter";
}

class StationsPlayTest : public ::testing::TestWithParam<StationRow> {
public:
    struct Session {
        std::optional<window_test::LeakCheckPause> leaks;
        std::optional<testkit::DisplayEnvironment> env;
        engine::gl::GlRenderer* renderer = nullptr;
        std::unique_ptr<session_test::Peers> peers;
        std::unique_ptr<window_test::SdlInput> input;
        std::unique_ptr<window_test::PlayTest> play;
        std::shared_ptr<window_test::FramePacing> pacing;
        std::string why;
    };
    static inline std::unique_ptr<Session> session;

    // One session for the rows a test program runs, made for the first row that plays.
    static Session& Shared() {
        if (!session) Start();
        return *session;
    }
    static void Start() {
        session = std::make_unique<Session>();
        auto& s = *session;
        const auto* display = window_test::SharedDisplay(s.why);
        if (!display) return;
        s.leaks.emplace();
        s.env.emplace(*display);
        s.peers = std::make_unique<session_test::Peers>(1, window_test::CapturingWindow(s.renderer, s.why, nullptr, kStationsWidth, kStationsHeight));
        if (!s.renderer) return;
        auto& p = *s.peers;
        window_test::AddPlayerDevices(p, 0);
        // A crew whose research opened every room, so that every station can be used.
        p.OpenAllRooms(0);
        if (!p.HostAndJoin(1) ||
            !p.c.StepUntil([&] { return p.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }); }, 600)) {
            s.why = "the host did not reach the map";
            s.renderer = nullptr;
            return;
        }
        auto* windows = p.In(0, [] { return engine::World::Current()->GetSystem<engine::platform::WindowSystem>(); });
        const Uint32 window = SDL_GetWindowID(windows->window().sdlWindow());
        s.input = std::make_unique<window_test::SdlInput>(window, [&s](int n) { s.play->Frames(n); });
        s.play = std::make_unique<window_test::PlayTest>(p, 0, *s.input, kStationsWidth, kStationsHeight);
        s.pacing = window_test::FramePacing::Install(*windows, kStationsFrameEvery);
        s.play->Pace(s.pacing.get());
        s.play->Frames(30);
    }
    static void TearDownTestSuite() { session.reset(); }
};

TEST_P(StationsPlayTest, TheStationsTaskMovesOnTheMaster) {
    const StationRow& row = GetParam();
    if (row.pending) GTEST_SKIP() << "not playable yet: " << row.pending;
    auto& s = Shared();
    if (!s.renderer) GTEST_SKIP() << "No OpenGL window on a virtual display: " << s.why;
    auto& t = *s.play;
    if (row.gamepad) {
        ASSERT_TRUE(s.input->AttachPad()) << "no virtual gamepad: " << SDL_GetError();
    }

    Orvane::Interactable::Interactable* station = t.Here([&] { return row.station.find(); });
    ASSERT_NE(station, nullptr) << "no " << row.kind << " on the map";
    std::vector<Orvane::Interactable::Interactable*> pool{station};
    if (row.wholeKind)
        pool = t.Here([&] {
            std::vector<Orvane::Interactable::Interactable*> all;
            for (auto* s : engine::FindObjectsOfType<Orvane::Interactable::Interactable>())
                if (row.station.is(s)) all.push_back(s);
            return all;
        });
    ASSERT_TRUE(t.Deal(pool, 600, row.deals)) << "the master dealt no task to it";
    struct Cleanup {
        window_test::PlayTest& t;
        ~Cleanup() { t.Clear(); }
    } cleanup{t};

    // The console's row also sees the aimed station outlined, in a frame no banner covers yet.
    std::function<void(engine::GameObject*)> aimed;
    if (std::string(row.kind) == "ActivateSwitch") aimed = [&](engine::GameObject*) { ExpectOutlineShown(*s.renderer, t); };
    window_test::PlayStation(t, row, *station, aimed);
    if (auto frame = s.renderer->lastFrame()) window_test::KeepFrame(*frame, std::string("Play ") + row.kind);
    EXPECT_TRUE(window_test::Expected(t, row)) << "progress " << t.watch.progress << ", complete " << t.watch.complete;
}

INSTANTIATE_TEST_SUITE_P(Ship, StationsPlayTest, ::testing::ValuesIn(window_test::ShipStations()),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace
