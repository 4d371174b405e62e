#pragma once
// A fire in a room, lit when the scheduler deals its task. On its state authority it grows
// while it has oxygen, climbs through intensity bands that scale its flames, lights its child
// fires one per tick as it reaches their levels, and holds one unit of heat on its room while
// it burns. Foam knocks its intensity down; a room short of oxygen starves it. Its task is met
// once the whole family (the fire, its children and theirs) is out, and completing the task
// puts the whole family out.
//
// Foam hits seen on a peer without the fire's authority travel to the authority by RPC; the
// receiver applies them only while it holds the authority and the fire burns.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/core/IRoomStatusListener.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

namespace Orvane::Map {
class RoomEnvironmentProcessor;
}

namespace Orvane::Interactable {

// The task of a fire; its ship damage shrinks with the crew's fire resistance.
class FireSO : public BaseTaskSO {
    ENGINE_ASSET(FireSO)
public:
    float GetBuffedDamageMultiplier() const override;
};

// An intensity band, both bounds inclusive.
struct IntensityRange {
    float Min = 0;
    float Max = 0;
    void Reflect(engine::FieldVisitor& v);
};

class FireComponent : public Interactable, public Map::IRoomStatusListener {
    ENGINE_COMPONENT(FireComponent)
public:
    engine::EventList<> onIsActive, onIsInactive;
    // Band i is intensity level i + 1.
    std::vector<IntensityRange> intensityRanges;
    float intensityRate = 1;
    float extinguisherFoamIntensityReduction = 4;
    // Entry k: the level at which child k lights; the last entry serves every further child.
    std::vector<std::int32_t> spawnChildrenIntenityLevels;
    float oxygenChangePerUnitRate = 0.00625f;
    std::int16_t oxygenMaxUnits = 100;
    float oxygenIntensityReductionRate = 2;
    // In lighting order.
    std::vector<engine::Ref<FireComponent>> childrenFire;
    engine::Ref<engine::Transform> visuals;
    // Uniform scale of the flames per level (entry level - 1, held to the array).
    std::vector<float> scalePerIntensityLevel;

    engine::net::Networked<float> Intensity{this, "Intensity", 0};
    engine::net::Networked<std::int32_t> IntensityLevel{this, "IntensityLevel", 0, &FireComponent::OnIntensityLevelChanged};
    // 0 when lit, down to -1 (starved); it never recovers while the fire burns.
    engine::net::Networked<float> Oxygen{this, "Oxygen", 0};
    engine::net::Networked<std::uint8_t> SpawnChildrenCount{this, "SpawnChildrenCount", 0};
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &FireComponent::OnIsActiveChanged};
    // The fire's heat unit is on its room.
    engine::net::Networked<bool> temperatureAffected{this, "temperatureAffected", false};

    engine::net::TargetedRpc<> Rpc_RequestFireExtinguisherFoamEnter{
        this, "Rpc_RequestFireExtinguisherFoamEnter",
        engine::net::RpcSources::Anyone("foam hits are seen on every peer; only a burning fire on its authority reacts"),
        engine::net::RpcTargets::StateAuthority, &FireComponent::OnRequestFireExtinguisherFoamEnter};

    bool IsExitable() const override { return true; }
    bool IsPickable(PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    // 1 once the whole family is out.
    std::int32_t GetValue(std::uint16_t taskId) override;

    // Puts out this fire and every fire below it.
    void SetInactive();
    // A foam ball touched the fire.
    void FireExtinguisherFoamEnter();
    // The foam's reduction without any test (for designer-bound events).
    void ProcessFireExtinguisherFoam();
    // Lights the fire: what the scheduler's deal or a spreading parent does.
    void Light() { recalculateGoal(); }
    // The 1-based level of the first band holding `intensity`; `current` when none does.
    std::int32_t LevelFor(float intensity, std::int32_t current) const;
    Map::RoomEnvironmentProcessor* Room();

    // ---- room reports
    void NotifyLowO2Environment(std::int16_t units, const Map::RoomBlameList& playersToBlame) override;
    void NotifyLowO2Environment(std::int16_t units) override;
    void NotifyHighO2Environment(std::int16_t, const Map::RoomBlameList&) override {}
    void NotifyHighO2Environment(std::int16_t) override {}
    void NotifyLowTemperatureEnvironment(std::int16_t, const Map::RoomBlameList&) override {}
    void NotifyLowTemperatureEnvironment(std::int16_t) override {}
    void NotifyHighTemperatureEnvironment(std::int16_t, const Map::RoomBlameList&) override {}
    void NotifyHighTemperatureEnvironment(std::int16_t) override {}

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return IsActive.Get();
    }
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }
    void recalculateGoal() override;

private:
    void reduceByFoam();
    void OnRequestFireExtinguisherFoamEnter(engine::net::PlayerRef player, const engine::net::RpcInfo& info);
    void OnIsActiveChanged();
    void OnIntensityLevelChanged();
    // Every fire below this one, each once, in lighting order (a cycle in the scene is cut).
    std::vector<FireComponent*> family();

    engine::Ref<Map::RoomEnvironmentProcessor> room;
    std::int16_t lowO2Units = 0;
};

} // namespace Orvane::Interactable
