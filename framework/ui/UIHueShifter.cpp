/*
 * Keeps a graphic's private material in step with two target values. Every route, whether Awake,
 * the per-frame check, the setters or the preview, ends in UpdateMaterial, which makes the copy if
 * needed, writes both values and records them as current. The isInitialized flag decides whether
 * the existing copy is reused or a new one is made.
 */
#include "framework/ui/UIHueShifter.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/Graphic.h"

namespace KestrumGames::UI::Common {

void UIHueShifter::Reflect(engine::FieldVisitor& v) {
    v("targetHueShiftDegrees", targetHueShiftDegrees);
    v("targetSaturation", targetSaturation);
}

void UIHueShifter::Awake() { UpdateMaterial(); }

void UIHueShifter::Update() {
    // Exact float comparison works here because the current values are plain copies of the
    // targets, so an unchanged target costs no material write.
    if (currentHueShift != targetHueShiftDegrees || currentSaturation != targetSaturation) UpdateMaterial();
}

void UIHueShifter::OnDestroy() {
    if (!material) return;
    // The graphic must not keep drawing with a material that is gone.
    auto* graphic = gameObject()->GetComponent<engine::ui::Graphic>();
    // The graphic is cleared only if it still shows our copy; a material someone else has set
    // since then stays. The comparison needs the pointer, so it comes before the reset.
    if (graphic && graphic->IsAlive() && graphic->material() == material) graphic->SetMaterial(nullptr);
    material.reset();
    isInitialized = false;
}

void UIHueShifter::SetHueShift(float degrees) {
    targetHueShiftDegrees = degrees;
    UpdateMaterial();
}

void UIHueShifter::SetSaturation(float saturation) {
    targetSaturation = saturation;
    UpdateMaterial();
}

void UIHueShifter::ShowPreview(bool value) {
    isShowingPreview = value;
    if (value)
        UpdateMaterial();
    else
        ResetEditorMaterial();
}

void UIHueShifter::InitializeMaterial() {
    if (isInitialized) return;
    auto* graphic = gameObject()->GetComponent<engine::ui::Graphic>();
    if (!graphic) return;
    auto source = graphic->material();
    // Writing to the source itself would recolour every other graphic that shares it.
    material = source ? std::make_shared<engine::render::Material>(*source) : std::make_shared<engine::render::Material>();
    material->name = "TEMP_" + material->name;
    graphic->SetMaterial(material);
    isInitialized = true;
}

void UIHueShifter::UpdateMaterial() {
    InitializeMaterial();
    if (material) {
        material->SetFloat(kHueShiftProperty, targetHueShiftDegrees);
        material->SetFloat(kSaturationProperty, targetSaturation);
    }
    currentHueShift = targetHueShiftDegrees;
    currentSaturation = targetSaturation;
}

void UIHueShifter::ResetEditorMaterial() {
    auto* graphic = gameObject()->GetComponent<engine::ui::Graphic>();
    if (!editorMaterial || !graphic || graphic->material() == editorMaterial) return;
    graphic->SetMaterial(editorMaterial);
    // Makes the next InitializeMaterial copy the material now on the graphic instead of returning
    // early with the old copy still in `material`.
    isInitialized = false;
}

} // namespace KestrumGames::UI::Common
