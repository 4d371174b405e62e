/*
 * Blends between stored start and end values and writes the result to the linked UI element. The
 * To overloads each fill one of three value groups (float, Vector3, Vector2) and leave the kind
 * alone; DoWork reads the group that the kind calls for. Anchored positions are written here,
 * while rotation and scale are handed to the code shared with TransformTween.
 */
#include "framework/tweens/RectTransformTween.h"

#include "framework/tweens/ValueGroups.h"

#include "framework/tweens/TransformKinds.h"

namespace KestrumGames::Tweens {

std::shared_ptr<RectTransformTween> RectTransformTween::To(float start, float end) {
    detail::SetStartAndEnd(startFloatValue, hasStartFloatValue, endFloatValue, start, end);
    return Self();
}

std::shared_ptr<RectTransformTween> RectTransformTween::To(std::function<float()> start, float end) {
    detail::SetGetterAndEnd(startFloatGetter, hasStartFloatValue, endFloatValue, std::move(start), end);
    return Self();
}

std::shared_ptr<RectTransformTween> RectTransformTween::To(engine::Vector3 start, engine::Vector3 end) {
    detail::SetStartAndEnd(startVector3Value, hasStartVector3Value, endVector3Value, start, end);
    return Self();
}

std::shared_ptr<RectTransformTween> RectTransformTween::To(std::function<engine::Vector3()> start,
                                                           engine::Vector3 end) {
    detail::SetGetterAndEnd(startVector3Getter, hasStartVector3Value, endVector3Value, std::move(start), end);
    return Self();
}

std::shared_ptr<RectTransformTween> RectTransformTween::To(engine::Vector2 start, engine::Vector2 end) {
    detail::SetStartAndEnd(startVector2Value, hasStartVector2Value, endVector2Value, start, end);
    return Self();
}

std::shared_ptr<RectTransformTween> RectTransformTween::To(std::function<engine::Vector2()> start,
                                                           engine::Vector2 end) {
    detail::SetGetterAndEnd(startVector2Getter, hasStartVector2Value, endVector2Value, std::move(start), end);
    return Self();
}

// Both views of the object are kept because DoWork needs both: the rect transform for anchored
// positions, the plain transform for rotation and scale. A null target clears them.
void RectTransformTween::InternalSetLink(engine::GameObject* target) {
    Tween::InternalSetLink(target);
    linkTransform = target ? target->transform() : nullptr;
    linkRectTransform = target ? engine::ui::RectTransform::Of(target) : nullptr;
}

void RectTransformTween::DoWork(float t) {
    if (!link.IsAlive() || !linkTransform.IsAlive() || !linkRectTransform.IsAlive()) return;
    detail::ReadStart(startFloatValue, hasStartFloatValue, startFloatGetter);
    detail::ReadStart(startVector3Value, hasStartVector3Value, startVector3Getter);
    detail::ReadStart(startVector2Value, hasStartVector2Value, startVector2Getter);
    // Computed after the starts are read and not clamped, so an overshooting curve carries the
    // value past its end.
    const float f = EvaluateEase(t);
    auto& rect = *linkRectTransform;
    switch (transform) {
    case TransformType::AnchorPos:
        rect.SetAnchoredPosition(startVector2Value + (endVector2Value - startVector2Value) * f);
        break;
    case TransformType::AnchorPosX:
    case TransformType::AnchorPosY: {
        // Reads the current position and replaces one axis (index 0 is x, 1 is y), so another
        // tween can drive the other axis at the same time.
        engine::Vector2 p = rect.anchoredPosition();
        p[transform == TransformType::AnchorPosX ? 0 : 1] = startFloatValue + (endFloatValue - startFloatValue) * f;
        rect.SetAnchoredPosition(p);
        break;
    }
    case TransformType::Unset: break;
    default: {
        // Rot … ScaleZ line up with the transform kinds Rot … ScaleZ.
        const int k = static_cast<int>(transform);
        // Drops a number outside the enumeration before it can be turned into a kind of the other
        // type.
        if (k < static_cast<int>(TransformType::Rot) || k > static_cast<int>(TransformType::ScaleZ)) break;
        // Converts by distance from Rot: LocalRotX is 9 here, 9 - 4 = 5, so it becomes the fifth
        // kind after TransformTween's Rot. Both enumerations must keep this stretch in the same
        // order.
        const auto kind = static_cast<TransformTween::TransformType>(
            k - static_cast<int>(TransformType::Rot) + static_cast<int>(TransformTween::TransformType::Rot));
        // The Vector2 pair is not passed on, as only AnchorPos uses it.
        detail::ApplyTransformKind(*linkTransform, kind, f,
                                   {startFloatValue, endFloatValue, 0.0f, startVector3Value, endVector3Value, {}});
        break;
    }
    }
}

} // namespace KestrumGames::Tweens
