#pragma once
// The wheel, turned by circling the cursor or the task stick around its centre and driven
// through its rigid body by torque; the trace surface, a flat quad on which the player draws
// and which reports the texel under the cursor (with aim assist for gamepad tracing); and a
// player that ticks a sound each time an object's rotation passes a step angle.
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/math/Quaternion.h"
#include "engine/net/Networked.h"
#include "game/interactable/InteractableInputComponent.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine::physics {
class Rigidbody;
} // namespace engine::physics
namespace KestrumGames::Audio {
class AudioEvent;
class AudioEventInstance;
} // namespace KestrumGames::Audio

namespace Orvane::Interactable {

// Angles are radians in [0, 2pi). The owner's wheel is moved by physics; other peers show
// CurrentRotation.
class InteractableWheelComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableWheelComponent)
public:
    engine::net::Networked<engine::Quaternion> CurrentRotation{
        this, "CurrentRotation", engine::Quaternion::identity, &InteractableWheelComponent::OnCurrentRotationChangedRender};

    // Its local x/y plane is the turning plane.
    engine::Ref<engine::Transform> Root;
    engine::Ref<engine::physics::Collider> collider;
    engine::Ref<engine::physics::Rigidbody> wheel;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    float Torque = 0;
    engine::EventList<engine::Vector3> onTorqueChange;

    bool IsGrabbed() const { return isButtonDown; }
    // Gamepad feed: turns by the stick's change of angle since its previous feed.
    void ChangeRotationFromJoystick(float deltaTime, engine::Vector2 joystickValues);
    // The next stick input starts a new turn.
    void ClearRotationFromJoystick() { prevJoystickInputAngle.reset(); }
    // Torque x inputTorque x deltaTime about the body's forward axis.
    void AddTorque(float inputTorque, float deltaTime);
    void ResetRotation() { CurrentRotation = engine::Quaternion::identity; }
    // Takes the wheel and the magnitude of its turn in degrees.
    void AddAngleChangedCallback(engine::Event<InteractableWheelComponent*, float>::Handler action) {
        onAngleChanged += std::move(action);
    }

    // The angle of (x, y) in [0, 2pi).
    static float AngleOf(float x, float y);
    // `previous` moved across the seam at angle 0 when the input is on the +x side.
    static float AcrossSeam(float previous, float angle, float inputX);

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void HandleUpdate(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    void OnCurrentRotationChangedRender();
    bool isButtonDown = false;
    std::optional<float> prevInputAngle, prevJoystickInputAngle;
    engine::Event<InteractableWheelComponent*, float> onAngleChanged;
};

// No networked state: it reports texels on the owner and the station keeps what was drawn.
class InteractableLineTraceComponent : public InteractableInputComponent {
    ENGINE_COMPONENT(InteractableLineTraceComponent)
public:
    // The surface quad; its local scale x and y are the surface's size.
    engine::Ref<engine::Transform> TextureTransform;
    std::int32_t TextureSize = 64;
    std::int32_t AimAssistTexelRadius = 3;
    float AimAssistAngle = 60;
    float VirtualCursorSpeedModifier = 0.5f;

    // Takes the surface, whether the point is on it, the texel and the world point.
    using TexelDown = engine::Event<InteractableLineTraceComponent*, bool, engine::Vector2, engine::Vector3>::Handler;
    void AddTexelDownCallback(TexelDown action) { onTexelDown += std::move(action); }
    void SetValidTexelFunc(std::function<bool(engine::Vector2)> predicate) { isValidTexel = std::move(predicate); }

    // The texel under a world point; false (texel 0, 0) off the surface. Texels round half to
    // even, so one just below the far edge may equal TextureSize.
    bool WorldPosToTexel(engine::Vector3 worldPos, engine::Vector2& texel) const;
    // The valid texel around the cursor's one that best continues `dir`; false (bestDir = dir)
    // when none is within AimAssistAngle or the cursor is off the surface.
    bool GetAimAssistBestDirection(engine::Vector2 dir, engine::Vector2& bestDir);
    void PlayerEndInteract() { OnPlayerStoppedUsingInteractable(); }
    bool IsGrabbed() const { return isButtonDown; }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void HandleInput(float deltaTime) override;
    void OnPlayerStoppedUsingInteractable() override;

private:
    engine::Vector3 CursorPoint();
    void Report();
    bool isButtonDown = false;
    engine::Event<InteractableLineTraceComponent*, bool, engine::Vector2, engine::Vector3> onTexelDown;
    std::function<bool(engine::Vector2)> isValidTexel;
};

class LocalRotationSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(LocalRotationSfxPlayer)
public:
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    engine::Ref<engine::Transform> rotatingObject;
    float ticksPerFullRotation = 12;
    Axis axisOfRotation = Axis::Z;
    engine::Ref<KestrumGames::Audio::AudioEvent> rotationTickSound;

    // Whether a multiple of n lies in (min(a, b), max(a, b)]; n = 0 is an argument error.
    static bool AnglesStraddleSomeMultipleOf(float a, float b, float n);
    // One frame: whether the tick sounds.
    bool Step();
    float DegreesPerTick() const { return degreesPerTick; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override { Step(); }
    void OnDestroy() override;

private:
    float AngleNow() const;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> tickInstance;
    float previousAngle = 0;
    float degreesPerTick = 30;
};

} // namespace Orvane::Interactable
