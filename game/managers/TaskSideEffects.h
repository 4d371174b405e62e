#pragma once
// Side-effect assets: what happens besides a task's own result, to a player, a station, the
// world, the ship, the scheduler or a spawner. The class decides who receives an effect (the
// dispatch tests membership of a class or any subclass); the base fields decide when it may
// apply and how strong it is. Assets are shared read-only data; on the wire and inside timed
// effects an asset is its position in the task manifest's side-effect list.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/managers/BasePenaltyController.h"

#include <cstdint>

namespace KestrumGames::Audio {
class AudioEvent;
}
namespace engine {
class GameObject;
}
class TaskTableSO;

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
    // All bounds inclusive.
    bool CheckPreconditions(std::int32_t playerCount, std::int32_t roomsUnlocked) const {
        return playerCount >= MinPlayers && playerCount <= MaxPlayers && roomsUnlocked >= MinRoomsUnlocked;
    }
    void Reflect(engine::FieldVisitor& v) override;
};

// Received by the local player's penalty controller.
class PlayerTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(PlayerTaskSideEffectSo)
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
};

// The station's broken-station component creates its repair task.
class RepairTaskSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(RepairTaskSideEffectSo)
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
};

// A marker: a consumable whose effects include one heals an active sickness.
class SicknessHealSideEffectSo : public BaseTaskSideEffectSO {
    ENGINE_ASSET(SicknessHealSideEffectSo)
};
