#pragma once
// Quality levels and frame pacing, per world. Each level has a name, a vsync count, an
// anti-aliasing sample count and a render pipeline asset (its multisample count and
// render scale). Switching a level applies its vsync count; a pipeline assigned at run
// time replaces the level's one for this run only.
//
// The frame loop reads targetFrameInterval(): with vsync on the display paces frames
// (the window sets its swap interval from vSyncCount()); otherwise a positive
// Application::targetFrameRate() asks for that many frames a second, and -1 (the
// platform default) for no waiting.
//
// Levels are content ("settings/Quality.quality.json"):
//   {"type": "qualitySettings", "current": 1, "levels": [
//     {"name": "Low", "vSyncCount": 0, "antiAliasing": 0, "pipeline": {"msaaSampleCount": 1, "renderScale": 0.8}}, ...]}
// Without a file the levels are Low, Medium and High, High current.
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class RenderPipelineAsset {
public:
    std::string name;
    // 1, 2, 4 or 8.
    int msaaSampleCount = 1;
    float renderScale = 1.0f;
    bool supportsHDR = true;
};

struct QualityLevel {
    std::string name;
    int vSyncCount = 1;
    int antiAliasing = 0;
    std::shared_ptr<RenderPipelineAsset> renderPipeline;
};

class QualitySettings {
public:
    static std::vector<std::string> names();
    static int count();
    static int GetQualityLevel();
    // Out-of-range levels are clamped. `applyExpensiveChanges` is accepted for callers;
    // headless every change is cheap, so both forms apply the level whole.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);

    // 0 (off) to 4; others are clamped.
    static int vSyncCount();
    static void SetVSyncCount(int value);
    static int antiAliasing();
    static void SetAntiAliasing(int value);

    // The current level's pipeline (null when it has none).
    static std::shared_ptr<RenderPipelineAsset> renderPipeline();
    static void SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> value);
    static std::shared_ptr<RenderPipelineAsset> GetRenderPipelineAssetAt(int index);

    // Seconds the frame loop should take per frame; 0 for no waiting of its own.
    static double targetFrameInterval();

    // Replaces the levels (at least one; names must not repeat) and the current index;
    // false with `error` set leaves the levels as they were.
    static bool SetLevels(std::vector<QualityLevel> levels, int current, std::string& error);
    // Reads the levels from a content file (see above); false with `error` set when the
    // file is missing or malformed, leaving the levels as they were.
    static bool Load(const std::string& contentPath, std::string& error);
};

} // namespace engine::render
