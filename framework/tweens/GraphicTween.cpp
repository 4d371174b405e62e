#include "framework/tweens/GraphicTween.h"

namespace KestrumGames::Tweens {

std::shared_ptr<GraphicTween> GraphicTween::To(float start, float end) {
    startFloatValue = start;
    hasStartFloatValue = true;
    endFloatValue = end;
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(std::function<float()> start, float end) {
    startFloatGetter = std::move(start);
    hasStartFloatValue = false;
    endFloatValue = end;
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(engine::Color start, engine::Color end) {
    startColorValue = start;
    hasStartColorValue = true;
    endColorValue = end;
    return Self();
}

std::shared_ptr<GraphicTween> GraphicTween::To(std::function<engine::Color()> start, engine::Color end) {
    startColorGetter = std::move(start);
    hasStartColorValue = false;
    endColorValue = end;
    return Self();
}

void GraphicTween::InternalSetLink(engine::GameObject* target) {
    Tween::InternalSetLink(target);
    linkGraphic = target ? target->GetComponent<engine::ui::Graphic>() : nullptr;
}

void GraphicTween::DoWork(float t) {
    if (!link.IsAlive() || !linkGraphic.IsAlive()) return;
    if (!hasStartFloatValue) {
        if (startFloatGetter) startFloatValue = startFloatGetter();
        hasStartFloatValue = true;
    }
    if (!hasStartColorValue) {
        if (startColorGetter) startColorValue = startColorGetter();
        hasStartColorValue = true;
    }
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
