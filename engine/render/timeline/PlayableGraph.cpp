/*
 * Turns a timeline into one run per output track, holding its mixer and clip behaviours, and moves
 * them to a given time. The constructor asks the assets for behaviours once; each Evaluate then
 * works out weights, reports clips that switched on or off, and runs the clips' frames before
 * their track's mixer. Callbacks go through Guarded, so a standard exception is logged and the
 * walk goes on. Destroy runs the closing callbacks and leaves the graph invalid, after which
 * Evaluate does nothing.
 */
#include "engine/render/timeline/PlayableGraph.h"

#include "engine/log/Log.h"
#include "engine/render/timeline/TimelineAsset.h"

#include <exception>

namespace engine::render {

bool Playable::IsValid() const { return graph_ && graph_->IsValid(); }

float Playable::GetInputWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(weights_.size())) return 0.0f;
    return weights_[static_cast<size_t>(index)];
}

Playable* Playable::GetInput(int index) const {
    if (index < 0 || index >= static_cast<int>(inputs_.size())) return nullptr;
    return inputs_[static_cast<size_t>(index)];
}

namespace {
// One behaviour's failure must not stop the rest of the timeline.
template <class F>
void Guarded(const char* what, F&& f) {
    // The caller carries on with whatever was set before the throw: a failed set-up leaves a null
    // behaviour, which is why the loops below test for null.
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Timeline ") + what + " failed: " + e.what());
    }
}
} // namespace

PlayableGraph::PlayableGraph(std::shared_ptr<const TimelineAsset> timeline, Host& host)
    : timeline_(std::move(timeline)), host_(&host) {
    duration_ = timeline_->duration();
    for (auto& track : timeline_->GetOutputTracks()) {
        auto run = std::make_unique<TrackRun>();
        run->track = track.get();
        run->playable.graph_ = this;
        run->playable.duration_ = duration_;
        for (auto& clip : track->GetClips()) {
            auto c = std::make_unique<ClipRun>();
            // Points at the timeline's own clip. timeline_ keeps the asset alive, but the clip
            // must not move in memory while the graph exists.
            c->clip = &clip;
            c->playable.graph_ = this;
            c->playable.duration_ = clip.duration;
            Guarded("clip set-up", [&] { c->behaviour = clip.asset->CreatePlayable(*this, host.OwnerObject()); });
            c->playable.behaviour_ = c->behaviour.get();
            // inputs_, weights_ and clips grow together, so one index means the same clip in all
            // three, even if its behaviour failed to build. The pointer stays good as clips grows
            // because each ClipRun has its own allocation.
            run->playable.inputs_.push_back(&c->playable);
            run->playable.weights_.push_back(0.0f);
            run->clips.push_back(std::move(c));
        }
        Guarded("mixer set-up", [&] {
            run->mixer = track->CreateTrackMixer(*this, host.OwnerObject(), static_cast<int>(run->clips.size()));
        });
        run->playable.behaviour_ = run->mixer.get();
        tracks_.push_back(std::move(run));
    }
}

// Does nothing after an explicit Destroy, which has already cleared valid_.
PlayableGraph::~PlayableGraph() { Destroy(); }

Playable* PlayableGraph::GetTrackPlayable(const TrackAsset* track) const {
    for (auto& t : tracks_)
        if (t->track == track) return &t->playable;
    return nullptr;
}

Playable* PlayableGraph::GetTrackPlayable(int index) const {
    if (index < 0 || index >= GetOutputCount()) return nullptr;
    return &tracks_[static_cast<size_t>(index)]->playable;
}

void PlayableGraph::EachBehaviour(void (*fn)(PlayableBehaviour&, Playable&)) {
    for (auto& t : tracks_) {
        for (auto& c : t->clips)
            if (c->behaviour) Guarded("callback", [&] { fn(*c->behaviour, c->playable); });
        if (t->mixer) Guarded("callback", [&] { fn(*t->mixer, t->playable); });
    }
}

void PlayableGraph::SetPlaying(bool playing) {
    // Only a change is reported, so repeated calls do not send OnGraphStart or OnGraphStop twice.
    if (!valid_ || playing_ == playing) return;
    playing_ = playing;
    if (playing)
        EachBehaviour([](PlayableBehaviour& b, Playable& p) { b.OnGraphStart(p); });
    else
        EachBehaviour([](PlayableBehaviour& b, Playable& p) { b.OnGraphStop(p); });
}

void PlayableGraph::PauseActive(FrameData::EvaluationType type) {
    FrameData frame;
    frame.evaluationType = type;
    frame.effectivePlayState = PlayState::Paused;
    for (auto& t : tracks_)
        for (auto& c : t->clips) {
            if (!c->active) continue;
            // Cleared before the callback, so a behaviour that throws is not left active and
            // paused a second time.
            c->active = false;
            if (c->behaviour) Guarded("pause", [&] { c->behaviour->OnBehaviourPause(c->playable, frame); });
        }
}

void PlayableGraph::Evaluate(double time, float deltaTime, FrameData::EvaluationType type, bool seek) {
    if (!valid_) return;
    const double end = duration_;
    for (auto& t : tracks_) {
        if (t->track->muted) continue;
        // Looked up on every evaluation, so a changed binding takes effect at the next frame
        // without a rebuild.
        Object* bound = host_->GetGenericBinding(t->track);
        FrameData frame;
        frame.deltaTime = deltaTime;
        frame.evaluationType = type;
        frame.effectivePlayState = playing_ ? PlayState::Playing : PlayState::Paused;
        frame.seekOccurred = seek;
        t->playable.time_ = time;
        for (size_t i = 0; i < t->clips.size(); ++i) {
            auto& c = *t->clips[i];
            // The range leaves out the clip's end: where two clips meet at 5, only the later one
            // is active at 5. In a timeline of 10, a clip from 8 to 10 is still active at 10
            // through the second test, while one from 5 to 8 is not.
            const TimelineClip& clip = *c.clip;
            // A clip that ends with the timeline stays on while the last frame is held.
            bool active = time >= clip.start && (time < clip.end() || (time >= end - 1e-9 && clip.end() >= end - 1e-9));
            // The time can lie past the end, such as 12 set by hand on a timeline of 10; a held
            // clip then takes its weight at 10.
            float weight = active ? clip.WeightAt(std::min(time, clip.end())) : 0.0f;
            t->playable.weights_[i] = weight;
            // A clip starting at 4 with duration 3 and clip-in 1 has local time 2.5 at time 5.5.
            // Outside the clip the value stays at 1 before it and 4 after it.
            c.playable.time_ = std::clamp(time - clip.start, 0.0, clip.duration) + clip.clipIn;
            FrameData clipFrame = frame;
            clipFrame.weight = weight;
            if (active && !c.active) {
                c.active = true;
                if (c.behaviour) Guarded("play", [&] { c.behaviour->OnBehaviourPlay(c.playable, clipFrame); });
            } else if (!active && c.active) {
                c.active = false;
                FrameData paused = clipFrame;
                paused.effectivePlayState = PlayState::Paused;
                if (c.behaviour) Guarded("pause", [&] { c.behaviour->OnBehaviourPause(c.playable, paused); });
            }
            if (c.active && c.behaviour) {
                // Both calls share one guard: if PrepareFrame throws, this clip's ProcessFrame is
                // skipped for this frame.
                Guarded("frame", [&] {
                    c.behaviour->PrepareFrame(c.playable, clipFrame);
                    c.behaviour->ProcessFrame(c.playable, clipFrame, bound);
                });
            }
        }
        // Runs even when no clip is active, with zero weights, and gets the track's frame with
        // weight 1 instead of a clip's.
        if (t->mixer) {
            Guarded("mixer frame", [&] {
                t->mixer->PrepareFrame(t->playable, frame);
                t->mixer->ProcessFrame(t->playable, frame, bound);
            });
        }
    }
}

void PlayableGraph::Destroy() {
    if (!valid_) return;
    // Stopped first: a clip paused now sees a graph that no longer plays.
    SetPlaying(false);
    PauseActive(FrameData::EvaluationType::Playback);
    EachBehaviour([](PlayableBehaviour& b, Playable& p) { b.OnPlayableDestroy(p); });
    // Must follow the callbacks: SetPlaying returns early on an invalid graph, so OnGraphStop
    // would otherwise be lost.
    valid_ = false;
    tracks_.clear();
}

} // namespace engine::render
