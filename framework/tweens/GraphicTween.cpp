/*
 * Stores start and end values for a colour or an alpha and writes the blend to the linked graphic
 * at each step. The To overloads only fill the float or the colour group; the kind, set
 * separately, decides which group DoWork uses.
 */
#include "framework/tweens/GraphicTween.h"

#include "framework/tweens/ValueGroups.h"

namespace KestrumGames::Tweens {

std::shared_ptr<GraphicTween> GraphicTween::To(float start, float end) {
    detail::SetStartAndEnd(startFloatValue, hasStartFloatValue, endFloatValue, start, end);
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(std::function<float()> start, float end) {
    detail::SetGetterAndEnd(startFloatGetter, hasStartFloatValue, endFloatValue, std::move(start), end);
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(engine::Color start, engine::Color end) {
    detail::SetStartAndEnd(startColorValue, hasStartColorValue, endColorValue, start, end);
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(std::function<engine::Color()> start, engine::Color end) {
    detail::SetGetterAndEnd(startColorGetter, hasStartColorValue, endColorValue, std::move(start), end);
    return Self();
}

// The graphic is looked up once here, so DoWork does not search for the component at each step.
void GraphicTween::InternalSetLink(engine::GameObject* target) {
    Tween::InternalSetLink(target);
    linkGraphic = target ? target->GetComponent<engine::ui::Graphic>() : nullptr;
}

void GraphicTween::DoWork(float t) {
    if (!link.IsAlive() || !linkGraphic.IsAlive()) return;
    detail::ReadStart(startFloatValue, hasStartFloatValue, startFloatGetter);
    detail::ReadStart(startColorValue, hasStartColorValue, startColorGetter);
    // The eased fraction is not clamped, so a curve that overshoots carries the value past its
    // end: alpha 0 to 0.5 at f = 1.1 gives 0.55.
    const float f = EvaluateEase(t);
    auto& graphic = *linkGraphic;
    switch (transform) {
    case TransformType::Color: graphic.SetColor(startColorValue + (endColorValue - startColorValue) * f); break;
    case TransformType::Fade: {
        engine::Color c = graphic.color();
        c.a = startFloatValue + (endFloatValue - startFloatValue) * f;
        graphic.SetColor(c);
        break;
    }
    case TransformType::Unset: break;
    }
}

} // namespace KestrumGames::Tweens
