/*
 * Builds ready-made tweens for transforms, rect transforms and graphics, and chains steps onto
 * sequences. A factory creates the tween through TweenUtils, sets its kind and duration, then
 * gives it an end value with a start getter, an offset with a start read at once, or just an
 * offset for the blendable kinds. Nothing is played here: the caller gets the tween back, can go
 * on configuring it, and then plays it or adds it to a sequence.
 */
#include "framework/tweens/TweenExtensions.h"

#include "framework/tweens/TweenUtils.h"

#include <algorithm>

namespace KestrumGames::Tweens {
namespace {

using Kind = TransformTween::TransformType;
using RectKind = RectTransformTween::TransformType;
using engine::Transform;
using engine::Vector3;

using Reader = Vector3 (*)(const Transform&);
// These functions share the Reader signature so that the builders below can take them as
// arguments. The reader must match the channel that the kind writes: pairing a local kind with
// ReadPosition would start the tween from the world position.
Vector3 ReadPosition(const Transform& t) { return t.position(); }
Vector3 ReadLocalPosition(const Transform& t) { return t.localPosition(); }
Vector3 ReadEuler(const Transform& t) { return t.eulerAngles(); }
Vector3 ReadLocalEuler(const Transform& t) { return t.localEulerAngles(); }
Vector3 ReadScale(const Transform& t) { return t.localScale(); }

// The caller still has to supply the values, through To, By or BlendableBy, in the form the kind
// uses: a float for a single-axis kind, a vector otherwise.
std::shared_ptr<TransformTween> Make(Transform* t, Kind kind, float duration) {
    auto tween = TweenUtils::CreateTransformTween(t);
    tween->InternalSetTransform(kind);
    tween->InternalSetDuration(duration);
    return tween;
}

// The getter holds a weak handle; the tween calls it only while the target exists.
std::function<Vector3()> Getter(Transform* t, Reader read) {
    // A raw pointer captured here could dangle, since the closure lives in the tween and can be
    // called long after this function has returned.
    engine::Ref<Transform> ref(t);
    // The property is read when the closure runs, not when it is made, so an object moved between
    // building and playing still starts from where it is.
    return [ref, read] { return ref ? read(*ref) : Vector3{}; };
}
std::function<float()> AxisGetter(Transform* t, Reader read, int axis) {
    engine::Ref<Transform> ref(t);
    return [ref, read, axis] { return ref ? read(*ref)[axis] : 0.0f; };
}

std::shared_ptr<TransformTween> To(Transform* t, Kind kind, Reader read, Vector3 to, float duration) {
    return Make(t, kind, duration)->To(Getter(t, read), to);
}
std::shared_ptr<TransformTween> ToAxis(Transform* t, Kind kind, Kind xKind, Reader read, float to, float duration) {
    // kind and xKind must belong to the same group: PosZ is 4 and PosX is 2, giving axis 2. The
    // result indexes a Vector3, so a mismatched pair such as PosY with LocalPosX would give 3 - 6
    // = -3.
    const int axis = static_cast<int>(kind) - static_cast<int>(xKind);
    return Make(t, kind, duration)->To(AxisGetter(t, read, axis), to);
}
// Unlike To, this reads the start right now. If x is 3 at this point, the offset is 2 and
// something moves the object to 7 before Play, the tween still runs from 3 to 5. A null target
// counts as a zero start.
std::shared_ptr<TransformTween> By(Transform* t, Kind kind, Reader read, Vector3 by, float duration) {
    return Make(t, kind, duration)->By(t ? read(*t) : Vector3{}, by);
}
std::shared_ptr<TransformTween> ByAxis(Transform* t, Kind kind, Kind xKind, Reader read, float by, float duration) {
    const int axis = static_cast<int>(kind) - static_cast<int>(xKind);
    return Make(t, kind, duration)->By(t ? read(*t)[axis] : 0.0f, by);
}

std::shared_ptr<RectTransformTween> MakeRect(engine::ui::RectTransform* t, RectKind kind, float duration) {
    auto tween = TweenUtils::CreateRectTransformTween(t);
    tween->InternalSetTransform(kind);
    tween->InternalSetDuration(duration);
    return tween;
}
// Rotation and scale of a rect are read through its transform, so the readers above serve here
// too. A null rect stays null and the getter built on it falls back to zero.
Transform* TransformOf(engine::ui::RectTransform* t) { return t ? t->transform() : nullptr; }
std::shared_ptr<RectTransformTween> RectTo(engine::ui::RectTransform* t, RectKind kind, Reader read, Vector3 to,
                                           float duration) {
    return MakeRect(t, kind, duration)->To(Getter(TransformOf(t), read), to);
}
std::shared_ptr<RectTransformTween> RectToAxis(engine::ui::RectTransform* t, RectKind kind, RectKind xKind,
                                               Reader read, float to, float duration) {
    const int axis = static_cast<int>(kind) - static_cast<int>(xKind);
    return MakeRect(t, kind, duration)->To(AxisGetter(TransformOf(t), read, axis), to);
}
// The anchored position is no Transform property, so no Reader fits and the getter is written out
// here. The caller passes the axis directly: 0 for x, 1 for y.
std::shared_ptr<RectTransformTween> AnchorAxis(engine::ui::RectTransform* t, RectKind kind, int axis, float to,
                                               float duration) {
    engine::Ref<engine::ui::RectTransform> ref(t);
    return MakeRect(t, kind, duration)->To([ref, axis] { return ref ? ref->anchoredPosition()[axis] : 0.0f; }, to);
}

// `to` is an amount added to the current scale, not a target. With a scale of 1 and `to` 0.2 the
// first step runs from 1 to 1.2 and the second from 1.2 back to 1.
std::shared_ptr<Sequence> TwoScaleSteps(Transform* t, Vector3 to, float first, float second) {
    auto sequence = TweenUtils::CreateSequence();
    // Read while building: the peak and the final scale are both fixed from this value, even if
    // the scale changes before the sequence is played.
    const Vector3 original = t ? t->localScale() : Vector3::one;
    engine::Ref<Transform> ref(t);
    auto grow = Make(t, Kind::Scale, first)->To(Getter(t, &ReadScale), original + to);
    // The sequence starts its tweens together, so this getter runs before the first step has grown
    // the object; adding `to` gives the peak it will have reached by then. Reading the bare scale
    // would make the second step start at the original size.
    auto back = Make(t, Kind::Scale, second)->To([ref, to] { return ref ? ref->localScale() + to : Vector3{}; },
                                                 original);
    grow->InternalSetEase(Ease::InCubic);
    back->InternalSetEase(Ease::OutCubic);
    sequence->InternalAppend(grow);
    sequence->InternalAppend(back);
    return sequence;
}

} // namespace

// Changes the kind alone and leaves the stored values as they are, so the kind must use the same
// form, float or vector, that the tween was given. t is dereferenced without a check, so it must
// not be null.
std::shared_ptr<TransformTween> TweenExtensions::SetTransform(std::shared_ptr<TransformTween> t,
                                                              TransformTween::TransformType kind) {
    t->InternalSetTransform(kind);
    return t;
}
std::shared_ptr<RectTransformTween> TweenExtensions::SetTransform(std::shared_ptr<RectTransformTween> t,
                                                                  RectTransformTween::TransformType kind) {
    t->InternalSetTransform(kind);
    return t;
}
std::shared_ptr<GraphicTween> TweenExtensions::SetTransform(std::shared_ptr<GraphicTween> t,
                                                            GraphicTween::TransformType kind) {
    t->InternalSetTransform(kind);
    return t;
}

// Changes the sequence in place and returns the same pointer, not a copy, which lets calls be
// chained. The caller need not play the added tween: the sequence drives its steps.
std::shared_ptr<Sequence> TweenExtensions::Prepend(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween) {
    s->InternalPrepend(std::move(tween));
    return s;
}
std::shared_ptr<Sequence> TweenExtensions::Append(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween) {
    s->InternalAppend(std::move(tween));
    return s;
}
// The action is wrapped because the step list holds ISequential objects, and a bare function is
// not one.
std::shared_ptr<Sequence> TweenExtensions::PrependCallback(std::shared_ptr<Sequence> s, TweenAction callback) {
    s->InternalPrependCallback(std::make_shared<TweenCallback>(std::move(callback)));
    return s;
}
std::shared_ptr<Sequence> TweenExtensions::AppendCallback(std::shared_ptr<Sequence> s, TweenAction callback) {
    s->InternalAppendCallback(std::make_shared<TweenCallback>(std::move(callback)));
    return s;
}
// A plain tween animates nothing, so one with just a duration makes a pause; the steps already in
// the sequence move back by that many seconds.
std::shared_ptr<Sequence> TweenExtensions::PrependInterval(std::shared_ptr<Sequence> s, float duration) {
    auto gap = TweenUtils::CreateTween();
    gap->InternalSetDuration(duration);
    s->InternalPrepend(std::move(gap));
    return s;
}
std::shared_ptr<Sequence> TweenExtensions::AppendInterval(std::shared_ptr<Sequence> s, float duration) {
    auto gap = TweenUtils::CreateTween();
    gap->InternalSetDuration(duration);
    s->InternalAppend(std::move(gap));
    return s;
}
std::shared_ptr<Sequence> TweenExtensions::Join(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween, float at) {
    s->InternalJoin(std::move(tween), at);
    return s;
}

using TT = TweenExtensions::TT;
using RT = TweenExtensions::RT;

// Each axis wrapper in this block fixes three things that must agree: the kind, the X kind of its
// group and the reader of the same property.
TT TweenExtensions::TweenPos(Transform* t, Vector3 to, float d) { return To(t, Kind::Pos, &ReadPosition, to, d); }
TT TweenExtensions::TweenPosX(Transform* t, float to, float d) { return ToAxis(t, Kind::PosX, Kind::PosX, &ReadPosition, to, d); }
TT TweenExtensions::TweenPosY(Transform* t, float to, float d) { return ToAxis(t, Kind::PosY, Kind::PosX, &ReadPosition, to, d); }
TT TweenExtensions::TweenPosZ(Transform* t, float to, float d) { return ToAxis(t, Kind::PosZ, Kind::PosX, &ReadPosition, to, d); }
TT TweenExtensions::TweenLocalPos(Transform* t, Vector3 to, float d) { return To(t, Kind::LocalPos, &ReadLocalPosition, to, d); }
TT TweenExtensions::TweenLocalPosX(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalPosX, Kind::LocalPosX, &ReadLocalPosition, to, d); }
TT TweenExtensions::TweenLocalPosY(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalPosY, Kind::LocalPosX, &ReadLocalPosition, to, d); }
TT TweenExtensions::TweenLocalPosZ(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalPosZ, Kind::LocalPosX, &ReadLocalPosition, to, d); }
// Angles are taken as plain numbers: if the reader gives 350 and `to` is 10, the halfway value is
// 180, so the object turns back through 340 degrees. Passing 370 makes it turn 20 forward.
TT TweenExtensions::TweenRot(Transform* t, Vector3 to, float d) { return To(t, Kind::Rot, &ReadEuler, to, d); }
TT TweenExtensions::TweenRotX(Transform* t, float to, float d) { return ToAxis(t, Kind::RotX, Kind::RotX, &ReadEuler, to, d); }
TT TweenExtensions::TweenRotY(Transform* t, float to, float d) { return ToAxis(t, Kind::RotY, Kind::RotX, &ReadEuler, to, d); }
TT TweenExtensions::TweenRotZ(Transform* t, float to, float d) { return ToAxis(t, Kind::RotZ, Kind::RotX, &ReadEuler, to, d); }
TT TweenExtensions::TweenLocalRot(Transform* t, Vector3 to, float d) { return To(t, Kind::LocalRot, &ReadLocalEuler, to, d); }
TT TweenExtensions::TweenLocalRotX(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalRotX, Kind::LocalRotX, &ReadLocalEuler, to, d); }
TT TweenExtensions::TweenLocalRotY(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalRotY, Kind::LocalRotX, &ReadLocalEuler, to, d); }
TT TweenExtensions::TweenLocalRotZ(Transform* t, float to, float d) { return ToAxis(t, Kind::LocalRotZ, Kind::LocalRotX, &ReadLocalEuler, to, d); }
TT TweenExtensions::TweenScale(Transform* t, Vector3 to, float d) { return To(t, Kind::Scale, &ReadScale, to, d); }
TT TweenExtensions::TweenScaleX(Transform* t, float to, float d) { return ToAxis(t, Kind::ScaleX, Kind::ScaleX, &ReadScale, to, d); }
TT TweenExtensions::TweenScaleY(Transform* t, float to, float d) { return ToAxis(t, Kind::ScaleY, Kind::ScaleX, &ReadScale, to, d); }
TT TweenExtensions::TweenScaleZ(Transform* t, float to, float d) { return ToAxis(t, Kind::ScaleZ, Kind::ScaleX, &ReadScale, to, d); }
// The start is fixed by this call, so offsets do not chain: two TweenMoveBy tweens of 5 along x,
// both built while x is 0, each run from 0 to 5, even when one follows the other in a sequence.
TT TweenExtensions::TweenMoveBy(Transform* t, Vector3 by, float d) { return By(t, Kind::MoveBy, &ReadPosition, by, d); }
TT TweenExtensions::TweenMoveByX(Transform* t, float by, float d) { return ByAxis(t, Kind::MoveByX, Kind::MoveByX, &ReadPosition, by, d); }
TT TweenExtensions::TweenMoveByY(Transform* t, float by, float d) { return ByAxis(t, Kind::MoveByY, Kind::MoveByX, &ReadPosition, by, d); }
TT TweenExtensions::TweenMoveByZ(Transform* t, float by, float d) { return ByAxis(t, Kind::MoveByZ, Kind::MoveByX, &ReadPosition, by, d); }
TT TweenExtensions::TweenLocalMoveBy(Transform* t, Vector3 by, float d) { return By(t, Kind::LocalMoveBy, &ReadLocalPosition, by, d); }
TT TweenExtensions::TweenLocalMoveByX(Transform* t, float by, float d) { return ByAxis(t, Kind::LocalMoveByX, Kind::LocalMoveByX, &ReadLocalPosition, by, d); }
TT TweenExtensions::TweenLocalMoveByY(Transform* t, float by, float d) { return ByAxis(t, Kind::LocalMoveByY, Kind::LocalMoveByX, &ReadLocalPosition, by, d); }
TT TweenExtensions::TweenLocalMoveByZ(Transform* t, float by, float d) { return ByAxis(t, Kind::LocalMoveByZ, Kind::LocalMoveByX, &ReadLocalPosition, by, d); }
TT TweenExtensions::TweenRotateBy(Transform* t, Vector3 by, float d) { return By(t, Kind::RotateBy, &ReadEuler, by, d); }
TT TweenExtensions::TweenLocalRotateBy(Transform* t, Vector3 by, float d) { return By(t, Kind::LocalRotateBy, &ReadLocalEuler, by, d); }
TT TweenExtensions::TweenScaleBy(Transform* t, Vector3 by, float d) { return By(t, Kind::ScaleBy, &ReadScale, by, d); }
// No reader is passed, because the kind works from the current value at each step. The type of
// `by` picks the BlendableBy overload, and it has to suit the kind: the axis kinds use the float,
// the others the vector.
TT TweenExtensions::TweenBlendableMoveBy(Transform* t, Vector3 by, float d) { return Make(t, Kind::BlendableMoveBy, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableMoveByX(Transform* t, float by, float d) { return Make(t, Kind::BlendableMoveByX, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableMoveByY(Transform* t, float by, float d) { return Make(t, Kind::BlendableMoveByY, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableMoveByZ(Transform* t, float by, float d) { return Make(t, Kind::BlendableMoveByZ, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableLocalMoveBy(Transform* t, Vector3 by, float d) { return Make(t, Kind::BlendableLocalMoveBy, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableLocalMoveByX(Transform* t, float by, float d) { return Make(t, Kind::BlendableLocalMoveByX, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableLocalMoveByY(Transform* t, float by, float d) { return Make(t, Kind::BlendableLocalMoveByY, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableLocalMoveByZ(Transform* t, float by, float d) { return Make(t, Kind::BlendableLocalMoveByZ, d)->BlendableBy(by); }
// Rotation and scale have no single-axis blendable kinds; pass a vector with zeros for the axes to
// leave alone.
TT TweenExtensions::TweenBlendableRotateBy(Transform* t, Vector3 by, float d) { return Make(t, Kind::BlendableRotateBy, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableLocalRotateBy(Transform* t, Vector3 by, float d) { return Make(t, Kind::BlendableLocalRotateBy, d)->BlendableBy(by); }
TT TweenExtensions::TweenBlendableScaleBy(Transform* t, Vector3 by, float d) { return Make(t, Kind::BlendableScaleBy, d)->BlendableBy(by); }

RT TweenExtensions::TweenAnchorPos(engine::ui::RectTransform* t, engine::Vector2 to, float d) {
    engine::Ref<engine::ui::RectTransform> ref(t);
    return MakeRect(t, RectKind::AnchorPos, d)->To([ref] { return ref ? ref->anchoredPosition() : engine::Vector2{}; }, to);
}
RT TweenExtensions::TweenAnchorPosX(engine::ui::RectTransform* t, float to, float d) { return AnchorAxis(t, RectKind::AnchorPosX, 0, to, d); }
RT TweenExtensions::TweenAnchorPosY(engine::ui::RectTransform* t, float to, float d) { return AnchorAxis(t, RectKind::AnchorPosY, 1, to, d); }
RT TweenExtensions::TweenRot(engine::ui::RectTransform* t, Vector3 to, float d) { return RectTo(t, RectKind::Rot, &ReadEuler, to, d); }
RT TweenExtensions::TweenRotX(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::RotX, RectKind::RotX, &ReadEuler, to, d); }
RT TweenExtensions::TweenRotY(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::RotY, RectKind::RotX, &ReadEuler, to, d); }
RT TweenExtensions::TweenRotZ(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::RotZ, RectKind::RotX, &ReadEuler, to, d); }
RT TweenExtensions::TweenLocalRot(engine::ui::RectTransform* t, Vector3 to, float d) { return RectTo(t, RectKind::LocalRot, &ReadLocalEuler, to, d); }
RT TweenExtensions::TweenLocalRotX(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::LocalRotX, RectKind::LocalRotX, &ReadLocalEuler, to, d); }
RT TweenExtensions::TweenLocalRotY(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::LocalRotY, RectKind::LocalRotX, &ReadLocalEuler, to, d); }
RT TweenExtensions::TweenLocalRotZ(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::LocalRotZ, RectKind::LocalRotX, &ReadLocalEuler, to, d); }
RT TweenExtensions::TweenScale(engine::ui::RectTransform* t, Vector3 to, float d) { return RectTo(t, RectKind::Scale, &ReadScale, to, d); }
RT TweenExtensions::TweenScaleX(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::ScaleX, RectKind::ScaleX, &ReadScale, to, d); }
RT TweenExtensions::TweenScaleY(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::ScaleY, RectKind::ScaleX, &ReadScale, to, d); }
RT TweenExtensions::TweenScaleZ(engine::ui::RectTransform* t, float to, float d) { return RectToAxis(t, RectKind::ScaleZ, RectKind::ScaleX, &ReadScale, to, d); }

std::shared_ptr<GraphicTween> TweenExtensions::TweenColor(engine::ui::Graphic* g, engine::Color to, float d) {
    auto tween = TweenUtils::CreateGraphicTween(g);
    tween->InternalSetTransform(GraphicTween::TransformType::Color);
    tween->InternalSetDuration(d);
    // The closure outlives this call, so it takes a weak handle to the graphic; once the graphic
    // is gone it yields a default colour.
    engine::Ref<engine::ui::Graphic> ref(g);
    return tween->To([ref] { return ref ? ref->color() : engine::Color{}; }, to);
}

std::shared_ptr<GraphicTween> TweenExtensions::TweenFade(engine::ui::Graphic* g, float toAlpha, float d) {
    auto tween = TweenUtils::CreateGraphicTween(g);
    tween->InternalSetTransform(GraphicTween::TransformType::Fade);
    tween->InternalSetDuration(d);
    engine::Ref<engine::ui::Graphic> ref(g);
    return tween->To([ref] { return ref ? ref->color().a : 0.0f; }, toAlpha);
}

std::shared_ptr<Sequence> TweenExtensions::TweenPunchScale(Transform* t, Vector3 to, float duration) {
    return TwoScaleSteps(t, to, duration * 0.5f, duration * 0.5f);
}

// fullDuration covers both steps: with inDuration 0.1 and fullDuration 0.4 the return takes 0.3.
std::shared_ptr<Sequence> TweenExtensions::TweenEmphasizeScale(Transform* t, Vector3 to, float inDuration,
                                                               float fullDuration) {
    // A full duration shorter than the first step leaves the second with no length.
    return TwoScaleSteps(t, to, inDuration, std::max(0.0f, fullDuration - inDuration));
}

} // namespace KestrumGames::Tweens
