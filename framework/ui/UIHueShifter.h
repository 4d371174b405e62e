#pragma once
// Recolours one UI graphic by hue rotation and saturation through a private copy of its
// material ("TEMP_" + the material's name), so one art asset serves in several colours.
// The shader reads "_HueShift" (degrees) and "_Saturation" (1 = unchanged). Targets
// changed by code, animation or authoring are applied in the next frame; SetHueShift and
// SetSaturation apply at once. The private material goes with the component.
#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

#include <memory>

namespace KestrumGames::UI::Common {

class UIHueShifter : public engine::Behaviour {
    ENGINE_COMPONENT(UIHueShifter)
public:
    static constexpr const char* kHueShiftProperty = "_HueShift";
    static constexpr const char* kSaturationProperty = "_Saturation";

    void Reflect(engine::FieldVisitor& v) override;

    void SetHueShift(float degrees);
    void SetSaturation(float saturation);
    void ShowPreview(bool value);
    bool IsShowingPreview() const { return isShowingPreview; }
    // Makes the private copy once, then writes both targets to it.
    void UpdateMaterial();
    void InitializeMaterial();
    // Gives the graphic its editor material back; the next update makes a fresh copy.
    void ResetEditorMaterial();

    float targetHueShiftDegrees = 0.0f;
    float targetSaturation = 1.0f;
    bool isInitialized = false;
    std::shared_ptr<engine::render::Material> material;
    float currentHueShift = 0.0f;
    float currentSaturation = 0.0f;
    std::shared_ptr<engine::render::Material> editorMaterial;
    bool isShowingPreview = false;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace KestrumGames::UI::Common
