/*
 * Turns an image's hue round the colour wheel frame by frame, and exposes the settings of a
 * colour-animation asset.
 */
#include "game/frontend/ColorLooks.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace Orvane::UI {

void RainbowImageAnimator::Reflect(engine::FieldVisitor& v) {
    v("speed", speed);
    v("saturation", saturation);
    v("value", value);
}

void RainbowImageAnimator::Awake() {
    image = gameObject()->GetComponent<engine::ui::Image>();
    hue = 0;
}

void RainbowImageAnimator::Update() {
    // speed counts full turns per second, so 0.5 takes two seconds for one cycle.
    hue = std::fmod(hue + engine::Time::deltaTime() * speed, 1.0f);
    // fmod keeps the sign, so a negative speed can give -0.1, which becomes 0.9.
    if (hue < 0) hue += 1.0f;
    if (auto* shown = image.Get()) {
        engine::Color colour = engine::Color::HSVToRGB(hue, saturation, value, true);
        colour.a = 1;
        shown->SetColor(colour);
    }
}

} // namespace Orvane::UI

void UIColorSO::Reflect(engine::FieldVisitor& v) {
    v("Color", Color);
    v("AlphaOnly", AlphaOnly);
    v("Duration", Duration);
    v("StartDelay", StartDelay);
    v("Easing", Easing);
    v("Looping", Looping);
}
