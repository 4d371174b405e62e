#pragma once
// Sets the scale factor of the root canvas on its object: a constant factor, a
// factor that maps a reference resolution onto the screen, or one that keeps
// physical sizes from the screen's DPI. Runs when enabled, each frame and at every
// canvas update.
#include "engine/math/Vector2.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Canvas;

class CanvasScaler : public UIBehaviour {
    ENGINE_COMPONENT(CanvasScaler)
public:
    void Reflect(FieldVisitor& v) override;
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit = 100.0f;
    // ConstantPixelSize.
    float scaleFactor = 1.0f;
    // ScaleWithScreenSize. A reference with a zero side leaves the factor as it is.
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, between blends them logarithmically.
    float matchWidthOrHeight = 0.0f;
    // ConstantPhysicalSize: one canvas unit is one `physicalUnit` on the display.
    Unit physicalUnit = Unit::Points;
    // Used when the screen reports no DPI.
    float fallbackScreenDPI = 96.0f;
    float defaultSpriteDPI = 96.0f;
    // World canvases.
    float dynamicPixelsPerUnit = 1.0f;

    // Applies the mode to the canvas now.
    void Handle();
    static void HandleAll();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { Handle(); }

private:
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
};

} // namespace engine::ui
