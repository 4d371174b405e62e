/*
 * Runs the watering task through a tank, its plants and a station that ties them together. Wheel
 * turns raise the tank's networked amount and its tick drains it, while AddWater raises a plant's
 * networked amount up to the requirement read from the station. The station keeps no count: value
 * and progress are worked out on request from the plants that report themselves full.
 * recalculateGoal begins a round by setting the goal, emptying the tank and drying the plants, and
 * FixedUpdate then chooses what to highlight.
 */
#include "game/stations/botany/WaterPlants.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/interactable/InteractableWheel.h"
#include "game/stations/botany/WateringHoseComponent.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Interactable {

using engine::Vector3;

void WaterPlantsTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TankCapacity", TankCapacity);
    v("WaterPerPlantUnits", WaterPerPlantUnits);
    v("PlantsRequired", PlantsRequired);
    v("FillRatePerSecond", FillRatePerSecond);
    v("TankWheelConfig", TankWheelConfig);
}

// ---- plant

float WaterablePlantComponent::RequiredWater() const {
    auto* station = waterTask.Get();
    // Without a station the requirement comes from a default-constructed configuration, 3 units,
    // so the default is written in one place.
    return station ? station->GetRequiredWaterPerPlant() : WaterPlantsTaskSO{}.WaterPerPlantUnits;
}

::AuthorityHandler* WaterablePlantComponent::Handler() {
    // The lookup is cached and repeated only when the cached handler is gone. The result can still
    // be null, so callers check it.
    if (!authorityHandler.IsAlive()) authorityHandler = gameObject()->GetComponentInParent<::AuthorityHandler>();
    return authorityHandler.Get();
}

void WaterablePlantComponent::Spawned() {
    NetworkBehaviour::Spawned();
    // A plant spawns full and counts as watered until ResetWater dries it.
    if (HasStateAuthority()) WaterAmount = RequiredWater();
    // Called directly so that each peer sizes its visuals at spawn, including peers that wrote
    // nothing above.
    OnWaterChanged();
}

bool WaterablePlantComponent::IsFullyWatered() const {
    // While a reset waits for authority the old amount still stands. The flag keeps a plant filled
    // in the last round from counting towards the new goal; it is local to the peer that called
    // ResetWater.
    return !authorityChanging && WaterAmount.Get() >= RequiredWater();
}

void WaterablePlantComponent::WriteWater(float amount) {
    // Checked again here because a write from AddWater may run only once authority is granted, and
    // the plant may have filled by then.
    if (IsFullyWatered()) return;
    // Overflow is discarded: 2.5 units plus 1 against a requirement of 3 gives 3.
    WaterAmount = std::min(WaterAmount.Get() + amount, RequiredWater());
}

void WaterablePlantComponent::AddWater(float amount) {
    if (IsFullyWatered()) return;
    if (HasStateAuthority()) {
        WriteWater(amount);
        return;
    }
    ::AuthorityHandler* handler = Handler();
    // With no handler to ask, this water is simply lost.
    if (!handler) return;
    // The callback may run after the plant is destroyed, so it holds a Ref and tests it instead of
    // using a bare this.
    engine::Ref<WaterablePlantComponent> self = this;
    handler->RequestAuthority([self, amount] {
        if (self.IsAlive()) self->WriteWater(amount);
    }, {});
}

void WaterablePlantComponent::ResetWater() {
    ::AuthorityHandler* handler = Handler();
    // This test must precede the flag: only the callback clears authorityChanging, so setting it
    // with no handler would leave the plant reporting not full for good.
    if (!handler) return;
    authorityChanging = true;
    engine::Ref<WaterablePlantComponent> self = this;
    handler->ForceAuthority([self] {
        if (!self.IsAlive()) return;
        self->authorityChanging = false;
        self->WaterAmount = 0.0f;
        self->OnWaterChanged();
    });
}

void WaterablePlantComponent::ShouldHighlightIfNotFull(bool highlight) {
    const bool wanted = highlight && !IsFullyWatered();
    // The station calls this on every fixed step, so pips and events must react to changes only. A
    // plant that fills up loses its pip on the next call.
    if (wanted == isHighlighted) return;
    if (wanted) {
        UI::HudPipManager::AddTaskPip(this);
        onHighlight.Invoke();
    } else {
        UI::HudPipManager::RemoveTaskPip(this);
        onDisableHighlight.Invoke();
    }
    isHighlighted = wanted;
}

void WaterablePlantComponent::OnWaterChanged() {
    const float required = RequiredWater();
    // A requirement of zero counts as full, which also avoids the division and agrees with
    // IsFullyWatered.
    const float fraction = required > 0 ? WaterAmount.Get() / required : 1.0f;
    if (waterLevelIndicatorMesh.IsAlive()) waterLevelIndicatorMesh->SetLocalScale({fraction, 1, 1});
    // Maps empty to minPlantScale and full to 1. With 1.5 of 3 units and a minimum of 0.7, the
    // scale is 0.7 + 0.5 * 0.3 = 0.85.
    const float scale = minPlantScale + std::clamp(fraction, 0.0f, 1.0f) * (1 - minPlantScale);
    for (auto& visual : scalablePlantVisuals)
        if (visual.IsAlive()) visual->SetLocalScale({scale, scale, scale});
    // Fires on each call that finds the plant full, the one at spawn included, so listeners may
    // hear it more than once.
    if (IsFullyWatered()) onWaterLevelComplete.Invoke();
}

Map::RoomSO* WaterablePlantComponent::PipRoomSO() const { return waterTask.IsAlive() ? waterTask->PipRoomSO() : nullptr; }
UI::HudPipUiElement* WaterablePlantComponent::PipHudPipPrefab() const {
    return waterTask.IsAlive() ? waterTask->PipHudPipPrefab() : nullptr;
}
bool WaterablePlantComponent::PipIsEmergency() const { return waterTask.IsAlive() && waterTask->PipIsEmergency(); }
bool WaterablePlantComponent::PipIsEmergent() const { return waterTask.IsAlive() && waterTask->PipIsEmergent(); }

void WaterablePlantComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("waterTask", waterTask);
    v("waterLevelIndicatorMesh", waterLevelIndicatorMesh);
    v("scalablePlantVisuals", scalablePlantVisuals);
    v("minPlantScale", minPlantScale);
    v("onWaterLevelComplete", onWaterLevelComplete);
    v("onHighlight", onHighlight);
    v("onDisableHighlight", onDisableHighlight);
}

// ---- tank

float WaterTankComponent::Capacity() const {
    if (const WaterPlantsTaskSO* config = taskConfig.Get()) return config->TankCapacity;
    return WaterPlantsTaskSO{}.TankCapacity;
}

void WaterTankComponent::Spawned() {
    NetworkBehaviour::Spawned();
    // Must come before the wheel setup, which reads its torque and damping from this
    // configuration.
    if (taskComponent.IsAlive()) taskConfig = taskComponent->GetConfig();
    if (wheel.IsAlive()) {
        engine::Ref<WaterTankComponent> self = this;
        wheel->AddAngleChangedCallback({this, [self](InteractableWheelComponent* turned, float angleDiff) {
            // The wheel keeps this callback, so the tank is tested in case it has been destroyed.
            if (self.IsAlive()) self->wheelAngleChanged(turned, angleDiff);
        }});
        if (const WaterPlantsTaskSO* config = taskConfig.Get()) {
            wheel->Torque = config->TankWheelConfig.Torque;
            if (wheel->wheel.IsAlive()) wheel->wheel->SetAngularDrag(config->TankWheelConfig.AngularDamping);
        }
    }
    RefreshGauge();
}

void WaterTankComponent::ResetWaterLevel() {
    TankAmount_ = 0.0f;
    RefreshGauge();
}

void WaterTankComponent::wheelAngleChanged(InteractableWheelComponent* turned, float angleDiff) {
    // onInteractStart sets this flag, so the first report after a player takes the wheel adds no
    // water.
    if (IgnoreFirstWheelAngleChange) {
        IgnoreFirstWheelAngleChange = false;
        return;
    }
    const WaterPlantsTaskSO* config = taskConfig.Get();
    if (!config) return;
    float spin = 0;
    if (turned && turned->wheel.IsAlive()) {
        engine::physics::Rigidbody* body = turned->wheel.Get();
        // The angular velocity is taken into the wheel's own space, so its z sign gives the
        // turning direction however the station is placed.
        spin = body->transform()->InverseTransformDirection(body->angularVelocity()).z;
    }
    // A spin of zero, including when the wheel body is missing, takes the clockwise rate.
    const float rate = spin > 0 ? config->TankWheelConfig.CounterClockwiseValuePerDegrees
                                : config->TankWheelConfig.ClockwiseValuePerDegrees;
    // Either direction fills, because the product's sign is dropped. At 0.05 units per degree, -30
    // degrees adds 1.5, and a tank of capacity 10 holding 9 stops at 10.
    TankAmount_ = std::min(TankAmount() + std::abs(rate * angleDiff), Capacity());
}

void WaterTankComponent::RefreshGauge() {
    const float capacity = Capacity();
    if (tankLevelIndicatorMesh.IsAlive())
        tankLevelIndicatorMesh->SetLocalScale({1, capacity > 0 ? TankAmount() / capacity : 0.0f, 1});
}

void WaterTankComponent::FixedUpdateNetwork() {
    // Only the authority ticks, since the drain writes the networked amount.
    if (!HasStateAuthority() || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this)) return;
    Tick(Runner()->DeltaTime());
}

void WaterTankComponent::Tick(float dt) {
    if (auto* station = taskComponent.Get(); station && station->IsInteracting() && wheel.IsAlive()) {
        ITaskInput& input = station->TaskInput();
        if (input.IsTasksJoystickPressed()) wheel->ChangeRotationFromJoystick(dt, input.GetTasksJoystickValues());
        else wheel->ClearRotationFromJoystick();
    }
    // The tank drains whether or not anybody sprays.
    if (TankAmount() > 0) TankAmount_ = std::max(TankAmount() - waterUsageRate * dt, 0.0f);
}

void WaterTankComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("taskComponent", taskComponent);
    v("wheel", wheel);
    v("tankLevelIndicatorMesh", tankLevelIndicatorMesh);
    v("waterUsageRate", waterUsageRate);
}

// ---- station

WaterPlantsTaskSO* WaterPlantsTaskComponent::GetConfig() { return dynamic_cast<WaterPlantsTaskSO*>(GetTaskConfig()); }

float WaterPlantsTaskComponent::GetRequiredWaterPerPlant() {
    const WaterPlantsTaskSO* config = GetConfig();
    return config ? config->WaterPerPlantUnits : WaterPlantsTaskSO{}.WaterPerPlantUnits;
}

float WaterPlantsTaskComponent::FillRatePerSecond() const {
    // The cast is needed because GetTaskConfig is not const; nothing is modified through it.
    const auto* config = dynamic_cast<const WaterPlantsTaskSO*>(const_cast<WaterPlantsTaskComponent*>(this)->GetTaskConfig());
    return config ? config->FillRatePerSecond : 1.0f;
}

int WaterPlantsTaskComponent::WateredPlants() const {
    return static_cast<int>(std::count_if(plants.begin(), plants.end(), [](const auto& p) { return p.IsAlive() && p->IsFullyWatered(); }));
}

std::int32_t WaterPlantsTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    // The value is a yes or no, not a plant count. A goal of zero is met at once.
    return WateredPlants() >= TaskGoalValue.Get() ? 1 : 0;
}

std::uint16_t WaterPlantsTaskComponent::GetProgress(std::uint16_t taskId) {
    const int goal = TaskGoalValue.Get();
    const WaterPlantsTaskSO* config = GetConfig();
    // Leaves the answer to the base class when there is no goal to divide by or no configuration
    // of this type.
    if (goal <= 0 || !config) return Interactable::GetProgress(taskId);
    // The goal in plants maps onto the progress the scheduler requires of this station.
    const long long perTask = std::max(config->RequiredProgressPerTask, 1);
    // Plants beyond the goal add nothing.
    const long long watered = std::min(WateredPlants(), goal);
    // Multiplying before dividing keeps the fraction. With a goal of 3 and 100 progress per task,
    // two plants give 200 / 3 = 66 and the third gives exactly 100. The cap keeps the result
    // within 16 bits.
    return static_cast<std::uint16_t>(std::min<long long>(watered * perTask / goal, 0xFFFF));
}

void WaterPlantsTaskComponent::recalculateGoal() {
    const WaterPlantsTaskSO* config = GetConfig();
    TaskGoalValue = config ? config->PlantsRequired : WaterPlantsTaskSO{}.PlantsRequired;
    if (waterTank.IsAlive()) {
        waterTank->TankAmount_ = 0.0f;
        waterTank->RefreshGauge();
    }
    for (auto& plant : plants)
        if (plant.IsAlive()) plant->ResetWater();
}

void WaterPlantsTaskComponent::onInteractStart(PlayerInteractController* interactor) {
    (void)interactor;
    if (waterTank.IsAlive()) waterTank->IgnoreFirstWheelAngleChange = true;
    if (wateringHoseNozzle.IsAlive()) wateringHoseNozzle->SetVisible(false);
    if (wateringHose.IsAlive()) wateringHose->SetVisible(false);
}

void WaterPlantsTaskComponent::onInteractFinish() {
    if (wateringHoseNozzle.IsAlive()) wateringHoseNozzle->SetVisible(true);
    if (wateringHose.IsAlive()) wateringHose->SetVisible(true);
}

void WaterPlantsTaskComponent::onReset() {
    Interactable::onReset();
    // FixedUpdate returns early for an inactive task and leaves highlights as they are, so they
    // are cleared here.
    setHighlight(false);
    for (auto& plant : plants)
        if (plant.IsAlive()) plant->ShouldHighlightIfNotFull(false);
}

void WaterPlantsTaskComponent::setHighlight(bool value) {
    // Repeated calls with the same value must not add a second pip or fire the events again.
    if (value == isHighlighted) return;
    isHighlighted = value;
    if (value) {
        UI::HudPipManager::AddTaskPip(this);
        onHighlight.Invoke();
    } else {
        UI::HudPipManager::RemoveTaskPip(this);
        onDisableHighlight.Invoke();
    }
}

void WaterPlantsTaskComponent::FixedUpdate() {
    Interactable::FixedUpdate();
    if (!IsValid() || !IsActiveTask()) return;
    const bool hasWater = waterTank.IsAlive() && waterTank->TankAmount() > 0;
    const bool nozzleHeld = wateringHoseNozzle.IsAlive() && wateringHoseNozzle->IsHeld();
    const bool showPip = ShouldShowTaskPip();
    // Plants light up only when spraying is possible: water in the tank and the nozzle in
    // someone's hand.
    const bool plantsLit = hasWater && nozzleHeld && showPip;
    for (auto& plant : plants)
        if (plant.IsAlive()) plant->ShouldHighlightIfNotFull(plantsLit);
    // The station stays lit until it is in use, has water and the nozzle is held. With water and a
    // held nozzle but nobody interacting, both the station and its dry plants are lit.
    setHighlight((!IsInteracting() || !hasWater || !nozzleHeld) && showPip);
}

void WaterPlantsTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("wateringHoseNozzle", wateringHoseNozzle);
    v("wateringHose", wateringHose);
    v("waterTank", waterTank);
    v("plants", plants);
    v("onHighlight", onHighlight);
    v("onDisableHighlight", onDisableHighlight);
}

} // namespace Orvane::Interactable
