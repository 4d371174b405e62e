#pragma once
// The value rules of the transform kinds, shared by TransformTween and the rotation and
// scale kinds of RectTransformTween. Internal to the tween library.
#include "engine/core/Transform.h"
#include "framework/tweens/TransformTween.h"

namespace KestrumGames::Tweens::detail {

struct TransformValues {
    float startFloat = 0.0f, endFloat = 0.0f, byFloat = 0.0f;
    engine::Vector3 startVector3, endVector3, byVector3;
};

// Applies `kind` with the eased fraction f; Unset and unknown kinds apply nothing.
void ApplyTransformKind(engine::Transform& target, TransformTween::TransformType kind, float f,
                        const TransformValues& v);

} // namespace KestrumGames::Tweens::detail
