// The stations' own drawings in a window on the ship: the two gauges, the scanner's fog,
// the align-image console's pictures and a code board's symbols each fill a readable part of
// the frame seen from where a player looks at them (the station's focus camera, or a board's
// viewing spot), and the frame changes when they are hidden.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/mission/TaskSystem.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/player/PlayerController.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;

namespace {

struct Look {
    const char* what;
    // Deals the station its task and shows the view on it.
    std::function<void()> aim;
    // The drawn parts to hide, once the view is up.
    std::function<std::vector<engine::GameObject*>()> parts;
};

TEST(StationsWindow, EachStationsDrawingFillsAReadablePartOfTheFrame) {
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);

    engine::gl::GlRenderer* renderer = nullptr;
    testkit::ClusterOptions options = window_test::CapturingWindow(renderer, why);
    session_test::Peers p(1, options);
    if (!renderer) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    ASSERT_TRUE(p.HostAndJoin(1));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }); }, 600));

    // Each station is dealt its task, so that it draws what a player at work sees.
    auto deal = [&](Interactable* station) {
        std::vector<TaskSystem::Station*> pool{station};
        return TaskSystem::Instance()->CreateNewTask(station->TaskConfig.Get(), 600, pool).TaskId != 0;
    };
    engine::GameObject* active = nullptr;
    auto view = [&](engine::render::VirtualCamera* cam) {
        if (active) active->SetActive(false);
        active = cam->gameObject();
        cam->priority = 1000;
        active->SetActive(true);
    };
    const Look looks[] = {
        {"thrusters gauge", [&] {
             auto* s = engine::FindObjectOfType<ThrustersTaskComponent>();
             EXPECT_TRUE(s && deal(s));
             view(s->focusCamera.Get());
         },
         [&] {
             auto* s = engine::FindObjectOfType<ThrustersTaskComponent>();
             std::vector<engine::GameObject*> parts;
             for (auto* t : {s->FillTransform.Get(), s->GoalMaxTransform.Get(), s->GoalMidTransform.Get(), s->GoalMinTransform.Get(),
                             s->FailMinTransform.Get(), s->FailMaxTransform.Get()})
                 if (t) parts.push_back(t->gameObject());
             return parts;
         }},
        {"oxygen gauge", [&] {
             auto* s = engine::FindObjectOfType<OxygenSaturationTaskComponent>();
             EXPECT_TRUE(s && deal(s));
             view(s->focusCamera.Get());
         },
         [&] {
             auto* s = engine::FindObjectOfType<OxygenSaturationTaskComponent>();
             std::vector<engine::GameObject*> parts;
             for (auto* t : {s->FillTransform.Get(), s->BallTransform.Get(), s->GoalZoneTransform.Get(), s->GoalMaxTransform.Get(),
                             s->GoalMidTransform.Get(), s->GoalMinTransform.Get(), s->FailMinTransform.Get(), s->FailMaxTransform.Get()})
                 if (t) parts.push_back(t->gameObject());
             return parts;
         }},
        {"scanner fog", [&] {
             auto* s = engine::FindObjectOfType<AsteroidScannerTaskComponent>();
             EXPECT_TRUE(s && deal(s));
             view(s->focusCamera.Get());
         },
         [&] {
             auto* grid = engine::FindObjectOfType<AsteroidScannerTemplate>();
             return grid && grid->FogRenderer.Get() ? std::vector<engine::GameObject*>{grid->FogRenderer->gameObject()}
                                                    : std::vector<engine::GameObject*>{};
         }},
        {"aligned image", [&] {
             auto* s = engine::FindObjectOfType<AlignImageTaskComponent>();
             EXPECT_TRUE(s && deal(s));
             view(s->focusCamera.Get());
         },
         [&] {
             auto* s = engine::FindObjectOfType<AlignImageTaskComponent>();
             std::vector<engine::GameObject*> parts;
             for (auto* image : {s->solutionImage.Get(), s->inputImage.Get()})
                 if (image) parts.push_back(image->gameObject());
             return parts;
         }},
        {"code symbols", [&] {
             auto* console = engine::FindObjectOfType<PatternMatchingTaskComponent>();
             EXPECT_TRUE(console && deal(console));
             auto* board = engine::FindObjectOfType<PatternMatchingSolutionComponent>();
             ASSERT_NE(board, nullptr);
             // Where a player reads the board: a step in front of it, at eye height.
             auto* spot = engine::GameObject::Create("ReadingSpot");
             spot->SetActive(false);
             spot->transform()->SetParent(board->transform(), false);
             spot->transform()->SetLocalPosition({0, 1.5f, -0.9f});
             view(spot->AddComponent<engine::render::VirtualCamera>());
         },
         [&] {
             auto* board = engine::FindObjectOfType<PatternMatchingSolutionComponent>();
             std::vector<engine::GameObject*> parts;
             for (const auto& symbol : board->Symbols)
                 if (symbol.IsSet()) parts.push_back(symbol->gameObject());
             return parts;
         }},
    };

    const int frames = 120; // past the camera's blend
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        p.In(0, [&] { look.aim(); });
        p.c.Step(frames);
        std::vector<engine::GameObject*> parts = p.In(0, [&] { return look.parts(); });
        ASSERT_FALSE(parts.empty()) << "nothing authored to draw";
        p.c.Step(2);
        auto shown = p.In(0, [&] { return renderer->lastFrame(); });
        ASSERT_TRUE(shown);
        window_test::KeepFrame(*shown, std::string("Station ") + look.what);
        // The renderer reuses its frame: keep the pixels before the next is drawn.
        const auto a = shown->GetPixels32();
        p.In(0, [&] {
            for (auto* part : parts) part->SetActive(false);
        });
        p.c.Step(30);
        auto hidden = p.In(0, [&] { return renderer->lastFrame(); });
        ASSERT_TRUE(hidden);
        window_test::KeepFrame(*hidden, std::string("Station hidden ") + look.what);
        p.In(0, [&] {
            for (auto* part : parts) part->SetActive(true);
        });
        const auto b = hidden->GetPixels32();
        ASSERT_EQ(a.size(), b.size());
        size_t changed = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 24) ++changed;
        // A readable drawing: at least 2 % of the frame (about 34 x 34 pixels at 320 x 180).
        EXPECT_GT(changed, a.size() / 50) << changed << " of " << a.size() << " pixels";
    }
}

} // namespace
