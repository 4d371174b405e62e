/*
 * Turns engine messages into Play and Stop calls on one event instance, by two routes. Enable,
 * disable, pointer and listener changes go through HandleTrigger, which records the new state in
 * currentTriggers and then tests the play and stop conditions against it. Collisions and trigger
 * volumes go through Momentary, which first filters the other object by tag and layer and leaves
 * currentTriggers as it was. Both routes do nothing until Start has set isInitialized.
 */
#include "framework/audio/AudioEventEmitter.h"

#include "engine/core/FieldCodecs.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "framework/audio/AudioManager.h"

#include <string>

namespace KestrumGames::Audio {

namespace {
using Trigger = AudioEventEmitter::AudioEventTrigger;
constexpr std::uint32_t Bits(Trigger t) { return static_cast<std::uint32_t>(t); }
constexpr bool Has(Trigger set, Trigger flag) { return (Bits(set) & Bits(flag)) != 0; }
// Compared with a squared length, so it stands for a distance of 1e-5 units.
constexpr float kInsideDistanceSquared = 1e-10f;
} // namespace

// Visits the configured fields only; the instance, currentTriggers and the cooldown's time stamp
// are left out as run-time state.
void AudioEventEmitter::Reflect(engine::FieldVisitor& v) {
    v("audioEvent", audioEvent);
    v("repeatedTriggerCooldown", repeatedTriggerCooldown);
    v("playTriggers", playTriggers);
    v("stopTriggers", stopTriggers);
    v("playTriggerConditionMode", playTriggerConditionMode);
    v("stopTriggerConditionMode", stopTriggerConditionMode);
    v("isOverridingDistances", isOverridingDistances);
    v("distanceOverrides", distanceOverrides);
    v("tagFilter", tagFilter);
    v("layerFilter", layerFilter);
    v("triggerCollider", triggerCollider);
}

void AudioEventEmitter::Awake() {
    if (!triggerCollider) triggerCollider = gameObject()->GetComponent<engine::physics::Collider>();
}

void AudioEventEmitter::Start() {
    if (auto* e = audioEvent.Get()) eventInstance = e->CreateAudioEventInstance(gameObject(), distanceOverrides);
    isInitialized = true;
    // OnEnable does nothing before isInitialized is set, so the first enable is handled here, once
    // the instance has had its chance to be created.
    HandleTrigger(Trigger::ObjectEnable, Trigger::ObjectDisable);
}

void AudioEventEmitter::OnEnable() {
    if (isInitialized) HandleTrigger(Trigger::ObjectEnable, Trigger::ObjectDisable);
}

void AudioEventEmitter::OnDisable() {
    if (isInitialized) HandleTrigger(Trigger::ObjectDisable, Trigger::ObjectEnable);
}

void AudioEventEmitter::OnDestroy() {
    if (eventInstance) eventInstance->Release();
    eventInstance.reset();
}

void AudioEventEmitter::Play() {
    const float now = engine::Time::unscaledTime();
    // The comparison is strict: even with a cooldown of 0, a second call at the same clock time is
    // dropped. With 0.5 and a last playback at 10.0, a call at 10.3 is refused and leaves the
    // stamp alone, and one at 10.6 plays. Playback started by triggers neither checks nor moves
    // this stamp.
    if (!(repeatedTriggerCooldown < now - unscaledTimeAtLastPlayback)) return;
    unscaledTimeAtLastPlayback = now;
    if (eventInstance) eventInstance->Play();
}

void AudioEventEmitter::Stop() {
    if (eventInstance) eventInstance->Stop();
}

bool AudioEventEmitter::PassesLayerFilter(const engine::GameObject* obj) const {
    // Wraps any layer number into 0..31, as a shift by a negative count or by 32 and more is
    // undefined: 35 gives 3, and -1 gives 31.
    const int bit = ((obj->layer % 32) + 32) % 32;
    return (static_cast<std::uint32_t>(static_cast<int>(layerFilter)) >> bit & 1u) != 0;
}

bool AudioEventEmitter::PassesFilters(const engine::GameObject* other) const {
    if (!other) return false;
    // An empty tag filter accepts every tag, just as a zero layer mask skips the layer test.
    if (!tagFilter.empty() && other->tag() != tagFilter) return false;
    if (HasLayerFilter() && !PassesLayerFilter(other)) return false;
    return true;
}

void AudioEventEmitter::HandleTrigger(Trigger addFlag, Trigger removeFlag) {
    // Must come before the tests below, since All mode reads currentTriggers. From the initial
    // 2690 (2048 + 512 + 128 + 2, the "off" side of each pair), an enable adds 1 and clears 2,
    // giving 2689.
    currentTriggers = static_cast<Trigger>((Bits(currentTriggers) | Bits(addFlag)) & ~Bits(removeFlag));
    TryTrigger(playTriggers, playTriggerConditionMode, addFlag, [this] {
        if (eventInstance) eventInstance->Play();
    });
    // Runs after the play test, so when one change meets both conditions the stop has the last
    // word.
    TryTrigger(stopTriggers, stopTriggerConditionMode, addFlag, [this] {
        if (eventInstance) eventInstance->Stop();
    });
}

void AudioEventEmitter::TryTrigger(Trigger configuredTriggers, TriggerConditionMode mode, Trigger incomingFlag,
                                   const std::function<void()>& action) const {
    switch (mode) {
    case TriggerConditionMode::Any:
        if (Has(configuredTriggers, incomingFlag)) action();
        return;
    case TriggerConditionMode::All:
        // The incoming flag isn't consulted: while all configured states hold, any further state
        // change runs the action again. An empty set passes too, as 0 == 0.
        if ((Bits(currentTriggers) & Bits(configuredTriggers)) == Bits(configuredTriggers)) action();
        return;
    }
    throw engine::InvalidOperationException("Unknown trigger condition mode " + std::to_string(static_cast<int>(mode)));
}

bool AudioEventEmitter::Passes(Trigger configured, TriggerConditionMode mode, Trigger flag) const {
    switch (mode) {
    case TriggerConditionMode::Any: return Has(configured, flag);
    case TriggerConditionMode::All: {
        // Adds the momentary flag for this test only. ObjectEnable with CollisionEnter (1 + 4)
        // thus passes on a collision while enabled, but two momentary flags configured together
        // are never both held.
        const auto held = Bits(currentTriggers) | Bits(flag);
        return (held & Bits(configured)) == Bits(configured);
    }
    }
    throw engine::InvalidOperationException("Unknown trigger condition mode " + std::to_string(static_cast<int>(mode)));
}

void AudioEventEmitter::Momentary(Trigger flag, const engine::GameObject* other, const engine::physics::Collision* collision) {
    if (!isInitialized || !PassesFilters(other)) return;
    if (Passes(playTriggers, playTriggerConditionMode, flag) && eventInstance) {
        // Set before Play so that the impact speed is already in place when playback begins.
        if (collision && flag == Trigger::CollisionEnter)
            eventInstance->SetParameter("physicsImpactVelocity", collision->relativeVelocity.magnitude());
        eventInstance->Play();
    }
    if (Passes(stopTriggers, stopTriggerConditionMode, flag) && eventInstance) eventInstance->Stop();
}

void AudioEventEmitter::OnTriggerEnter(engine::physics::Collider* other) {
    // A null collider is passed on as a null object, which PassesFilters rejects.
    Momentary(Trigger::TriggerVolumeEnter, other ? other->gameObject() : nullptr, nullptr);
}
void AudioEventEmitter::OnTriggerExit(engine::physics::Collider* other) {
    Momentary(Trigger::TriggerVolumeExit, other ? other->gameObject() : nullptr, nullptr);
}
void AudioEventEmitter::OnCollisionEnter(const engine::physics::Collision& collision) {
    Momentary(Trigger::CollisionEnter, collision.gameObject(), &collision);
}
void AudioEventEmitter::OnCollisionExit(const engine::physics::Collision& collision) {
    Momentary(Trigger::CollisionExit, collision.gameObject(), &collision);
}

void AudioEventEmitter::OnPointerEnter(engine::ui::PointerEventData&) {
    if (isInitialized) HandleTrigger(Trigger::UIPointerEnter, Trigger::UIPointerExit);
}
void AudioEventEmitter::OnPointerExit(engine::ui::PointerEventData&) {
    if (isInitialized) HandleTrigger(Trigger::UIPointerExit, Trigger::UIPointerEnter);
}
void AudioEventEmitter::OnPointerDown(engine::ui::PointerEventData&) {
    if (isInitialized) HandleTrigger(Trigger::UIPointerDown, Trigger::UIPointerUp);
}
void AudioEventEmitter::OnPointerUp(engine::ui::PointerEventData&) {
    if (isInitialized) HandleTrigger(Trigger::UIPointerUp, Trigger::UIPointerDown);
}

void AudioEventEmitter::Update() {
    constexpr auto listenerBits = Bits(Trigger::ListenerEnterTrigger) | Bits(Trigger::ListenerExitTrigger);
    if (((Bits(playTriggers) | Bits(stopTriggers)) & listenerBits) == 0) return;
    auto* volume = triggerCollider.Get();
    // Returning here or for a missing listener leaves the stored state alone, so losing the
    // listener while inside raises no exit.
    if (!volume || !volume->isTrigger()) return;
    auto* listener = AudioManager::CurrentListener();
    if (!listener) return;
    auto* target = listener->listenerTarget.Get();
    const engine::Vector3 at = target ? target->position() : listener->transform()->position();
    // Relies on ClosestPoint giving back the queried point itself when it lies inside the volume.
    const bool inside = (volume->ClosestPoint(at) - at).sqrMagnitude() < kInsideDistanceSquared;
    // The stored bit turns the per-frame poll into single enter and exit events; a listener inside
    // at the first poll counts as entering, because the initial state is outside.
    const bool wasInside = Has(currentTriggers, Trigger::ListenerEnterTrigger);
    if (inside && !wasInside)
        HandleTrigger(Trigger::ListenerEnterTrigger, Trigger::ListenerExitTrigger);
    else if (wasInside && !inside)
        HandleTrigger(Trigger::ListenerExitTrigger, Trigger::ListenerEnterTrigger);
}

} // namespace KestrumGames::Audio
