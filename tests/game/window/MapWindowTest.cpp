// The map in a window: a host reaches the Moon mission's map, its ape spawns, and the frame
// shows the deck, the stations and the ape through the map's camera rig, whose follow camera
// the ape places behind itself.
#include "engine/platform/WindowSystem.h"
#include "engine/gl/GlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/player/PlayerController.h"
#include "game/presentation/PlayerVisuals.h"
#include "tests/support/game/SessionPeers.h"
#include "tests/game/window/WindowSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

TEST(MapWindow, TheHostSeesTheMapAndItsApeAsSoonAsTheApeSpawns) {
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
    p.c.Step(5);
    p.In(0, [] {
        auto* follow = Orvane::Presentation::PlayerCameraFollow::Instance();
        auto* ape = ::Player::PlayerController::Local();
        ASSERT_TRUE(follow && ape);
        ASSERT_NE(engine::render::Camera::main(), nullptr);
        EXPECT_LT(engine::Vector3::Distance(engine::render::Camera::main()->transform()->position(), ape->CameraPosition()),
                  1e-3f)
            << "the window draws from where the ape placed the follow camera";
    });

    auto frame = p.In(0, [&] { return renderer->lastFrame(); });
    ASSERT_TRUE(frame);
    window_test::KeepFrame(*frame, "MoonMap");
    const int w = frame->width, h = frame->height;
    std::set<std::uint32_t> colours;
    for (const auto& px : frame->GetPixels32()) colours.insert(std::uint32_t(px.r) << 16 | std::uint32_t(px.g) << 8 | px.b);
    EXPECT_GT(colours.size(), 16u) << "a flat frame: no camera draws the map";
    // The deck below the horizon, the sky above it, the ape in front of the camera.
    auto rgb = [&](int x, int y) {
        const auto px = frame->GetPixel32(x, y);
        return std::uint32_t(px.r) << 16 | std::uint32_t(px.g) << 8 | px.b;
    };
    // Column by column, since a wall's rib may run down one of them from top to bottom.
    int apart = 0;
    for (int k = 1; k < 8; ++k) apart += rgb(w * k / 8, h / 10) != rgb(w * k / 8, h - 2);
    EXPECT_GE(apart, 4) << "deck and sky look alike";
    EXPECT_NE(rgb(w / 2, h / 2 - h / 8), rgb(w / 8, h / 10)) << "nothing stands in front of the camera";
}

} // namespace
