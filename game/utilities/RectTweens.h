#pragma once
// Routine-driven tweens of a UI rect's anchored position and size and of the rotation
// of rects, transforms and rigid bodies, run on Static::Host(). Each start answers the
// handle of its routine (another routine can wait on it; stopping it on the host ends
// the tween without its end action) or an unset handle when it refuses to start. A
// missing target throws ArgumentNullException; a missing host InvalidOperationException.
#include "engine/math/Quaternion.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/utilities/RoutineTween.h"

#include <cstdint>

namespace engine::physics {
class Rigidbody;
}

namespace engine {
class Transform;
namespace ui {
class Image;
class RectTransform;
} // namespace ui
} // namespace engine

namespace Orvane::Utilities {

class RectPositionTween {
public:
    using Ease = Vellora::ZRT::Ease;
    // Refuses a rect with a layout element that does not ignore layout, or under a grid.
    static engine::Coroutine AnchoredMove(engine::ui::RectTransform* rectTransform, engine::Vector2 targetAnchoredPosition,
                                          float moveTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine AnchoredMove(engine::ui::Image* image, engine::Vector2 targetAnchoredPosition, float moveTime,
                                          Ease interpolation, RoutineTween::EndAction endAction = {});
};

class RectScaleTween {
public:
    using Ease = Vellora::ZRT::Ease;
    // Every resize refuses a rect with any layout element, or under a grid.
    static engine::Coroutine RectResize(engine::ui::RectTransform* rectTransform, engine::Vector2 targetDeltaSize,
                                        float resizeTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine RectResize(engine::ui::Image* image, engine::Vector2 targetDeltaSize, float resizeTime,
                                        Ease interpolation, RoutineTween::EndAction endAction = {});
    // Grows or shrinks keeping the aspect ratio, then takes the requested size at the end.
    static engine::Coroutine RectUniformResize(engine::ui::RectTransform* rectTransform, engine::Vector2 targetDeltaSize,
                                               float resizeTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine RectUniformResize(engine::ui::Image* image, engine::Vector2 targetDeltaSize, float resizeTime,
                                               Ease interpolation, RoutineTween::EndAction endAction = {});
    // Passes through squares when the aspect ratio crosses 1:1.
    static engine::Coroutine RectSquareResize(engine::ui::RectTransform* rectTransform, engine::Vector2 targetDeltaSize,
                                              float resizeTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine RectSquareResize(engine::ui::Image* image, engine::Vector2 targetDeltaSize, float resizeTime,
                                              Ease interpolation, RoutineTween::EndAction endAction = {});
    // Pulses `loops` times: grow, back, shrink, back, over `resizeTime` in all.
    static engine::Coroutine RectSinusoidalResize(engine::ui::RectTransform* rectTransform, float shrinkTarget,
                                                  float growTarget, std::int32_t loops, float resizeTime,
                                                  Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine RectSinusoidalResize(engine::ui::Image* image, float shrinkTarget, float growTarget,
                                                  std::int32_t loops, float resizeTime, Ease interpolation,
                                                  RoutineTween::EndAction endAction = {});

    // The square resize's step, not started.
    static engine::Routine SquareAspectRatioRectRescaleCoroutine(engine::ui::RectTransform* target,
                                                                 engine::Vector2 targetDeltaSize, float resizeTime,
                                                                 Ease ease);
    static bool HasSquareBetweenResize(engine::Vector2 originalSize, engine::Vector2 targetSize);

    // The plain resize's builder: the one-frame idle routine when already there.
    static engine::Routine RectRescale(engine::ui::RectTransform* target, engine::Vector2 size, float time, Ease ease);
};

class RotationTween {
public:
    using Ease = Vellora::ZRT::Ease;
    // Warns about a body that is not kinematic or uses gravity, and starts anyway.
    static engine::Coroutine Rotate(engine::physics::Rigidbody* rigidbody, engine::Quaternion targetRotation,
                                    float rotateTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    // World rotation; no checks. An absent target starts a tween that does nothing.
    static engine::Coroutine Rotate(engine::ui::RectTransform* rectTransform, engine::Quaternion targetRotation,
                                    float rotateTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine Rotate(engine::Transform* transform, engine::Quaternion targetRotation, float rotateTime,
                                    Ease interpolation, RoutineTween::EndAction endAction = {});
    static engine::Coroutine Rotate(engine::ui::Image* image, engine::Quaternion targetRotation, float rotateTime,
                                    Ease interpolation, RoutineTween::EndAction endAction = {});
    // World Euler angles blended per axis (no wrapping); refuses constrained rects.
    static engine::Coroutine EulerRotate(engine::ui::RectTransform* rectTransform, engine::Vector3 targetRotation,
                                         float rotateTime, Ease interpolation, RoutineTween::EndAction endAction = {});
    // The same without the checks.
    static engine::Coroutine Rotate(engine::ui::Image* image, engine::Vector3 targetRotation, float rotateTime,
                                    Ease interpolation, RoutineTween::EndAction endAction = {});
};

} // namespace Orvane::Utilities
