/*
 * Makes tweens as shared objects and links the value kinds to the game object of their target. The
 * target serves only for that link: what to animate, the goal and the duration must still be set
 * on the result, as the TweenExtensions creators do.
 */
#include "framework/tweens/TweenUtils.h"

#include "framework/tweens/TweenManager.h"

namespace KestrumGames::Tweens {

std::shared_ptr<Tween> TweenUtils::CreateTween() { return std::make_shared<Tween>(); }

std::shared_ptr<Sequence> TweenUtils::CreateSequence() {
    auto sequence = std::make_shared<Sequence>();
    // Gives the sequence a step even if the caller adds none.
    sequence->InternalAppend(CreateTween());
    return sequence;
}

std::shared_ptr<TransformTween> TweenUtils::CreateTransformTween(engine::Transform* transform) {
    auto tween = std::make_shared<TransformTween>();
    // A null transform still yields a tween, with a null link.
    tween->InternalSetLink(transform ? transform->gameObject() : nullptr);
    return tween;
}

std::shared_ptr<RectTransformTween> TweenUtils::CreateRectTransformTween(engine::ui::RectTransform* rectTransform) {
    auto tween = std::make_shared<RectTransformTween>();
    tween->InternalSetLink(rectTransform ? rectTransform->gameObject() : nullptr);
    return tween;
}

std::shared_ptr<GraphicTween> TweenUtils::CreateGraphicTween(engine::ui::Graphic* graphic) {
    auto tween = std::make_shared<GraphicTween>();
    tween->InternalSetLink(graphic ? graphic->gameObject() : nullptr);
    return tween;
}

void TweenUtils::DelayedAction(TweenAction action, engine::Object* callingObject, float time) {
    if (auto* manager = TweenManager::Inst()) manager->DelayedAction(std::move(action), callingObject, time);
}

} // namespace KestrumGames::Tweens
