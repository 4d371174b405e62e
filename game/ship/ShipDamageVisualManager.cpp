/*
 * Start records the undamaged look, and FixedUpdate then samples the hull at intervals during
 * play. SampleDamage stores the result in damageLevel, which ShipShudder reads to pick a shake,
 * and starts SmoothUpdateDamage once the damage has risen far enough above lastDamageLevel. That
 * coroutine works on Look snapshots: current reads the live values, at computes the look for a
 * given damage, and apply writes one back. Fog and the two shader values are global render state,
 * not owned by this component, so ResetVisuals has to restore them on disable.
 */
#include "game/ship/ShipDamageVisualManager.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperties.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/presentation/CameraShake.h"
#include "game/session/GameManager.h"
#include "game/ship/ShipSystem.h"

#include <algorithm>

namespace Orvane::Ship {

using engine::Color;
using engine::render::RenderSettings;
using engine::render::Shader;

namespace {
const char* const kCrackDamage = "_CrackDamage";
const char* const kFlickerAmount = "_FlickerAmount";
} // namespace

// One snapshot of every blended quantity. Lerp and at fill it by position and several members are
// plain floats, so reordering members without changing both would still compile but swap values.
// The blend does not clamp; SmoothUpdateDamage keeps both fractions within 0 to 1.
struct ShipDamageVisualManager::Look {
    float aberration = 0, vignetteIntensity = 0;
    Color vignetteColor;
    float flicker = 0, cracks = 0;
    Color fogColor;
    float fogDensity = 0;

    static Look Lerp(const Look& a, const Look& b, float u) {
        return {engine::Mathf::LerpUnclamped(a.aberration, b.aberration, u),
                engine::Mathf::LerpUnclamped(a.vignetteIntensity, b.vignetteIntensity, u),
                Color::LerpUnclamped(a.vignetteColor, b.vignetteColor, u),
                engine::Mathf::LerpUnclamped(a.flicker, b.flicker, u),
                engine::Mathf::LerpUnclamped(a.cracks, b.cracks, u),
                Color::LerpUnclamped(a.fogColor, b.fogColor, u),
                engine::Mathf::LerpUnclamped(a.fogDensity, b.fogDensity, u)};
    }
};

// A missing manager, machine or active state gives false, since dynamic_cast of a null pointer
// yields null.
bool ShipDamageVisualManager::IsPlayStateActive() {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    return machine && dynamic_cast<Mission::PlayStateBehaviour*>(machine->ActiveState()) != nullptr;
}

// Has to run before the first blend, because at interpolates from the values recorded here.
// Flicker and cracks start from constants; the other quantities are read from the scene.
void ShipDamageVisualManager::Start() {
    Shader::SetGlobalFloat(kFlickerAmount, FlickerAtMin);
    Shader::SetGlobalFloat(kCrackDamage, CracksAtMin);
    if (auto* volume = postProcessVolume.Get()) {
        // The overrides belong to the profile, so profile_ holds on to it while the raw pointers
        // are in use.
        profile_ = volume->profile();
        if (profile_ && profile_->TryGet(chromaticAberration)) chromaticAberationAtMin = chromaticAberration->intensity.value;
        if (profile_ && profile_->TryGet(vignette)) {
            vignetteColorAtMin = vignette->color.value;
            vignetteIntensityAtMin = vignette->intensity.value;
        }
    }
    fogColorAtMin = RenderSettings::fogColor();
    fogDensityAtMin = RenderSettings::fogDensity();
    started_ = true;
}

void ShipDamageVisualManager::FixedUpdate() {
    if (!IsPlayStateActive()) return;
    // About one fixed step in a hundred, using the damageLevel of the last sample, which can be up
    // to SampleInterval old.
    if (engine::Random::value() > 0.99f) ShipShudder();
    elapsedTime += engine::Time::fixedDeltaTime();
    if (elapsedTime < SampleInterval) return;
    auto* ship = ShipSystem::Instance();
    // A health share of 0.4 gives damage 0.6; without a ship the hull counts as undamaged.
    SampleDamage(ship ? 1.0f - ship->GetShipHealthPercent() : 0.0f);
    elapsedTime = 0;
}

void ShipDamageVisualManager::SampleDamage(float damage) {
    damageLevel = damage;
    // Runs after damageLevel is set, so this one-in-four shudder already uses the new damage.
    if (engine::Random::value() > 0.75f) ShipShudder();
    // lastDamageLevel moves only when a blend starts, so slow damage adds up: after a blend at
    // 0.2, a sample of 0.28 does nothing, but a later 0.35 blends. Repairs never lower it.
    if (damageLevel > lastDamageLevel + 0.1f) {
        StartCoroutine(SmoothUpdateDamage(damageLevel));
        lastDamageLevel = damageLevel;
    }
}

// Tests run from the highest threshold down and are strict, so exactly 0.75 is a medium shake. The
// event fires even when no camera shaker is found.
void ShipDamageVisualManager::ShipShudder() {
    float duration = 0, intensity = 0;
    if (damageLevel > 0.75f) {
        OnLargeShake.Invoke();
        duration = 2, intensity = 0.5f;
    } else if (damageLevel > 0.5f) {
        OnMediumShake.Invoke();
        duration = 2, intensity = 0.1f;
    } else if (damageLevel > 0.3f) {
        OnSmallShake.Invoke();
        duration = 1, intensity = 0.05f;
    } else {
        return;
    }
    Presentation::CameraShakeEffectController* shaker = cameraShakeEffectController.Get();
    if (!shaker) shaker = Presentation::CameraShakeEffectController::OnMainCamera();
    if (shaker) shaker->StartShake(duration, intensity, 0);
}

ShipDamageVisualManager::Look ShipDamageVisualManager::current() const {
    Look look;
    // A missing override falls back to its recorded value only to fill the snapshot; apply skips
    // that override.
    look.aberration = chromaticAberration ? chromaticAberration->intensity.value : chromaticAberationAtMin;
    look.vignetteIntensity = vignette ? vignette->intensity.value : vignetteIntensityAtMin;
    look.vignetteColor = vignette ? vignette->color.value : vignetteColorAtMin;
    look.flicker = Shader::GetGlobalFloat(kFlickerAmount);
    look.cracks = Shader::GetGlobalFloat(kCrackDamage);
    look.fogColor = RenderSettings::fogColor();
    look.fogDensity = RenderSettings::fogDensity();
    return look;
}

// Cracks run downwards, from 3 when undamaged to a default of 0.7 at full damage. With the
// defaults, damage 0.4 gives flicker 0.2 and cracks 3 - 0.4 * 2.3 = 2.08.
ShipDamageVisualManager::Look ShipDamageVisualManager::at(float damage) const {
    Look none{chromaticAberationAtMin, vignetteIntensityAtMin, vignetteColorAtMin, FlickerAtMin, CracksAtMin,
              fogColorAtMin, fogDensityAtMin};
    Look full{chromaticAberationAtMax, vignetteIntensityAtMax, vignetteColorAtMax, flickerAtMax, cracksAtMax,
              fogColorAtMax, fogDensityAtMax};
    return Look::Lerp(none, full, damage);
}

void ShipDamageVisualManager::apply(const Look& look) {
    if (chromaticAberration) chromaticAberration->intensity.value = look.aberration;
    if (vignette) {
        vignette->intensity.value = look.vignetteIntensity;
        vignette->color.value = look.vignetteColor;
    }
    Shader::SetGlobalFloat(kFlickerAmount, look.flicker);
    Shader::SetGlobalFloat(kCrackDamage, look.cracks);
    RenderSettings::SetFogColor(look.fogColor);
    RenderSettings::SetFogDensity(look.fogDensity);
}

engine::Routine ShipDamageVisualManager::SmoothUpdateDamage(float target) {
    target = engine::Mathf::Clamp01(target);
    // Starting from the live values and not from the undamaged look lets a new blend carry on from
    // what is on screen without a jump.
    const Look start = current();
    const Look end = at(target);
    // The first frame applies the start values; a zero-length blend lands at once.
    for (float time = 0; time < transitionTime;) {
        apply(Look::Lerp(start, end, engine::Mathf::Clamp01(time / transitionTime)));
        time += engine::Time::deltaTime();
        co_yield nullptr;
    }
    // The loop ends without applying a fraction of 1, so this line makes the blend land exactly on
    // its target.
    apply(end);
}

void ShipDamageVisualManager::ResetVisuals() {
    if (chromaticAberration) chromaticAberration->intensity.value = chromaticAberationAtMin;
    if (vignette) {
        vignette->intensity.value = vignetteIntensityAtMin;
        vignette->color.value = vignetteColorAtMin;
    }
    RenderSettings::SetFogColor(fogColorAtMin);
    RenderSettings::SetFogDensity(fogDensityAtMin);
    Shader::SetGlobalFloat(kFlickerAmount, FlickerAtMin);
    Shader::SetGlobalFloat(kCrackDamage, CracksAtMin);
}

void ShipDamageVisualManager::OnDisable() {
    // Before its start there is no start-time look to put back.
    if (started_) ResetVisuals();
}

// Only the authored fields are listed; the undamaged values are left out because Start takes them
// from the scene.
void ShipDamageVisualManager::Reflect(engine::FieldVisitor& v) {
    v("transitionTime", transitionTime);
    v("cameraShakeEffectController", cameraShakeEffectController);
    v("postProcessVolume", postProcessVolume);
    v("chromaticAberationAtMax", chromaticAberationAtMax);
    v("vignetteIntensityAtMax", vignetteIntensityAtMax);
    v("vignetteColorAtMax", vignetteColorAtMax);
    v("fogColorAtMax", fogColorAtMax);
    v("fogDensityAtMax", fogDensityAtMax);
    v("cracksAtMax", cracksAtMax);
    v("flickerAtMax", flickerAtMax);
    v("OnSmallShake", OnSmallShake);
    v("OnMediumShake", OnMediumShake);
    v("OnLargeShake", OnLargeShake);
}

void ShipDamageVisualManager::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("ShipShudder", &ShipDamageVisualManager::ShipShudder);
    m("ResetVisuals", &ShipDamageVisualManager::ResetVisuals);
}

} // namespace Orvane::Ship
