#pragma once
// Colour looks: an image cycling through the rainbow, and the colour-animation preset that
// the UI framework's image and text colour utilities play.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "framework/tweens/Ease.h"

namespace engine::ui {
class Image;
}

namespace Orvane::UI {

class RainbowImageAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(RainbowImageAnimator)
public:
    void Reflect(engine::FieldVisitor& v) override;
    float speed = 1;
    float saturation = 1;
    float value = 1;
    engine::Ref<engine::ui::Image> image;
    float hue = 0;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Orvane::UI

class UIColorSO : public engine::Asset {
    ENGINE_ASSET(UIColorSO)
public:
    enum class LoopType { None, StartToEnd, BackAndForth };
    void Reflect(engine::FieldVisitor& v) override;
    engine::Color Color = engine::Color::white;
    bool AlphaOnly = false;
    float Duration = 0;
    float StartDelay = 0;
    KestrumGames::Tweens::Ease Easing{};
    LoopType Looping = LoopType::None;
};
