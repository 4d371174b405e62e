/*
 * Starts coroutines that move, resize or rotate UI rects, transforms and rigid bodies over time.
 * The public methods check their target, then most pass a builder to Start, which wraps it with
 * RoutineTween::Outer and runs it on the shared host. A builder answers either a StepLoop routine,
 * made of a getter, a setter and a blend, or nothing when there is nothing to animate. The
 * sinusoidal resize goes to the host directly and handles its own end action. Targets can be
 * destroyed between frames, so the routines hold them as Ref handles and test them between stages.
 */
#include "game/utilities/RectTweens.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "game/utilities/VectorExtensions.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::Coroutine;
using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;
using Orvane::Utilities::RoutineTween::EndAction;
using Vellora::ZRT::Ease;

namespace Orvane::Utilities {

namespace {

bool Alive(const engine::Object* object) { return object && object->IsAlive(); }

// Compares the squared distance with a squared tolerance, which spares the square root.
bool Same(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < RoutineTween::kSquaredTolerance; }

// Compares the components exactly. A quaternion and its negation are the same rotation but count
// as different here.
bool ExactlySame(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

template <class T>
T* Required(T* target, const char* name) {
    // Raised in the caller's own call, before any coroutine exists; `name` tells which argument
    // was at fault.
    if (!Alive(target)) throw engine::ArgumentNullException("Value cannot be null.", name);
    return target;
}

// Checks the image before asking for its rect, so the exception names "image" and not the rect of
// the overload called next.
RectTransform* RectOf(engine::ui::Image* image) { return Required(image, "image")->rectTransform(); }

// Logs and answers true when the rect may not be driven by a tween of this kind.
bool Constrained(RectTransform* rect, const char* verb, bool ignoringElementIsFree) {
    // The bold tag opened here is closed by each message below.
    const std::string name = "<b>" + rect->gameObject()->name();
    // With ignoringElementIsFree set, a LayoutElement that ignores its layout does not block the
    // tween; otherwise having the component is enough. Only AnchoredMove sets it.
    if (auto* element = rect->gameObject()->GetComponent<engine::ui::LayoutElement>();
        element && !(ignoringElementIsFree && element->ignoreLayout())) {
        engine::Debug::LogError(name + "</b> it's a LayoutElement. We can't " + verb + " a constrained element", rect);
        return true;
    }
    // Tested even when the element ignores its layout, so a grid above still refuses the tween.
    if (rect->gameObject()->GetComponentInParent<engine::ui::GridLayoutGroup>(true)) {
        engine::Debug::LogError(name + "</b> it's a child of a GridLayout. We can't " + verb + " a constrained element", rect);
        return true;
    }
    return false;
}

// Outer receives the builder and not a finished routine, so the checks for a dead target or a
// value already reached belong to the builder and take place when it is called.
Coroutine Start(std::function<std::optional<Routine>()> build, EndAction endAction, engine::Object* target) {
    return RoutineTween::StartOnHost(RoutineTween::Outer(std::move(build), std::move(endAction), Ref<engine::Object>(target)));
}

// Position -----------------------------------------------------------------------------

Routine RelocateAnchoredRectCoroutine(RectTransform* rect, Vector2 position, float time, Ease ease) {
    // The lambdas outlive this call and so capture the handle. They dereference it untested, which
    // is why StepLoop is also given the rect as the object whose life it depends on.
    Ref<RectTransform> target(rect);
    return RoutineTween::StepLoop(
        Ref<engine::Object>(rect), position, time, ease, [target] { return target.Get()->anchoredPosition(); },
        [target](Vector2 v) { target.Get()->SetAnchoredPosition(v); }, RoutineTween::NoFirst{}, RoutineTween::NoLast{},
        RoutineTween::LinearBlend{});
}

// An empty result means there is nothing to animate: the rect is gone, or it already lies within
// the tolerance of the target, which is also logged.
std::optional<Routine> RelocateAnchoredRect(RectTransform* rect, Vector2 position, float time, Ease ease) {
    if (!Alive(rect)) return std::nullopt;
    if (Same(rect->anchoredPosition(), position)) {
        engine::Debug::LogWarning("Component is already in the anchored position <b>" + position.ToString() + "</b>.", rect);
        return std::nullopt;
    }
    return RelocateAnchoredRectCoroutine(rect, position, time, ease);
}

// Size ---------------------------------------------------------------------------------

Routine RectRescaleCoroutine(RectTransform* rect, Vector2 size, float time, Ease ease) {
    Ref<RectTransform> target(rect);
    // Runs on the start and end values. When they are practically equal it puts the progress at
    // its end, so that a stage without distance does not use up its time.
    auto first = [](const Vector2& start, Vector2& end, float& progress) {
        if (ExtensionVectors::FastTheSame(start, end, 0.01f)) progress = 1.0f;
    };
    return RoutineTween::StepLoop(
        Ref<engine::Object>(rect), size, time, ease, [target] { return target.Get()->sizeDelta(); },
        [target](Vector2 v) { target.Get()->SetSizeDelta(v); }, first, RoutineTween::NoLast{}, RoutineTween::LinearBlend{});
}

// Not a pure test: answering true also logs the warning, so callers simply leave.
bool AlreadySized(RectTransform* rect, Vector2 size) {
    if (!Same(rect->sizeDelta(), size)) return false;
    engine::Debug::LogWarning("Component already has the delta size <b>" + size.ToString() + "</b>.", rect);
    return true;
}

Routine RectUniformRescaleCoroutine(RectTransform* rect, Vector2 size, float time, Ease ease) {
    Ref<RectTransform> target(rect);
    // Replaces the end value with the start size scaled by one factor, so that the aspect ratio
    // holds during the tween. The smaller factor is used, which keeps the rect inside the target:
    // from 100x50 to 200x200 the factors are 2 and 4, and the tween ends at 200x100.
    auto first = [size](const Vector2& o, Vector2& end, float&) {
        const float sx = size.x / o.x;
        const float sy = size.y / o.y;
        const float s = sx < sy ? sx : sy;
        engine::Debug::Log("X: " + engine::ToString(sx));
        engine::Debug::Log("Y: " + engine::ToString(sy));
        engine::Debug::Log("Scale: " + engine::ToString(s));
        // A start side of zero can make the factor infinite or not a number, and a target side of
        // zero can make it zero. isnormal rejects these, and the tween then heads straight for the
        // requested size.
        end = std::isnormal(s) ? o * s : size;
    };
    // Sets the exact target at the end. If the aspect ratios differ this is a visible jump, in the
    // example above from 200x100 to 200x200.
    auto last = [target, size] { target.Get()->SetSizeDelta(size); };
    return RoutineTween::StepLoop(
        Ref<engine::Object>(rect), size, time, ease, [target] { return target.Get()->sizeDelta(); },
        [target](Vector2 v) { target.Get()->SetSizeDelta(v); }, first, last, RoutineTween::LinearBlend{});
}

std::optional<Routine> RectUniformRescale(RectTransform* rect, Vector2 size, float time, Ease ease) {
    if (!Alive(rect)) return std::nullopt;
    const Vector2 current = rect->sizeDelta();
    if (AlreadySized(rect, size)) return std::nullopt;
    const float currentRatio = current.x / current.y;
    const float targetRatio = size.x / size.y;
    // The ratios are compared exactly, and a difference only warns; the tween is still built. A
    // 0x0 size has no ratio (not a number), which also counts as different.
    if (currentRatio != targetRatio) {
        engine::Debug::LogWarning("Original aspect ratio <b>" + engine::ToString(currentRatio) +
                                      "</b> is different from target aspec ratio <b>" + engine::ToString(targetRatio) + "</b>.",
                                  rect);
    }
    return RectUniformRescaleCoroutine(rect, size, time, ease);
}

std::optional<Routine> RectSquareRescale(RectTransform* rect, Vector2 size, float time, Ease ease) {
    if (!Alive(rect)) return std::nullopt;
    if (AlreadySized(rect, size)) return std::nullopt;
    // The already-sized test is made above because the public coroutine called here does not make
    // it.
    return RectScaleTween::SquareAspectRatioRectRescaleCoroutine(rect, size, time, ease);
}

// Resizes by way of a square: first to a square of side a, then to one of side b, then to the
// target t. From 100x50 to 200x300, a is 100 and b is 200. Takes a handle by value because the
// coroutine goes on over many frames, during which the rect may be destroyed.
Routine SquareSteps(Ref<RectTransform> target, Vector2 t, float T, Ease ease) {
    T = RoutineTween::NonNegative(T);
    RectTransform* rect = target.Get();
    if (!rect) co_return;
    const Vector2 o = rect->sizeDelta();
    // Without a 1:1 crossing a single plain rescale does the job. This is the only branch that
    // uses `ease`; the three stages below are linear.
    if (!RectScaleTween::HasSquareBetweenResize(o, t)) {
        engine::Debug::LogWarning("Si no cruza 1:1", rect);
        co_yield RectRescaleCoroutine(rect, t, T, ease);
        co_return;
    }
    float a;
    if (o.x < t.x && o.y < t.y) {
        // Both sides grow: the larger start side is the first square, so neither side has to
        // shrink to reach it.
        a = std::max(o.x, o.y);
    } else if (o.x >= t.x && o.y >= t.y) {
        // Neither side grows: the smaller start side is the first square, so neither side has to
        // expand to reach it.
        a = std::min(o.x, o.y);
    } else {
        engine::Debug::LogWarning("Different Resize Direction", rect);
        // The sides do not move the same way. With a as the smaller target side neither test below
        // can hold, so b becomes equal to a and the middle stage covers no distance.
        a = std::min(t.x, t.y);
    }
    float b;
    if (a < t.x && a < t.y) {
        // Growing stops at the smaller target side, so the square does not overshoot the other
        // one.
        b = std::min(t.x, t.y);
    } else if (a > t.x && a > t.y) {
        // Shrinking stops at the larger target side, so the square does not fall below it.
        b = std::max(t.x, t.y);
    } else {
        engine::Debug::LogError("Non desired case: Shrinks before expand. Apply a non square solution", rect);
        b = std::min(t.x, t.y);
    }
    // Distance of each stage, summed over both sides; the middle one counts twice because both
    // sides travel from a to b. From 100x50 to 200x300 these are 50, 200 and 100.
    const float d1 = std::abs(a - o.x) + std::abs(a - o.y);
    const float d2 = 2 * std::abs(b - a);
    const float d3 = std::abs(t.x - b) + std::abs(t.y - b);
    const float D = d1 + d2 + d3;
    // Time is shared out by distance, which keeps the speed even over the stages. With the
    // distances above and T = 3.5 the stages get 0.5, 2 and 1. The test avoids dividing by zero
    // when nothing has to move.
    const float T1 = D > 0 ? d1 / D * T : 0.0f;
    const float T2 = D > 0 ? d2 / D * T : 0.0f;
    // Taken as the remainder, so rounding in the first two shares does not change the total.
    const float T3 = T - T1 - T2;
    if (!target) co_return;
    co_yield RectRescaleCoroutine(target.Get(), Vector2(a, a), T1, Ease::Linear);
    // The rect may have been destroyed while the previous stage ran, and the next one needs a live
    // pointer.
    if (!target) co_return;
    co_yield RectRescaleCoroutine(target.Get(), Vector2(b, b), T2, Ease::Linear);
    if (!target) co_return;
    co_yield RectRescaleCoroutine(target.Get(), t, T3, Ease::Linear);
}

// Plays `loops` rounds of grow, return, shrink, return. Needs loops of at least 1, since the time
// is divided by it; RectSinusoidalResize sees to that.
Routine SinusoidalSteps(Ref<RectTransform> target, float shrinkTarget, float growTarget, std::int32_t loops,
                        float resizeTime, Ease ease, EndAction endAction) {
    if (!target) co_return;
    // Read once, before the first round. All the sizes derive from it, so repeated rounds do not
    // drift.
    const Vector2 o = target.Get()->sizeDelta();
    const Vector2 sizes[] = {o * growTarget, o, o * shrinkTarget, o};
    // Four legs a round share the total time: 4 seconds over 2 loops gives eight legs of 0.5.
    const float quarter = resizeTime * 0.25f / static_cast<float>(loops);
    for (std::int32_t i = 0; i < loops; ++i) {
        for (const Vector2& size : sizes) {
            if (!target) co_return;
            co_yield RectScaleTween::RectRescale(target.Get(), size, quarter, ease);
        }
    }
    // This routine does not pass through Outer, so it calls the end action itself, and only if the
    // rect is still there.
    if (target && endAction) endAction();
}

// Rotation -----------------------------------------------------------------------------

struct RotationAccess {
    // Lets one set of routines turn either a rigid body or a transform. isBody selects the handle
    // in use; the other stays empty.
    Ref<engine::physics::Rigidbody> body;
    Ref<engine::Transform> transform;
    bool isBody = false;

    // The handle to watch, empty once the selected target is gone. Get and Set dereference without
    // a test, so callers look at this first.
    Ref<engine::Object> Liveness() const {
        return isBody ? Ref<engine::Object>(body.Get()) : Ref<engine::Object>(transform.Get());
    }
    Quaternion Get() const {
        if (isBody) return body.Get()->rotation();
        return transform.Get()->rotation();
    }
    void Set(Quaternion q) const {
        if (isBody) {
            // A body is turned through its own rotation call and not through its transform.
            body.Get()->MoveRotation(q);
        } else {
            transform.Get()->SetRotation(q);
        }
    }
};

// Logs target and current rotation in both notations, since callers compare in one or the other.
void AlreadyRotated(Vector3 targetEuler, Quaternion target, Quaternion current, engine::Object* context) {
    engine::Debug::LogWarning("Component is already in the target rotation: \n- Euler: <b>" + targetEuler.ToString() +
                                  "</b> \n- Quaternion: <b>" + target.ToString() + "</b>.",
                              context);
    engine::Debug::LogWarning("Component rotation: \n- Euler: <b>" + current.eulerAngles().ToString() +
                                  "</b> \n- Quaternion: <b>" + current.ToString() + "</b>.",
                              context);
}

// Blends quaternions. An empty result means the target is gone or already has exactly this
// rotation.
std::optional<Routine> Spin(RotationAccess access, Quaternion rotation, float time, Ease ease) {
    Ref<engine::Object> live = access.Liveness();
    if (!live) return std::nullopt;
    const Quaternion current = access.Get();
    if (ExactlySame(current, rotation)) {
        AlreadyRotated(rotation.eulerAngles(), rotation, current, live.Get());
        return std::nullopt;
    }
    // The blend is unclamped so that curves which overshoot, such as the back and elastic ones,
    // can swing past the target.
    return RoutineTween::StepLoop(
        live, rotation, time, ease, [access] { return access.Get(); }, [access](Quaternion q) { access.Set(q); },
        RoutineTween::NoFirst{}, RoutineTween::NoLast{},
        [](Quaternion a, Quaternion b, float e) { return Quaternion::LerpUnclamped(a, b, e); });
}

// Blends the three angles as plain numbers, unlike Spin. From 0 to 360 about an axis is thus a
// full turn, and from 350 to 10 runs back through 180 instead of taking the short way.
std::optional<Routine> EulerSpin(RotationAccess access, Vector3 euler, float time, Ease ease) {
    Ref<engine::Object> live = access.Liveness();
    if (!live) return std::nullopt;
    const Vector3 current = access.Get().eulerAngles();
    // The angles are compared exactly and as numbers, so 0 and 360 count as different.
    if (current.x == euler.x && current.y == euler.y && current.z == euler.z) {
        AlreadyRotated(euler, Quaternion::Euler(euler), Quaternion::Euler(current), live.Get());
        return std::nullopt;
    }
    return RoutineTween::StepLoop(
        live, euler, time, ease, [access] { return access.Get().eulerAngles(); },
        [access](Vector3 v) { access.Set(Quaternion::Euler(v)); }, RoutineTween::NoFirst{}, RoutineTween::NoLast{},
        RoutineTween::LinearBlend{});
}

Coroutine StartRotate(RotationAccess access, Quaternion rotation, float time, Ease ease, EndAction endAction) {
    Ref<engine::Object> live = access.Liveness();
    // The builder copies the access with its handles. For a missing target the handle is empty and
    // Spin answers nothing, so no exception is raised.
    return Start([=] { return Spin(access, rotation, time, ease); }, std::move(endAction), live.Get());
}

Coroutine StartEulerRotate(RotationAccess access, Vector3 euler, float time, Ease ease, EndAction endAction) {
    Ref<engine::Object> live = access.Liveness();
    return Start([=] { return EulerSpin(access, euler, time, ease); }, std::move(endAction), live.Get());
}

// Accepts null: the access is then empty and the spin functions decline to animate.
RotationAccess OfTransform(engine::Transform* transform) {
    RotationAccess access;
    access.transform = transform;
    return access;
}

} // namespace

// RectPositionTween --------------------------------------------------------------------

Coroutine RectPositionTween::AnchoredMove(RectTransform* rectTransform, Vector2 targetAnchoredPosition, float moveTime,
                                          Ease interpolation, EndAction endAction) {
    Required(rectTransform, "rectTransform");
    // A refused tween answers an empty Coroutine, and endAction is not called.
    if (Constrained(rectTransform, "move", true)) return {};
    return Start([=] { return RelocateAnchoredRect(rectTransform, targetAnchoredPosition, moveTime, interpolation); },
                 std::move(endAction), rectTransform);
}

Coroutine RectPositionTween::AnchoredMove(engine::ui::Image* image, Vector2 targetAnchoredPosition, float moveTime,
                                          Ease interpolation, EndAction endAction) {
    return AnchoredMove(RectOf(image), targetAnchoredPosition, moveTime, interpolation, std::move(endAction));
}

// RectScaleTween -----------------------------------------------------------------------

Routine RectScaleTween::RectRescale(RectTransform* target, Vector2 size, float time, Ease ease) {
    // The return type has no empty state, so a dead or already sized rect gets a dummy routine.
    // SinusoidalSteps can therefore yield the result without a test.
    if (!Alive(target) || AlreadySized(target, size)) return RoutineTween::DummyCoroutine();
    return RectRescaleCoroutine(target, size, time, ease);
}

Coroutine RectScaleTween::RectResize(RectTransform* rectTransform, Vector2 targetDeltaSize, float resizeTime,
                                     Ease interpolation, EndAction endAction) {
    Required(rectTransform, "rectTransform");
    if (Constrained(rectTransform, "resize?", false)) return {};
    // The optional is always filled here: even a rect that already has the size runs the dummy
    // routine, where the uniform and square resizes answer nothing.
    return Start([=] { return std::optional<Routine>(RectRescale(rectTransform, targetDeltaSize, resizeTime, interpolation)); },
                 std::move(endAction), rectTransform);
}

Coroutine RectScaleTween::RectResize(engine::ui::Image* image, Vector2 targetDeltaSize, float resizeTime,
                                     Ease interpolation, EndAction endAction) {
    return RectResize(RectOf(image), targetDeltaSize, resizeTime, interpolation, std::move(endAction));
}

Coroutine RectScaleTween::RectUniformResize(RectTransform* rectTransform, Vector2 targetDeltaSize, float resizeTime,
                                            Ease interpolation, EndAction endAction) {
    Required(rectTransform, "rectTransform");
    if (Constrained(rectTransform, "resize?", false)) return {};
    return Start([=] { return RectUniformRescale(rectTransform, targetDeltaSize, resizeTime, interpolation); },
                 std::move(endAction), rectTransform);
}

Coroutine RectScaleTween::RectUniformResize(engine::ui::Image* image, Vector2 targetDeltaSize, float resizeTime,
                                            Ease interpolation, EndAction endAction) {
    return RectUniformResize(RectOf(image), targetDeltaSize, resizeTime, interpolation, std::move(endAction));
}

Coroutine RectScaleTween::RectSquareResize(RectTransform* rectTransform, Vector2 targetDeltaSize, float resizeTime,
                                           Ease interpolation, EndAction endAction) {
    Required(rectTransform, "rectTransform");
    if (Constrained(rectTransform, "resize?", false)) return {};
    return Start([=] { return RectSquareRescale(rectTransform, targetDeltaSize, resizeTime, interpolation); },
                 std::move(endAction), rectTransform);
}

Coroutine RectScaleTween::RectSquareResize(engine::ui::Image* image, Vector2 targetDeltaSize, float resizeTime,
                                           Ease interpolation, EndAction endAction) {
    return RectSquareResize(RectOf(image), targetDeltaSize, resizeTime, interpolation, std::move(endAction));
}

Coroutine RectScaleTween::RectSinusoidalResize(RectTransform* rectTransform, float shrinkTarget, float growTarget,
                                               std::int32_t loops, float resizeTime, Ease interpolation,
                                               EndAction endAction) {
    Required(rectTransform, "rectTransform");
    if (Constrained(rectTransform, "resize?", false)) return {};
    // Keeps the shrink factor below 1 and the growth factor above 1, so both legs move in their
    // own direction. A shrink of 1.2 becomes 0.99, and 0 loops become 1, which the division by
    // loops relies on.
    shrinkTarget = std::min(shrinkTarget, 0.99f);
    growTarget = std::max(growTarget, 1.01f);
    loops = std::max<std::int32_t>(loops, 1);
    // Goes to the host without Outer, so the end action travels into the routine.
    return RoutineTween::StartOnHost(SinusoidalSteps(Ref<RectTransform>(rectTransform), shrinkTarget, growTarget, loops,
                                                     resizeTime, interpolation, std::move(endAction)));
}

Coroutine RectScaleTween::RectSinusoidalResize(engine::ui::Image* image, float shrinkTarget, float growTarget,
                                               std::int32_t loops, float resizeTime, Ease interpolation,
                                               EndAction endAction) {
    return RectSinusoidalResize(RectOf(image), shrinkTarget, growTarget, loops, resizeTime, interpolation,
                                std::move(endAction));
}

Routine RectScaleTween::SquareAspectRatioRectRescaleCoroutine(RectTransform* target, Vector2 targetDeltaSize,
                                                              float resizeTime, Ease ease) {
    // Wraps the pointer at once, so the routine does not keep a raw pointer between frames.
    return SquareSteps(Ref<RectTransform>(target), targetDeltaSize, resizeTime, ease);
}

bool RectScaleTween::HasSquareBetweenResize(Vector2 originalSize, Vector2 targetSize) {
    // A zero size has no aspect ratio, so it is handled before the division. From 0x0 to 200x100
    // the rect grows as a square to 100x100 and then widens.
    if (Same(originalSize, Vector2(0, 0)) && targetSize.x != 0 && targetSize.y != 0) return true;
    if (Same(targetSize, Vector2(0, 0)) && originalSize.x != 0 && originalSize.y != 0) return true;
    // Ratio minus one is positive for a wide rect and negative for a tall one, so the product is
    // negative only when the shape changes over. 100x50 to 200x300 gives 1 * -0.33, which is true;
    // a start or target that is already square gives 0, which is false.
    return (originalSize.x / originalSize.y - 1) * (targetSize.x / targetSize.y - 1) < 0;
}

// RotationTween ------------------------------------------------------------------------

Coroutine RotationTween::Rotate(engine::physics::Rigidbody* rigidbody, Quaternion targetRotation, float rotateTime,
                                Ease interpolation, EndAction endAction) {
    Required(rigidbody, "rigidbody");
    const std::string name = "<b>" + rigidbody->gameObject()->name();
    // This and the gravity test only warn; the rotation starts regardless.
    if (!rigidbody->isKinematic())
        engine::Debug::LogWarning(name + "</b> it's not kinematic. It will have buggy collisions.", rigidbody);
    if (rigidbody->useGravity())
        engine::Debug::LogWarning(name + "</b> it's using gravity. It will have buggy rotation.", rigidbody);
    RotationAccess access;
    access.body = rigidbody;
    access.isBody = true;
    return StartRotate(access, targetRotation, rotateTime, interpolation, std::move(endAction));
}

Coroutine RotationTween::Rotate(RectTransform* rectTransform, Quaternion targetRotation, float rotateTime,
                                Ease interpolation, EndAction endAction) {
    // A missing rect becomes a null transform, so this overload does nothing where the rigid body
    // one raises.
    engine::Transform* transform = Alive(rectTransform) ? rectTransform->transform() : nullptr;
    return StartRotate(OfTransform(transform), targetRotation, rotateTime, interpolation, std::move(endAction));
}

Coroutine RotationTween::Rotate(engine::Transform* transform, Quaternion targetRotation, float rotateTime,
                                Ease interpolation, EndAction endAction) {
    return StartRotate(OfTransform(transform), targetRotation, rotateTime, interpolation, std::move(endAction));
}

Coroutine RotationTween::Rotate(engine::ui::Image* image, Quaternion targetRotation, float rotateTime,
                                Ease interpolation, EndAction endAction) {
    return Rotate(RectOf(image), targetRotation, rotateTime, interpolation, std::move(endAction));
}

Coroutine RotationTween::EulerRotate(RectTransform* rectTransform, Vector3 targetRotation, float rotateTime,
                                     Ease interpolation, EndAction endAction) {
    Required(rectTransform, "rectTransform");
    // Of the rotations, only this one refuses elements driven by a layout.
    if (Constrained(rectTransform, "¿rotate?", false)) return {};
    return StartEulerRotate(OfTransform(rectTransform->transform()), targetRotation, rotateTime, interpolation,
                            std::move(endAction));
}

Coroutine RotationTween::Rotate(engine::ui::Image* image, Vector3 targetRotation, float rotateTime, Ease interpolation,
                                EndAction endAction) {
    // The Vector3 overload takes the Euler path, blending angle by angle, while the Quaternion
    // overload above blends rotations.
    return StartEulerRotate(OfTransform(RectOf(image)->transform()), targetRotation, rotateTime, interpolation,
                            std::move(endAction));
}

} // namespace Orvane::Utilities
