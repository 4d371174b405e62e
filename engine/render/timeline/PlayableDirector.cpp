/*
 * Keeps a time, a play state and a graph built from one timeline, and evaluates the graph as these
 * change. Play, SetTime and Evaluate build the graph when it is missing or was made from another
 * asset; Update hands the frame time to Tick, which moves the time and applies the wrap mode at
 * the end. Pausing keeps the graph and the time, while stopping destroys the graph and rewinds.
 * The graph calls back into the director to find what each track is bound to.
 */
#include "engine/render/timeline/PlayableDirector.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"

#include <cmath>

namespace engine::render {

void TimelineBinding::Reflect(FieldVisitor& v) {
    v("track", track);
    v("target", target);
}

void ExposedReferenceEntry::Reflect(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::Reflect(FieldVisitor& v) {
    v("playableAsset", playableAsset);
    v("playOnAwake", playOnAwake);
    v("extrapolationMode", extrapolationMode);
    v("timeUpdateMode", timeUpdateMode);
    v("initialTime", initialTime);
    v("bindings", bindings);
    v("references", references);
}

void PlayableDirector::Methods(MethodList& m) {
    Behaviour::Methods(m);
    m("Play", static_cast<void (PlayableDirector::*)()>(&PlayableDirector::Play));
    m("Pause", &PlayableDirector::Pause);
    m("Resume", &PlayableDirector::Resume);
    m("Stop", &PlayableDirector::Stop);
    m("Evaluate", &PlayableDirector::Evaluate);
}

// ---- Bindings and references ----

void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* value) {
    if (!track) return;
    // A null value still makes an entry, so the track reads as unbound and does not fall back to
    // its authored binding.
    codeBindings_[track] = Ref<Object>(value);
    clearedBindings_.erase(track);
}

void PlayableDirector::ClearGenericBinding(const TrackAsset* track) {
    codeBindings_.erase(track);
    // The mark hides the authored binding; erasing the code binding alone would bring it back into
    // view.
    clearedBindings_[track] = true;
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    if (!track) return nullptr;
    // Code bindings win, then the cleared mark, then the authored list. The first two go by track
    // pointer and the last by name, so tracks sharing a name share the first authored entry of
    // that name.
    if (auto it = codeBindings_.find(track); it != codeBindings_.end()) return it->second.Get();
    if (clearedBindings_.count(track)) return nullptr;
    for (auto& b : bindings)
        if (b.track == track->name) return b.target.Get();
    return nullptr;
}

GameObject* PlayableDirector::OwnerObject() const { return gameObject(); }

Object* PlayableDirector::GetReferenceValue(const std::string& name, bool& valid) const {
    for (auto& r : references)
        if (r.name == name) {
            // An entry whose target is null counts as not valid, just like a missing name.
            valid = r.value.Get() != nullptr;
            return r.value.Get();
        }
    valid = false;
    return nullptr;
}

void PlayableDirector::SetReferenceValue(const std::string& name, Object* value) {
    for (auto& r : references)
        if (r.name == name) {
            r.value = Ref<Object>(value);
            return;
        }
    references.push_back({name, Ref<Object>(value)});
}

void PlayableDirector::ClearReferenceValue(const std::string& name) {
    std::erase_if(references, [&](const ExposedReferenceEntry& r) { return r.name == name; });
}

// ---- Playing ----

void PlayableDirector::EnsureGraph() {
    // Assets are compared by pointer: a timeline edited in place keeps its old graph until
    // RebuildGraph is called.
    if (graph_ && graphAsset_ == playableAsset) return;
    if (graph_) graph_->Destroy();
    graph_.reset();
    graphAsset_ = playableAsset;
    if (playableAsset) graph_ = std::make_unique<PlayableGraph>(playableAsset, *this);
}

// Needs graph_ to be set; both callers check for a timeline before they get here.
void PlayableDirector::StartPlaying() {
    // What a scrub switched on was not heard as playback: it plays again now.
    graph_->PauseActive(FrameData::EvaluationType::Evaluate);
    state_ = PlayState::Playing;
    graph_->SetPlaying(true);
    // Seek is false even if the time was moved beforehand: with true, the signal mixer would pass
    // over markers lying exactly at the starting time.
    graph_->Evaluate(time_, 0.0f, FrameData::EvaluationType::Playback, false);
    played.Invoke(this);
}

void PlayableDirector::Play() {
    if (!playableAsset) {
        Debug::LogWarning("PlayableDirector on '" + name() + "' has no timeline to play", this);
        return;
    }
    if (state_ == PlayState::Playing && graph_ && graphAsset_ == playableAsset) return;
    // A graph for the current asset means paused or scrubbed, and its time is kept. So SetTime(3)
    // on a stopped director followed by Play starts at 3, because SetTime has built the graph.
    if (!graph_ || graphAsset_ != playableAsset) {
        if (graph_) Stop();
        time_ = initialTime;
    }
    EnsureGraph();
    StartPlaying();
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> asset) {
    if (asset != playableAsset) {
        // Stopping while playableAsset is still the old one ends that run; Play then finds no
        // graph and begins at initialTime. Passing the same asset skips this and carries on.
        Stop();
        playableAsset = std::move(asset);
    }
    Play();
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> asset, DirectorWrapMode mode) {
    extrapolationMode = mode;
    Play(std::move(asset));
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing || !graph_) return;
    state_ = PlayState::Paused;
    graph_->SetPlaying(false);
    // The clips become inactive but the graph stays, so resuming sends them OnBehaviourPlay again
    // at the kept time.
    graph_->PauseActive(FrameData::EvaluationType::Playback);
    paused.Invoke(this);
}

void PlayableDirector::Resume() {
    if (state_ == PlayState::Playing) return;
    Play();
}

void PlayableDirector::Stop() {
    // Without this, OnDisable followed by OnDestroy would raise the stopped event twice.
    bool had = graph_ != nullptr;
    state_ = PlayState::Paused;
    if (graph_) {
        auto graph = std::move(graph_); // callbacks asking the director see it stopped
        graph->Destroy();
    }
    graphAsset_.reset();
    // Rewound after Destroy, so callbacks run by it can still read the time at which playback
    // stopped.
    time_ = initialTime;
    if (had) stopped.Invoke(this);
}

void PlayableDirector::Evaluate() {
    EnsureGraph();
    if (graph_) graph_->Evaluate(time_, 0.0f, FrameData::EvaluationType::Evaluate, true);
}

// Does not go through Stop, so the time survives and no stopped event is raised. A director that
// was playing does raise played again, and without an asset it ends up paused with no graph.
void PlayableDirector::RebuildGraph() {
    bool wasPlaying = state_ == PlayState::Playing;
    double keep = time_;
    if (graph_) {
        auto graph = std::move(graph_);
        graph->Destroy();
    }
    graphAsset_.reset();
    state_ = PlayState::Paused;
    time_ = keep;
    if (!playableAsset) return;
    EnsureGraph();
    if (wasPlaying)
        StartPlaying();
    else
        graph_->Evaluate(time_, 0.0f, FrameData::EvaluationType::Evaluate, true);
}

void PlayableDirector::SetTime(double value) {
    // Only the lower side is limited here. A time past the end is accepted, and the next Tick of a
    // playing director applies the wrap mode.
    time_ = std::max(0.0, value);
    if (state_ == PlayState::Playing && graph_) {
        graph_->Evaluate(time_, 0.0f, FrameData::EvaluationType::Playback, true);
        return;
    }
    EnsureGraph();
    if (graph_) graph_->Evaluate(time_, 0.0f, FrameData::EvaluationType::Evaluate, true);
}

void PlayableDirector::Tick(double seconds) {
    if (state_ != PlayState::Playing || !graph_) return;
    double end = graph_->duration();
    double next = time_ + seconds;
    // Landing exactly on the end counts as reaching it, and a timeline of zero duration takes the
    // switch on every tick.
    if (next < end) {
        time_ = next;
        graph_->Evaluate(time_, static_cast<float>(seconds), FrameData::EvaluationType::Playback, false);
        return;
    }
    switch (extrapolationMode) {
    case DirectorWrapMode::Hold:
        time_ = end;
        graph_->Evaluate(time_, static_cast<float>(seconds), FrameData::EvaluationType::Playback, false);
        break;
    case DirectorWrapMode::Loop:
        // Keeps the overshoot: with a duration of 10, time 9.9 and a step of 0.25, the new round
        // starts at 0.15. A zero duration is caught because fmod by zero gives NaN.
        time_ = end > 0.0 ? std::fmod(next, end) : 0.0;
        graph_->Evaluate(time_, static_cast<float>(seconds), FrameData::EvaluationType::Playback, false);
        break;
    case DirectorWrapMode::None:
        time_ = end;
        // The last frame is evaluated before stopping, so markers between the previous time and
        // the end still fire.
        graph_->Evaluate(time_, static_cast<float>(seconds), FrameData::EvaluationType::Playback, false);
        Stop();
        break;
    }
}

// ---- Lifecycle ----

void PlayableDirector::OnEnable() {
    // playOnAwake counts for the first enable only; disabling stops the director, and enabling it
    // again does not restart it.
    if (!awoken_) {
        awoken_ = true;
        if (playOnAwake && playableAsset) Play();
    }
}

void PlayableDirector::OnDisable() { Stop(); }

void PlayableDirector::OnDestroy() { Stop(); }

void PlayableDirector::Update() {
    if (state_ != PlayState::Playing) return;
    switch (timeUpdateMode) {
    case DirectorUpdateMode::GameTime: Tick(Time::deltaTime()); break;
    case DirectorUpdateMode::UnscaledGameTime: Tick(Time::unscaledDeltaTime()); break;
    case DirectorUpdateMode::Manual: break;
    }
}

} // namespace engine::render
