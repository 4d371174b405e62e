#pragma once
// Components receive trigger and collision messages by implementing these interfaces
// (class Door : public Behaviour, public ITriggerReceiver). The physics world sends them in the
// fixed step, after the simulation, to every such component on the collider's object and, when
// the collider belongs to a rigid body on another object, on the body's object too. Like the
// other physics callbacks they also reach behaviours that are disabled, as long as their object
// is active, so a message can enable its receiver.
//
// Per step the order is: trigger exits, enters, stays, then collision exits, enters, stays;
// within each kind pairs go by the instance ids of their colliders. A pair gets Enter in the
// step it starts touching and Stay from the next step on; pairs of a sleeping body get no Stay.
// When a collider leaves the physics world (disabled, deactivated or destroyed) the colliders it
// touched get their Exit at once, naming it; its own object gets none. Nothing is sent while the
// world shuts down.
namespace engine::physics {

class Collider;
class Collision;

class ITriggerReceiver {
public:
    virtual ~ITriggerReceiver() = default;
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
};

class ICollisionReceiver {
public:
    virtual ~ICollisionReceiver() = default;
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
};

} // namespace engine::physics
