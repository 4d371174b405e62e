#pragma once
// Mixers as content: a tree of groups (the buses sources play into), each with a volume
// in dB and a low-pass cutoff; parameters exposed by name (SetFloat/GetFloat/ClearFloat);
// snapshots that hold a value for group settings and transitions between them. A group is
// named in a field as "{"asset": "audio/Main.mixer.json#Music"}".
//
//   {"type": "engine::audio::AudioMixer", "fields": {
//     "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": -3}],
//     "exposedParameters": [{"name": "MusicVolume", "group": "Music", "effect": "Volume"}],
//     "snapshots": [{"name": "Snapshot"}, {"name": "Paused", "values": {"Music/Lowpass": 800}}]}}
//
// The first group is the root; the first snapshot is the start state. A setting a snapshot
// does not name keeps its authored value there. Transitions run on the world's unscaled clock.
#include "engine/assets/Asset.h"
#include "engine/core/Reflect.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class AudioMixer;

enum class MixerEffect { Volume, Lowpass };

class AudioMixerGroup : public Object {
public:
    AudioMixer* audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }
    // The group's own settings now (snapshot blend, then exposed overrides).
    float volumeDb() const;
    float lowpassCutoff() const;
    // The gain a source in this group gets, through every parent (linear).
    float EffectiveGain() const;
    // The lowest cutoff on the way to the root (Hz).
    float EffectiveLowpass() const;

private:
    friend class AudioMixer;
    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* parent_ = nullptr;
    int index_ = 0;
};

class AudioMixerSnapshot : public Object {
public:
    AudioMixer* audioMixer() const { return mixer_; }
    // Moves the mixer from where it is now to this snapshot over `timeToReach` seconds.
    void TransitionTo(float timeToReach);

private:
    friend class AudioMixer;
    AudioMixer* mixer_ = nullptr;
    int index_ = 0;
};

struct MixerGroupSettings {
    std::string name;
    std::string parent;
    float volume = 0.0f;           // dB
    float lowpass = 22000.0f;      // Hz
    void Reflect(FieldVisitor& v);
};

struct ExposedMixerParameter {
    std::string name;
    std::string group;
    MixerEffect effect = MixerEffect::Volume;
    void Reflect(FieldVisitor& v);
};

struct MixerSnapshotSettings {
    std::string name;
    // "Group/Volume" or "Group/Lowpass" -> value.
    std::map<std::string, float> values;
    void Reflect(FieldVisitor& v);
};

class AudioMixer : public Asset {
    ENGINE_ASSET(AudioMixer)
public:
    AudioMixer();
    ~AudioMixer() override;

    std::vector<MixerGroupSettings> groups;
    std::vector<ExposedMixerParameter> exposedParameters;
    std::vector<MixerSnapshotSettings> snapshots;

    void Reflect(FieldVisitor& v) override;
    void OnAfterLoad() override;
    Object* FindSubObject(const std::string& name) override;

    // Builds the groups and snapshots from the fields (after a load, or after editing them
    // in code); false with `error` set when a parent, group or setting is unknown.
    bool Build(std::string& error);

    // Groups whose path from the root ("Master/Music") contains `subPath`; "" gives all.
    std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;
    AudioMixerGroup* FindGroup(const std::string& name) const;
    AudioMixerSnapshot* FindSnapshot(const std::string& name) const;
    AudioMixerGroup* outputAudioMixerGroup() const { return groups_.empty() ? nullptr : groups_.front().get(); }

    // Exposed parameters: false when the name is not exposed (GetFloat then leaves `value`).
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;
    // Back to the value the snapshots give.
    bool ClearFloat(const std::string& name);

    // Several snapshots at once with weights (normalised), over `timeToReach` seconds.
    void TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& targets, const std::vector<float>& weights,
                               float timeToReach);
    // Advances a running transition; the audio system calls it each frame.
    void Advance(float unscaledDelta);
    bool IsTransitioning() const { return transitionLeft_ > 0; }

    // The value of group `group`'s setting now.
    float SettingValue(int group, MixerEffect effect) const;

private:
    friend class AudioMixerSnapshot;
    int SettingIndex(int group, MixerEffect effect) const { return group * 2 + (effect == MixerEffect::Lowpass ? 1 : 0); }
    const ExposedMixerParameter* FindExposed(const std::string& name, int& group) const;

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
    std::vector<std::vector<float>> snapshotValues_; // per snapshot, per setting
    std::vector<float> current_;                      // snapshot blend now
    std::vector<float> from_, to_;
    float transitionLength_ = 0, transitionLeft_ = 0;
    std::map<std::string, float> overrides_;          // exposed name -> value
};

} // namespace engine::audio
