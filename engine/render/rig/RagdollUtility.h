#pragma once
// Switches a character between animated and simulated. It gathers the rigid bodies,
// colliders and joints under `root` (inactive objects included) when it wakes, and the bones'
// local poses as the rest pose.
//   Simulated: the animator is disabled, every body is dynamic and collides, and starts with
//   the velocity its bone had in the last animated frames, so a falling pose keeps falling.
//   Animated: every body is kinematic and collides with nothing, the animator is enabled, and
//   for `blendToAnimationTime` seconds the bones ease from the pose the simulation left them
//   in to the animated pose (each late update, after the animator wrote it).
// The animator is any Behaviour, so this needs no animation module.
#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine::physics {
class Collider;
class Joint;
class Rigidbody;
} // namespace engine::physics

namespace engine::render {

class RagdollUtility final : public Behaviour {
    ENGINE_COMPONENT(RagdollUtility)
public:
    // The ragdoll's top bone; this object's transform when unset.
    Ref<Transform> root;
    Ref<Behaviour> animator;
    float blendToAnimationTime = 0.2f;
    // Starts simulated.
    bool startAsRagdoll = false;
    void Reflect(FieldVisitor& v) override;

    bool isRagdoll() const { return ragdoll_; }
    void EnableRagdoll();
    void DisableRagdoll();
    void SetRagdoll(bool value) { value ? EnableRagdoll() : DisableRagdoll(); }
    // Puts every bone back to the rest pose and stops the bodies.
    void ResetTransforms();
    // Gathers the parts again (after bones were added or removed).
    void Gather();

    const std::vector<physics::Rigidbody*>& rigidbodies() const { return bodies_; }
    const std::vector<physics::Collider*>& colliders() const { return colliders_; }
    const std::vector<physics::Joint*>& joints() const { return joints_; }
    // Whether the bones are still easing back to the animation.
    bool isBlendingToAnimation() const { return blendRemaining_ > 0; }
    // The hand-over velocity needs the bodies' positions of the fixed step before a switch,
    // recorded every fixed step while this is on (the default). A controller that knows no
    // switch can come for now turns it off; turned on again, it records at once.
    void SetHandOverRecording(bool on);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    struct Pose {
        Ref<Transform> bone;
        Vector3 localPosition;
        Quaternion localRotation;
    };
    Transform* Root() const;
    void SetBodies(bool simulated);
    void RecordPositions();

    std::vector<physics::Rigidbody*> bodies_;
    std::vector<Ref<physics::Rigidbody>> bodyRefs_;
    std::vector<physics::Collider*> colliders_;
    std::vector<Ref<physics::Collider>> colliderRefs_;
    std::vector<physics::Joint*> joints_;
    std::vector<Pose> rest_;
    std::vector<Pose> blendFrom_;
    // World positions of the bodies in the last two animated fixed steps, for the hand-over velocity.
    std::vector<Vector3> lastPositions_;
    float lastStep_ = 0;
    bool recordHandOver_ = true;
    bool ragdoll_ = false;
    float blendRemaining_ = 0;
};

} // namespace engine::render
