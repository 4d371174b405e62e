/*
 * Builds one tween sequence from an authored list of steps. Both Play forms end in the same Build,
 * which records the element's pose, turns each step into a tween or an interval, and closes with a
 * callback that restores the pose and then reports the end. The rect argument decides which kind
 * of position is recorded and written back, and whether the sequence is linked to an object.
 */
#include "framework/ui/UIAnimationSequenceAsset.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenUtils.h"

namespace KestrumGames::UI::Common {

void UIAnimationSequenceAsset::AnimationStep::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Duration", Duration);
    v("Easing", Easing);
    v("Value", Value);
    v("WithPrevious", WithPrevious);
}

void UIAnimationSequenceAsset::Reflect(engine::FieldVisitor& v) {
    v("restoreTransforms", restoreTransforms);
    v("steps", steps);
}

std::shared_ptr<Tweens::Sequence> UIAnimationSequenceAsset::Play(engine::ui::RectTransform* rectTransform,
                                                                 Callback onFinished, bool overrideSequencePlay) {
    return Build(rectTransform ? rectTransform->transform() : nullptr, std::move(onFinished), overrideSequencePlay,
                 rectTransform);
}

std::shared_ptr<Tweens::Sequence> UIAnimationSequenceAsset::Play(engine::Transform* transform, Callback onFinished,
                                                                 bool overrideSequencePlay) {
    return Build(transform, std::move(onFinished), overrideSequencePlay, nullptr);
}

std::shared_ptr<Tweens::Sequence> UIAnimationSequenceAsset::Build(engine::Transform* element, Callback onFinished,
                                                                  bool overrideSequencePlay,
                                                                  engine::ui::RectTransform* rect) {
    using X = Tweens::TweenExtensions;
    using Type = AnimationStep::AnimType;
    // The pose is taken when the sequence is built, not when it starts. A caller that passes
    // overrideSequencePlay and moves the element before playing still gets this earlier pose back
    // at the end.
    const engine::Vector3 position =
        rect ? rect->anchoredPosition3D() : (element ? element->localPosition() : engine::Vector3{});
    const engine::Vector3 scale = element ? element->localScale() : engine::Vector3::one;
    const engine::Quaternion rotation = element ? element->localRotation() : engine::Quaternion::identity;
    auto s = Tweens::TweenUtils::CreateSequence();
    for (const auto& step : steps) {
        std::shared_ptr<Tweens::TransformTween> tween;
        switch (step.Type) {
        case Type::Translate: tween = X::TweenBlendableLocalMoveBy(element, step.Value, step.Duration); break;
        case Type::Scale: tween = X::TweenBlendableScaleBy(element, step.Value, step.Duration); break;
        case Type::Rotate: tween = X::TweenBlendableLocalRotateBy(element, step.Value, step.Duration); break;
        // An interval has no tween, so the step skips the easing and joining below; its Easing and
        // WithPrevious are not used.
        case Type::Delay: X::AppendInterval(s, step.Duration); continue;
        default:
            throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                      "Type");
        }
        X::SetEase(tween, step.Easing);
        // For example, a 0.5 s move, a 0.2 s delay and a 0.3 s scale with WithPrevious last 0.7 s
        // in all: the scale runs from 0 to 0.3 beside the move, not after the delay.
        if (step.WithPrevious)
            X::Join(s, tween, 0.0f);
        else
            X::Append(s, tween);
    }
    const bool restore = restoreTransforms;
    // The callback runs long after this method has returned, so it holds checked references and
    // skips the restore if the element is gone by then.
    engine::Ref<engine::Transform> elementRef(element);
    engine::Ref<engine::ui::RectTransform> rectRef(rect);
    // Kept apart from rectRef, which also tests false once the rect is destroyed; without it, an
    // anchored position could be written as a local one.
    const bool isRect = rect != nullptr;
    X::AppendCallback(s, [=] {
        if (restore && elementRef) {
            if (isRect && rectRef)
                rectRef->SetAnchoredPosition3D(position);
            else if (!isRect)
                elementRef->SetLocalPosition(position);
            elementRef->SetLocalScale(scale);
            elementRef->SetLocalRotation(rotation);
        }
        // Called after the restore, so the caller's code sees the element in its recorded pose,
        // and whatever it changes there is not overwritten.
        if (onFinished) onFinished();
    });
    if (rect) X::SetLink(s, rect->gameObject());
    if (!overrideSequencePlay) s->Play(true);
    return s;
}

} // namespace KestrumGames::UI::Common
