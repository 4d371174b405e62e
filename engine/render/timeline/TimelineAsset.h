#pragma once
// Timelines as content ("timelines/Launch.timeline.json"): tracks of clips on one time
// line. A track's type names what it does; the built-in ones are activation, animation,
// audio and signal tracks, and the game registers its own with TimelineTrackTypes.
//
//   {"type": "timeline", "durationMode": "BasedOnClips" | "FixedLength", "fixedDuration": 0,
//    "tracks": [{"type": "engine::render::ActivationTrack", "name": "Props", "muted": false,
//                "fields": {...track fields...},
//                "clips": [{"start": 0, "duration": 2, "clipIn": 0, "easeIn": 0.5, "easeOut": 0,
//                           "name": "Open", "fields": {...clip asset fields...}}]},
//               {"type": "engine::render::SignalTrack", "name": "Cues",
//                "markers": [{"time": 1.5, "signal": {"asset": "timelines/Boom.signal.json"},
//                             "retroactive": false, "emitOnce": false}]}]}
//
// A clip's weight rises linearly over its ease-in and falls over its ease-out. Clips of a
// track may overlap only when their asset can blend (ClipCaps::Blending). A malformed
// file is reported with the file and the place in it, and loads as null.
#include "engine/render/RenderAssets.h"
#include "engine/render/timeline/Playable.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class ReadContext;
}

namespace engine::render {

class TrackAsset;

// A clip's data: makes the behaviour its clips run with.
class PlayableAsset {
public:
    virtual ~PlayableAsset() = default;
    virtual void Reflect(FieldVisitor&) {}
    virtual ClipCaps clipCaps() const { return ClipCaps::None; }
    // Null: the clip has no behaviour of its own (its track's mixer does the work).
    virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph& graph, GameObject* owner) = 0;
};

struct TimelineClip {
    double start = 0.0;
    double duration = 0.0;
    double clipIn = 0.0;
    double easeInDuration = 0.0;
    double easeOutDuration = 0.0;
    std::string displayName;
    std::unique_ptr<PlayableAsset> asset;
    TrackAsset* parentTrack = nullptr;

    double end() const { return start + duration; }
    // The weight at timeline time `t` (0 outside the clip).
    float WeightAt(double t) const;
    template <class T>
    T* GetAsset() const {
        return dynamic_cast<T*>(asset.get());
    }
};

class TrackAsset {
public:
    virtual ~TrackAsset() = default;

    std::string name;
    bool muted = false;
    const std::vector<TimelineClip>& GetClips() const { return clips_; }
    // Adds a clip of this track's clip type (null when the track holds none).
    TimelineClip* CreateClip(double start, double duration);

    // The qualified type name the track is registered under.
    virtual std::string typeName() const = 0;
    // Track-level authored fields.
    virtual void Reflect(FieldVisitor&) {}
    // A fresh asset of this track's clips; null when the track holds no clips.
    virtual std::unique_ptr<PlayableAsset> CreateClipAsset() const { return nullptr; }
    // The track's mixer (null: none), made with the number of its clips.
    virtual std::unique_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph&, GameObject* /*owner*/, int /*inputCount*/) const {
        return nullptr;
    }
    // Keys of the track's object beyond the common ones that this type reads.
    virtual bool ReadExtra(const nlohmann::json& track, ReadContext& ctx);
    // The latest time the track needs (its clips' ends, its markers).
    virtual double EndTime() const;

private:
    friend class TimelineAssets;
    std::vector<TimelineClip> clips_;
};

// Declares the registered type name of a track class.
#define ENGINE_TIMELINE_TRACK(Type)                                                                       \
public:                                                                                                   \
    std::string typeName() const override { return ::engine::detail::CppTypeName<Type>(); }             \
                                                                                                          \
private:

enum class DurationMode { BasedOnClips = 0, FixedLength = 1 };

class TimelineAsset {
public:
    std::string assetPath; // empty for one made at run time
    std::string name;
    DurationMode durationMode = DurationMode::BasedOnClips;
    double fixedDuration = 0.0;

    double duration() const;
    const std::vector<std::unique_ptr<TrackAsset>>& GetOutputTracks() const { return tracks_; }
    int outputTrackCount() const { return static_cast<int>(tracks_.size()); }
    // Null when there is none of that name.
    TrackAsset* FindTrack(const std::string& trackName) const;
    template <class T>
    T* CreateTrack(std::string trackName) {
        auto track = std::make_unique<T>();
        track->name = std::move(trackName);
        T* out = track.get();
        tracks_.push_back(std::move(track));
        return out;
    }

private:
    friend class TimelineAssets;
    std::vector<std::unique_ptr<TrackAsset>> tracks_;
};

// Track types by name, process-wide. Registering a name again replaces its factory.
class TimelineTrackTypes {
public:
    using Factory = std::unique_ptr<TrackAsset> (*)();
    static void Register(const std::string& name, Factory make);
    template <class T>
    static void Register(const std::string& name = detail::CppTypeName<T>()) {
        Register(name, [] { return std::unique_ptr<TrackAsset>(std::make_unique<T>()); });
    }
    static std::unique_ptr<TrackAsset> Create(const std::string& name);
    static bool IsRegistered(const std::string& name);
};

class TimelineAssets {
public:
    // Loads once per world by content path; null with `error` ("file: place: why").
    static std::shared_ptr<TimelineAsset> Load(const std::string& path, std::string& error);
    // Reads a timeline document as if from `contentPath`; every problem is logged with its
    // place. Null on any problem, with `error` the first.
    static std::shared_ptr<TimelineAsset> FromJson(const nlohmann::json& doc, const std::string& contentPath,
                                                   std::string& error);
};

template <>
struct RenderAssetLoader<TimelineAsset> {
    static constexpr const char* kind = "timeline";
    static std::shared_ptr<TimelineAsset> Load(const std::string& p, std::string& e) { return TimelineAssets::Load(p, e); }
};

} // namespace engine::render
