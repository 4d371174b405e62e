/*
 * Keeps the quality levels and the live vsync, anti-aliasing and pipeline choices, and works out
 * the frame loop's pacing from them. The state is one State per world, reached through Current().
 * Switching a level copies its two counts into live values that the setters may then change on
 * their own, while a pipeline is looked up per level at each request. Load parses a content file
 * into fresh levels and hands them to SetLevels, which validates them before it replaces anything.
 */
#include "engine/render/QualitySettings.h"

#include "engine/assets/ContentFile.h"
#include "engine/core/Application.h"
#include "engine/base/WorldLocal.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace engine::render {

namespace {

std::shared_ptr<RenderPipelineAsset> Pipeline(const char* name, int msaa, float scale) {
    auto p = std::make_shared<RenderPipelineAsset>();
    p->name = name;
    p->msaaSampleCount = msaa;
    p->renderScale = scale;
    return p;
}

// assigned runs parallel to levels and must have the same size, since one index serves both. The
// starting numbers match the built-in High level: index 2, vsync 1, 4 samples.
struct State {
    std::vector<QualityLevel> levels{
        {"Low", 0, 0, Pipeline("Low", 1, 0.75f)},
        {"Medium", 1, 2, Pipeline("Medium", 2, 1.0f)},
        {"High", 1, 4, Pipeline("High", 4, 1.0f)},
    };
    // What this run assigned over the levels' own pipelines.
    std::vector<std::shared_ptr<RenderPipelineAsset>> assigned = std::vector<std::shared_ptr<RenderPipelineAsset>>(3);
    int current = 2;
    int vSyncCount = 1;
    int antiAliasing = 4;
};

State& Current() { return WorldStatic<State>(); }

// Needs at least one level: with none the upper bound would be -1, below the lower one, which
// std::clamp does not allow. SetLevels keeps this rule by refusing an empty list.
int Clamp(int index) { return std::clamp(index, 0, static_cast<int>(Current().levels.size()) - 1); }

// Rounds down to a supported count by trying the largest first: 16 gives 8, 6 gives 4, 1 stays 1,
// and 0 or less gives 0.
int ValidSamples(int value) {
    for (int ok : {8, 4, 2})
        if (value >= ok) return ok;
    return value >= 1 ? 1 : 0;
}

} // namespace

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (auto& l : Current().levels) out.push_back(l.name);
    return out;
}

int QualitySettings::count() { return static_cast<int>(Current().levels.size()); }
int QualitySettings::GetQualityLevel() { return Current().current; }

// Overwrites whatever SetVSyncCount and SetAntiAliasing put in place since the last switch.
// Assigned pipelines are kept, so coming back to a level finds its override again.
void QualitySettings::SetQualityLevel(int index, bool) {
    auto& s = Current();
    s.current = Clamp(index);
    const auto& level = s.levels[static_cast<size_t>(s.current)];
    s.vSyncCount = level.vSyncCount;
    s.antiAliasing = level.antiAliasing;
}

int QualitySettings::vSyncCount() { return Current().vSyncCount; }
void QualitySettings::SetVSyncCount(int value) { Current().vSyncCount = std::clamp(value, 0, 4); }
int QualitySettings::antiAliasing() { return Current().antiAliasing; }
void QualitySettings::SetAntiAliasing(int value) { Current().antiAliasing = ValidSamples(value); }

std::shared_ptr<RenderPipelineAsset> QualitySettings::GetRenderPipelineAssetAt(int index) {
    auto& s = Current();
    if (index < 0 || index >= count()) return nullptr;
    auto& assigned = s.assigned[static_cast<size_t>(index)];
    return assigned ? assigned : s.levels[static_cast<size_t>(index)].renderPipeline;
}

std::shared_ptr<RenderPipelineAsset> QualitySettings::renderPipeline() { return GetRenderPipelineAssetAt(GetQualityLevel()); }

// The override holds for the current level only; null removes it, so the level's own pipeline
// shows again. The sample count is corrected in the caller's own asset: 3 becomes 2, and 0 becomes
// 1.
void QualitySettings::SetRenderPipeline(std::shared_ptr<RenderPipelineAsset> value) {
    auto& s = Current();
    if (value) value->msaaSampleCount = std::max(1, ValidSamples(value->msaaSampleCount));
    s.assigned[static_cast<size_t>(s.current)] = std::move(value);
}

// Vsync wins over the target rate. Without it, a rate of 60 gives 1/60, about 0.0167 seconds, and
// a rate of zero or below gives 0.
double QualitySettings::targetFrameInterval() {
    if (vSyncCount() > 0) return 0.0;
    int rate = Application::targetFrameRate();
    return rate > 0 ? 1.0 / rate : 0.0;
}

bool QualitySettings::SetLevels(std::vector<QualityLevel> levels, int current, std::string& error) {
    if (levels.empty()) {
        error = "at least one quality level is needed";
        return false;
    }
    std::set<std::string> seen;
    for (auto& l : levels)
        if (l.name.empty() || !seen.insert(l.name).second) {
            error = "quality level names must be set and differ ('" + l.name + "')";
            return false;
        }
    auto& s = Current();
    s.levels = std::move(levels);
    // Drops the old overrides, which belonged to the replaced levels by index, and restores the
    // equal size that GetRenderPipelineAssetAt relies on.
    s.assigned.assign(s.levels.size(), nullptr);
    SetQualityLevel(current);
    return true;
}

bool QualitySettings::Load(const std::string& contentPath, std::string& error) {
    auto doc = ReadContentFile(contentPath, error);
    if (!doc) return false;
    const std::string file = ContentFilePath(contentPath);
    auto fail = [&](const std::string& why) {
        error = file + ": " + why;
        return false;
    };
    if (!doc->is_object() || doc->value("type", "") != "qualitySettings") return fail("expected \"type\": \"qualitySettings\"");
    if (!(*doc)["levels"].is_array()) return fail("levels: expected an array");
    std::vector<QualityLevel> levels;
    const auto& list = (*doc)["levels"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string place = "levels[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return fail(place + ": expected a level with a name");
        try {
            QualityLevel level;
            level.name = e["name"].get<std::string>();
            level.vSyncCount = std::clamp(e.value("vSyncCount", 1), 0, 4);
            level.antiAliasing = ValidSamples(e.value("antiAliasing", 0));
            if (e.contains("pipeline")) {
                const auto& p = e["pipeline"];
                if (!p.is_object()) return fail(place + ".pipeline: expected an object");
                level.renderPipeline = Pipeline(level.name.c_str(), std::max(1, ValidSamples(p.value("msaaSampleCount", 1))),
                                                p.value("renderScale", 1.0f));
                level.renderPipeline->supportsHDR = p.value("supportsHDR", true);
            }
            levels.push_back(std::move(level));
        } catch (const nlohmann::json::exception&) {
            return fail(place + ": a value has the wrong type");
        }
    }
    // Worked out before levels is moved from. Without an integer here the last level is taken, so
    // three levels give 2; an empty list gives -1, which is never used because SetLevels refuses
    // the list first.
    int current = doc->contains("current") && (*doc)["current"].is_number_integer() ? (*doc)["current"].get<int>()
                                                                                   : static_cast<int>(levels.size()) - 1;
    std::string why;
    if (!SetLevels(std::move(levels), current, why)) return fail(why);
    return true;
}

} // namespace engine::render
