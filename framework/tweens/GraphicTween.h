#pragma once
// Animates a UI graphic's colour (all four channels) or its alpha alone (Fade keeps the
// graphic's current r, g, b at every step, so it follows another tween's colour). On an
// object without a graphic it applies nothing until its time ends.
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "framework/tweens/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KestrumGames::Tweens {

class GraphicTween : public Tween {
public:
    enum class TransformType : std::int32_t { Unset = 0, Color = 1, Fade = 2 };

    TransformType Transform() const { return transform; }
    void InternalSetTransform(TransformType kind) { transform = kind; }
    float DiffFloatValue() const { return endFloatValue - startFloatValue; }
    engine::Color DiffColorValue() const { return endColorValue - startColorValue; }

    std::shared_ptr<GraphicTween> To(float start, float end);
    std::shared_ptr<GraphicTween> To(std::function<float()> start, float end);
    std::shared_ptr<GraphicTween> To(engine::Color start, engine::Color end);
    std::shared_ptr<GraphicTween> To(std::function<engine::Color()> start, engine::Color end);

    void InternalSetLink(engine::GameObject* target) override;
    void DoWork(float t) override;

    engine::Ref<engine::ui::Graphic> linkGraphic;
    TransformType transform = TransformType::Unset;
    float startFloatValue = 0.0f;
    std::function<float()> startFloatGetter;
    bool hasStartFloatValue = true;
    float endFloatValue = 0.0f;
    engine::Color startColorValue;
    std::function<engine::Color()> startColorGetter;
    bool hasStartColorValue = true;
    engine::Color endColorValue;

private:
    std::shared_ptr<GraphicTween> Self() { return std::static_pointer_cast<GraphicTween>(shared_from_this()); }
};

} // namespace KestrumGames::Tweens
