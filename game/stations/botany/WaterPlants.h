#pragma once
// The watering task: a garden of plants with a water tank and a hose. The dealt task dries
// every plant and empties the tank; a player at the station turns the tank's wheel to fill it,
// the tank drains steadily while it holds water, and whoever carries the hose's nozzle sprays
// the plants full. While the local player should work on the task, the tank is highlighted
// while there is nothing to spray with and the dry plants while water flows.
//
// Progress counts watered plants in the scheduler's units: the goal (PlantsRequired) maps onto
// the configuration's RequiredProgressPerTask, so the task completes exactly when the goal is
// reached, whichever of the two the content sets.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "game/core/IHudPipable.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/interactable/TaskZones.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

namespace Orvane::Interactable {

class InteractableWheelComponent;
class WaterPlantsTaskComponent;
class WateringHoseComponent;

class WaterPlantsTaskSO : public BaseTaskSO {
    ENGINE_ASSET(WaterPlantsTaskSO)
public:
    float TankCapacity = 10;
    float WaterPerPlantUnits = 3;
    std::int32_t PlantsRequired = 3;
    // Water per second the nozzle gives each plant in its spray.
    float FillRatePerSecond = 1;
    WheelTaskInteractableConfig TankWheelConfig;
    void Reflect(engine::FieldVisitor& v) override;
};

class WaterablePlantComponent : public engine::net::NetworkBehaviour,
                                public IWaterablePlant,
                                public Core::IHudPipable {
    ENGINE_COMPONENT(WaterablePlantComponent)
public:
    engine::net::Networked<float> WaterAmount{this, "WaterAmount", 0.0f, &WaterablePlantComponent::OnWaterChanged};

    engine::Ref<WaterPlantsTaskComponent> waterTask;
    engine::Ref<engine::Transform> waterLevelIndicatorMesh;
    std::vector<engine::Ref<engine::Transform>> scalablePlantVisuals;
    float minPlantScale = 0.7f;
    engine::EventList<> onWaterLevelComplete, onHighlight, onDisableHighlight;

    bool IsFullyWatered() const override;
    // Ignored once full; elsewhere than on the plant's authority it asks for the plant first.
    void AddWater(float amount) override;
    void ResetWater();
    void ShouldHighlightIfNotFull(bool highlight);
    bool IsHighlighted() const { return isHighlighted; }
    float RequiredWater() const;

    // ---- HUD pip (the station's look, anchored on the plant)
    Map::RoomSO* PipRoomSO() const override;
    UI::HudPipUiElement* PipHudPipPrefab() const override;
    bool PipIsEmergency() const override;
    bool PipIsEmergent() const override;
    bool PipIsHelpRequest() const override { return false; }
    engine::Transform* PipRoot() const override { return transform(); }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnWaterChanged();
    void WriteWater(float amount);
    ::AuthorityHandler* Handler();
    engine::Ref<::AuthorityHandler> authorityHandler;
    bool isHighlighted = false;
    bool authorityChanging = false;
};

class WaterTankComponent : public engine::net::NetworkBehaviour, public IWaterTank {
    ENGINE_COMPONENT(WaterTankComponent)
public:
    engine::net::Networked<float> TankAmount_{this, "TankAmount", 0.0f, &WaterTankComponent::RefreshGauge};

    engine::Ref<WaterPlantsTaskComponent> taskComponent;
    engine::Ref<InteractableWheelComponent> wheel;
    engine::Ref<engine::Transform> tankLevelIndicatorMesh;
    float waterUsageRate = 1;
    bool IgnoreFirstWheelAngleChange = true;

    float TankAmount() const override { return TankAmount_.Get(); }
    float Capacity() const;
    bool IsTankFull() const { return TankAmount() >= Capacity(); }
    void ResetWaterLevel();
    // The wheel's report: `angleDiff` degrees turned.
    void wheelAngleChanged(InteractableWheelComponent* turned, float angleDiff);
    void RefreshGauge();
    // One network tick of `dt` seconds on the tank's authority.
    void Tick(float dt);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    engine::Ref<WaterPlantsTaskSO> taskConfig;
};

class WaterPlantsTaskComponent : public Interactable, public IWaterPlantsTask {
    ENGINE_COMPONENT(WaterPlantsTaskComponent)
public:
    engine::Ref<WateringHoseNozzlePickupable> wateringHoseNozzle;
    engine::Ref<WateringHoseComponent> wateringHose;
    engine::Ref<WaterTankComponent> waterTank;
    std::vector<engine::Ref<WaterablePlantComponent>> plants;
    engine::EventList<> onHighlight, onDisableHighlight;

    WaterPlantsTaskSO* GetConfig();
    float GetRequiredWaterPerPlant();
    float FillRatePerSecond() const override;
    int WateredPlants() const;
    bool IsHighlighted() const { return isHighlighted; }
    bool ShouldShowPlantPips() { return ShouldShowTaskPip(); }

    void SetTaskInput(ITaskInput* source) { input_ = source; }
    ITaskInput& TaskInput() const { return input_ ? *input_ : ITaskInput::Game(); }

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void ShowTaskPip() override {}
    void HideTaskPip() override {}
    void recalculateGoal() override;
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void onReset() override;

private:
    void setHighlight(bool value);
    ITaskInput* input_ = nullptr;
    bool isHighlighted = false;
};

} // namespace Orvane::Interactable
