#pragma once
// Signals: markers at times on a signal track, each naming a signal asset. While the
// timeline plays, every marker the time passes (or reaches) is sent to the signal
// receivers the track is bound to (a receiver, or those on the bound object), which run
// the reaction they list for that signal. A retroactive marker also fires when playback
// starts past it; an emit-once marker fires once per play, not again on each loop.
// Scrubbing and jumps fire nothing.
//
//   timelines/Boom.signal.json   {"type": "engine::render::SignalAsset", "name": "Boom"}
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/render/timeline/TimelineAsset.h"

#include <vector>

namespace engine::render {

class SignalAsset : public Asset {
    ENGINE_ASSET(SignalAsset)
};

struct SignalEmitter {
    double time = 0.0;
    Ref<SignalAsset> signal;
    bool retroactive = false;
    bool emitOnce = false;
    void Reflect(FieldVisitor& v);
};

class SignalTrack : public TrackAsset {
    ENGINE_TIMELINE_TRACK(SignalTrack)
public:
    std::vector<SignalEmitter> markers;
    // Adds a marker (for timelines made in code).
    SignalEmitter& CreateMarker(double time, SignalAsset* signal);

    bool ReadExtra(const nlohmann::json& track, ReadContext& ctx) override;
    double EndTime() const override;
    std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject*, int) const override;
};

struct SignalReaction {
    Ref<SignalAsset> signal;
    EventList<> reaction;
    void Reflect(FieldVisitor& v);
};

class SignalReceiver : public Behaviour {
    ENGINE_COMPONENT(SignalReceiver)
public:
    void Reflect(FieldVisitor& v) override;

    std::vector<SignalReaction> reactions;

    // Runs the reactions listed for `signal` (none when disabled or inactive).
    void OnNotify(SignalAsset* signal);
    // Adds a reaction, or replaces the one of that signal.
    void AddReaction(SignalAsset* signal, EventList<> reaction);
    void Remove(SignalAsset* signal);
    // Null when there is none for that signal.
    EventList<>* GetReaction(SignalAsset* signal);
    int Count() const { return static_cast<int>(reactions.size()); }
};

} // namespace engine::render
