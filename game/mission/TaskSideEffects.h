#pragma once
// Side-effect assets: what happens besides a task's own result, to a player, a station, the
// world, the ship, the scheduler or a spawner. Each class applies itself through the context
// of the station that dispatches it (who receives an effect is its class's own business); the
// base fields decide when it may apply and how strong it is. Assets are shared read-only data;
// on the wire and inside timed effects an asset is its position in the task manifest's
// side-effect list.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/mission/BasePenaltyController.h"

#include <cstdint>
#include <span>

namespace KestrumGames::Audio {
class AudioEvent;
}
namespace engine {
class GameObject;
class Object;
}
namespace Orvane::Map {
class RoomSO;
}
class BaseTaskSO;
class BaseTaskSideEffectSO;
class ShipSideEffectSo;
class SpawnObjectTaskSideEffectSO;
class TaskTableSO;

// What a side effect applies itself through: the station that dispatches it, on the peer
// that dispatches it, and the receivers it reaches from there.
class SideEffectContext {
public:
    virtual ~SideEffectContext() = default;
    // The players of the task the effect belongs to; empty for the station's own use.
    virtual std::span<const engine::net::PlayerRef> TaskAssignedPlayers() const = 0;
    // The penalty controller of this peer's own ape, of a player's ape, of the station.
    virtual BasePenaltyController* LocalPlayerPenalties() = 0;
    virtual BasePenaltyController* PlayerPenalties(engine::net::PlayerRef player) = 0;
    virtual BasePenaltyController* StationPenalties() = 0;
    // Added by the world's or the ship's state authority: here, or asked for.
    virtual void ApplyToWorld(BaseTaskSideEffectSO& effect) = 0;
    virtual void ApplyToShip(ShipSideEffectSo& effect) = 0;
    virtual void SpawnObjects(SpawnObjectTaskSideEffectSO& effect) = 0;
    // The station's room (may be none) and the repair task of its broken-station part (none,
    // logged, when it has none).
    virtual Orvane::Map::RoomSO* Room() const = 0;
    virtual BaseTaskSO* RepairTask() = 0;
};

class BaseTaskSideEffectSO : public engine::Asset {
    ENGINE_ASSET(BaseTaskSideEffectSO)
public:
    // Seconds a timed effect made from this lasts; 0 or less stays until removed.
    float Duration = 0;
    float Value = 0;
    bool IsStackable = true;
    std::int32_t MinPlayers = 1;
    std::int32_t MaxPlayers = 99;
    std::int32_t MinRoomsUnlocked = 1;
    float Delay = 0;
    bool IsFoodQualityBuff = false;

    virtual BasePenaltyController::BuffType GetBuffType() const { return BasePenaltyController::BuffType::None; }
    // Applies the effect through the dispatching station; a plain effect or a marker does nothing.
    virtual void Apply(SideEffectContext& context) { (void)context; }
    // All bounds inclusive.
    bool CheckPreconditions(std::int32_t playerCount, std::int32_t roomsUnlocked) const {
        return playerCount >= MinPlayers && playerCount <= MaxPlayers && roomsUnlocked >= MinRoomsUnlocked;
    }
    void Reflect(engine::FieldVisitor& v) override;
};

// Received by the local player's penalty controller, or by each of the task's players' own.
class PlayerTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(PlayerTaskSideEffectSo)
public:
    void Apply(SideEffectContext& context) override;
};

class MovementMultiplierSideEffectSO : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(MovementMultiplierSideEffectSO)
public:
    BasePenaltyController::BuffType GetBuffType() const override { return BasePenaltyController::BuffType::MovementMultiply; }
};

class MovementAdditiveSideEffectSO : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(MovementAdditiveSideEffectSO)
public:
    BasePenaltyController::BuffType GetBuffType() const override { return BasePenaltyController::BuffType::MovementAdditive; }
};

class SicknessMovementReductionTaskSideEffectSo : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(SicknessMovementReductionTaskSideEffectSo)
public:
    BasePenaltyController::BuffType GetBuffType() const override {
        return BasePenaltyController::BuffType::MovementInverseMultiply;
    }
};

class SicknessVirusSideEffectSo : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(SicknessVirusSideEffectSo)
public:
    std::int16_t TemperatureValue = 5;
    std::int16_t OxygenValue = -5;
    BasePenaltyController::BuffType GetBuffType() const override {
        return BasePenaltyController::BuffType::MovementInverseMultiply;
    }
    void Reflect(engine::FieldVisitor& v) override;
};

class OxygenRegulatorMultiplierSideEffectSO : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(OxygenRegulatorMultiplierSideEffectSO)
public:
    BasePenaltyController::BuffType GetBuffType() const override {
        return BasePenaltyController::BuffType::OxygenRegulatorMultiply;
    }
};

class OxygenRegulatorAdditiveSideEffectSO : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(OxygenRegulatorAdditiveSideEffectSO)
public:
    BasePenaltyController::BuffType GetBuffType() const override {
        return BasePenaltyController::BuffType::OxygenRegulatorAdditive;
    }
};

class SicknessLowOxygenTaskSideEffectSo : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(SicknessLowOxygenTaskSideEffectSo)
};

class SicknessHighOxygenTaskSideEffectSo : public PlayerTaskSideEffectSo {
    ENGINE_ASSET(SicknessHighOxygenTaskSideEffectSo)
};

// Received by the station's own penalty controller.
class InteractableTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(InteractableTaskSideEffectSo)
public:
    void Apply(SideEffectContext& context) override;
};

class LockoutTaskSideEffectSo : public InteractableTaskSideEffectSo {
    ENGINE_ASSET(LockoutTaskSideEffectSo)
};

class BrokenTaskSideEffectSo : public InteractableTaskSideEffectSo {
    ENGINE_ASSET(BrokenTaskSideEffectSo)
};

// Received by the world's penalty controller.
class WorldTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(WorldTaskSideEffectSo)
public:
    void Apply(SideEffectContext& context) override { context.ApplyToWorld(*this); }
};

class LowOxygenTaskSideEffectSo : public WorldTaskSideEffectSo {
    ENGINE_ASSET(LowOxygenTaskSideEffectSo)
};

class HighOxygenTaskSideEffectSo : public WorldTaskSideEffectSo {
    ENGINE_ASSET(HighOxygenTaskSideEffectSo)
};

// Damages (an amount of 1 or more) or repairs the ship, shakes the camera and plays a sound.
class ShipSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(ShipSideEffectSo)
public:
    std::int32_t DamageAmount = 1;
    float ShakeDuration = 1;
    float ShakeIntensity = 1;
    bool ShouldInterrupt = true;
    engine::Ref<KestrumGames::Audio::AudioEvent> soundEffect;
    // Defined with the ship, which owns the audio link.
    void Reflect(engine::FieldVisitor& v) override;
    void Apply(SideEffectContext& context) override { context.ApplyToShip(*this); }
};

// Raises new tasks drawn from a table on the scheduler.
class EmergencyTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(EmergencyTaskSideEffectSo)
public:
    engine::Ref<TaskTableSO> TaskTable;
    std::int32_t Quantity = 1;
    float TaskTime = 9999;
    bool RoomInteractablesOnly = false;
    void Reflect(engine::FieldVisitor& v) override;
    void Apply(SideEffectContext& context) override;
};

// The station's broken-station component creates its repair task.
class RepairTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(RepairTaskSideEffectSo)
public:
    void Apply(SideEffectContext& context) override;
};

// Spawns a scene object at the station or at the assigned players.
class SpawnObjectTaskSideEffectSO : public BaseTaskSideEffectSO {
    ENGINE_ASSET(SpawnObjectTaskSideEffectSO)
public:
    engine::Ref<engine::GameObject> Object;
    std::int32_t Quantity = 1;
    bool SpawnAtPlayerPosition = false;
    bool IsBananaSpawnAfterTaskCompletion = false;
    void Reflect(engine::FieldVisitor& v) override;
    void Apply(SideEffectContext& context) override { context.SpawnObjects(*this); }
};

// A marker: a consumable whose effects include one heals an active sickness.
class SicknessHealSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(SicknessHealSideEffectSo)
};
