/*
 * Runs scripted ship scenes: a timeline with the local player's animator bound into it, an
 * explosion that shakes and heats the camera before a diorama timeline, and a landing countdown
 * that drives roll, push, gravity and flames from curves. The two sequences are coroutines:
 * PerformSequence yields while the scene runs, and Cleanup puts away what it left. The countdown
 * has no coroutine; Update advances it from StartCountdown until StopCountdown, which Update
 * itself calls when time is up.
 */
#include "game/stations/cinematics/ShipCinematics.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/ForceVolumes.h"
#include "game/player/GravityManipulator.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/presentation/CameraDutch.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/VisualIntensitySetter.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace Orvane::Stations {

// Returns false only while there is no local player animator, so a caller can try again later.
// True does not promise that a track matched, or even that the director has an asset. The text may
// sit anywhere in a track's name, and every matching track gets the same animator.
bool BindLocalMonkeyTracks(engine::render::PlayableDirector& director) {
    auto* local = ::Player::PlayerController::Local();
    auto* bridge = local ? local->AnimatorController() : nullptr;
    engine::render::Animator* animator = bridge ? bridge->AnimatorComponent() : nullptr;
    if (!animator) return false;
    if (director.playableAsset)
        for (const auto& track : director.playableAsset->GetOutputTracks())
            if (track->name.find("MonkeyAnim") != std::string::npos) director.SetGenericBinding(track.get(), animator);
    return true;
}

// ---- TimelineSequence

engine::Routine TimelineSequence::PerformSequence() {
    // Raised before the director is checked, so listeners hear of a start even when the sequence
    // then ends with the error below.
    onSequenceStart.Invoke();
    engine::render::PlayableDirector* director = timelineDirector.Get();
    if (!director) {
        engine::Debug::LogError("TimelineDirector is not assigned in TimelineSequence - " + name(), this);
        co_return;
    }
    if (auto* parent = timelineObjectParent.Get()) parent->SetActive(true);
    // Bound before Play so the timeline starts with the player's animator in place. The result is
    // ignored: with no local player the timeline still plays.
    BindLocalMonkeyTracks(*director);
    director->Play();
    // The director may go with its scene while the routine waits.
    while (timelineDirector.Get() && timelineDirector.Get()->isPlaying()) co_yield nullptr;
}

void TimelineSequence::Cleanup() {
    if (auto* director = timelineDirector.Get()) director->Stop();
    if (auto* parent = timelineObjectParent.Get()) parent->SetActive(false);
}

void TimelineSequence::Reflect(engine::FieldVisitor& v) {
    v("timelineObjectParent", timelineObjectParent);
    v("timelineDirector", timelineDirector);
    v("onSequenceStart", onSequenceStart);
}

// ---- TimelineSetMonkey

void TimelineSetMonkey::Awake() { TryInitialize(); }
void TimelineSetMonkey::Update() { TryInitialize(); }

// Tried in Awake and again on each Update, since the director or the local player's animator may
// turn up later than this component. Once a bind succeeds the flag ends the retries, so an
// animator that replaces the first one is not picked up.
void TimelineSetMonkey::TryInitialize() {
    if (isInitialized) return;
    auto* director = timelineDirector.Get();
    if (!director) return;
    isInitialized = BindLocalMonkeyTracks(*director);
}

// Plays two stages in order: the explosion with its camera effects for explosionDuration seconds,
// then the diorama's timeline for its own length. The diorama is created up front and stays after
// the routine ends, until Cleanup destroys it.
engine::Routine ShipExplosionSequence::PerformSequence() {
    onSequenceStart.Invoke();
    auto* local = ::Player::PlayerController::Local();
    // Read once, so the explosion stays where the player stood at the start.
    const engine::Vector3 at = local ? local->transform()->position() : transform()->position();

    if (auto* diorama = shipExplodeDioramaScenePrefab.Get()) {
        dioramaSceneInstance = engine::Instantiate(diorama, kDioramaPosition, engine::Quaternion::identity);
        dioramaSceneTimeline = dioramaSceneInstance->transform()->GetComponentInChildren<engine::render::PlayableDirector>(true);
        // Held still until the explosion is over; a timeline that plays on creation would
        // otherwise run ahead of its stage.
        if (auto* timeline = dioramaSceneTimeline.Get()) timeline->Stop();
    }
    auto* shake = Presentation::CameraShakeEffectController::OnMainCamera();
    auto* penalty = CameraPenaltyController::OnMainCamera();
    if (auto* explosion = explosionPrefab.Get())
        explosionInstance = engine::Instantiate(explosion, at, engine::Quaternion::identity);

    auto setDissolve = [penalty](float value) {
        if (penalty && penalty->HighTemperatureFxMaterial) penalty->HighTemperatureFxMaterial->SetFloat("_Dissolve", value);
    };
    if (penalty) {
        for (engine::GameObject* screen : {penalty->DownedVolume.Get(), penalty->LowTemperatureFx.Get(), penalty->LowOxygenFx.Get()})
            if (screen) screen->SetActive(false);
        for (Presentation::VisualIntensitySetter* volume : {penalty->LowTemperatureVolume.Get(), penalty->LowOxygenVolume.Get(), penalty->HighOxygenVolume.Get()})
            if (volume) volume->gameObject()->SetActive(false);
        penalty->SetManualControl(true);
        // Remembers that manual control was taken and from whom, so ReleasePenaltyScreens can hand
        // it back from the routine or from Cleanup.
        heldPenalty = penalty;
        if (auto* heat = penalty->HighTemperatureVolume.Get()) {
            heat->gameObject()->SetActive(true);
            heat->SetIntensity(0);
        }
        if (auto* fx = penalty->HighTemperatureFx.Get()) fx->SetActive(true);
        setDissolve(0.2f);
    }

    // Without an explosion there is nothing to time the shaking by.
    const float duration = std::max(explosionDuration, 0.0f);
    // With a duration of 0 the loop is skipped, so t never divides by zero and the routine goes
    // straight on to the diorama.
    float elapsed = 0;
    while (elapsed < duration) {
        // Leaving here skips the hand-back, the diorama event and its timeline. The heat screen
        // stays under manual control until Cleanup runs.
        if (!explosionInstance.IsAlive()) co_return;
        const float t = elapsed / duration;
        // A new brief shake starts each frame, which lets the strength follow the curve instead of
        // being fixed at the start.
        if (shake) shake->StartShake(kShakePerFrameSeconds, cameraShakeIntensity.Evaluate(t), 0);
        if (penalty) {
            if (auto* heat = penalty->HighTemperatureVolume.Get())
                heat->SetIntensity(cameraHeatIntensity.Evaluate(t) * penalty->HighTemperatureVolumeIntensity);
            // Falls evenly from 1.3 / 5 = 0.26 at t = 0 towards 0.3 / 5 = 0.06 as t nears 1.
            setDissolve((1.3f - t) / 5.0f);
        }
        co_yield nullptr;
        // Added after the yield, so the first pass runs at t = 0 and each later one counts the
        // frame that has just begun.
        elapsed += engine::Time::deltaTime();
    }
    // Comes before the diorama event, so the heat effect is already off when the second stage
    // begins.
    ReleasePenaltyScreens();

    if (auto* explosion = explosionInstance.Get()) engine::Object::Destroy(explosion);
    explosionInstance = nullptr;
    onDioramaTimelineStart.Invoke();
    if (auto* timeline = dioramaSceneTimeline.Get()) {
        timeline->Play();
        // Waits out the timeline's length instead of polling it, so stopping the timeline early
        // does not shorten the wait.
        co_yield engine::WaitForSeconds(static_cast<float>(timeline->duration()));
    }
}

// Empties the handle before using the pointer, which makes a second call do nothing. The routine
// and Cleanup can therefore both call it.
void ShipExplosionSequence::ReleasePenaltyScreens() {
    auto* penalty = heldPenalty.Get();
    heldPenalty = nullptr;
    if (!penalty) return;
    penalty->SetManualControl(false);
    if (auto* fx = penalty->HighTemperatureFx.Get()) fx->SetActive(false);
}

void ShipExplosionSequence::Cleanup() {
    // Cut short, the routine never reaches its own hand-back.
    ReleasePenaltyScreens();
    if (auto* explosion = explosionInstance.Get()) engine::Object::Destroy(explosion);
    if (auto* diorama = dioramaSceneInstance.Get()) engine::Object::Destroy(diorama);
    // With the handles emptied, a repeated Cleanup finds nothing left to destroy.
    explosionInstance = nullptr;
    dioramaSceneInstance = nullptr;
    dioramaSceneTimeline = nullptr;
}

void ShipExplosionSequence::Reflect(engine::FieldVisitor& v) {
    v("explosionPrefab", explosionPrefab);
    v("shipExplodeDioramaScenePrefab", shipExplodeDioramaScenePrefab);
    v("explosionDuration", explosionDuration);
    v("cameraShakeIntensity", cameraShakeIntensity);
    v("cameraHeatIntensity", cameraHeatIntensity);
    v("onSequenceStart", onSequenceStart);
    v("onDioramaTimelineStart", onDioramaTimelineStart);
}

void TimelineSetMonkey::Reflect(engine::FieldVisitor& v) { v("timelineDirector", timelineDirector); }

} // namespace Orvane::Stations

namespace Orvane::Networking::FSM {

void CameraShakeInterval::Reflect(engine::FieldVisitor& v) {
    v("triggerTime", triggerTime);
    v("shakeConfig", shakeConfig);
}

// Stores each flame's starting intensity, the base that Update scales and StopCountdown restores.
// The two lists share an index, so an empty material slot still takes an entry of 0, and materials
// added later have no base and are passed over by both loops.
void LandingCountdownSceneController::Awake() {
    shakeTriggered.assign(cameraShakeIntervals.size(), false);
    if (flameMaterials.empty()) return;
    originalIntensityValues.assign(flameMaterials.size(), 0.0f);
    for (std::size_t i = 0; i < flameMaterials.size(); ++i)
        if (flameMaterials[i]) originalIntensityValues[i] = flameMaterials[i]->GetFloat(kFlameIntensityProperty);
}

// Clearing the fired flags lets each shake go off again in a new run. A call during a countdown
// restarts it from now without raising onCountdownFinish. The start event comes last, so its
// listeners already see the countdown as active.
void LandingCountdownSceneController::StartCountdown(float duration) {
    countdownDuration = duration;
    countdownStartTime = engine::Time::time();
    isCountdownActive = true;
    shakeTriggered.assign(cameraShakeIntervals.size(), false);
    onCountdownStart.Invoke();
}

// The early return keeps onCountdownFinish to one call per run, whether time ran out or someone
// stopped it early. The flag drops first, so a finish listener that asks for progress or remaining
// time gets 0.
void LandingCountdownSceneController::StopCountdown() {
    if (!isCountdownActive) return;
    isCountdownActive = false;
    if (auto* roll = dutchAngleTrigger.Get()) roll->TriggerClearDutchAngle();
    if (auto* push = dynamicForceProcessor.Get()) push->_force = engine::Vector3{0, 0, 0};
    // Gravity goes to 1 and the push to zero whatever they were before the countdown; only the
    // flames return to remembered values.
    SetGravity(1.0f);
    for (std::size_t i = 0; i < flameMaterials.size() && i < originalIntensityValues.size(); ++i)
        if (flameMaterials[i]) flameMaterials[i]->SetFloat(kFlameIntensityProperty, originalIntensityValues[i]);
    onCountdownFinish.Invoke();
}

float LandingCountdownSceneController::Elapsed() const { return engine::Time::time() - countdownStartTime; }

// A result of 0 means either idle or just begun, so it cannot be used to tell whether a countdown
// has finished.
float LandingCountdownSceneController::GetNormalizedProgress() const {
    if (!isCountdownActive) return 0.0f;
    // A zero or negative duration is over at once rather than dividing by it.
    if (countdownDuration <= 0.0f) return 1.0f;
    // For a 10 second countdown, 4 seconds in gives 0.4, and a late frame at 12 seconds is held at
    // 1.
    return std::clamp(Elapsed() / countdownDuration, 0.0f, 1.0f);
}

float LandingCountdownSceneController::GetRemainingTime() const {
    if (!isCountdownActive) return 0.0f;
    return std::max(countdownDuration - Elapsed(), 0.0f);
}

// Reads what the processor holds now, not what the curve would give, so it also shows a value set
// from elsewhere.
engine::Vector3 LandingCountdownSceneController::GetDynamicForceValue() const {
    auto* push = dynamicForceProcessor.Get();
    return push ? push->_force : engine::Vector3{0, 0, 0};
}

// An empty manipulator field turns off the whole gravity effect, the player's multiplier included.
// Update calls this every frame, so a local player who appears partway through gets the current
// value on the next one.
void LandingCountdownSceneController::SetGravity(float multiplier) {
    auto* gravity = gravityManipulator.Get();
    if (!gravity) return;
    gravity->gravityMultiplier = multiplier;
    if (auto* local = ::Player::PlayerController::Local()) local->SetGlobalGravityMultiplier(multiplier);
}

void LandingCountdownSceneController::Update() {
    if (!isCountdownActive) return;
    const float elapsed = Elapsed();
    const float t = GetNormalizedProgress();
    if (auto* roll = dutchAngleTrigger.Get()) roll->SetAndApplyDutchAngle(dutchAngleCurve.Evaluate(t));
    if (auto* push = dynamicForceProcessor.Get()) push->_force = dynamicForceOffset * dynamicForceCurve.Evaluate(t);
    SetGravity(gravityCurve.Evaluate(t));
    // Scales the stored base, not the material's current value, which would compound from frame to
    // frame. A base of 2 with the curve at 0.5 gives 1 each time, not 1 and then 0.5.
    for (std::size_t i = 0; i < flameMaterials.size() && i < originalIntensityValues.size(); ++i)
        if (flameMaterials[i])
            flameMaterials[i]->SetFloat(kFlameIntensityProperty,
                                        flameIntensityCurve.Evaluate(t) * originalIntensityValues[i]);
    // Intervals added after creation get their fired flags here.
    shakeTriggered.resize(cameraShakeIntervals.size(), false);
    for (std::size_t i = 0; i < cameraShakeIntervals.size(); ++i) {
        const CameraShakeInterval& interval = cameraShakeIntervals[i];
        // triggerTime counts seconds from the start, unlike the curves, which take progress from 0
        // to 1. With a triggerTime of 3, a frame at 2.9 skips the interval and the next at 3.1
        // fires it.
        if (shakeTriggered[i] || interval.triggerTime > elapsed) continue;
        auto* config = interval.shakeConfig.Get();
        auto* shake = Presentation::CameraShakeEffectController::OnMainCamera();
        if (config && shake)
            shake->StartShake(config->ShakeTime, config->Intensity, transform()->position(), config->ImpactDistance,
                              config->Global, 0.0f);
        // Set even when the config or the camera's shake controller is absent, so a shake that
        // could not play is dropped rather than played late.
        shakeTriggered[i] = true;
    }
    // Checked last, so the final frame still applies the curves at 1 and fires the shakes that are
    // due before StopCountdown resets everything. A shake timed beyond that frame never plays.
    if (elapsed >= countdownDuration) StopCountdown();
}

void LandingCountdownSceneController::Reflect(engine::FieldVisitor& v) {
    v("dutchAngleTrigger", dutchAngleTrigger);
    v("dynamicForceProcessor", dynamicForceProcessor);
    v("gravityManipulator", gravityManipulator);
    v("flameMaterials", flameMaterials);
    v("dynamicForceOffset", dynamicForceOffset);
    v("dutchAngleCurve", dutchAngleCurve);
    v("dynamicForceCurve", dynamicForceCurve);
    v("gravityCurve", gravityCurve);
    v("flameIntensityCurve", flameIntensityCurve);
    v("cameraShakeIntervals", cameraShakeIntervals);
    v("onCountdownStart", onCountdownStart);
    v("onCountdownFinish", onCountdownFinish);
}

} // namespace Orvane::Networking::FSM

namespace Orvane::Stations {

void RegisterCinematicsTypes() {
    static std::once_flag once;
    // Repeated calls, even from several threads, register the types a single time.
    std::call_once(once, [] {
        // The first three are registered under an explicit Orvane::Ship name although the classes
        // live in Orvane::Stations, so the string must stay as it is if a class moves.
        engine::RegisterComponent<TimelineSequence>("Orvane::Ship::TimelineSequence");
        engine::RegisterComponent<TimelineSetMonkey>("Orvane::Ship::TimelineSetMonkey");
        engine::RegisterComponent<ShipExplosionSequence>("Orvane::Ship::ShipExplosionSequence");
        engine::RegisterComponent<Networking::FSM::LandingCountdownSceneController>();
    });
}

} // namespace Orvane::Stations
