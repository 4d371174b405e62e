/*
 * Declares a tween that holds three independent groups of start and end values and a kind that
 * selects the group in use. It is set up by linking an object, choosing the kind and calling a
 * matching To; DoWork then applies one step for a given time.
 */
#pragma once
// Animates a UI element's anchored position, rotation or scale. The rotation and scale
// kinds follow the transform kinds of the same names (TransformTween.h). On an object
// without a rect transform it applies nothing until its time ends.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace KestrumGames::Tweens {

class RectTransformTween : public Tween {
public:
    // Rot to ScaleZ must stay contiguous and in the order of TransformTween's kinds, because
    // DoWork converts between the two by offset and uses Rot and ScaleZ as the limits of the
    // range.
    enum class TransformType : std::int32_t {
        Unset = 0, AnchorPos = 1, AnchorPosX = 2, AnchorPosY = 3,
        Rot = 4, RotX = 5, RotY = 6, RotZ = 7, LocalRot = 8, LocalRotX = 9, LocalRotY = 10, LocalRotZ = 11,
        Scale = 12, ScaleX = 13, ScaleY = 14, ScaleZ = 15,
    };

    TransformType Transform() const { return transform; }
    void InternalSetTransform(TransformType kind) { transform = kind; }
    // The Diff functions subtract the values stored at the moment of the call and do not call a
    // start getter.
    float DiffFloatValue() const { return endFloatValue - startFloatValue; }
    engine::Vector3 DiffVector3Value() const { return endVector3Value - startVector3Value; }
    engine::Vector2 DiffVector2Value() const { return endVector2Value - startVector2Value; }

    // The argument type picks the group, not the kind: a float pair suits AnchorPosX, a Vector2
    // pair AnchorPos. The result is this same tween, for chaining.
    std::shared_ptr<RectTransformTween> To(float start, float end);
    std::shared_ptr<RectTransformTween> To(std::function<float()> start, float end);
    std::shared_ptr<RectTransformTween> To(engine::Vector3 start, engine::Vector3 end);
    std::shared_ptr<RectTransformTween> To(std::function<engine::Vector3()> start, engine::Vector3 end);
    std::shared_ptr<RectTransformTween> To(engine::Vector2 start, engine::Vector2 end);
    std::shared_ptr<RectTransformTween> To(std::function<engine::Vector2()> start, engine::Vector2 end);

    void InternalSetLink(engine::GameObject* target) override;
    void DoWork(float t) override;

    engine::Ref<engine::Transform> linkTransform;
    engine::Ref<engine::ui::RectTransform> linkRectTransform;
    TransformType transform = TransformType::Unset;
    // Each group has a start, an optional getter for it, a flag for whether the start is known,
    // and an end. DoWork passes the first three to ReadStart before it blends.
    float startFloatValue = 0.0f;
    std::function<float()> startFloatGetter;
    bool hasStartFloatValue = true;
    float endFloatValue = 0.0f;
    engine::Vector3 startVector3Value;
    std::function<engine::Vector3()> startVector3Getter;
    bool hasStartVector3Value = true;
    engine::Vector3 endVector3Value;
    engine::Vector2 startVector2Value;
    std::function<engine::Vector2()> startVector2Getter;
    bool hasStartVector2Value = true;
    engine::Vector2 endVector2Value;

private:
    // The tween must already be owned by a shared_ptr, or shared_from_this throws.
    std::shared_ptr<RectTransformTween> Self() {
        return std::static_pointer_cast<RectTransformTween>(shared_from_this());
    }
};

} // namespace KestrumGames::Tweens
