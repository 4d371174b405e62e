/*
 * Loads the UI demo scene from the content folder on disk and runs it for a few frames. Component
 * types are registered first, then the content root is set and its scenes are registered, because
 * starting the scene by path builds on those steps. Once the log is free of errors and warnings,
 * the objects are looked up by name and their live state is checked.
 */
#include "engine/assets/ContentFile.h"
#include "engine/core/FieldCodecs.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/TextComponent.h"
#include "framework/audio/Audio.h"
#include "engine/ui/UITypes.h"
#include "framework/safearea/SafeAreaComponents.h"
#include "framework/textfilter/ProfanityFilterSO.h"
#include "framework/ui/FlipBookAnimationController.h"
#include "framework/ui/UICommon.h"
#include "game/ui/InputDeviceBasedEnabler.h"
#include "game/utilities/Registration.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace KestrumGames::UI::Common;
using namespace KestrumGames::TextFilter;
using namespace Orvane::UI;

class UiContentTest : public testkit::WorldFixture {};

// The UI demo scene comes up from content: the safe band splits into its columns, the
// clock shows the time and the flip-book turns its frames to its ticking loop.
TEST_F(UiContentTest, TheUiDemoSceneComesUp) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    engine::ui::RegisterUITypes();
    Orvane::Utilities::RegisterUtilities();
    RegisterUICommonTypes();
    RegisterSafeAreaTypes();
    RegisterTextFilterTypes();
    RegisterUIEnablerTypes();
    KestrumGames::Audio::RegisterAudioTypes();
    engine::audio::AudioSystem::Of(world);
    engine::SetContentRoot(dir);
    // Fatal, because without a registered scene the start by path has nothing to load.
    ASSERT_GE(engine::RegisterContentScenes(), 1);
    ASSERT_TRUE(world.Start("scenes/UiDemo.scene.json"));
    Frame();
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    // Adds one failure per warning with its text, so a failed run shows what was logged.
    for (auto& w : log.Messages(engine::LogType::Warning)) ADD_FAILURE() << w;

    auto* band = engine::GameObject::Find("SafeBand")->GetComponent<SafeAreaHorizontalGroup>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->subcontainerRects().size(), 3u);
    auto* clock = engine::GameObject::Find("Clock")->GetComponent<engine::ui::Text>();
    // The time of the run is not known, so just its shape is checked: five characters with a colon
    // in the middle, as in 09:41.
    EXPECT_EQ(clock->text().size(), 5u);
    EXPECT_EQ(clock->text()[2], ':');
    auto* book = engine::GameObject::Find("Spinner")->GetComponent<FlipBookAnimationController>();
    const int before = book->currentFrame();
    // Six frames of 0.02 s make 0.12 s, enough to leave the frame noted before.
    Frames(6, 0.02f);
    EXPECT_NE(book->currentFrame(), before);
    ASSERT_TRUE(book->soundLoopInstance);
    EXPECT_TRUE(book->soundLoopInstance->IsPlaying());
    engine::SetContentRoot("");
}

} // namespace
