#pragma once
// Force volumes: processors of the character controller on trigger volumes of the ship that
// push, launch or knock back the apes inside. Their callbacks run where the controller is
// simulated, the ape's own client. The networked ones (explosion, force sequence) act only
// inside their timer's window and despawn themselves on their state authority once it ends.
#include "engine/core/Ref.h"
#include "engine/kcc/LocalProcessor.h"
#include "engine/kcc/Processor.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"

#include <limits>
#include <vector>

namespace engine {
class Transform;
}
namespace engine::render {
class ParticleSystem;
}
namespace KestrumGames::Audio {
class AudioEvent;
}
namespace KestrumGames::Atoms {
class FloatAtomVariable;
}

namespace Player {
class PlayerController;
}

namespace Orvane::Player {

// The ape of a character controller, or none.
::Player::PlayerController* PlayerOf(engine::kcc::CharacterController& controller);

// Pushes with a constant force, turned with the volume. The landing countdown replaces the
// force at run time, which is how the ship's landing pushes the crew.
class DynamicForceProcessor : public engine::kcc::LocalProcessor {
    ENGINE_COMPONENT(DynamicForceProcessor)
public:
    engine::Vector3 _force;

    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;
};

// One impulse on entering, turned with the volume: the movement so far is dropped (the
// dynamic velocity loses, component by component, its share along the impulse) and the
// character is kicked off from where it stands.
class DynamicImpulseProcessor : public engine::kcc::LocalProcessor {
    ENGINE_COMPONENT(DynamicImpulseProcessor)
public:
    engine::Vector3 _impulse;
    engine::Ref<engine::render::ParticleSystem> impulseFX;
    engine::Ref<KestrumGames::Audio::AudioEvent> impulseSound;

    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;
};

// A short-lived blast: during its lifetime every ape inside is thrown (and by default downed)
// each tick it stays.
class ExplosionProcessor : public engine::net::NetworkBehaviour, public engine::kcc::IProcessor {
    ENGINE_COMPONENT(ExplosionProcessor)
public:
    float lifetime = 0.5f;
    float directionForce = 2.0f;
    float upForce = 10.5f;
    bool shouldDownPlayer = true;
    // Unset: no minimum.
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> minStunTime;
    engine::net::Networked<engine::net::TickTimer> activationTimer{this, "activationTimer"};

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;
};

// A tank that, while switched on, revives the downed apes inside it. Designer event lists
// switch it on; the timer is networked, so that takes effect on the tank's state authority.
class ReviveTankProcessor : public engine::net::NetworkBehaviour, public engine::kcc::IProcessor {
    ENGINE_COMPONENT(ReviveTankProcessor)
public:
    float activationTime = 3.0f;
    engine::net::Networked<engine::net::TickTimer> activationTimer{this, "activationTimer"};

    void ActionTurnOn();
    void ActionTurnOn(engine::net::PlayerRef activatingPlayer);
    bool IsOn() const;

    void Spawned() override;
    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void reviveCheck(engine::kcc::CharacterController& controller);
    // Kept on the peer that switched the tank on only; elsewhere nobody is credited.
    engine::net::PlayerRef lastPlayerToActivate = engine::net::PlayerRef::None();
};

struct ForceSequenceStep {
    engine::Vector3 force; // world space
    float duration = 0;    // seconds
    bool shouldStun = false;
    void Reflect(engine::FieldVisitor& v);
};

// A short-lived volume that plays its steps in order, one force per tick of each step, and
// lives for the sum of their durations.
class ForceSequenceProcessor : public engine::net::NetworkBehaviour, public engine::kcc::IProcessor {
    ENGINE_COMPONENT(ForceSequenceProcessor)
public:
    std::vector<ForceSequenceStep> forceSequenceSteps;
    bool ignoreIfClimbing = false;
    bool ignoreIfReady = false;
    engine::net::Networked<engine::net::TickTimer> activationTimer{this, "activationTimer"};

    float Lifetime() const;
    // The step that acts `elapsed` seconds in: a step lasts up to and including its end;
    // past the last step, the zero step.
    static ForceSequenceStep StepAt(const std::vector<ForceSequenceStep>& steps, float elapsed);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;
};

// Launches the character on an arc whose top is the destination and flies it there, ahead of
// every other processor, until it has stood on the ground for two ticks. A destination at or
// below the character never takes over.
class JumpPad : public engine::kcc::LocalProcessor {
    ENGINE_COMPONENT(JumpPad)
public:
    engine::Ref<engine::Transform> _destination;

    float GetPriority(engine::kcc::CharacterController& controller) override;
    bool CanStartProcessing(engine::kcc::CharacterController& controller) override;
    bool CanStopProcessing(engine::kcc::CharacterController& controller) override;
    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void SetDynamicVelocity(engine::kcc::StageContext& stage) override;
    void SetKinematicVelocity(engine::kcc::StageContext& stage) override;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Player
