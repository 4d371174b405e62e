// Room culling in the window: the shipped map drawn from the galley, whose walls hide four
// rooms from it, skips those rooms' renderers and draw calls, and draws them again once
// every room is shown.
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gl/GlRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "game/presentation/RoomCulling.h"
#include "game/setup/GameSetup.h"
#include "tests/game/window/WindowSupport.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Orvane::Presentation::OcclusionVolumeManager;
using Orvane::Presentation::RoomRendererList;

class RoomCullingWindow : public testkit::WorldFixture {};

TEST_F(RoomCullingWindow, HiddenRoomsCostNoDrawCallsUntilTheyAreShownAgain) {
    const char* content = std::getenv("ORVANE_CONTENT_DIR");
    if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    std::string why;
    const auto* display = window_test::SharedDisplay(why);
    if (!display) GTEST_SKIP() << "No virtual display for window tests: " << why;
    window_test::LeakCheckPause leaks;
    testkit::DisplayEnvironment env(*display);
    engine::platform::WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.resizable = false;
    options.openGL = true;
    auto* system = engine::platform::WindowSystem::Install(world, options, why);
    if (!system) GTEST_SKIP() << "No OpenGL window on the virtual display: " << why;
    auto* renderer = engine::gl::GlRenderer::Install(*system, why);
    if (!renderer) GTEST_SKIP() << "No OpenGL 3.3 drawing on the virtual display: " << why;

    Orvane::Setup::RegisterGameTypes();
    engine::SetContentRoot(content);
    engine::physics::PhysicsWorld::Get(world);
    engine::SceneRegistry::Register("tests/CulledMoon", [](engine::World&, engine::Scene&) {
        engine::BuildContentScene("scenes/MoonMap.scene.json");
    });
    engine::SceneManager::LoadScene("tests/CulledMoon");
    Frame();
    auto* manager = OcclusionVolumeManager::Instance();
    auto* camera = engine::render::Camera::main();
    ASSERT_TRUE(manager && camera);
    for (auto* brain : engine::FindObjectsOfType<engine::render::CameraBrain>()) brain->SetEnabled(false);
    // From the galley across the ship: the quarters, the machine room, the sick bay and the
    // garden lie behind its walls, in front of the camera.
    camera->transform()->SetPositionAndRotation(engine::Vector3(12, 2, -9), engine::Quaternion::Euler(5, -90, 0));
    Frames(12);
    ASSERT_EQ(manager->previousHiddenRoomRenders.size(), 4u);
    const auto culled = renderer->stats();

    manager->gameObject()->SetActive(false);
    for (auto* room : engine::FindObjectsOfType<RoomRendererList>()) room->SetDefaultLayer();
    Frames(2);
    const auto shown = renderer->stats();
    size_t hiddenRenderers = 0;
    for (const auto& room : manager->previousHiddenRoomRenders) hiddenRenderers += room->renderObjects.size();
    EXPECT_LT(culled.drawCalls, shown.drawCalls);
    EXPECT_LE(culled.renderers + int(hiddenRenderers) / 2, shown.renderers)
        << "the hidden rooms' renderers are not drawn: " << culled.renderers << " against " << shown.renderers;
    engine::SetContentRoot("");
}

} // namespace
