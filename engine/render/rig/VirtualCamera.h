#pragma once
// A virtual camera: a candidate view that the brain on a real Camera may take. Each frame the
// brain updates the cameras it shows: the body places the camera (None leaves the transform
// where game code put it; Follow keeps `followOffset` from the follow target, in world space
// or the target's; ThirdPerson sits `cameraDistance` behind the target's shoulder point and
// looks along the target), the aim turns it (None keeps the transform's rotation, HardLookAt
// faces the look-at target at once, LookAt turns towards it with `aimDamping`). Body and aim
// write the transform; noise and impulses on the same object only shake the state shown.
//
// Damping values are seconds to cover most of the way (0: none); the first frame a camera is
// shown it snaps.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/rig/CameraState.h"

namespace engine::render {

enum class CameraBody { None, Follow, ThirdPerson };
enum class CameraAim { None, HardLookAt, LookAt };
enum class FollowBinding { WorldSpace, LockToTarget, LockToTargetWithWorldUp };

class VirtualCamera final : public Behaviour {
    ENGINE_COMPONENT(VirtualCamera)
public:
    // Higher wins; among equals the one activated last.
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    LensSettings lens;

    CameraBody body = CameraBody::None;
    FollowBinding bindingMode = FollowBinding::LockToTargetWithWorldUp;
    Vector3 followOffset{0, 0, -10};
    Vector3 damping{1, 1, 1};
    // ThirdPerson: the shoulder point in the target's space and the distance behind it.
    Vector3 shoulderOffset{0.5f, 0, 0};
    float cameraDistance = 2.0f;

    CameraAim aim = CameraAim::None;
    // LookAt: an offset to the look-at point in the target's space.
    Vector3 trackedObjectOffset;
    float aimDamping = 0.5f;

    void Reflect(FieldVisitor& v) override;

    // Enabled and on an active object: the brain may show it.
    bool isLive() const { return isActiveAndEnabled(); }
    // Raised each time it becomes live; orders cameras of equal priority.
    long long activationStamp() const { return activationStamp_; }
    // Moves it to the top of its priority (as if just activated).
    void MoveToTopOfPrioritySubqueue();

    // Places the camera for this frame (deltaTime < 0 snaps) and answers what it shows.
    const CameraState& UpdateCameraState(float deltaTime);
    const CameraState& state() const { return state_; }
    // Puts the camera at a pose at once (its transform too), forgetting damping.
    void ForceCameraPosition(Vector3 position, Quaternion rotation);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    long long activationStamp_ = 0;
    CameraState state_;
    bool hasPrevious_ = false;
};

} // namespace engine::render
