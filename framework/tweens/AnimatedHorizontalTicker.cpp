/*
 * Moves both panels left by one equal step per frame, then wraps a panel that is a full width past
 * the origin.
 */
#include "framework/tweens/AnimatedHorizontalTicker.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"

namespace KestrumGames::Tweens {

void AnimatedHorizontalTicker::Reflect(engine::FieldVisitor& v) {
    v("rectTransform", rectTransform);
    v("rectTransform2", rectTransform2);
    v("speed", speed);
}

void AnimatedHorizontalTicker::Update() {
    auto* first = rectTransform.Get();
    auto* second = rectTransform2.Get();
    if (!first || !second) return;
    const engine::Vector2 step{speed * engine::Time::deltaTime(), 0.0f};
    first->SetAnchoredPosition(first->anchoredPosition() - step);
    second->SetAnchoredPosition(second->anchoredPosition() - step);
    // Placing it against the other panel, not at a fixed x, keeps the overshoot: with widths of
    // 100 and positions -101 and -1, the first goes to 99.
    if (first->anchoredPosition().x <= -first->rect().width) {
        engine::Vector2 p = first->anchoredPosition();
        p.x = second->anchoredPosition().x + second->rect().width;
        first->SetAnchoredPosition(p);
    }
    // Runs after the first check, so it measures from the first panel's position after any wrap.
    if (second->anchoredPosition().x <= -second->rect().width) {
        engine::Vector2 p = second->anchoredPosition();
        p.x = first->anchoredPosition().x + first->rect().width;
        second->SetAnchoredPosition(p);
    }
}

} // namespace KestrumGames::Tweens
