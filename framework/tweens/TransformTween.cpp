/*
 * Works out the value of a transform tween at a moment and writes it to the target's position,
 * rotation or scale. The builder methods store a start with an end or an offset, in a float set
 * for single-axis kinds and a vector set for whole-vector kinds. DoWork then settles the start
 * values, eases the time and passes both sets to ApplyTransformKind, where the kind decides which
 * set counts and which channel is written. The kind and the builder overload therefore have to
 * match: a vector end on an axis kind is stored but has no effect.
 */
#include "framework/tweens/TransformTween.h"

#include "framework/tweens/ValueGroups.h"

#include "engine/math/Quaternion.h"
#include "framework/tweens/TransformKinds.h"

namespace KestrumGames::Tweens {
namespace detail {
namespace {

using Kind = TransformTween::TransformType;

float Lerp(float start, float end, float f) { return start + (end - start) * f; }
engine::Vector3 Lerp(engine::Vector3 start, engine::Vector3 end, float f) { return start + (end - start) * f; }
// Relies on the X, Y and Z kinds of a group being numbered in a row: LocalPosZ is 8 and LocalPosX
// is 6, so the axis is 2, the index used on Vector3. Renumbering the enum or slipping a kind in
// between breaks this.
int AxisOf(Kind kind, Kind xKind) { return static_cast<int>(kind) - static_cast<int>(xKind); }

enum class Channel { Position, LocalPosition, Rotation, LocalRotation, Scale };

engine::Vector3 Read(const engine::Transform& t, Channel c) {
    switch (c) {
    case Channel::Position: return t.position();
    case Channel::LocalPosition: return t.localPosition();
    case Channel::Rotation: return t.eulerAngles();
    case Channel::LocalRotation: return t.localEulerAngles();
    case Channel::Scale: return t.localScale();
    }
    return {};
}

void Write(engine::Transform& t, Channel c, engine::Vector3 value) {
    switch (c) {
    case Channel::Position: t.SetPosition(value); break;
    case Channel::LocalPosition: t.SetLocalPosition(value); break;
    // Rotation arithmetic works on Euler triples; the quaternion is built at the write, from the
    // finished angles.
    case Channel::Rotation: t.SetRotation(engine::Quaternion::Euler(value)); break;
    case Channel::LocalRotation: t.SetLocalRotation(engine::Quaternion::Euler(value)); break;
    case Channel::Scale: t.SetLocalScale(value); break;
    }
}

// Reads the whole vector first so that the other two axes are written back with their current
// values; two position tweens on different axes of one object can then run side by side.
void WriteAxis(engine::Transform& t, Channel c, int axis, float value) {
    engine::Vector3 v = Read(t, c);
    v[axis] = value;
    Write(t, c, v);
}

} // namespace

// Forms the four candidate values up front, whatever the kind; those the kind does not need go
// unused. With start 2 and f 0.25, an end of 10 gives 4, and so does an offset of 8. f is not
// clamped here, so an ease that overshoots carries the value past the end.
void ApplyTransformKind(engine::Transform& t, Kind kind, float f, const TransformValues& v) {
    const float toFloat = Lerp(v.startFloat, v.endFloat, f);
    const engine::Vector3 toVector = Lerp(v.startVector3, v.endVector3, f);
    const float byFloat = v.startFloat + v.byFloat * f;
    const engine::Vector3 byVector = v.startVector3 + v.byVector3 * f;
    switch (kind) {
    case Kind::Pos: Write(t, Channel::Position, toVector); break;
    case Kind::PosX: case Kind::PosY: case Kind::PosZ:
        WriteAxis(t, Channel::Position, AxisOf(kind, Kind::PosX), toFloat);
        break;
    case Kind::LocalPos: Write(t, Channel::LocalPosition, toVector); break;
    case Kind::LocalPosX: case Kind::LocalPosY: case Kind::LocalPosZ:
        WriteAxis(t, Channel::LocalPosition, AxisOf(kind, Kind::LocalPosX), toFloat);
        break;
    case Kind::Rot: Write(t, Channel::Rotation, toVector); break;
    case Kind::RotX: case Kind::RotY: case Kind::RotZ:
        WriteAxis(t, Channel::Rotation, AxisOf(kind, Kind::RotX), toFloat);
        break;
    case Kind::LocalRot: Write(t, Channel::LocalRotation, toVector); break;
    case Kind::LocalRotX: case Kind::LocalRotY: case Kind::LocalRotZ:
        WriteAxis(t, Channel::LocalRotation, AxisOf(kind, Kind::LocalRotX), toFloat);
        break;
    case Kind::Scale: Write(t, Channel::Scale, toVector); break;
    case Kind::ScaleX: case Kind::ScaleY: case Kind::ScaleZ:
        WriteAxis(t, Channel::Scale, AxisOf(kind, Kind::ScaleX), toFloat);
        break;
    case Kind::MoveBy: Write(t, Channel::Position, byVector); break;
    case Kind::MoveByX: case Kind::MoveByY: case Kind::MoveByZ:
        WriteAxis(t, Channel::Position, AxisOf(kind, Kind::MoveByX), byFloat);
        break;
    case Kind::LocalMoveBy: Write(t, Channel::LocalPosition, byVector); break;
    case Kind::LocalMoveByX: case Kind::LocalMoveByY: case Kind::LocalMoveByZ:
        WriteAxis(t, Channel::LocalPosition, AxisOf(kind, Kind::LocalMoveByX), byFloat);
        break;
    case Kind::RotateBy: Write(t, Channel::Rotation, byVector); break;
    case Kind::LocalRotateBy: Write(t, Channel::LocalRotation, byVector); break;
    case Kind::ScaleBy: Write(t, Channel::Scale, byVector); break;
    // The blendable kinds leave the stored start alone and build on what the object holds now, so
    // changes made by other code between steps are kept.
    case Kind::BlendableMoveBy: Write(t, Channel::Position, Read(t, Channel::Position) + v.byVector3 * f); break;
    case Kind::BlendableMoveByX: case Kind::BlendableMoveByY: case Kind::BlendableMoveByZ: {
        const int axis = AxisOf(kind, Kind::BlendableMoveByX);
        WriteAxis(t, Channel::Position, axis, Read(t, Channel::Position)[axis] + v.byFloat * f);
        break;
    }
    case Kind::BlendableLocalMoveBy:
        Write(t, Channel::LocalPosition, Read(t, Channel::LocalPosition) + v.byVector3 * f);
        break;
    case Kind::BlendableLocalMoveByX: case Kind::BlendableLocalMoveByY: case Kind::BlendableLocalMoveByZ: {
        const int axis = AxisOf(kind, Kind::BlendableLocalMoveByX);
        WriteAxis(t, Channel::LocalPosition, axis, Read(t, Channel::LocalPosition)[axis] + v.byFloat * f);
        break;
    }
    case Kind::BlendableRotateBy: Write(t, Channel::Rotation, Read(t, Channel::Rotation) + v.byVector3 * f); break;
    case Kind::BlendableLocalRotateBy:
        Write(t, Channel::LocalRotation, Read(t, Channel::LocalRotation) + v.byVector3 * f);
        break;
    case Kind::BlendableScaleBy: Write(t, Channel::Scale, Read(t, Channel::Scale) + v.byVector3 * f); break;
    case Kind::Unset: break;
    }
}

} // namespace detail

std::shared_ptr<TransformTween> TransformTween::To(float start, float end) {
    detail::SetStartAndEnd(startFloatValue, hasStartFloatValue, endFloatValue, start, end);
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::To(std::function<float()> start, float end) {
    detail::SetGetterAndEnd(startFloatGetter, hasStartFloatValue, endFloatValue, std::move(start), end);
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::To(engine::Vector3 start, engine::Vector3 end) {
    detail::SetStartAndEnd(startVector3Value, hasStartVector3Value, endVector3Value, start, end);
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::To(std::function<engine::Vector3()> start, engine::Vector3 end) {
    detail::SetGetterAndEnd(startVector3Getter, hasStartVector3Value, endVector3Value, std::move(start), end);
    return Self();
}

// Stores the start as given and marks it present, so no getter is needed. endFloatValue stays
// untouched, so DiffFloatValue says nothing about the offset.
std::shared_ptr<TransformTween> TransformTween::By(float start, float offset) {
    startFloatValue = start;
    hasStartFloatValue = true;
    byFloatValue = offset;
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::By(engine::Vector3 start, engine::Vector3 offset) {
    startVector3Value = start;
    hasStartVector3Value = true;
    byVector3Value = offset;
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::BlendableBy(float offset) {
    byFloatValue = offset;
    return Self();
}

std::shared_ptr<TransformTween> TransformTween::BlendableBy(engine::Vector3 offset) {
    byVector3Value = offset;
    return Self();
}

// The base class keeps the object handle; the transform gets a handle of its own, because DoWork
// writes through it and checks both.
void TransformTween::InternalSetLink(engine::GameObject* target) {
    Tween::InternalSetLink(target);
    linkTransform = target ? target->transform() : nullptr;
}

void TransformTween::DoWork(float t) {
    // This guard comes before ReadStart so that a getter is not run for a target that is gone.
    if (!link.IsAlive() || !linkTransform.IsAlive()) return;
    detail::ReadStart(startFloatValue, hasStartFloatValue, startFloatGetter);
    detail::ReadStart(startVector3Value, hasStartVector3Value, startVector3Getter);
    const float f = EvaluateEase(t);
    // The braces fill TransformValues by position, so the order here must follow its fields; two
    // swapped floats would still compile.
    detail::ApplyTransformKind(*linkTransform, transform, f,
                               {startFloatValue, endFloatValue, byFloatValue, startVector3Value, endVector3Value,
                                byVector3Value});
}

} // namespace KestrumGames::Tweens
