#pragma once
// An endless marquee: two panels side by side, each as wide as the visible strip, with
// anchors and pivot at their left edge, scroll left at `speed` anchored units per second
// of scaled time; a panel that has left the strip is put right behind the other.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace KestrumGames::Tweens {

class AnimatedHorizontalTicker : public engine::Behaviour {
    ENGINE_COMPONENT(AnimatedHorizontalTicker)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::RectTransform> rectTransform2;
    float speed = 1.0f;

protected:
    void Update() override;
};

} // namespace KestrumGames::Tweens
