#pragma once
// The run-time side of a timeline: while a director plays (or is scrubbed) it owns a
// PlayableGraph; every track becomes a mixer playable whose inputs are its clips'
// playables, each carrying a behaviour made by the clip's asset. Behaviours hear when
// their clip becomes active (OnBehaviourPlay) and inactive or paused (OnBehaviourPause),
// get PrepareFrame/ProcessFrame every evaluated frame while active, and OnPlayableDestroy
// when the graph goes. A mixer gets ProcessFrame every evaluated frame with all its
// inputs and their weights and the track's bound object.
//
// FrameData::evaluationType tells a frame of playback from one evaluated without playing
// (a scrub, or a time set while paused): sounds and signals only follow playback.
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::render {

class PlayableBehaviour;
class PlayableDirector;
class PlayableGraph;

enum class PlayState { Paused = 0, Playing = 1 };

// What a clip's asset allows its clips to do.
enum class ClipCaps : int { None = 0, Looping = 1, Extrapolation = 2, ClipIn = 4, SpeedMultiplier = 8, Blending = 16, All = 31 };
constexpr ClipCaps operator|(ClipCaps a, ClipCaps b) { return static_cast<ClipCaps>(static_cast<int>(a) | static_cast<int>(b)); }
constexpr bool HasCap(ClipCaps caps, ClipCaps cap) { return (static_cast<int>(caps) & static_cast<int>(cap)) != 0; }

struct FrameData {
    enum class EvaluationType { Evaluate = 0, Playback = 1 };
    float deltaTime = 0.0f;
    float weight = 1.0f; // the clip's weight (1 for a mixer)
    EvaluationType evaluationType = EvaluationType::Evaluate;
    PlayState effectivePlayState = PlayState::Paused;
    bool seekOccurred = false; // the time jumped (set by hand) since the last frame
};

// Names scene objects for clip assets that refer to them: a content asset cannot point
// at a scene, so it names an entry of the director's reference table.
class IExposedPropertyTable {
public:
    virtual ~IExposedPropertyTable() = default;
    virtual Object* GetReferenceValue(const std::string& name, bool& valid) const = 0;
    virtual void SetReferenceValue(const std::string& name, Object* value) = 0;
    virtual void ClearReferenceValue(const std::string& name) = 0;
};

// A reference by exposed name, authored as {"exposedName": "Chair"}; resolved against the
// director when the graph is built.
template <class T>
struct ExposedReference {
    std::string exposedName;
    T* Resolve(const IExposedPropertyTable* resolver) const {
        if (!resolver || exposedName.empty()) return nullptr;
        bool valid = false;
        return dynamic_cast<T*>(resolver->GetReferenceValue(exposedName, valid));
    }
    template <class V>
    void Reflect(V& v) {
        v("exposedName", exposedName);
    }
};

class Playable {
public:
    PlayableGraph& GetGraph() const { return *graph_; }
    bool IsValid() const;
    int GetInputCount() const { return static_cast<int>(inputs_.size()); }
    // 0 for an index out of range.
    float GetInputWeight(int index) const;
    // Null for an index out of range.
    Playable* GetInput(int index) const;
    PlayableBehaviour* GetBehaviour() const { return behaviour_; }
    template <class T>
    T* GetBehaviour() const {
        return dynamic_cast<T*>(behaviour_);
    }
    // Clip-local time (the clip's own start at 0, plus its clip-in); the timeline's for a mixer.
    double GetTime() const { return time_; }
    double GetDuration() const { return duration_; }

private:
    friend class PlayableGraph;
    PlayableGraph* graph_ = nullptr;
    PlayableBehaviour* behaviour_ = nullptr;
    std::vector<Playable*> inputs_;
    std::vector<float> weights_;
    double time_ = 0.0;
    double duration_ = 0.0;
};

class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnGraphStart(Playable&) {}
    virtual void OnGraphStop(Playable&) {}
    virtual void OnPlayableDestroy(Playable&) {}
    virtual void OnBehaviourPlay(Playable&, const FrameData&) {}
    virtual void OnBehaviourPause(Playable&, const FrameData&) {}
    virtual void PrepareFrame(Playable&, const FrameData&) {}
    // `playerData` is the object the track is bound to (null when unbound).
    virtual void ProcessFrame(Playable&, const FrameData&, Object* /*playerData*/) {}
};

} // namespace engine::render
