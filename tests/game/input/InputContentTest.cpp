/*
 * Loads the input demo scene from the real content folder and checks that one frame later both
 * managers exist, the cursor's move action and virtual mouse resolve and the action maps are
 * enabled. The test needs the folder's name from the environment and is skipped without it.
 */
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/input/InputTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/input/InputRegistration.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>

namespace {

class InputContentTest : public testkit::WorldFixture {};

// The game's input scene: both managers come up from content and the virtual mouse
// actions resolve.
TEST_F(InputContentTest, TheInputSceneBringsUpBothManagers) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // All four registrations come before Start, which builds the scene's objects from data.
    engine::input::RegisterInputTypes();
    engine::ui::RegisterUITypes();
    engine::render::RegisterRenderTypes(); // the scene has a camera and a deck to look at
    Orvane::Input::RegisterGameInputTypes();
    engine::SetContentRoot(dir);
    ASSERT_GE(engine::RegisterContentScenes(), 2);
    ASSERT_TRUE(world.Start("scenes/InputDemo.scene.json"));
    Frame();
    ASSERT_TRUE(Orvane::Input::InputManager::IsInstantiated());
    ASSERT_TRUE(Orvane::Input::CursorManager::IsInstantiated());
    auto* cursor = Orvane::Input::CursorManager::Instance();
    EXPECT_NE(cursor->moveCursorAction.action(), nullptr);
    EXPECT_NE(cursor->VirtualMouse(), nullptr);
    EXPECT_TRUE(Orvane::Input::InputManager::Maps()->enabled());
    // An error logged by the load or the first frame fails the test even when both managers came
    // up.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    engine::SetContentRoot("");
}

} // namespace
