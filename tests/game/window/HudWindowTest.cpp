// The HUD in a window: in a launched mission on the map, a task dealt to the crew lands in the
// task list, whose row draws the task's title, and the task's station gets a pip drawn on the
// HUD canvas (over the station, or on the border towards it).
#include "engine/core/GameObject.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/HudPipUiController.h"
#include "game/hud/TaskItemUIController.h"
#include "game/hud/TaskListUIController.h"
#include "game/interactable/Interactable.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/ui/HudPips.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// How many pixels of `frame` inside the rect of `target` pass `test`.
template <class Test>
int CountIn(const engine::render::Texture2D& frame, engine::Component* target, Test test) {
    // Corners 0 and 2 are opposite: lower left and upper right. They are used directly as pixel
    // coordinates of the frame.
    const auto corners = engine::ui::RectTransform::Of(target)->GetWorldCorners();
    int n = 0;
    // Clamped to the frame, so a target wholly outside it counts 0. The upper edge is excluded:
    // corners at 10.7 and 20.2 give rows 10 to 19.
    for (int y = std::max(0, int(corners[0].y)); y < std::min(frame.height, int(corners[2].y)); ++y)
        for (int x = std::max(0, int(corners[0].x)); x < std::min(frame.width, int(corners[2].x)); ++x)
            n += test(frame.GetPixel32(x, y));
    return n;
}

TEST(HudWindow, ALaunchedMissionDrawsTheDealtTaskInTheListAndAPipForItsStation) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    engine::gl::GlRenderer* renderer = nullptr;
    testkit::ClusterOptions options = window_test::CapturingWindow(renderer, why, nullptr, 960, 540);
    // The options refer to renderer and why, which is why both are declared before the peers. The
    // pointer is filled while the peers are built; still null afterwards, it means that no window
    // opened.
    session_test::Peers p(1, options);
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    ASSERT_TRUE(p.HostAndJoin(1));
    // In(0, ...) runs its function in the world of peer 0, the one whose window is captured, so
    // each look at game objects goes through it.
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }); }, 600));
    p.In(0, [&] { p.Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.AllIn(1); }, 600));

    const std::uint16_t id = p.In(0, [] {
        auto* station = engine::GameObject::Find("WiringStation")->GetComponent<Orvane::Interactable::Interactable>();
        // A pool of one station leaves no choice of where the task goes.
        std::vector<TaskSystem::Station*> pool{station};
        return TaskSystem::Instance()->CreateNewTask(station->TaskConfig.Get(), 600, pool).TaskId;
    });
    ASSERT_NE(id, 0);
    TaskItemUIController* row = nullptr;
    auto landed = [&] {
        return p.In(0, [&] {
            auto* list = engine::FindObjectOfType<Orvane::Hud::TaskListUIController>();
            // Cleared at each poll, so a row found earlier and since removed from the list is
            // never kept.
            row = nullptr;
            for (const auto& r : list->ShownMissionTaskItems())
                if (auto* item = r.Get(); item && item->TaskIds == std::vector<std::uint16_t>{id}) row = item;
            // The row must have finished its entry and be fully opaque, as the pixel checks below
            // compare colours that a fade would still be changing.
            return row && !list->IsNewTaskAnimationRunning() && row->hideableCanvasGroup->alpha() == 1.0f;
        });
    };
    ASSERT_TRUE(p.c.StepUntil(landed, 900)) << "the dealt task never landed in the list";
    // The station's pip: over it in this room, or a room pip towards its room.
    Orvane::UI::HudPipUiElement* pip = nullptr;
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            return p.In(0, [&] {
                auto* canvas = engine::FindObjectOfType<Orvane::Hud::HudPipUiController>();
                // Takes the first pip on the canvas.
                pip = canvas && !canvas->HudElements().empty() ? canvas->HudElements().front().Get() : nullptr;
                return pip != nullptr;
            });
        },
        300))
        << "no pip joined the HUD canvas";
    // A few more steps, so that the captured frame is one drawn with the pip in place.
    p.c.Step(3);

    auto frame = p.In(0, [&] { return renderer->lastFrame(); });
    ASSERT_TRUE(frame);
    window_test::KeepFrame(*frame, "Hud");
    p.In(0, [&] {
        EXPECT_EQ(row->taskDescriptionLabel->text(), "REWIRE THE CONSOLE");
        // Nearly white pixels, with every channel above 200, are taken as the title's letters.
        const int lit = CountIn(*frame, row->taskDescriptionLabel.Get(), [](engine::Color32 c) {
            return c.r > 200 && c.g > 200 && c.b > 200;
        });
        EXPECT_GT(lit, 40) << "the row's title is not drawn";
        const int rowBackground = CountIn(*frame, row, [&](engine::Color32 c) {
            const auto want = row->taskBackground->color();
            // Red is compared after scaling by alpha, as if laid over black: red 0.5 with alpha
            // 0.8 gives 102, so 63 to 141 pass. The wide margin leaves room for what shines
            // through, and the limit on blue keeps bright pixels such as the letters out.
            return std::abs(c.r - int(want.r * want.a * 255)) < 40 && c.b < 90;
        });
        EXPECT_GT(rowBackground, 200) << "the row's background is not drawn";

        const engine::Color colour = pip->GetComponent<engine::ui::Image>()->color();
        const int pipPixels = CountIn(*frame, pip, [&](engine::Color32 c) {
            // A narrow margin on all three channels, without alpha: a channel of 0.5 becomes 127
            // and accepts 116 to 138.
            return std::abs(c.r - int(colour.r * 255)) < 12 && std::abs(c.g - int(colour.g * 255)) < 12 &&
                   std::abs(c.b - int(colour.b * 255)) < 12;
        });
        EXPECT_GT(pipPixels, 20) << "the pip is not drawn where it stands";
    });
}

} // namespace
