/*
 * Lets timeline tests write JSON files, load them and watch what a director does with them.
 * FloatTrack creates FloatClip assets and a FloatMixer, and each FloatClip creates a
 * FloatBehaviour labelled with its value. Results leave by two routes: the mixer writes to the
 * bound FloatTarget, and the behaviours append to the list returned by Heard(), which is shared by
 * the whole process and emptied when a fixture is constructed.
 */
#pragma once
// A headless world with a temporary content folder, the timeline types registered, and a
// custom test track: clips carry a value, the mixer writes the weighted sum of the active
// clips' values into the bound FloatTarget and the clip behaviours log what they hear.
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/TimelineAsset.h"
#include "engine/render/timeline/TimelineTypes.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace timeline_tests {

using namespace engine;
using namespace engine::render;

inline std::vector<std::string>& Heard() {
    static std::vector<std::string> lines;
    return lines;
}

class FloatTarget : public Component {
    ENGINE_COMPONENT(FloatTarget)
public:
    // Starts at -1 so that a target no mixer has written to differs from one that received a sum
    // of 0.
    float value = -1.0f;
    int frames = 0;
    bool lastWasPlayback = false;
};

class FloatBehaviour : public PlayableBehaviour {
public:
    std::string label;
    static const char* Kind(const FrameData& f) {
        return f.evaluationType == FrameData::EvaluationType::Playback ? "playback" : "evaluate";
    }
    void OnBehaviourPlay(Playable&, const FrameData& f) override { Heard().push_back(label + ":play:" + Kind(f)); }
    void OnBehaviourPause(Playable& p, const FrameData& f) override {
        // The last part tells a pause heard while the graph runs, such as at a clip's end, from
        // one heard while it is stopped.
        Heard().push_back(label + ":pause:" + Kind(f) + (p.GetGraph().IsPlaying() ? ":graph-playing" : ":graph-stopped"));
    }
    void OnPlayableDestroy(Playable&) override { Heard().push_back(label + ":destroy"); }
};

class FloatClip : public PlayableAsset {
public:
    float value = 0.0f;
    ExposedReference<GameObject> target; // named in the label when it resolves
    void Reflect(FieldVisitor& v) override {
        v("value", value);
        v("target", target);
    }
    ClipCaps clipCaps() const override { return ClipCaps::Blending; }
    std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph& graph, GameObject*) override {
        auto b = std::make_unique<FloatBehaviour>();
        // The value is cut to an integer to keep labels short: 1 gives "v1", or "v1@Chair" when
        // the reference resolves to an object named Chair. An unresolved reference adds nothing.
        b->label = "v" + std::to_string(static_cast<int>(value));
        if (auto* go = target.Resolve(graph.GetResolver())) b->label += "@" + go->name();
        return b;
    }
};

class FloatMixer : public PlayableBehaviour {
public:
    explicit FloatMixer(const TrackAsset& track) : track_(track) {}
    void ProcessFrame(Playable& playable, const FrameData& frame, Object* playerData) override {
        auto* target = dynamic_cast<FloatTarget*>(playerData);
        if (!target) return;
        float sum = 0.0f;
        // Input i must belong to clip i of the track, since the weight comes from the one and the
        // value from the other. Values 2 and 4 at weight 0.5 each give 3. The cast relies on
        // CreateClipAsset, which makes each clip's asset a FloatClip.
        for (int i = 0; i < playable.GetInputCount(); ++i)
            sum += playable.GetInputWeight(i) * track_.GetClips()[static_cast<size_t>(i)].GetAsset<FloatClip>()->value;
        target->value = sum;
        target->frames++;
        target->lastWasPlayback = frame.evaluationType == FrameData::EvaluationType::Playback;
    }

private:
    // Held by reference, so the track has to outlive the mixer.
    const TrackAsset& track_;
};

class FloatTrack : public TrackAsset {
    ENGINE_TIMELINE_TRACK(FloatTrack)
public:
    std::unique_ptr<PlayableAsset> CreateClipAsset() const override { return std::make_unique<FloatClip>(); }
    std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject*, int) const override {
        return std::make_unique<FloatMixer>(*this);
    }
};

class TimelineFixture : public testkit::WorldFixture {
protected:
    TimelineFixture() {
        RegisterRenderTypes();
        RegisterTimelineTypes();
        TimelineTrackTypes::Register<FloatTrack>("test::FloatTrack");
        Heard().clear();
    }
    void Write(const std::string& path, const std::string& text) {
        auto file = folder.path() / path;
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // caller loads the file.
        std::ofstream(file) << text;
    }
    std::shared_ptr<TimelineAsset> LoadText(const std::string& path, const std::string& text) {
        Write(path, text);
        std::string error;
        auto t = TimelineAssets::Load(path, error);
        // A failed load is recorded but still returns null, so a caller that dereferences the
        // result has to check it first.
        EXPECT_TRUE(t) << error;
        return t;
    }
    bool LoggedError(const std::string& text) const {
        for (auto& m : log.Messages(LogType::Error))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Joined() const {
        std::string out;
        for (auto& l : Heard()) out += (out.empty() ? "" : " ") + l;
        return out;
    }
    // A director on its own object, not playing on awake.
    PlayableDirector* MakeDirector(std::shared_ptr<TimelineAsset> asset, DirectorWrapMode mode = DirectorWrapMode::Hold) {
        auto* go = GameObject::Create("Director");
        auto* d = go->AddComponent<PlayableDirector>();
        d->playOnAwake = false;
        d->playableAsset = std::move(asset);
        d->extrapolationMode = mode;
        return d;
    }

    // Declared before root, whose initializer uses its path. Members are destroyed in reverse, so
    // the folder also outlasts the content root.
    testkit::TempFolder folder;
    testkit::ScopedContentRoot root{folder.path().string()};
};

} // namespace timeline_tests
