/*
 * Plays named clips on a game object, with one state per name holding its time, speed and enabled
 * flag. The states are built from the reflected clip fields in Awake or at the first lookup,
 * whichever comes first. Play only marks a state as running; Step then moves its time, writes the
 * pose and fires the events passed on the way. Event handlers may call back into this component,
 * which decides much of the order inside Step.
 */
#include "engine/render/animation/Animation.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/render/animation/AnimationEvents.h"
#include "engine/render/animation/AnimatorSystem.h"

#include <algorithm>

namespace engine::render {

float AnimationState::length() const {
    AnimationClip* c = clip.Get();
    return c ? c->length() : 0.0f;
}

float AnimationState::normalizedTime() const {
    float l = length();
    // Not wrapped: time 3 in a clip of length 2 gives 1.5. A missing or zero-length clip gives 0.
    return l > 0.0f ? time / l : 0.0f;
}

void Animation::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("clip", clip_);
    v("clips", clips_);
    v("playAutomatically", playAutomatically);
    v("wrapMode", wrapMode);
}

void Animation::SetClip(AnimationClip* value) {
    clip_ = value;
    if (value && !GetState(value->name())) AddClip(value, value->name());
}

void Animation::EnsureStates() {
    if (statesMade_) return;
    // Set before adding anything, because GetState calls back into this method and would otherwise
    // recurse without end.
    statesMade_ = true;
    auto add = [&](AnimationClip* c) {
        if (c && !GetState(c->name())) AddClip(c, c->name());
    };
    // The default clip goes first, so it wins over a listed clip of the same name.
    add(clip_.Get());
    for (auto& c : clips_) add(c.Get());
}

void Animation::Awake() { EnsureStates(); }

void Animation::OnEnable() {
    AnimatorSystem::Get().Add(this);
    // OnDisable leaves the states alone, so a default clip that was playing when disabled goes on
    // from its old time.
    if (playAutomatically && clip_) Play();
}

void Animation::OnDisable() {
    if (World* world = World::Current())
        if (auto* system = world->GetSystem<AnimatorSystem>()) system->Remove(this);
}

void Animation::AddClip(AnimationClip* c, const std::string& name) {
    if (!c) return;
    statesMade_ = true;
    for (auto& s : states_)
        if (s->name == name) {
            // Only the clip is swapped; time, speed and the enabled flag carry over.
            s->clip = c;
            return;
        }
    // Each state has its own allocation, so pointers from GetState survive growth of the list.
    auto s = std::make_unique<AnimationState>();
    s->name = name;
    s->clip = c;
    states_.push_back(std::move(s));
}

void Animation::RemoveClip(const std::string& name) {
    // Without this, a later first lookup would build the states and bring the removed clip back.
    EnsureStates();
    // Step compares this pointer by address, so it must not outlive the state erased below.
    fresh_ = nullptr;
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name == name; });
}

AnimationState* Animation::GetState(const std::string& name) {
    EnsureStates();
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

bool Animation::Play() {
    AnimationClip* c = clip_.Get();
    if (!c) {
        Debug::LogWarning("Animation on '" + gameObject()->name() + "' has no default clip to play", this);
        return false;
    }
    return Play(c->name());
}

bool Animation::Play(const std::string& name) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("Animation on '" + gameObject()->name() + "' has no clip '" + name + "'", this);
        return false;
    }
    for (auto& s : states_)
        if (s.get() != state && s->enabled) {
            s->enabled = false;
            s->time = 0.0f;
        }
    // Starts from the state's current time, so a time set before Play is kept.
    if (!state->enabled) {
        state->enabled = true;
        state->weight = 1.0f;
        fresh_ = state;
    }
    return true;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s->enabled = false;
        s->time = 0.0f;
    }
}

void Animation::Stop(const std::string& name) {
    if (auto* s = GetState(name)) {
        s->enabled = false;
        s->time = 0.0f;
    }
}

void Animation::Rewind() {
    for (auto& s : states_) s->time = 0.0f;
}

void Animation::Rewind(const std::string& name) {
    if (auto* s = GetState(name)) s->time = 0.0f;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->enabled && s->name == name; });
}

WrapMode Animation::ModeOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (AnimationClip* c = s.clip.Get()) {
        if (c->wrapMode != WrapMode::Default) return c->wrapMode;
        // The loop flag counts only when the clip's own wrap mode is Default.
        if (c->loop) return WrapMode::Loop;
    }
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

void Animation::Sample() {
    for (auto& s : states_) {
        AnimationClip* c = s->clip.Get();
        if (s->enabled && c && gameObject()) c->SampleAnimation(*gameObject(), c->WrapTime(s->time, ModeOf(*s)));
    }
}

void Animation::Step(float deltaTime) {
    // Copied: an event may play, stop or remove clips.
    std::vector<AnimationState*> playing;
    for (auto& s : states_)
        if (s->enabled) playing.push_back(s.get());
    for (AnimationState* s : playing) {
        // An event from a clip handled earlier in this step may have removed this state, so it is
        // looked up by address before anything in it is read.
        auto still = std::find_if(states_.begin(), states_.end(), [s](auto& x) { return x.get() == s; });
        if (still == states_.end() || !s->enabled) continue;
        AnimationClip* c = s->clip.Get();
        if (!c) continue;
        bool fresh = fresh_ == s;
        if (fresh) fresh_ = nullptr;
        float from = s->time;
        s->time += deltaTime * s->speed;
        float length = c->length();
        WrapMode mode = ModeOf(*s);
        // Length 2, time 1.9 and a step of 0.2 reach 2.1: the pose and events stop at 2, then the
        // state is switched off and rewound. ClampForever doesn't end, and its time keeps growing.
        bool ends = mode == WrapMode::Once && s->time >= length;
        c->SampleAnimation(*gameObject(), c->WrapTime(ends ? length : s->time, mode));
        // Done before the events fire, so a handler that plays this clip again really restarts it.
        if (ends) {
            s->enabled = false;
            s->time = 0.0f;
        }
        // A paused or backward step fires nothing. The ends test is needed because the rewind
        // above has already set the time to 0.
        if (s->time > from || ends) {
            // A looping clip's events use its own laps; Once and ClampForever stop at the end.
            std::vector<AnimationEvent> crossed;
            // Worked out from the old time, as s->time may have been rewound by now.
            float to = ends ? length : from + deltaTime * s->speed;
            bool looping = mode == WrapMode::Loop || mode == WrapMode::PingPong;
            for (auto* e : EventsCrossed(*c, from, looping ? to : std::min(to, length), fresh, looping))
                crossed.push_back(*e);
            for (auto& e : crossed) {
                e.weight = s->weight;
                FireAnimationEvent(*gameObject(), e, c);
                // A handler may have left this component without a game object; the remaining
                // events and clips are then dropped.
                if (!gameObject()) return;
            }
        }
    }
}

} // namespace engine::render
