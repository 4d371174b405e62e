#pragma once
// What a graphic hands to drawing: a tint colour (the selectable transitions fade it)
// and an alpha, on top of the graphic's own colour and the canvas groups' alpha.
#include "engine/math/Color.h"
#include "engine/core/Component.h"

namespace engine::ui {

class CanvasRenderer : public Component {
    ENGINE_COMPONENT(CanvasRenderer)
public:
    void Reflect(FieldVisitor& v) override;
    enum class FadeMode { All, RGB, Alpha };

    Color GetColor() const { return color_; }
    void SetColor(Color value) { color_ = value; }
    float GetAlpha() const { return color_.a; }
    void SetAlpha(float value) { color_.a = value; }
    // The product of the canvas groups' alphas above the object.
    float GetInheritedAlpha() const;
    bool cull = false;

    // Moves the colour to `target` over `duration` seconds (real time with
    // ignoreTimeScale); a zero duration or an inactive object sets it at once.
    void StartFade(Color target, float duration, bool ignoreTimeScale, FadeMode mode);
    void StopFade() { fading_ = false; }
    bool isFading() const { return fading_; }

    // One step of every running fade (the UI system runs it each frame).
    static void AdvanceFades();

private:
    void Apply(float fraction);
    Color color_ = Color::white;
    bool fading_ = false;
    Color fadeFrom_;
    Color fadeTo_;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    bool fadeUnscaled_ = true;
    FadeMode fadeMode_ = FadeMode::All;
};

} // namespace engine::ui
