// The lobby overlay in a window on the ship: once the lobby begins its texts (mission, code,
// ready count) draw over the view, and the frame changes when the overlay is hidden.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gl/GlRenderer.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/TextComponent.h"
#include "game/player/PlayerController.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LobbyWindow, TheLobbyOverlayDrawsOverTheShip) {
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

    auto overlay = [&] {
        return p.In(0, [] { return engine::GameObject::Find("LobbyScreen")->transform()->Find("LobbyOverlay")->gameObject(); });
    };
    ASSERT_TRUE(p.c.StepUntil(
        [&] {
            return p.In(0, [&] {
                auto* ratio = overlay()->transform()->Find("ReadyRatio")->gameObject()->GetComponent<engine::ui::TextComponent>();
                return overlay()->activeInHierarchy() && ratio->text() == "0/1";
            });
        },
        600));
    // Without the pulsing background, so that the two frames differ by the overlay alone.
    p.In(0, [&] { overlay()->transform()->Find("ReadyBackground")->gameObject()->SetActive(false); });
    p.c.Step(5);
    auto shown = p.In(0, [&] { return renderer->lastFrame(); });
    ASSERT_TRUE(shown);
    window_test::KeepFrame(*shown, "Lobby overlay");
    const auto a = shown->GetPixels32();

    p.In(0, [&] { overlay()->SetActive(false); });
    p.c.Step(5);
    auto hidden = p.In(0, [&] { return renderer->lastFrame(); });
    ASSERT_TRUE(hidden);
    window_test::KeepFrame(*hidden, "Lobby overlay hidden");
    const auto b = hidden->GetPixels32();
    ASSERT_EQ(a.size(), b.size());
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 24) ++changed;
    // Lines of text across the top of the frame: well past noise, far from the whole frame.
    EXPECT_GT(changed, a.size() / 400) << changed << " of " << a.size() << " pixels";
    EXPECT_LT(changed, a.size() / 4) << changed << " of " << a.size() << " pixels";
}

} // namespace
