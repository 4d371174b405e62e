#pragma once
// The kinematic character controller: an upright capsule moved once per fixed step (before the
// physics simulation) by its processors' stages, with ground data, look rotation, input
// direction, kinematic and dynamic velocity and external forces. On spawn (when it wakes) it
// makes its capsule on a child object named "Collider", gives its own object a kinematic
// Rigidbody (so the simulation sees it and triggers report it), and adds an
// EnvironmentProcessor when the object has none.
//
// The state lives in one CharacterData; the transform follows TargetPosition (turned by the look
// yaw), smoothed by the anti-jitter distance between ticks when that is set.
//
// On a networked object (spawned by a running session) the controller moves in the network
// ticks instead of the fixed steps, after every behaviour's FixedUpdateNetwork, on the peer that
// holds its state authority, and publishes what other peers need (CharacterNetworkState); the
// other peers place their copy from it in each render step. Processors run only where it moves.
// There the copy's state and capsule stay on the received ticks, while its transform is drawn
// between them (PoseInterpolator) so it does not step at the state rate; a teleport snaps.
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/kcc/CharacterData.h"
#include "engine/kcc/Processor.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/PoseInterpolator.h"
#include "engine/net/Networked.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/assets/LayerMask.h"

#include <tuple>

#include <functional>
#include <vector>

namespace engine {
class Component;
} // namespace engine
namespace engine::physics {
class CapsuleCollider;
class Collider;
class Rigidbody;
} // namespace engine::physics

namespace engine::kcc {

class EnvironmentProcessor;

enum class UpdateMode {
    FixedStep, // moves by itself: each fixed step before the simulation, or each network tick when networked
    Manual,    // moves when its owner calls ManualFixedUpdate
};

// The replicated part of the state (14 words).
struct CharacterNetworkState {
    Vector3 Position;
    float LookPitch = 0;
    float LookYaw = 0;
    Vector3 KinematicVelocity;
    Vector3 DynamicVelocity;
    bool IsGrounded = false;
    float RealSpeed = 0;
    int Teleports = 0; // counts teleports, so other peers snap instead of smoothing
    static constexpr auto NetworkFields() {
        return std::tuple{&CharacterNetworkState::Position,          &CharacterNetworkState::LookPitch,
                          &CharacterNetworkState::LookYaw,           &CharacterNetworkState::KinematicVelocity,
                          &CharacterNetworkState::DynamicVelocity,   &CharacterNetworkState::IsGrounded,
                          &CharacterNetworkState::RealSpeed,         &CharacterNetworkState::Teleports};
    }
};

class CharacterController : public net::NetworkBehaviour, public net::IAfterTick {
    ENGINE_COMPONENT(CharacterController)
public:
    ~CharacterController() override;

    // Settings.
    float radius() const { return radius_; }
    void SetRadius(float value);
    float height() const { return height_; }
    void SetHeight(float value);
    float maxGroundAngle = 60.0f;
    float stepHeight = 0.5f;
    float snapDistance = 0.25f;
    float groundCheckDistance = 0.05f;
    // Divides external forces and impulses.
    float mass = 1.0f;
    // Layers the capsule stands on and is blocked by (also limited by the layer collision matrix).
    LayerMask collisionLayerMask = ~0;
    // Layers whose trigger volumes can hold processors.
    LayerMask triggerLayerMask = ~0;
    // Non-kinematic bodies are pushed by the simulation instead of blocking the capsule.
    bool collideWithDynamicBodies = false;
    // Horizontal and vertical distance the transform may lag behind between ticks (0: off).
    Vector2 antiJitterDistance;
    UpdateMode updateMode = UpdateMode::FixedStep;

    bool isSpawned() const { return spawned_; }
    // Calls back once the controller has spawned, at once when it already has.
    void InvokeOnSpawn(std::function<void(CharacterController&)> callback);

    CharacterData& FixedData() { return data_; }
    const CharacterData& FixedData() const { return data_; }
    CharacterData& Data() { return data_; }
    const CharacterData& Data() const { return data_; }

    // Where a point drawn on this character (a hand, its back) is in the simulation: the same on
    // the peer that moves it, on other peers moved from the drawn pose to the received tick pose.
    Vector3 SimulationPoint(Vector3 drawnPoint) const;

    physics::CapsuleCollider* collider() const { return collider_.Get(); }
    physics::Rigidbody* rigidbody() const { return rigidbody_.Get(); }
    EnvironmentProcessor* environment() const;

    // Moves at once. Teleport: no interpolation and no real velocity from the jump; anti-jitter
    // off snaps the transform exactly; without moveRigidbody the body follows at the next tick.
    void SetPosition(Vector3 position, bool teleport = true, bool allowAntiJitter = false, bool moveRigidbody = true);
    void SetLookRotation(float pitch, float yaw);
    void SetLookRotation(Vector2 pitchYaw) { SetLookRotation(pitchYaw.x, pitchYaw.y); }
    // Takes both pitch and yaw from the rotation (roll is dropped).
    void SetLookRotation(Quaternion rotation);
    void AddLookRotation(float pitch, float yaw) { SetLookRotation(data_.LookPitch + pitch, data_.LookYaw + yaw); }
    Vector2 GetLookRotation() const { return {data_.LookPitch, data_.LookYaw}; }
    // Longer directions are shortened to unit length.
    void SetInputDirection(Vector3 direction);
    void SetKinematicVelocity(Vector3 value) { data_.KinematicVelocity = value; }
    void SetDynamicVelocity(Vector3 value) { data_.DynamicVelocity = value; }
    void SetExternalVelocity(Vector3 value) { data_.ExternalVelocity = value; }
    void AddExternalVelocity(Vector3 value) { data_.ExternalVelocity += value; }
    void SetExternalAcceleration(Vector3 value) { data_.ExternalAcceleration = value; }
    void AddExternalAcceleration(Vector3 value) { data_.ExternalAcceleration += value; }
    void SetExternalForce(Vector3 value) { data_.ExternalForce = value; }
    void AddExternalForce(Vector3 value) { data_.ExternalForce += value; }
    void SetExternalImpulse(Vector3 value) { data_.ExternalImpulse = value; }
    void AddExternalImpulse(Vector3 value) { data_.ExternalImpulse += value; }
    void SetExternalDelta(Vector3 value) { data_.ExternalDelta = value; }
    void AddExternalDelta(Vector3 value) { data_.ExternalDelta += value; }
    // Leaves the ground with this impulse (divided by mass) in the next tick.
    void Jump(Vector3 impulse) { data_.JumpImpulse += impulse; }
    // Drops this tick's jump and external velocity, acceleration, force, impulse and delta.
    void ClearTransientProperties() { data_.ClearTransientProperties(); }

    // Re-reads which colliders in its own hierarchy the capsule ignores.
    void RefreshChildColliders();
    // Processors that act every tick without a volume. Raises ArgumentException for a component
    // that is not an IProcessor.
    void AddLocalProcessor(Component* processor);
    void RemoveLocalProcessor(Component* processor);
    // Active processors in stage order (highest priority first).
    std::vector<IProcessor*> ActiveProcessors();
    bool IsProcessorActive(const IProcessor* processor) const;

    void Reflect(FieldVisitor& v) override;

    // One tick of the fixed delta, or of the network tick when networked (UpdateMode::Manual).
    void ManualFixedUpdate();
    // One tick of `dt` seconds.
    void Tick(float dt);

    // Position and velocities to a millimetre (per second) on the wire, the look angles to
    // a hundredth of a degree; the rest exactly.
    net::Networked<CharacterNetworkState> State{
        this, "State", {},
        net::WirePrecision().Position(0).Scalar(3, 0.01f, -3600, 3600).Scalar(4, 0.01f, -36000, 36000).Position(5).Position(8)};

    void Spawned() override;
    void AfterTick() override;
    void Render() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Entry {
        Ref<Component> component;
        IProcessor* processor = nullptr;
        bool local = false;
        int order = 0;
    };
    void Spawn();
    void UpdateVolumes();
    void RunStage(void (IProcessor::*stage)(StageContext&));
    void ApplyPose(bool moveRigidbody);
    bool Publishes() const { return IsValid() && HasStateAuthority(); }
    void WriteState();
    void ReadState();
    void DrawSmoothed();
    std::vector<physics::Collider*> OwnColliders();
    int CollisionMask() const;

    float radius_ = 0.35f;
    float height_ = 1.8f;
    bool spawned_ = false;
    CharacterData data_;
    Ref<physics::CapsuleCollider> collider_;
    Ref<physics::Rigidbody> rigidbody_;
    std::vector<Ref<physics::Collider>> ownColliders_;
    std::vector<Entry> locals_;
    std::vector<Entry> volumes_;
    int nextOrder_ = 0;
    std::vector<std::function<void(CharacterController&)>> onSpawn_;
    int handlerId_ = 0;
    Vector3 renderPosition_;
    Vector3 lastTickPosition_; // where the last tick ended, or the last teleport
    int teleports_ = 0;
    int seenTeleports_ = 0;
    bool antiJitterAllowed_ = true;
    net::PoseInterpolator smoothing_;
    Vector3 smoothedFrom_; // the received pose last pushed into smoothing_
    float smoothedYaw_ = 0;
};

} // namespace engine::kcc
