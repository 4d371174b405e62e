#pragma once
// The legacy clip player: a list of clips by name, one playing at a time, each with its
// own time, speed and wrap mode. Updated with the animators, after the behaviours' Update.
//
// Play starts a clip and stops the others; a clip already playing goes on without
// rewinding. Stop stops and rewinds. Time wraps by the state's wrap mode, else the clip's,
// else this component's (Default plays once): Once stops and rewinds at the end (its last
// pose stays), ClampForever holds the end and counts as playing, Loop and PingPong repeat.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/animation/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class AnimationState {
public:
    std::string name;
    Ref<AnimationClip> clip;
    float time = 0.0f;
    float speed = 1.0f;
    float weight = 1.0f;
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false;

    float length() const;
    float normalizedTime() const;
    void SetNormalizedTime(float value) { time = value * length(); }
};

class Animation : public Behaviour {
    ENGINE_COMPONENT(Animation)
public:
    // The clip Play() plays; it is part of the list under its name.
    AnimationClip* clip() const { return clip_.Get(); }
    void SetClip(AnimationClip* value);
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    // False (with a warning) when there is no clip of that name.
    bool Play();
    bool Play(const std::string& name);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    // Writes the playing clips' poses at their current times without advancing.
    void Sample();

    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;

    void AddClip(AnimationClip* clip, const std::string& name);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // Null when there is no clip of that name.
    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }

    // Advances the playing clips by `deltaTime`, fires their events and writes their poses.
    void Step(float deltaTime);

    void Reflect(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureStates();
    WrapMode ModeOf(const AnimationState& s) const;

    Ref<AnimationClip> clip_;
    std::vector<Ref<AnimationClip>> clips_;
    std::vector<std::unique_ptr<AnimationState>> states_;
    bool statesMade_ = false;
    // Started since the last step: an event at its start time fires.
    const AnimationState* fresh_ = nullptr;
};

} // namespace engine::render
