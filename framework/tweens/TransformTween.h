#pragma once
// Animates a scene object's position, rotation or scale, chosen by `transform`.
// To-kinds go from a start to an end value; a start given as a getter is read at the
// first DoWork (the tween's Play) and kept for the tween's whole life. By-kinds add an
// offset to a start read when the tween was made. Blendable kinds add offset × the eased
// fraction to the current value at every step, so their change accumulates and several
// of them on one object add up. Rotations are interpolated per Euler angle in degrees,
// without shortest-path wrapping.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "framework/tweens/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KestrumGames::Tweens {

class TransformTween : public Tween {
public:
    enum class TransformType : std::int32_t {
        Unset = 0, Pos = 1, PosX = 2, PosY = 3, PosZ = 4, LocalPos = 5, LocalPosX = 6, LocalPosY = 7, LocalPosZ = 8,
        Rot = 9, RotX = 10, RotY = 11, RotZ = 12, LocalRot = 13, LocalRotX = 14, LocalRotY = 15, LocalRotZ = 16,
        Scale = 17, ScaleX = 18, ScaleY = 19, ScaleZ = 20,
        MoveBy = 21, MoveByX = 22, MoveByY = 23, MoveByZ = 24,
        LocalMoveBy = 25, LocalMoveByX = 26, LocalMoveByY = 27, LocalMoveByZ = 28,
        RotateBy = 29, LocalRotateBy = 30, ScaleBy = 31,
        BlendableMoveBy = 32, BlendableMoveByX = 33, BlendableMoveByY = 34, BlendableMoveByZ = 35,
        BlendableLocalMoveBy = 36, BlendableLocalMoveByX = 37, BlendableLocalMoveByY = 38, BlendableLocalMoveByZ = 39,
        BlendableRotateBy = 40, BlendableLocalRotateBy = 41, BlendableScaleBy = 42,
    };

    TransformType Transform() const { return transform; }
    void InternalSetTransform(TransformType kind) { transform = kind; }
    float DiffFloatValue() const { return endFloatValue - startFloatValue; }
    engine::Vector3 DiffVector3Value() const { return endVector3Value - startVector3Value; }

    std::shared_ptr<TransformTween> To(float start, float end);
    std::shared_ptr<TransformTween> To(std::function<float()> start, float end);
    std::shared_ptr<TransformTween> To(engine::Vector3 start, engine::Vector3 end);
    std::shared_ptr<TransformTween> To(std::function<engine::Vector3()> start, engine::Vector3 end);
    std::shared_ptr<TransformTween> By(float start, float offset);
    std::shared_ptr<TransformTween> By(engine::Vector3 start, engine::Vector3 offset);
    std::shared_ptr<TransformTween> BlendableBy(float offset);
    std::shared_ptr<TransformTween> BlendableBy(engine::Vector3 offset);

    void InternalSetLink(engine::GameObject* target) override;
    void DoWork(float t) override;

    engine::Ref<engine::Transform> linkTransform;
    TransformType transform = TransformType::Unset;
    float startFloatValue = 0.0f;
    std::function<float()> startFloatGetter;
    bool hasStartFloatValue = true;
    float endFloatValue = 0.0f;
    float byFloatValue = 0.0f;
    engine::Vector3 startVector3Value;
    std::function<engine::Vector3()> startVector3Getter;
    bool hasStartVector3Value = true;
    engine::Vector3 endVector3Value;
    engine::Vector3 byVector3Value;

private:
    std::shared_ptr<TransformTween> Self() { return std::static_pointer_cast<TransformTween>(shared_from_this()); }
};

} // namespace KestrumGames::Tweens
