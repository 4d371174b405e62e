#pragma once
// Plays a timeline on the scene: binds its tracks to scene objects (authored by track
// name, or SetGenericBinding), resolves its exposed references, and evaluates it each
// frame while playing. Setting `time` evaluates at once: while paused or stopped as a
// scrub (no sounds, no signals), while playing as a jump.
//
// At the end: Hold keeps the last frame and goes on playing, Loop starts over, None stops
// (which tears the graph down, so tracks restore what they changed).
//
//   "fields": {"playableAsset": {"asset": "timelines/Launch.timeline.json"}, "playOnAwake": true,
//              "extrapolationMode": "None", "bindings": [{"track": "Props", "target": {"ref": 4}}],
//              "references": [{"name": "Seat", "value": {"ref": 7}}]}
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/timeline/PlayableGraph.h"
#include "engine/render/timeline/TimelineAsset.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

enum class DirectorWrapMode { Hold = 0, Loop = 1, None = 2 };
enum class DirectorUpdateMode { GameTime = 1, UnscaledGameTime = 2, Manual = 3 };

struct TimelineBinding {
    std::string track;
    Ref<Object> target;
    void Reflect(FieldVisitor& v);
};

struct ExposedReferenceEntry {
    std::string name;
    Ref<Object> value;
    void Reflect(FieldVisitor& v);
};

class PlayableDirector : public Behaviour, public PlayableGraph::Host {
    ENGINE_COMPONENT(PlayableDirector)
public:
    ~PlayableDirector() override;
    void Reflect(FieldVisitor& v) override;
    // Play, Pause, Resume, Stop and Evaluate for designer events.
    void Methods(MethodList& m) override;

    std::shared_ptr<TimelineAsset> playableAsset;
    bool playOnAwake = true;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    double initialTime = 0.0;
    std::vector<TimelineBinding> bindings;
    std::vector<ExposedReferenceEntry> references;

    // From stopped: builds the graph and plays from initialTime; from paused: resumes.
    // Without a timeline it logs a warning and does nothing.
    void Play();
    void Play(std::shared_ptr<TimelineAsset> asset);
    void Play(std::shared_ptr<TimelineAsset> asset, DirectorWrapMode mode);
    void Pause();
    // Resumes a paused director (plays a stopped one).
    void Resume();
    // Tears the graph down and goes back to initialTime.
    void Stop();
    // Evaluates at the current time without playing (building the graph if needed).
    void Evaluate();
    void RebuildGraph();
    // Advances a playing director by `seconds` (what Update does with the frame time).
    void Tick(double seconds);

    PlayState state() const { return state_; }
    bool isPlaying() const { return state_ == PlayState::Playing; }
    double time() const { return time_; }
    void SetTime(double value);
    double duration() const { return playableAsset ? playableAsset->duration() : 0.0; }
    // Null while stopped.
    PlayableGraph* playableGraph() const { return graph_.get(); }

    void SetGenericBinding(const TrackAsset* track, Object* value);
    void ClearGenericBinding(const TrackAsset* track);
    Object* GetGenericBinding(const TrackAsset* track) const override;
    GameObject* OwnerObject() const override;

    Object* GetReferenceValue(const std::string& name, bool& valid) const override;
    void SetReferenceValue(const std::string& name, Object* value) override;
    void ClearReferenceValue(const std::string& name) override;

    Event<PlayableDirector*> played;
    Event<PlayableDirector*> paused;
    Event<PlayableDirector*> stopped;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void EnsureGraph();
    void StartPlaying();

    std::unique_ptr<PlayableGraph> graph_;
    std::shared_ptr<TimelineAsset> graphAsset_; // what the graph was built from
    PlayState state_ = PlayState::Paused;
    double time_ = 0.0;
    bool awoken_ = false;
    std::map<const TrackAsset*, Ref<Object>> codeBindings_;
    std::map<const TrackAsset*, bool> clearedBindings_;
};

} // namespace engine::render
