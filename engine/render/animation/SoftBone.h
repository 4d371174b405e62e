#pragma once
// A chain of bones that trails its animated pose like a soft body (tails, antennas, straps).
//
// The chain starts at `root` and goes on through each bone's first child. Every frame, after
// the animator wrote the pose (late update), each bone below the root is a particle that keeps
// its motion less `damping`, is accelerated by `gravity` and `force` (world units per second
// squared), is pulled back towards its animated place by the share `elasticity`, stays within
// (1 - `stiffness`) of one rest length from that place, and is held at its rest length from
// its parent. The bones are then turned so the chain passes through the particles; the root
// keeps its animated place. At the start of each frame the bones below the root return to the
// local pose they had when the chain was gathered and the root's turn is undone (unless
// something else turned it since), so a bone the animator leaves alone springs back instead
// of keeping last frame's bend. All shares are clamped to 0..1.
//
// Disabling the component leaves the bones where they are; enabling it again starts the
// particles at the animated pose.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine::render {

class SoftBone final : public Behaviour {
    ENGINE_COMPONENT(SoftBone)
public:
    // The chain's first bone; this object's transform when unset.
    Ref<Transform> root;
    float damping = 0.1f;
    float elasticity = 0.1f;
    float stiffness = 0.1f;
    Vector3 gravity;
    Vector3 force;
    void Reflect(FieldVisitor& v) override;

    void SetGravity(Vector3 value) { gravity = value; }
    // Gathers the chain again and puts the particles on the current pose.
    void Gather();
    // Puts the particles on the animated pose, forgetting their motion.
    void ResetParticles();
    // Bones of the chain, root first.
    int boneCount() const { return static_cast<int>(particles_.size()); }
    Transform* bone(int index) const { return particles_[index].bone.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct Particle {
        Ref<Transform> bone;
        Vector3 localPosition;
        Quaternion localRotation = Quaternion::identity;
        float restLength = 0;
        Vector3 position;
        Vector3 previous;
    };
    Transform* Root() const;
    void Simulate(float dt);

    std::vector<Particle> particles_;
    bool reset_ = true;
    // The root's local rotation before and after this frame's turn.
    Quaternion rootAnimated_ = Quaternion::identity;
    Quaternion rootWritten_ = Quaternion::identity;
    bool rootTurned_ = false;
};

} // namespace engine::render
