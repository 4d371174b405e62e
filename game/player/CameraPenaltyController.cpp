/*
 * Turns vitals into screen effects and passes ship shakes on to the main camera. Start fetches the
 * dome materials, and Update first hooks the ship's shake event, then reads the local ape's vitals
 * and feeds them to UpdateFromVitals. That method writes the same volumes several times in one
 * pass, so its later steps override its earlier ones. The add and remove operations write to these
 * objects directly, and outside manual control the next vitals update can replace what they set.
 */
#include "game/player/CameraPenaltyController.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/VisualIntensitySetter.h"
#include "game/ship/ShipSystem.h"

#include <algorithm>

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A null object is skipped, so an effect that is not assigned simply does not show. The two
// overloads below resolve their reference and end up here.
void show(engine::GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}
void show(const engine::Ref<engine::GameObject>& object, bool visible) { show(object.Get(), visible); }
void show(const engine::Ref<Orvane::Presentation::VisualIntensitySetter>& volume, bool visible) {
    if (auto* v = volume.Get()) show(v->gameObject(), visible);
}
void setIntensity(const engine::Ref<Orvane::Presentation::VisualIntensitySetter>& volume, float value) {
    if (auto* v = volume.Get()) v->SetIntensity(value);
}
// The material is null when its dome was not assigned, and the dissolve is then skipped.
void setDissolve(const std::shared_ptr<engine::render::Material>& material, float value) {
    if (material) material->SetFloat("_Dissolve", value);
}

} // namespace

CameraPenaltyController* CameraPenaltyController::OnMainCamera() {
    engine::render::Camera* camera = engine::render::Camera::main();
    return camera ? camera->GetComponent<CameraPenaltyController>() : nullptr;
}

void CameraPenaltyController::Start() {
    // Each dome gets its own material instance, so the dissolve is this camera's alone.
    if (auto* dome = LowOxygenDome.Get()) LowOxygenMaterial = dome->material();
    if (auto* dome = LowTemperatureFxDome.Get()) LowTemperatureFxMaterial = dome->material();
    if (auto* dome = HighTemperatureFxDome.Get()) HighTemperatureFxMaterial = dome->material();
}

void CameraPenaltyController::OnDestroy() {
    // Unhooks only from a ship that still exists. Without this the ship's event would keep a
    // handler bound to a destroyed controller.
    if (auto* ship = shakeSource.Get()) ship->ShipShaken -= {this, &CameraPenaltyController::onShipShaken};
}

void CameraPenaltyController::Update() {
    // The ship is spawned after the camera wakes: listen once it exists.
    if (!shakeSource.IsAlive())
        if (auto* ship = Orvane::Ship::ShipSystem::Instance()) {
            // Setting shakeSource right after subscribing keeps the handler from being added again
            // every frame. If that ship dies, the reference stops being alive and the next ship is
            // hooked in the same way.
            ship->ShipShaken += {this, &CameraPenaltyController::onShipShaken};
            shakeSource = ship;
        }
    // Placed after the ship hookup, so shakes still arrive under manual control.
    if (ManualControl) return;
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    Orvane::Player::PlayerVitalsController* vitals = local ? local->VitalsController.Get() : nullptr;
    // Without usable vitals the effects stay as they were last set; they are not cleared.
    if (!vitals || !vitals->IsValid()) return;
    UpdateFromVitals(vitals->Oxygen.Get(), vitals->Temperature.Get(), vitals->Downed.Get(), vitals->Stamina.Get());
}

void CameraPenaltyController::onShipShaken(float duration, float intensity, bool, float delay) {
    // The shake goes to the main camera's shake controller whichever instance calls, so without
    // this test every controller hooked to the ship would start the same shake again. The event's
    // third argument is not used.
    if (OnMainCamera() == this) PerformCameraShake(duration, intensity, delay);
}

// Oxygen and temperature are signed around zero: negative selects the low effects, positive the
// high ones. The comparisons are strict, so a value exactly on the dead zone edge counts as
// neutral. Each branch also hides the opposite side, because the value can jump from one side to
// the other between two frames.
void CameraPenaltyController::UpdateFromVitals(float oxygen, float temperature, bool downed, float stamina) {
    // Oxygen.
    if (oxygen < -DeadZone) {
        show(HighOxygenVolume, false);
        show(LowOxygenVolume, true);
        show(LowOxygenFx, true);
        // The strength is not rescaled for the dead zone, so just past the default 0.1 the curves
        // are read at about 0.1, not at 0.
        const float t = clamp01(-oxygen);
        setIntensity(LowOxygenVolume, LowOxygenIntensityCurve.Evaluate(t));
        setDissolve(LowOxygenMaterial, LowOxygenDissolveCurve.Evaluate(t));
    } else if (oxygen > DeadZone) {
        show(LowOxygenVolume, false);
        show(LowOxygenFx, false);
        show(HighOxygenVolume, true);
        setIntensity(HighOxygenVolume, HighOxygenIntensityCurve.Evaluate(clamp01(oxygen)));
    } else {
        show(LowOxygenVolume, false);
        show(HighOxygenVolume, false);
        show(LowOxygenFx, false);
    }
    // Temperature.
    if (temperature < -DeadZone) {
        show(HighTemperatureVolume, false);
        show(HighTemperatureFx, false);
        show(LowTemperatureVolume, true);
        show(LowTemperatureFx, true);
        // With the default settings a temperature of -0.5 gives t = 0.5, and the linear dissolve
        // from 1.3 to 0.3 yields 0.8. The intensity curve's value is further scaled by
        // LowTemperatureVolumeIntensity.
        const float t = clamp01(-temperature);
        setIntensity(LowTemperatureVolume, LowTemperatureIntensityCurve.Evaluate(t) * LowTemperatureVolumeIntensity);
        setDissolve(LowTemperatureFxMaterial, LowTemperatureDissolveCurve.Evaluate(t));
    } else if (temperature > DeadZone) {
        show(LowTemperatureVolume, false);
        show(LowTemperatureFx, false);
        show(HighTemperatureVolume, true);
        show(HighTemperatureFx, true);
        const float t = clamp01(temperature);
        setIntensity(HighTemperatureVolume, HighTemperatureIntensityCurve.Evaluate(t) * HighTemperatureVolumeIntensity);
        setDissolve(HighTemperatureFxMaterial, HighTemperatureDissolveCurve.Evaluate(t));
    } else {
        show(LowTemperatureVolume, false);
        show(LowTemperatureFx, false);
        show(HighTemperatureVolume, false);
        show(HighTemperatureFx, false);
    }
    // Downed.
    if (downed) {
        // Has to run after the oxygen and temperature branches, since it hides what they may just
        // have shown. LowOxygenFx is not touched here because the stamina step below sets it in
        // both of its branches.
        show(LowTemperatureVolume, false);
        show(LowTemperatureFx, false);
        show(HighTemperatureVolume, false);
        show(HighTemperatureFx, false);
        show(LowOxygenVolume, false);
        show(HighOxygenVolume, false);
    }
    // Stands outside the branch so that the volume is also hidden again once the ape is no longer
    // downed.
    show(DownedVolume, downed);
    // Stamina decides the low-oxygen volume and dome last.
    if (stamina < 1) {
        show(LowOxygenVolume, true);
        show(LowOxygenFx, true);
        // Missing stamina drives the strength: stamina 0.75 gives t = 0.25, and the default
        // dissolve from 0.55 to 0.05 yields 0.425. This replaces the values the oxygen branch
        // wrote, and it applies to a downed ape too.
        const float t = clamp01(1 - stamina);
        setIntensity(LowOxygenVolume, LowOxygenIntensityCurve.Evaluate(t));
        setDissolve(LowOxygenMaterial, LowOxygenDissolveCurve.Evaluate(t));
    } else {
        show(LowOxygenVolume, false);
        show(LowOxygenFx, false);
    }
}

void CameraPenaltyController::SetCameraEffectsEnabled(bool shouldEnableEffects) {
    // Only the parent object is switched. Update goes on writing the single volumes in the
    // meantime, so their own states are current when the parent is enabled again.
    show(ParentOfAllEffectVolumes, shouldEnableEffects);
}

void CameraPenaltyController::PerformCameraShake(float duration, float intensity, float delay) {
    // Looked up on every call, so a change of main camera needs no extra handling here.
    Orvane::Presentation::CameraShakeEffectController* shake = Orvane::Presentation::CameraShakeEffectController::OnMainCamera();
    if (!shake) {
        engine::Debug::LogWarning("CameraShakeController not found on main camera.", this);
        return;
    }
    shake->StartShake(duration, intensity, delay);
}

// Reads the curve at 1, its full-strength end. Outside manual control the next vitals update
// decides this volume again, so the setting lasts only while ManualControl is on or no valid
// vitals exist.
void CameraPenaltyController::OnLowOxygenAdd() {
    show(LowOxygenVolume, true);
    setIntensity(LowOxygenVolume, LowOxygenIntensityCurve.Evaluate(1));
}
void CameraPenaltyController::OnLowOxygenRemove() { show(LowOxygenVolume, false); }
void CameraPenaltyController::OnHighOxygenAdd() {
    show(HighOxygenVolume, true);
    setIntensity(HighOxygenVolume, HighOxygenIntensityCurve.Evaluate(1));
}
void CameraPenaltyController::OnHighOxygenRemove() { show(HighOxygenVolume, false); }
// UpdateFromVitals does not touch the sickness volumes, so they stay on until the matching remove,
// with or without manual control.
void CameraPenaltyController::OnSicknessLowOxygenAdd() { show(SicknessLowOxygenVolume, true); }
void CameraPenaltyController::OnSicknessLowOxygenRemove() { show(SicknessLowOxygenVolume, false); }
void CameraPenaltyController::OnSicknessHighOxygenAdd() { show(SicknessHighOxygenVolume, true); }
void CameraPenaltyController::OnSicknessHighOxygenRemove() { show(SicknessHighOxygenVolume, false); }
void CameraPenaltyController::OnDownedAdd() {
    show(DownedVolume, true);
    setIntensity(LowOxygenVolume, LowOxygenIntensityCurve.Evaluate(1));
}
void CameraPenaltyController::OnDownedRemove() { show(DownedVolume, false); }

// shakeSource is left out because Update finds the ship at run time.
void CameraPenaltyController::Reflect(engine::FieldVisitor& v) {
    v("ParentOfAllEffectVolumes", ParentOfAllEffectVolumes);
    v("DownedVolume", DownedVolume);
    v("LowOxygenVolume", LowOxygenVolume);
    v("LowOxygenFx", LowOxygenFx);
    v("LowOxygenDome", LowOxygenDome);
    v("LowOxygenMaterial", LowOxygenMaterial);
    v("HighOxygenVolume", HighOxygenVolume);
    v("LowTemperatureVolume", LowTemperatureVolume);
    v("LowTemperatureVolumeIntensity", LowTemperatureVolumeIntensity);
    v("LowTemperatureFx", LowTemperatureFx);
    v("LowTemperatureFxDome", LowTemperatureFxDome);
    v("LowTemperatureFxMaterial", LowTemperatureFxMaterial);
    v("HighTemperatureVolume", HighTemperatureVolume);
    v("HighTemperatureVolumeIntensity", HighTemperatureVolumeIntensity);
    v("HighTemperatureFx", HighTemperatureFx);
    v("HighTemperatureFxDome", HighTemperatureFxDome);
    v("HighTemperatureFxMaterial", HighTemperatureFxMaterial);
    v("SicknessLowOxygenVolume", SicknessLowOxygenVolume);
    v("SicknessHighOxygenVolume", SicknessHighOxygenVolume);
    v("LowOxygenIntensityCurve", LowOxygenIntensityCurve);
    v("HighOxygenIntensityCurve", HighOxygenIntensityCurve);
    v("LowTemperatureIntensityCurve", LowTemperatureIntensityCurve);
    v("HighTemperatureIntensityCurve", HighTemperatureIntensityCurve);
    v("LowOxygenDissolveCurve", LowOxygenDissolveCurve);
    v("LowTemperatureDissolveCurve", LowTemperatureDissolveCurve);
    v("HighTemperatureDissolveCurve", HighTemperatureDissolveCurve);
    v("DeadZone", DeadZone);
    v("ManualControl", ManualControl);
}
