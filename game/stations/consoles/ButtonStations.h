#pragma once
// Three button stations. The emergency stop arms a half-second press timer, then solves its
// task or, free during play, sets off its configuration's success side effects. The hold
// button charges while held (its room side effects in force while any charge is left) and
// solves its task when full. The world button is a networked on/off switch whose events carry
// the effect.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/TickTimer.h"
#include "game/mission/TaskConfigs.h"
#include "game/ship/EnvironmentSideEffect.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace Orvane::Map {
class RoomEnvironmentProcessor;
}

namespace Orvane::Stations {

class EmergencyStopTaskSO : public BaseTaskSO {
    ENGINE_ASSET(EmergencyStopTaskSO)
};

class HoldButtonTaskSO : public BaseTaskSO {
    ENGINE_ASSET(HoldButtonTaskSO)
public:
    float ChargeTimeInSeconds = 3;
    // Charge seconds lost per second while not held.
    float ChargeTimeReductionRate = 1;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

class InteractableButtonComponent;

class EmergencyStopTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(EmergencyStopTaskComponent)
public:
    static constexpr float PressDelaySeconds = 0.5f;

    engine::net::Networked<bool> isActive{this, "isActive", false, &EmergencyStopTaskComponent::renderState};
    // Arming and clearing it repeat the event of the present isActive.
    engine::net::Networked<engine::net::TickTimer> buttonPressTimer{this, "buttonPressTimer", {},
                                                                    &EmergencyStopTaskComponent::renderState};

    engine::Ref<InteractableButtonComponent> button;
    std::int32_t onValue = 1;
    std::int32_t offValue = 0;
    engine::EventList<> onActivated, onDeactivated;

    std::int32_t GetValue(std::uint16_t taskId) override;
    void setActive(bool active);
    void ButtonClick(InteractableButtonComponent* pressed);

    void Awake() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void recalculateGoal() override;
    void onReset() override;

private:
    void renderState();
};

class HoldButtonTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(HoldButtonTaskComponent)
public:
    engine::net::Networked<float> CurrentChargeTime{this, "CurrentChargeTime", 0.0f,
                                                    &HoldButtonTaskComponent::onChargeTimeRenderState};
    engine::net::Networked<bool> isActive{this, "isActive", false, &HoldButtonTaskComponent::renderState};
    engine::net::Networked<bool> sideEffectsApplied{this, "sideEffectsApplied", false};
    engine::net::Networked<engine::net::PlayerRef> sideEffectBlamePlayer{this, "sideEffectBlamePlayer", {}};

    engine::Ref<InteractableButtonComponent> chargeButton;
    // Scaled along x with the charge.
    engine::Ref<engine::Transform> chargeTimeFillTransform;
    std::vector<Map::EnvironmentSideEffect> environmentSideEffectDuringCharges;
    std::int32_t onValue = 1;
    std::int32_t offValue = 0;
    engine::EventList<> shieldsActivated, shieldsDeactivated;

    std::int32_t GetValue(std::uint16_t taskId) override;
    void setActive(bool active);
    void SetInactive();
    void setChargeTime(float value);
    void ApplySideEffects();
    void UndoSideEffects();
    // Charge seconds needed (0 without a configuration of this class).
    float ChargeTimeInSeconds();

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdateNetwork() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void recalculateGoal() override;
    void onReset() override;

private:
    void renderState();
    void onChargeTimeRenderState();
    engine::Ref<Map::RoomEnvironmentProcessor> room;
    bool roomLookedUp = false;
};

class WorldButton : public Stations::StationInteractable {
    ENGINE_COMPONENT(WorldButton)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &WorldButton::renderState};
    engine::EventList<> onPressed, onSwitchedOn, onSwitchedOff;

    std::int32_t GetValue(std::uint16_t taskId) override;
    void SetActive(bool active);
    void ToggleActive();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void onInteractStart(PlayerInteractController* interactor) override;
    void onReset() override;

private:
    void renderState();
};

} // namespace Orvane::Interactable
