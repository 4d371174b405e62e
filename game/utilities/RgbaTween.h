#pragma once
// Routine-driven colour tweens: fade the alpha, or recolour with or without the alpha,
// of sprite renderers, UI graphics (images, raw images, texts), materials and canvas groups, on
// Static::Host() with a ZRT curve (the step loop and outer routine of RectTweens.h).
//
// Every started tween is entered in a registry keyed by its target: a soft stop finishes
// the colour at the entry's target colour in SOFT_STOP_TIME with the Linear curve, a
// forced stop freezes it and removes the entry. Entries outlive their tweens and count in
// ActiveTweens until they are force-stopped. The registry is per world.
#include "engine/math/Color.h"
#include "engine/core/Routine.h"
#include "game/utilities/RoutineTween.h"

#include <cstdint>
#include <memory>

namespace engine {
class Object;
namespace render {
class Material;
class SpriteRenderer;
} // namespace render
namespace ui {
class CanvasGroup;
class Image;
class RawImage;
class TextComponent;
} // namespace ui
} // namespace engine

class RgbaTween {
public:
    using Ease = Vellora::ZRT::Ease;
    using EndAction = Orvane::Utilities::RoutineTween::EndAction;
    using Material = std::shared_ptr<engine::render::Material>;

    enum class FadeMode : std::int32_t { In = 0, Out = 1 };
    enum class TweenValues : std::int32_t {
        Coroutine = 0,
        OriginalColor = 1,
        TargetColor = 2,
        AnimationTime = 3,
        Interpolation = 4,
        EndAction = 5,
    };
    static constexpr float SOFT_STOP_TIME = 0.25f;

    // Towards alpha 1 (In) or 0 (Out). A missing target warns and starts nothing.
    static engine::Coroutine Fade(engine::render::SpriteRenderer* spriteRenderer, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Fade(engine::ui::Image* image, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Fade(engine::ui::RawImage* rawImage, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Fade(engine::ui::TextComponent* text, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Fade(const Material& material, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Fade(engine::ui::CanvasGroup* canvasGroup, FadeMode fadeMode, float fadeTime, Ease interpolation, EndAction endAction = {});

    // Red, green and blue towards the target; the current alpha is kept.
    static engine::Coroutine Recolor(engine::render::SpriteRenderer* spriteRenderer, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Recolor(engine::ui::Image* image, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Recolor(engine::ui::RawImage* rawImage, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Recolor(engine::ui::TextComponent* text, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Recolor(const Material& material, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine Recolor(engine::ui::CanvasGroup* canvasGroup, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});

    // All four components towards the target.
    static engine::Coroutine RecolorWithAlpha(engine::render::SpriteRenderer* spriteRenderer, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine RecolorWithAlpha(engine::ui::Image* image, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine RecolorWithAlpha(engine::ui::RawImage* rawImage, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine RecolorWithAlpha(engine::ui::TextComponent* text, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine RecolorWithAlpha(const Material& material, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});
    static engine::Coroutine RecolorWithAlpha(engine::ui::CanvasGroup* canvasGroup, engine::Color targetColor, float recolorTime, Ease interpolation, EndAction endAction = {});

    // The soft stop's handle, or unset (with a warning) when the target has no entry.
    static engine::Coroutine StopColorTween(engine::render::SpriteRenderer* spriteRenderer);
    static engine::Coroutine StopColorTween(engine::ui::Image* image);
    static engine::Coroutine StopColorTween(engine::ui::RawImage* rawImage);
    static engine::Coroutine StopColorTween(engine::ui::TextComponent* text);
    static engine::Coroutine StopColorTween(const Material& material);
    static engine::Coroutine StopColorTween(engine::ui::CanvasGroup* canvasGroup);
    static void ForcedStopColorTween(engine::render::SpriteRenderer* spriteRenderer);
    static void ForcedStopColorTween(engine::ui::Image* image);
    static void ForcedStopColorTween(engine::ui::RawImage* rawImage);
    static void ForcedStopColorTween(engine::ui::TextComponent* text);
    static void ForcedStopColorTween(const Material& material);
    static void ForcedStopColorTween(engine::ui::CanvasGroup* canvasGroup);

    static engine::Coroutine DoSoftStop(engine::Object* target);
    static engine::Coroutine DoSoftStop(const Material& material);
    static void DoForcedStop(engine::Object* target);
    static void DoForcedStop(const Material& material);

    static std::int32_t ActiveTweens();

    // How far `interpolatedColor` lies from `initialColor` towards `finalColor`, by
    // distances summed over the four channels; 0 when all three are equal.
    static float GetColorInterpolationStep(engine::Color initialColor, engine::Color finalColor, engine::Color interpolatedColor);
    // The mean over the channels of the clamped inverse lerp (0 for a channel where a = b).
    static float InverseLerpColor(engine::Color a, engine::Color b, engine::Color value);
};
