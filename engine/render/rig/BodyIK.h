#pragma once
// Inverse kinematics for a biped's four limbs on top of the animated pose. Each limb is a
// chain of three transforms (upper: thigh or upper arm, middle: calf or forearm, end: foot or
// hand) with an effector: a target transform to follow, or a world position and rotation when
// it has none, and position and rotation weights in 0..1. After the late updates (so what
// they set this frame counts) and before drawing, each limb with a weight is solved
// analytically in the plane of its bend: the end reaches a reachable goal exactly and lies
// fully stretched towards one out of reach; the knee or elbow bends towards the limb's bend
// goal when one is set, else the way it is bent already.
//
// The solve is laid over the pose, never into it: at the start of the next frame the limbs'
// bones get back the rotations they had before it, so an animation that keys only some of a
// bone's axes, or none, starts from its own pose and a limb whose weights fall to 0 is
// animated again at once.
#include "engine/base/WorldSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

#include <array>
#include <vector>

namespace engine::render {

enum class IKEffectorType { LeftFoot, RightFoot, LeftHand, RightHand };

struct IKLimb {
    Ref<Transform> upper;
    Ref<Transform> middle;
    Ref<Transform> end;
    Ref<Transform> bendGoal;
    void Reflect(FieldVisitor& v);
};

struct IKEffector {
    Ref<Transform> target;
    float positionWeight = 0;
    float rotationWeight = 0;
    // World pose used when there is no target.
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    // The limb's end transform (set by the solver from its limb).
    Transform* bone() const { return bone_.Get(); }

private:
    friend class BodyIK;
    Ref<Transform> bone_;
};

class BodyIK final : public Behaviour {
    ENGINE_COMPONENT(BodyIK)
public:
    IKLimb leftFoot, rightFoot, leftHand, rightHand;
    void Reflect(FieldVisitor& v) override;

    IKEffector& GetEffector(IKEffectorType type);
    // In the order left foot, right foot, left hand, right hand.
    std::array<IKEffector, 4>& effectors();
    // Puts back the pose of before the last solve, then solves every limb with a weight
    // (the rig does it each frame after the late updates).
    void Solve();
    // Gives the limbs' bones back the rotations they had before the last solve.
    void RestorePose();

    // One limb: moves upper and middle so the end reaches `goal` (or stretches towards it),
    // bending towards `bendHint` (a world point; the current bend when null).
    static void SolveTwoBone(Transform& upper, Transform& middle, Transform& end, Vector3 goal, const Vector3* bendHint);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    IKLimb& Limb(int index);
    std::array<IKEffector, 4> effectors_;
    struct Saved {
        Ref<Transform> bone;
        Quaternion localRotation;
    };
    std::vector<Saved> saved_;
};

// Solves a world's enabled bodies after the late updates and the network render hooks, and
// puts their pose back when the next frame begins.
class BodyIKSystem final : public WorldSystem {
public:
    BodyIKSystem() { order = 20; } // after the network render hooks, before the camera rig
    static BodyIKSystem& Get(World& world);

    void Add(BodyIK* body);
    void Remove(BodyIK* body);
    void EarlyUpdate() override;
    void PostLateUpdate() override;

private:
    std::vector<Ref<BodyIK>> bodies_;
};

} // namespace engine::render
