/*
 * Turns the player's cursor or stick motion into wheel torque and texel reports, and a transform's
 * rotation into tick sounds. The wheel converts successive input angles into torque; physics moves
 * the body, HandleUpdate copies the resulting rotation into the networked CurrentRotation, and
 * peers without state authority pose their wheel from it. The trace surface maps the cursor's
 * world point to a texel and passes it to its callbacks while the button is held. Both input
 * components remember the grab in isButtonDown and handle the release before a new press. The tick
 * player is independent of them and compares the angle of each step with the one before.
 */
#include "game/interactable/InteractableWheel.h"

#include "engine/base/Exceptions.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "game/input/CursorManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Orvane::Interactable {

using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Orvane::Input::MouseCursorState;
using Orvane::Input::VirtualCursorState;
using GrabType = ::Player::PlayerController::IKGrabType;

namespace {
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float RadToDeg = 57.29578f;
} // namespace

// ---- wheel

float InteractableWheelComponent::AngleOf(float x, float y) {
    // atan2 gives values from -pi to pi, so the negative half is moved up: (0, -1) yields -pi/2
    // and becomes 3pi/2, about 4.71.
    float a = std::atan2(y, x);
    if (a < 0) a += TwoPi;
    return a;
}

// Keeps a small step across angle 0 small. Going from 6.2 to 0.1 moves `previous` to about -0.08,
// so the caller's difference is 0.18 rather than -6.1; going from 0.1 to 6.2 moves it to about
// 6.38. On the -x side, passing pi is an ordinary step (3.0 to 3.3) and must not be shifted, hence
// the test on inputX.
float InteractableWheelComponent::AcrossSeam(float previous, float angle, float inputX) {
    if (inputX > 0) {
        if (previous > Pi && angle < Pi) return previous - TwoPi;
        if (previous < Pi && angle > Pi) return previous + TwoPi;
    }
    return previous;
}

void InteractableWheelComponent::Spawned() {
    InteractableInputComponent::Spawned();
    RequireInteractable("InteractableWheelComponent");
}

void InteractableWheelComponent::AddTorque(float inputTorque, float deltaTime) {
    const float t = Torque * inputTorque * deltaTime;
    auto* body = wheel.Get();
    const engine::Vector3 forward = body ? body->transform()->forward() : transform()->forward();
    const engine::Vector3 torque = forward * t;
    if (body) body->AddTorque(torque);
    onTorqueChange.Invoke(torque);
}

void InteractableWheelComponent::ChangeRotationFromJoystick(float deltaTime, engine::Vector2 joystickValues) {
    if (!CanHandleInput()) return;
    const float a = AngleOf(joystickValues.x, joystickValues.y);
    // The first sample is its own predecessor, so it gives a difference of 0 and no torque. This
    // angle is kept apart from HandleInput's, so the two feeds cannot produce a jump between them.
    if (!prevJoystickInputAngle) prevJoystickInputAngle = a;
    const float previous = AcrossSeam(*prevJoystickInputAngle, a, joystickValues.x);
    const float d = (a - previous) * RadToDeg;
    prevJoystickInputAngle = a;
    if (d != 0) AddTorque(d, deltaTime);
}

void InteractableWheelComponent::HandleInput(float deltaTime) {
    if (!CursorInputAllowed()) return;
    ITaskInput& in = TaskInput();
    // The release comes first, so a new press seen in the same call can grab again just below.
    if (isButtonDown && !isInputDown) {
        isButtonDown = false;
        ReleaseGrab(GrabCursor::Regular);
    }
    if (!isButtonDown) {
        // The cursor has to be on the collider only to start the grab; once held, the wheel keeps
        // turning when the cursor slides off it.
        if (isInputJustPressed() && CursorHits(collider.Get(), true)) {
            isButtonDown = true;
            TakeGrab(IKGrabPoint.Get(), IKGrabType, GrabCursor::Regular);
        }
        if (!isButtonDown) {
            // Forgetting the angle makes the next grab start from wherever the cursor is then,
            // without a jolt from the old position.
            prevInputAngle.reset();
            return;
        }
    }
    float a = 0;
    float inputX = 0;
    if (in.CurrentDeviceTypeIsGamepad()) {
        if (!in.IsTasksJoystickPressed()) {
            // Letting the stick go keeps the grab but ends the turn, so pushing it again in
            // another direction adds no torque by itself.
            prevInputAngle.reset();
            return;
        }
        const engine::Vector2 stick = in.GetTasksJoystickValues();
        a = AngleOf(stick.x, stick.y);
        inputX = stick.x;
    } else {
        if (in.CursorPosition() == engine::Vector2::zero) return;
        // The angle is measured in the root's local x/y plane, so the wheel may be mounted at any
        // orientation in the world.
        auto* root = Root.Get() ? Root.Get() : transform();
        const engine::Vector3 local = root->InverseTransformPoint(in.RaycastCursorToCameraFacingPlane(root->position()));
        a = AngleOf(local.x, local.y);
        inputX = local.x;
    }
    if (!prevInputAngle) prevInputAngle = a;
    const float previous = AcrossSeam(*prevInputAngle, a, inputX);
    const float d = (a - previous) * RadToDeg;
    if (d != 0) AddTorque(d, deltaTime);
    prevInputAngle = a;
}

void InteractableWheelComponent::HandleUpdate(float) {
    auto* body = wheel.Get();
    if (!body) return;
    const engine::Quaternion q = body->transform()->localRotation();
    const engine::Quaternion c = CurrentRotation.Get();
    // The dot product of two unit quaternions is the cosine of half the angle between them. q and
    // -q are the same rotation, hence abs; rounding can push the value above 1, where acos would
    // give NaN, hence min.
    const float m = std::min(std::abs(engine::Quaternion::Dot(q, c)), 1.0f);
    // This corresponds to about 0.16 degrees. Since CurrentRotation is left alone on this path, a
    // slow turn adds up over several updates until it passes the limit and is then published as
    // one change.
    if (m > 0.999999f) return;
    const float angle = 2.0f * std::acos(m) * RadToDeg;
    if (angle == 0) return;
    CurrentRotation = q;
    onAngleChanged.Invoke(this, angle);
}

// Clearing both angles makes the next user's first sample a starting point rather than a turn from
// where this user stopped.
void InteractableWheelComponent::OnPlayerStoppedUsingInteractable() {
    CursorManager::ResetCursorState(CursorStateLayer::Task);
    prevInputAngle.reset();
    prevJoystickInputAngle.reset();
}

void InteractableWheelComponent::OnCurrentRotationChangedRender() {
    // The authority's body is the source of this value; writing it back there would interfere with
    // the physics that moves it.
    if (HasStateAuthority()) return;
    if (auto* body = wheel.Get()) body->transform()->SetLocalRotation(CurrentRotation.Get());
}

void InteractableWheelComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("Root", Root);
    v("collider", collider);
    v("wheel", wheel);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("Torque", Torque);
    v("onTorqueChange", onTorqueChange);
}

// ---- trace surface

void InteractableLineTraceComponent::Spawned() {
    InteractableInputComponent::Spawned();
    RequireInteractable("InteractableLineTraceComponent");
}

// The point is taken in this component's space and only the scale comes from the quad, so the quad
// has to be centred on this transform. With scale (2, 1), size 64 and local point (0.5, 0), u is
// 1.5 and v is 0.5, giving texel (48, 32).
bool InteractableLineTraceComponent::WorldPosToTexel(engine::Vector3 worldPos, engine::Vector2& texel) const {
    const auto* quad = TextureTransform.Get();
    const engine::Vector3 scale = quad ? quad->localScale() : engine::Vector3::one;
    const float sx = scale.x, sy = scale.y;
    const engine::Vector3 p = transform()->InverseTransformPoint(worldPos);
    const float u = p.x + sx / 2, v = p.y + sy / 2;
    // The near edges belong to the surface and the far ones do not. A scale of zero also ends
    // here, ahead of the divisions below.
    if (std::min(u, v) < 0 || u >= sx || v >= sy) {
        texel = engine::Vector2::zero;
        return false;
    }
    const float size = static_cast<float>(TextureSize);
    texel = {std::nearbyint(u / sx * size), std::nearbyint(v / sy * size)};
    return true;
}

engine::Vector3 InteractableLineTraceComponent::CursorPoint() {
    const auto* quad = TextureTransform.Get();
    return TaskInput().RaycastCursorToCameraFacingPlane(quad ? quad->position() : transform()->position());
}

bool InteractableLineTraceComponent::GetAimAssistBestDirection(engine::Vector2 dir, engine::Vector2& bestDir) {
    engine::Vector2 texel;
    if (!WorldPosToTexel(CursorPoint(), texel)) {
        bestDir = dir;
        return false;
    }
    const int tx = static_cast<int>(texel.x), ty = static_cast<int>(texel.y);
    const int r = AimAssistTexelRadius;
    float bestDistance = std::numeric_limits<float>::max();
    float bestAngle = std::numeric_limits<float>::max();
    bool found = false;
    engine::Vector2 winner;
    // The window is half open: radius 3 covers offsets -3 to 2 on each axis, 36 texels.
    for (int j = ty - r; j <= ty + r - 1; ++j) {
        for (int i = tx - r; i <= tx + r - 1; ++i) {
            const engine::Vector2 offset(static_cast<float>(i - tx), static_cast<float>(j - ty));
            const float length = offset.magnitude();
            const engine::Vector2 o = length < 0.00001f ? engine::Vector2::zero : offset / length;
            // Drops texels beside or behind the direction of travel, and the cursor's own texel
            // too, whose offset is the zero vector.
            if (engine::Vector2::Dot(dir, o) <= 0) continue;
            // Until SetValidTexelFunc has supplied a predicate no texel qualifies, so `dir` comes
            // back unchanged.
            if (!isValidTexel || !isValidTexel({static_cast<float>(i), static_cast<float>(j)})) continue;
            const float norms = dir.magnitude() * o.magnitude();
            const float angle =
                norms < 1e-15f ? 0 : std::acos(std::clamp(engine::Vector2::Dot(dir, o) / norms, -1.0f, 1.0f)) * RadToDeg;
            if (!(angle < AimAssistAngle)) continue;
            const float distance = offset.x * offset.x + offset.y * offset.y;
            // A new winner must be both nearer and better aligned. With dir (1, 0), offset (2, -1)
            // at 26.6 degrees and squared distance 5 gives way to (1, 0) at 0 degrees and distance
            // 1.
            if (distance < bestDistance && angle < bestAngle) {
                bestDistance = distance;
                bestAngle = angle;
                winner = o;
                found = true;
            }
        }
    }
    bestDir = found ? winner : dir;
    return found;
}

// Also fires when the point is off the surface, with `inside` false and texel (0, 0), so listeners
// must check the flag before using the texel.
void InteractableLineTraceComponent::Report() {
    const engine::Vector3 w = CursorPoint();
    engine::Vector2 texel;
    const bool inside = WorldPosToTexel(w, texel);
    onTexelDown.Invoke(this, inside, texel, w);
}

void InteractableLineTraceComponent::HandleInput(float deltaTime) {
    if (!Interactable.IsSet()) return;
    ITaskInput& in = TaskInput();
    // Stands before the station check, so a grab is still let go after the station has stopped
    // being in use.
    if (isButtonDown && !isInputDown) {
        isButtonDown = false;
        SetGrab(nullptr, GrabType::ClosestHand);
        CursorManager::ResetCursorState(CursorStateLayer::Task);
    }
    if (!IsStationInUse()) return;
    if (isButtonDown) {
        if (in.IsTasksJoystickPressed()) {
            const engine::Vector2 stick = in.GetTasksJoystickValues();
            if (!in.IsUsingVirtualCursor()) {
                engine::Vector2 step = stick * CursorManager::VirtualCursorSpeed() * VirtualCursorSpeedModifier * deltaTime;
                engine::Vector2 best;
                // The assist changes the direction of the step but keeps its length, so tracing
                // speed stays the same.
                if (GetAimAssistBestDirection(step, best)) step = best * step.magnitude();
                CursorManager::SetCachedCursorPosition(CursorManager::CachedCursorPosition() + step);
                CursorManager::SetVirtualCursorToCachedPosition();
            }
            if (stick != engine::Vector2::zero) Report();
        } else if (in.GetTasksMouseDelta() != engine::Vector2::zero) {
            Report();
        }
    } else if (isInputJustPressed()) {
        isButtonDown = true;
        const bool gamepad = in.CurrentDeviceTypeIsGamepad();
        if (gamepad)
            CursorManager::SetCursorState(CursorStateLayer::Task, MouseCursorState::LockedWithoutCursor, VirtualCursorState::Visible);
        Report();
        // Starts the cached position at the visible virtual cursor; the stick steps above add to
        // the cached value and would otherwise continue from an older place.
        if (gamepad) CursorManager::SetCachedCursorPosition(CursorManager::VirtualCursorPosition());
    }
}

void InteractableLineTraceComponent::OnPlayerStoppedUsingInteractable() { CursorManager::ResetCursorState(CursorStateLayer::Task); }

void InteractableLineTraceComponent::Reflect(engine::FieldVisitor& v) {
    InteractableInputComponent::Reflect(v);
    v("TextureTransform", TextureTransform);
    v("TextureSize", TextureSize);
    v("AimAssistTexelRadius", AimAssistTexelRadius);
    v("AimAssistAngle", AimAssistAngle);
    v("VirtualCursorSpeedModifier", VirtualCursorSpeedModifier);
}

// ---- rotation ticks

bool LocalRotationSfxPlayer::AnglesStraddleSomeMultipleOf(float a, float b, float n) {
    if (n == 0) throw engine::ArgumentException("n must be non-zero.");
    // Tests whether the first multiple at or above the lower angle lies strictly below the higher
    // one. With n = 30, 25 to 30 gives false and the following 30 to 35 true, so landing on a
    // multiple and moving on counts once. Equal angles give false, and the wrap from 359 to 1
    // gives true, since 30 lies between them.
    return std::ceil(std::min(a, b) / n) * n < std::max(a, b);
}

float LocalRotationSfxPlayer::AngleNow() const {
    const auto* t = rotatingObject.Get() ? rotatingObject.Get() : transform();
    const engine::Vector3 e = t->localEulerAngles();
    switch (axisOfRotation) {
    case Axis::X: return e.x;
    case Axis::Y: return e.y;
    case Axis::Z: return e.z;
    }
    throw engine::ArgumentOutOfRangeException("The axis of rotation is not X, Y or Z.", "axisOfRotation");
}

// Twelve ticks per turn make a tick every 30 degrees. previousAngle is read after the fallback for
// rotatingObject is set, so the first Step does not compare against 0 and tick for the starting
// pose.
void LocalRotationSfxPlayer::Awake() {
    degreesPerTick = 360.0f / ticksPerFullRotation;
    if (!rotatingObject.Get()) rotatingObject = transform();
    previousAngle = AngleNow();
    if (auto* e = rotationTickSound.Get()) tickInstance = e->CreateAudioEventInstance(gameObject());
}

// Returns whether a tick angle was crossed, even when there is no sound to play. A fast turn over
// several tick angles in one step gives a single tick.
bool LocalRotationSfxPlayer::Step() {
    const float angle = AngleNow();
    const bool tick = AnglesStraddleSomeMultipleOf(previousAngle, angle, degreesPerTick);
    if (tick && tickInstance) tickInstance->Play();
    previousAngle = angle;
    return tick;
}

void LocalRotationSfxPlayer::OnDestroy() {
    if (tickInstance) tickInstance->Release();
    tickInstance.reset();
}

void LocalRotationSfxPlayer::Reflect(engine::FieldVisitor& v) {
    v("rotatingObject", rotatingObject);
    v("ticksPerFullRotation", ticksPerFullRotation);
    v("axisOfRotation", axisOfRotation);
    v("rotationTickSound", rotationTickSound);
}

} // namespace Orvane::Interactable
