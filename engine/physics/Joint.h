#pragma once
// Joints tie a Rigidbody (the one on the joint's object) to a connected body, or to the world
// when none is set. The joint's frame sits at `anchor` in the object's space with its first axis
// along `axis` and its second along `secondaryAxis`; the connected side keeps the pose the frame
// had relative to it when the joint was first built (or `connectedAnchor` when not
// auto-configured), so the bodies' poses at that moment are the joint's rest pose.
//
// Authored values are read when the joint is built: at the first fixed step after it is
// enabled, when either body is rebuilt, and after Rebuild(); a new connected body takes effect
// at the next step by itself. A joint whose constraint takes more than `breakForce`
// (newtons, as impulse over the fixed step) breaks: it is destroyed and its object gets
// IJointBreakReceiver::OnJointBreak. A joint without a Rigidbody on its object does nothing
// and says so once.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine::physics {

class PhysicsWorld;
class Rigidbody;
struct JointState;

class IJointBreakReceiver {
public:
    virtual ~IJointBreakReceiver() = default;
    virtual void OnJointBreak(float breakForce) = 0;
};

class Joint : public Component {
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    Vector3 axis = Vector3::right;
    Vector3 secondaryAxis = Vector3::up;
    bool autoConfigureConnectedAnchor = true;
    // In the connected body's space (world space without one); used when not auto-configured.
    Vector3 connectedAnchor;
    float breakForce = Mathf::Infinity;
    // Whether the two bodies collide with each other.
    bool enableCollision = false;

    // Applies changed authored values (and a new connected body) from the next fixed step.
    void Rebuild();
    // Forgets the rest pose too: the next build takes the bodies' current poses as rest.
    void ResetRestPose();

    void Reflect(FieldVisitor& v) override;

    // Internal: the physics world's record while registered.
    JointState* physicsState() const { return state_; }
    void SetPhysicsState(JointState* state, PhysicsWorld* world) {
        state_ = state;
        physicsWorld_ = world;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void DestroyNow() override;
    JointState* state_ = nullptr;
    PhysicsWorld* physicsWorld_ = nullptr;
};

// Per-axis freedom of a configurable joint.
enum class ConfigurableJointMotion { Locked, Limited, Free };

// A pull back to the rest pose on the axes that are not locked (0: none).
struct JointSpring {
    float spring = 0;
    float damper = 0;
    void Reflect(FieldVisitor& v);
};

// Six degrees of freedom, each locked, limited or free. Linear limits are a distance from the
// rest pose (metres); angular limits are degrees: about the first axis from
// lowAngularXLimit to highAngularXLimit, about the second within ±angularYLimit (at most 90),
// about the third within ±angularZLimit.
class ConfigurableJoint final : public Joint {
    ENGINE_COMPONENT(ConfigurableJoint)
public:
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    float linearLimit = 0;
    float lowAngularXLimit = 0;
    float highAngularXLimit = 0;
    float angularYLimit = 0;
    float angularZLimit = 0;
    JointSpring linearSpring;
    JointSpring angularSpring;
    void Reflect(FieldVisitor& v) override;
};

// A limb's joint: the connected body swings in a cone around the first axis (within
// swing1Limit towards the second axis and swing2Limit towards the third, degrees) and twists
// about it from lowTwistLimit to highTwistLimit.
class CharacterJoint final : public Joint {
    ENGINE_COMPONENT(CharacterJoint)
public:
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    void Reflect(FieldVisitor& v) override;
};

// Keeps the two bodies at their rest pose to each other.
class FixedJoint final : public Joint {
    ENGINE_COMPONENT(FixedJoint)
public:
    void Reflect(FieldVisitor& v) override { Joint::Reflect(v); }
};

// Turns about `axis` only, within minLimit..maxLimit degrees when useLimits is set.
class HingeJoint final : public Joint {
    ENGINE_COMPONENT(HingeJoint)
public:
    bool useLimits = false;
    float minLimit = 0;
    float maxLimit = 0;
    void Reflect(FieldVisitor& v) override;
};

} // namespace engine::physics
