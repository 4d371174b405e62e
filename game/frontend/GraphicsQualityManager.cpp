/*
 * Turns the player's stored graphics choices into engine settings. A preference holds an index
 * into one of the configuration's lists, not the setting itself; Start reads each index, clamps it
 * to the list, and passes the entry's value to the matching setter. The static read-outs hand the
 * same keys, defaults and configuration to other code through the singleton, and fall back to
 * neutral values when there is no instance. Multisampling works on run-time copies of the render
 * pipelines, kept per quality level, so it depends on the level already being set.
 */
#include "game/frontend/GraphicsQualityManager.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/log/Log.h"
#include "engine/render/QualitySettings.h"
#include "engine/text/Format.h"

#include <algorithm>

namespace KestrumGames::Graphics {

using engine::render::FullScreenMode;
using engine::render::QualitySettings;
using engine::render::Screen;

void GraphicsQualityConfig::WindowModeInfo::Reflect(engine::FieldVisitor& v) {
    v("Mode", Mode);
    v("Label", Label);
}
void GraphicsQualityConfig::QualitySettingInfo::Reflect(engine::FieldVisitor& v) {
    v("Level", Level);
    v("Label", Label);
}
void GraphicsQualityConfig::VSyncSettingInfo::Reflect(engine::FieldVisitor& v) {
    v("VSync", VSync);
    v("Label", Label);
}
void GraphicsQualityConfig::FPSLimitSettingInfo::Reflect(engine::FieldVisitor& v) {
    v("FPSLimit", FPSLimit);
    v("Label", Label);
}
void GraphicsQualityConfig::MSAASettingInfo::Reflect(engine::FieldVisitor& v) {
    v("MSAA", MSAA);
    v("Label", Label);
}

// The quoted names are what the visitor sees. They are separate from the member names, so renaming
// a member leaves them as they are.
void GraphicsQualityConfig::Reflect(engine::FieldVisitor& v) {
    v("WindowModes", WindowModes);
    v("StandaloneQualitySettings", StandaloneQualitySettings);
    v("AndroidQualitySettings", AndroidQualitySettings);
    v("IOSQualitySettings", IOSQualitySettings);
    v("VSyncSettings", VSyncSettings);
    v("FPSLimitSettings", FPSLimitSettings);
    v("MSAASettings", MSAASettings);
}

void GraphicsQualityManager::Reflect(engine::FieldVisitor& v) {
    v("config", config);
    v("windowModePrefKey", windowModePrefKey);
    v("resolutionPrefKey", resolutionPrefKey);
    v("qualitySettingPrefKey", qualitySettingPrefKey);
    v("vsyncPrefKey", vsyncPrefKey);
    v("fpsLimitPrefKey", fpsLimitPrefKey);
    v("msaaPrefKey", msaaPrefKey);
    v("windowModeDefaultValue", windowModeDefaultValue);
    v("fpsLimitDefaultValue", fpsLimitDefaultValue);
    v("msaaDefaultValue", msaaDefaultValue);
    v("standaloneQualitySettingDefaultValue", standaloneQualitySettingDefaultValue);
    v("androidQualitySettingDefaultValue", androidQualitySettingDefaultValue);
    v("iOSQualitySettingDefaultValue", iOSQualitySettingDefaultValue);
    v("vsyncDefaultValue", vsyncDefaultValue);
}

// ---- static read-outs

GraphicsQualityConfig* GraphicsQualityManager::Config() {
    // Gives null both when there is no instance and when the instance has no configuration, so
    // callers have to check the result.
    auto* m = Instance();
    return m ? m->config.Get() : nullptr;
}
// The key getters return a copy, and an empty string without an instance. Start treats an empty
// key as a setting to leave alone.
std::string GraphicsQualityManager::WindowModePrefKey() { return Instance() ? Instance()->windowModePrefKey : std::string(); }
std::string GraphicsQualityManager::ResolutionPrefKey() { return Instance() ? Instance()->resolutionPrefKey : std::string(); }
std::string GraphicsQualityManager::QualitySettingPrefKey() {
    return Instance() ? Instance()->qualitySettingPrefKey : std::string();
}
std::string GraphicsQualityManager::VSyncPrefKey() { return Instance() ? Instance()->vsyncPrefKey : std::string(); }
std::string GraphicsQualityManager::FPSLimitPrefKey() { return Instance() ? Instance()->fpsLimitPrefKey : std::string(); }
std::string GraphicsQualityManager::MSAAPrefKey() { return Instance() ? Instance()->msaaPrefKey : std::string(); }
// The integer defaults are list positions, not values: an fpsLimitDefaultValue of 2 means the
// third entry of FPSLimitSettings, whatever limit that entry holds.
int GraphicsQualityManager::WindowModeDefaultValue() { return Instance() ? Instance()->windowModeDefaultValue : 0; }
// The default is the last resolution in the screen's list, so 5 entries give index 4. The cast to
// int comes before the subtraction, so an empty list gives -1, raised to 0, instead of wrapping
// round as an unsigned size would.
int GraphicsQualityManager::ResolutionDefaultValue() { return std::max(0, static_cast<int>(Screen::resolutions().size()) - 1); }
int GraphicsQualityManager::QualitySettingDefaultValue() {
    // This index belongs to the same list that GetQualitySettingsForPlatform returns, the Android
    // one. Changing the list there means changing the default here.
    return Instance() ? Instance()->androidQualitySettingDefaultValue : 0;
}
bool GraphicsQualityManager::VSyncDefaultValue() { return Instance() && Instance()->vsyncDefaultValue; }
int GraphicsQualityManager::FPSLimitDefaultValue() { return Instance() ? Instance()->fpsLimitDefaultValue : 0; }
int GraphicsQualityManager::MSAADefaultValue() { return Instance() ? Instance()->msaaDefaultValue : 0; }

int GraphicsQualityManager::ClampIndex(int index, size_t count) {
    // For an empty list the 0 is not a usable index, so callers must check the count before
    // indexing. With 3 entries, 7 becomes 2 and -1 becomes 0. The early return also keeps
    // std::clamp from getting an upper bound below its lower one.
    if (count == 0) return 0;
    return std::clamp(index, 0, static_cast<int>(count) - 1);
}

// ---- applying the stored choices

void GraphicsQualityManager::Start() {
    GraphicsQualityConfig* c = config.Get();
    if (!c) {
        engine::Debug::LogWarning("The graphics settings have no configuration; nothing applied", this);
        return;
    }
    // Each list needs an entry; an empty one skips its setting rather than indexing nothing.
    auto stored = [this](const std::string& key, int defaultValue, size_t count, const char* what, int& index) {
        // An empty key skips the setting without a warning, while an empty list below is reported.
        // In both cases index keeps its old value, so it may be used only after a true result.
        if (key.empty()) return false;
        if (count == 0) {
            engine::Debug::LogWarning(engine::Format("The graphics settings offer no {0}; skipped", what), this);
            return false;
        }
        // The stored index may come from a time when the list was longer, so it is clamped before
        // use. The preference itself is not rewritten.
        index = ClampIndex(engine::PlayerPrefs::GetInt(key, defaultValue), count);
        return true;
    };
    int i = 0;
    if (stored(windowModePrefKey, WindowModeDefaultValue(), c->WindowModes.size(), "window modes", i))
        SetWindowMode(c->WindowModes[static_cast<size_t>(i)].Mode);
    const auto& resolutions = Screen::resolutions();
    // The resolution comes after the window mode because SetResolution passes on the screen's
    // current full-screen mode, and because a full-screen choice above sets a resolution of its
    // own.
    if (stored(resolutionPrefKey, ResolutionDefaultValue(), resolutions.size(), "resolutions", i))
        SetResolution(resolutions[static_cast<size_t>(i)].width, resolutions[static_cast<size_t>(i)].height);
    const auto& levels = c->GetQualitySettingsForPlatform();
    // The index picks an entry, and the entry's Level goes to the engine. If entry 0 has Level 2,
    // a stored 0 sets level 2.
    if (stored(qualitySettingPrefKey, QualitySettingDefaultValue(), levels.size(), "quality levels", i))
        SetQualitySetting(levels[static_cast<size_t>(i)].Level);
    // The bool default becomes an index: true picks entry 1, false entry 0. With a single entry
    // both end at 0 after clamping.
    if (stored(vsyncPrefKey, VSyncDefaultValue() ? 1 : 0, c->VSyncSettings.size(), "vsync choices", i))
        SetVSync(c->VSyncSettings[static_cast<size_t>(i)].VSync);
    if (stored(fpsLimitPrefKey, FPSLimitDefaultValue(), c->FPSLimitSettings.size(), "frame rate limits", i))
        SetFPSLimit(c->FPSLimitSettings[static_cast<size_t>(i)].FPSLimit);
    // This has to follow the quality level, since SetMSAA changes the pipeline of whichever level
    // is current.
    if (stored(msaaPrefKey, MSAADefaultValue(), c->MSAASettings.size(), "multisampling choices", i))
        SetMSAA(c->MSAASettings[static_cast<size_t>(i)].MSAA);
}

// ---- setters

void GraphicsQualityManager::SetWindowMode(FullScreenMode mode) {
    // Both full-screen modes take over the current resolution, raised to at least 1 by 1. The
    // other modes change the mode alone and leave the size as it is.
    if (mode == FullScreenMode::ExclusiveFullScreen || mode == FullScreenMode::FullScreenWindow) {
        const auto current = Screen::currentResolution();
        Screen::SetResolution(std::max(1, current.width), std::max(1, current.height), mode);
        return;
    }
    Screen::SetFullScreenMode(mode);
}

void GraphicsQualityManager::SetResolution(int width, int height) {
    // A size without area is ignored silently, and the earlier resolution stays.
    if (width < 1 || height < 1) return;
    Screen::SetResolution(width, height, Screen::fullScreenMode());
}

void GraphicsQualityManager::SetQualitySetting(int level) { QualitySettings::SetQualityLevel(level, true); }

void GraphicsQualityManager::SetVSync(bool vsync) { QualitySettings::SetVSyncCount(vsync ? 1 : 0); }

// The limit is passed on unchanged, including the -1 that an entry holds by default.
void GraphicsQualityManager::SetFPSLimit(int fpsLimit) { engine::Application::SetTargetFrameRate(fpsLimit); }

void GraphicsQualityManager::SetMSAA(int msaa) {
    const int level = QualitySettings::GetQualityLevel();
    // This is a reference to the map's slot, so assigning to it below stores the copy for later
    // calls. A level seen for the first time gets an empty slot. If the level has no pipeline the
    // slot stays empty, and the next call looks again.
    std::shared_ptr<engine::render::RenderPipelineAsset>& copy = pipelineCopies_[level];
    if (!copy) {
        auto shared = QualitySettings::GetRenderPipelineAssetAt(level);
        if (!shared) {
            engine::Debug::LogWarning("The quality level has no render pipeline; multisampling unchanged", this);
            return;
        }
        // The shared asset stays as authored: the choice lasts for this run.
        copy = std::make_shared<engine::render::RenderPipelineAsset>(*shared);
    }
    // The copy is changed in place, so going from 2 to 4 samples on one level makes no second
    // pipeline.
    copy->msaaSampleCount = msaa;
    QualitySettings::SetRenderPipeline(copy);
}

} // namespace KestrumGames::Graphics
