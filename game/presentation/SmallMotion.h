#pragma once
// Per-frame motion that designers put on scene objects and effect templates: steady turns,
// a shake on a triangle wave, and hiding an object a while after it shows.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace Orvane::Presentation {

// Turns its own object by `rotationSpeed` degrees a second about its local axes.
class SimpleAnimRotation : public engine::Behaviour {
    ENGINE_COMPONENT(SimpleAnimRotation)
public:
    engine::Vector3 rotationSpeed = engine::Vector3(0, 20, 0);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

// Turns `Transform` by `Rotation` degrees a second about its local axes.
class RotateOverTime : public engine::Behaviour {
    ENGINE_COMPONENT(RotateOverTime)
public:
    engine::Ref<engine::Transform> Transform;
    engine::Vector3 Rotation;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

// Sets `Transform`'s local position outright on a triangle wave of period `Duration`,
// from -Shake to Shake and back, starting at -Shake.
class ShakeOverTime : public engine::Behaviour {
    ENGINE_COMPONENT(ShakeOverTime)
public:
    engine::Ref<engine::Transform> Transform;
    engine::Vector3 Shake;
    float Duration = 1.0f;
    float currentTime = 0.0f;
    void Reflect(engine::FieldVisitor& v) override;

    // The position `time` seconds into the wave. A period of zero or less has no wave: it
    // rests at -Shake.
    static engine::Vector3 PositionAt(engine::Vector3 shake, float duration, float time);

protected:
    void Update() override;
};

// Deactivates its own object once `Duration` seconds have passed since it was enabled.
class HideAfterDuration : public engine::Behaviour {
    ENGINE_COMPONENT(HideAfterDuration)
public:
    float Duration = 0.0f;
    float currentTime = 0.0f;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;
};

} // namespace Orvane::Presentation
