#pragma once
// The playables a director builds from its timeline: one mixer per track with one input
// per clip. Evaluate(time) works out each clip's weight and whether it is active, tells
// the behaviours whose clip became active or inactive, then runs the active clips' frames
// and every mixer's frame. Destroy() pauses what is active and destroys every behaviour.
#include "engine/core/Ref.h"
#include "engine/render/timeline/Playable.h"

#include <memory>
#include <vector>

namespace engine::render {

class TimelineAsset;
class TrackAsset;
struct TimelineClip;

class PlayableGraph {
public:
    // Resolves track bindings for the graph (the director).
    class Host : public IExposedPropertyTable {
    public:
        virtual Object* GetGenericBinding(const TrackAsset* track) const = 0;
        virtual GameObject* OwnerObject() const = 0;
    };

    PlayableGraph(std::shared_ptr<const TimelineAsset> timeline, Host& host);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    bool IsValid() const { return valid_; }
    bool IsPlaying() const { return valid_ && playing_; }
    const IExposedPropertyTable* GetResolver() const { return host_; }
    GameObject* owner() const { return host_ ? host_->OwnerObject() : nullptr; }
    double duration() const { return duration_; }

    int GetOutputCount() const { return static_cast<int>(tracks_.size()); }
    // The mixer playable of a track (null for an unknown track or index).
    Playable* GetTrackPlayable(const TrackAsset* track) const;
    Playable* GetTrackPlayable(int index) const;

    // Starting or stopping playback: OnGraphStart / OnGraphStop on every behaviour.
    void SetPlaying(bool playing);
    // Clips that were active hear OnBehaviourPause and count as inactive, so the next
    // evaluation plays them again.
    void PauseActive(FrameData::EvaluationType type);
    void Evaluate(double time, float deltaTime, FrameData::EvaluationType type, bool seek);
    // Pauses what is active and destroys every behaviour; the graph is invalid afterwards.
    void Destroy();

private:
    struct ClipRun {
        const TimelineClip* clip = nullptr;
        std::unique_ptr<PlayableBehaviour> behaviour;
        Playable playable;
        bool active = false;
    };
    struct TrackRun {
        const TrackAsset* track = nullptr;
        std::unique_ptr<PlayableBehaviour> mixer;
        Playable playable;
        std::vector<std::unique_ptr<ClipRun>> clips;
    };
    void EachBehaviour(void (*fn)(PlayableBehaviour&, Playable&));

    std::shared_ptr<const TimelineAsset> timeline_;
    Host* host_;
    std::vector<std::unique_ptr<TrackRun>> tracks_;
    double duration_ = 0.0;
    bool valid_ = true;
    bool playing_ = false;
};

} // namespace engine::render
