// The mission's HUD in a window: a host launches the Moon mission and the frame shows the
// ship panel with the hull at full strength and the action log's entry; each shows in its
// area of the frame, which changes when it is hidden. The sky behind the ship is drawn.
#include "engine/gl/GlRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/ActionLogUIController.h"
#include "game/hud/ShipStatusUIController.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerSystem.h"
#include "game/presentation/SkyboxJourney.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMissionHudWidth = 640, kMissionHudHeight = 360;

TEST(MissionHudWindow, ALaunchedMissionShowsTheShipPanelAndALogEntry) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    engine::gl::GlRenderer* renderer = nullptr;
    testkit::ClusterOptions options = window_test::CapturingWindow(renderer, why, nullptr, kMissionHudWidth, kMissionHudHeight);
    session_test::Peers p(1, options);
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    ASSERT_TRUE(p.HostAndJoin(1));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == 1u; }, 600));
    p.In(0, [&] { p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(1); }, 600));

    auto* panel = p.In(0, [] { return engine::FindObjectOfType<Orvane::Hud::ShipStatusUIController>(); });
    auto* log = p.In(0, [] { return Orvane::Hud::ActionLogUIController::Instance(); });
    ASSERT_TRUE(panel && log) << "the map's HUD has the ship panel and the log";
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return panel->shipIntegrityText->text(); }) == "100.0%"; }, 600));
    engine::GameObject* entry = nullptr;
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            return p.In(0, [&] {
                for (const auto& e : log->activeEntries)
                    if (auto* c = e.controller.Get(); c && c->textComponent->text() == "New tasks available") {
                        entry = c->gameObject();
                        return true;
                    }
                return false;
            });
        },
        900))
        << "the dealt mission tasks give the log's line";
    p.c.Step(60); // the entry has slid into its place
    EXPECT_TRUE(p.In(0, [] { return Orvane::Presentation::SkyboxController::Instance() != nullptr; }));

    auto pixels = [&](const std::string& name) {
        p.c.Step(3);
        auto frame = p.In(0, [&] { return renderer->lastFrame(); });
        EXPECT_TRUE(frame);
        if (!frame) return std::vector<engine::Color32>{};
        window_test::KeepFrame(*frame, name);
        return frame->GetPixels32();
    };
    // Drawn: its area of the frame changes when the object is hidden.
    auto expectDrawn = [&](engine::GameObject* shown, const char* what) {
        SCOPED_TRACE(what);
        const auto with = pixels(std::string("Mission HUD, ") + what);
        p.In(0, [&] { shown->SetActive(false); });
        const auto without = pixels(std::string("Mission HUD without ") + what);
        p.In(0, [&] { shown->SetActive(true); });
        ASSERT_EQ(with.size(), size_t(kMissionHudWidth * kMissionHudHeight));
        ASSERT_EQ(without.size(), with.size());
        const auto area = p.In(0, [&] { return engine::ui::RectTransform::Of(shown->transform())->GetWorldCorners(); });
        size_t changed = 0, inside = 0;
        for (int y = std::max(0, int(area[0].y)); y < std::min(kMissionHudHeight, int(area[2].y)); ++y)
            for (int x = std::max(0, int(area[0].x)); x < std::min(kMissionHudWidth, int(area[2].x)); ++x) {
                ++inside;
                const auto a = with[size_t(y * kMissionHudWidth + x)], b = without[size_t(y * kMissionHudWidth + x)];
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++changed;
            }
        ASSERT_GT(inside, 0u) << "off the frame";
        // A twentieth: the ship panel is dark and, from the cockpit, drawn over the dark sky.
        EXPECT_GT(changed, inside / 20) << changed << " of " << inside << " pixels";
    };
    // The panel itself, top right within the component's full-screen root.
    expectDrawn(p.In(0, [&] { return panel->transform()->GetChild(0)->gameObject(); }), "the ship panel");
    expectDrawn(entry, "the log entry");
}

} // namespace
