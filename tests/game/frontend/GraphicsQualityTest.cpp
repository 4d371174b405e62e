// The graphics settings' back end: stored choices applied at start, clamped to their lists,
// and multisampling changed on one run-time copy of the level's pipeline.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "game/frontend/GraphicsQualityManager.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;
using namespace KestrumGames::Graphics;
using engine::render::FullScreenMode;
using engine::render::QualitySettings;
using engine::render::Screen;

// Gives every test two quality levels, three resolutions and a config of choice lists, all rebuilt
// in the constructor. Start then assembles a manager on an inactive object and activates it, so
// stored or default choices are applied during activation and the frame that follows. The outcome
// is read back from the static Screen, QualitySettings and Application state, so stored values and
// changes to config have to be made before Start is called.
class GraphicsQuality : public testkit::WorldFixture {
protected:
    GraphicsQuality() {
        engine::PlayerPrefs::UseInMemoryStore();
        std::string why;
        std::vector<engine::render::QualityLevel> levels;
        for (const char* name : {"Low", "High"}) {
            engine::render::QualityLevel level;
            level.name = name;
            // Zero differs from the manager's vsync default, so a test can tell an applied choice
            // (1) from an untouched level (0).
            level.vSyncCount = 0;
            // A separate asset per level, so that a write to one level's pipeline cannot show up
            // in the other.
            level.renderPipeline = std::make_shared<engine::render::RenderPipelineAsset>();
            levels.push_back(level);
        }
        EXPECT_TRUE(QualitySettings::SetLevels(levels, 0, why)) << why;
        Screen::SetResolutions({{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}});
        config = engine::Asset::CreateInstance<GraphicsQualityConfig>();
        config->WindowModes = {{FullScreenMode::Windowed, "w"}, {FullScreenMode::FullScreenWindow, "f"},
                               {FullScreenMode::MaximizedWindow, "m"}};
        config->AndroidQualitySettings = {{0, "low"}, {1, "high"}};
        config->VSyncSettings = {{false, "off"}, {true, "on"}};
        config->FPSLimitSettings = {{30, "30"}, {60, "60"}};
        config->MSAASettings = {{1, "off"}, {4, "4x"}};
    }
    GraphicsQualityManager* Start() {
        auto* go = engine::GameObject::Create("Graphics");
        // Activation is what wakes the manager; adding it to an active object would start it
        // before its config, keys and defaults are set.
        go->SetActive(false);
        auto* m = go->AddComponent<GraphicsQualityManager>();
        m->config = config;
        m->windowModePrefKey = "W";
        m->resolutionPrefKey = "R";
        m->qualitySettingPrefKey = "Q";
        m->vsyncPrefKey = "V";
        m->fpsLimitPrefKey = "F";
        m->msaaPrefKey = "M";
        m->vsyncDefaultValue = true;
        // An index into WindowModes, so 2 picks MaximizedWindow; msaaDefaultValue works the same
        // way, and 1 picks the entry with 4 samples.
        m->windowModeDefaultValue = 2;
        m->msaaDefaultValue = 1;
        go->SetActive(true);
        Frame();
        return m;
    }
    GraphicsQualityConfig* config = nullptr;
};

TEST_F(GraphicsQuality, NothingStoredAppliesTheDefaults) {
    Start();
    EXPECT_EQ(Screen::fullScreenMode(), FullScreenMode::MaximizedWindow);
    EXPECT_EQ(Screen::width(), 1920) << "the last, largest resolution";
    EXPECT_EQ(QualitySettings::vSyncCount(), 1);
    EXPECT_EQ(QualitySettings::renderPipeline()->msaaSampleCount, 4);
}

TEST_F(GraphicsQuality, StoredIndicesAreClampedToTheirLists) {
    struct Case {
        int stored;
        int width;
        int fps;
    };
    // 99 falls back to the last entry of each list (1920 wide, 60 fps) and -5 to the first (800,
    // 30). 1 is a valid index in all six lists and is taken as it is.
    for (auto c : {Case{99, 1920, 60}, Case{-5, 800, 30}, Case{1, 1280, 60}}) {
        SCOPED_TRACE(c.stored);
        for (const char* key : {"W", "R", "Q", "V", "F", "M"}) engine::PlayerPrefs::SetInt(key, c.stored);
        auto* m = Start();
        EXPECT_EQ(Screen::width(), c.width);
        EXPECT_EQ(engine::Application::targetFrameRate(), c.fps);
        engine::Object::DestroyImmediate(m->gameObject());
    }
}

TEST_F(GraphicsQuality, MultisamplingChangesOneCopyAndNeverTheSharedLevel) {
    // Fetched before Start, while the level still holds its own asset and no copy can have taken
    // its place.
    auto shared = QualitySettings::GetRenderPipelineAssetAt(0);
    auto* m = Start();
    // SetMSAA takes a sample count, not a list index: 2 and 8 are not in MSAASettings and still
    // take effect.
    m->SetMSAA(2);
    auto first = QualitySettings::renderPipeline();
    m->SetMSAA(8);
    EXPECT_EQ(QualitySettings::renderPipeline(), first) << "the copy is reused";
    EXPECT_EQ(QualitySettings::renderPipeline()->msaaSampleCount, 8);
    EXPECT_EQ(shared->msaaSampleCount, 1);
}

TEST_F(GraphicsQuality, AnEmptyListIsSkippedWithAWarning) {
    config->VSyncSettings.clear();
    Start();
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "The graphics settings offer no vsync choices; skipped"));
    // With a count of 0 the result is 0, which is no valid index either, so a caller has to test
    // for an empty list first.
    EXPECT_EQ(GraphicsQualityManager::ClampIndex(3, 0), 0);
}

} // namespace
