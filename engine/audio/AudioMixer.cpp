/*
 * Turns a mixer's loaded fields into a live group tree and answers what volume and cutoff a group
 * has at this moment. Build lays each snapshot out as one flat array of settings, and current_ is
 * the blend that transitions move. SettingValue is the single read path: an override from SetFloat
 * comes first, then current_. Groups ask it about themselves and combine the answers up their
 * parent chain. Build has to succeed before snapshots or exposed parameters are of use, and it
 * replaces the group and snapshot objects, so pointers taken earlier do not outlive it.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {
// Amplitude decibels to a linear factor: -6 dB gives about 0.5 and +20 dB gives 10. At -80 dB and
// below the result is a true zero, not a tiny remainder.
float DbToGain(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }
} // namespace

float AudioMixerGroup::volumeDb() const { return mixer_->SettingValue(index_, MixerEffect::Volume); }
float AudioMixerGroup::lowpassCutoff() const { return mixer_->SettingValue(index_, MixerEffect::Lowpass); }

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    // Multiplying gains equals adding decibels: a group at -3 dB under a root at -6 dB gets about
    // 0.355, which is -9 dB. One silent ancestor silences the whole branch.
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= DbToGain(g->volumeDb());
    return gain;
}

float AudioMixerGroup::EffectiveLowpass() const {
    float cutoff = 22000.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) cutoff = std::min(cutoff, g->lowpassCutoff());
    return cutoff;
}

// With a single target of weight 1 the weighted average is just this snapshot's values.
void AudioMixerSnapshot::TransitionTo(float timeToReach) { mixer_->TransitionToSnapshots({this}, {1.0f}, timeToReach); }

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

void AudioMixer::Reflect(FieldVisitor& v) {
    v("groups", groups);
    v("exposedParameters", exposedParameters);
    v("snapshots", snapshots);
}

void AudioMixer::OnAfterLoad() {
    std::string error;
    // A failed build is only logged here; the loader gets no result back.
    if (!Build(error)) Debug::LogError((assetPath().empty() ? name() : assetPath()) + ": " + error);
}

bool AudioMixer::Build(std::string& error) {
    groups_.clear();
    snapshots_.clear();
    snapshotValues_.clear();
    overrides_.clear();
    // Ends a running transition, since from_ and to_ were sized for the previous groups.
    transitionLeft_ = transitionLength_ = 0;
    std::vector<MixerGroupSettings> defs = groups;
    // Works on a copy, so the default group does not appear in the authored field.
    if (defs.empty()) defs.push_back(MixerGroupSettings{"Master", "", 0.0f, 22000.0f});
    for (size_t i = 0; i < defs.size(); ++i) {
        auto g = std::make_unique<AudioMixerGroup>();
        g->SetName(defs[i].name);
        g->mixer_ = this;
        g->index_ = static_cast<int>(i);
        groups_.push_back(std::move(g));
    }
    // Parents are linked in a second pass, so a group may name a parent that is listed after it.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].parent.empty()) {
            // A group without a parent hangs under the first group, which itself keeps a null
            // parent as root.
            if (i != 0) groups_[i]->parent_ = groups_[0].get();
            continue;
        }
        AudioMixerGroup* parent = FindGroup(defs[i].parent);
        if (!parent || parent == groups_[i].get()) {
            error = "group '" + defs[i].name + "' names an unknown parent '" + defs[i].parent + "'";
            return false;
        }
        groups_[i]->parent_ = parent;
    }
    for (auto& g : groups_) { // a loop of parents would never reach the root
        int steps = 0;
        // A valid chain visits each group at most once, so more steps than groups proves a loop.
        // With two groups naming each other, the third step exceeds 2.
        for (auto* p = g.get(); p; p = p->parent_)
            if (++steps > static_cast<int>(groups_.size())) {
                error = "the parents of group '" + g->name() + "' form a loop";
                return false;
            }
    }
    // Two slots per group, volume then lowpass, so group 1 owns slots 2 and 3. SettingIndex relies
    // on the same layout.
    std::vector<float> authored(defs.size() * 2);
    for (size_t i = 0; i < defs.size(); ++i) {
        authored[i * 2] = defs[i].volume;
        authored[i * 2 + 1] = defs[i].lowpass;
    }
    std::vector<MixerSnapshotSettings> snaps = snapshots;
    if (snaps.empty()) snaps.push_back(MixerSnapshotSettings{"Snapshot", {}});
    for (size_t s = 0; s < snaps.size(); ++s) {
        auto snap = std::make_unique<AudioMixerSnapshot>();
        snap->SetName(snaps[s].name);
        snap->mixer_ = this;
        snap->index_ = static_cast<int>(s);
        std::vector<float> values = authored;
        for (auto& [key, value] : snaps[s].values) {
            // Splits at the last slash, so a group name may itself contain slashes: "A/B/Volume"
            // means group "A/B".
            auto slash = key.rfind('/');
            AudioMixerGroup* g = slash == std::string::npos ? nullptr : FindGroup(key.substr(0, slash));
            std::string what = slash == std::string::npos ? std::string() : key.substr(slash + 1);
            if (!g || (what != "Volume" && what != "Lowpass")) {
                error = "snapshot '" + snaps[s].name + "' sets '" + key + "', which is not \"Group/Volume\" or \"Group/Lowpass\" of a group";
                return false;
            }
            values[static_cast<size_t>(SettingIndex(g->index_, what == "Volume" ? MixerEffect::Volume : MixerEffect::Lowpass))] = value;
        }
        snapshots_.push_back(std::move(snap));
        snapshotValues_.push_back(std::move(values));
    }
    for (auto& p : exposedParameters)
        if (!FindGroup(p.group)) {
            error = "exposed parameter '" + p.name + "' names an unknown group '" + p.group + "'";
            return false;
        }
    // There is at least one entry here, because an empty snapshot list was given a default above.
    current_ = snapshotValues_.front();
    return true;
}

Object* AudioMixer::FindSubObject(const std::string& name) {
    // A group hides a snapshot of the same name.
    if (auto* g = FindGroup(name)) return g;
    return FindSnapshot(name);
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    for (auto& g : groups_)
        if (g->name() == name) return g.get();
    return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) const {
    for (auto& s : snapshots_)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : groups_) {
        std::string path;
        // Walks from leaf to root, putting each parent's name in front. Matching is by substring,
        // so "Music" also finds "Master/Music/Drums".
        for (auto* p = g.get(); p; p = p->parent_) path = p->name() + (path.empty() ? "" : "/" + path);
        if (path.find(subPath) != std::string::npos) out.push_back(g.get());
    }
    return out;
}

// Writes `group` only on success; callers must not use it after a null result.
const ExposedMixerParameter* AudioMixer::FindExposed(const std::string& name, int& group) const {
    for (auto& p : exposedParameters)
        if (p.name == name) {
            auto* g = FindGroup(p.group);
            if (!g) return nullptr;
            group = g->index_;
            return &p;
        }
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    int group = 0;
    // NaN and infinity are refused because the value would flow straight into gains and cutoffs.
    // Finite values are stored without clamping.
    if (!FindExposed(name, group) || !std::isfinite(value)) return false;
    overrides_[name] = value;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    int group = 0;
    const auto* p = FindExposed(name, group);
    if (!p) return false;
    value = SettingValue(group, p->effect);
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    int group = 0;
    if (!FindExposed(name, group)) return false;
    overrides_.erase(name);
    return true;
}

float AudioMixer::SettingValue(int group, MixerEffect effect) const {
    for (auto& p : exposedParameters) {
        if (p.effect != effect) continue;
        auto it = overrides_.find(p.name);
        if (it == overrides_.end()) continue;
        // If two exposed names drive the same setting, the first in list order that has an
        // override wins.
        if (auto* g = FindGroup(p.group); g && g->index_ == group) return it->second;
    }
    size_t i = static_cast<size_t>(SettingIndex(group, effect));
    // Before a successful build current_ is empty, and the neutral values are returned instead.
    return i < current_.size() ? current_[i] : (effect == MixerEffect::Volume ? 0.0f : 22000.0f);
}

void AudioMixer::TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& targets, const std::vector<float>& weights,
                                       float timeToReach) {
    if (current_.empty()) return;
    std::vector<float> goal(current_.size(), 0.0f);
    float total = 0;
    for (size_t i = 0; i < targets.size() && i < weights.size(); ++i) {
        // Null targets, snapshots of another mixer and weights of zero or less are skipped, as are
        // extra entries in the longer list.
        if (!targets[i] || targets[i]->mixer_ != this || weights[i] <= 0) continue;
        total += weights[i];
        const auto& values = snapshotValues_[static_cast<size_t>(targets[i]->index_)];
        for (size_t k = 0; k < goal.size(); ++k) goal[k] += values[k] * weights[i];
    }
    if (total <= 0) return;
    // Dividing by the weight sum makes only the ratio matter: volumes of 0 and -8 dB with weights
    // 1 and 3 give -6 dB. The averaging is done in decibels, not in linear gain.
    for (auto& g : goal) g /= total;
    // Starting from the present blend lets a new transition interrupt a running one without a
    // jump.
    from_ = current_;
    to_ = std::move(goal);
    transitionLength_ = std::max(0.0f, timeToReach);
    transitionLeft_ = transitionLength_;
    if (transitionLength_ <= 0)
        current_ = to_;
    else if (World::Current())
        AudioSystem::Current().TrackTransition(this);
}

void AudioMixer::Advance(float unscaledDelta) {
    if (transitionLeft_ <= 0) return;
    transitionLeft_ = std::max(0.0f, transitionLeft_ - unscaledDelta);
    // With 2 s in total and 1.5 s left, t is 0.25. The length is above zero whenever time is left,
    // and the clamp above makes the last step land at t = 1.
    float t = 1.0f - transitionLeft_ / transitionLength_;
    for (size_t k = 0; k < current_.size(); ++k) current_[k] = from_[k] + (to_[k] - from_[k]) * t;
}

} // namespace engine::audio

// These strings are the keys of the mixer's JSON, so renaming one breaks existing content.
void engine::audio::MixerGroupSettings::Reflect(engine::FieldVisitor& v) {
    v("name", name);
    v("parent", parent);
    v("volume", volume);
    v("lowpass", lowpass);
}

void engine::audio::ExposedMixerParameter::Reflect(engine::FieldVisitor& v) {
    v("name", name);
    v("group", group);
    v("effect", effect);
}

void engine::audio::MixerSnapshotSettings::Reflect(engine::FieldVisitor& v) {
    v("name", name);
    v("values", values);
}
