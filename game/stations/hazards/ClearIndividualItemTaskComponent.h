#pragma once
// A single thing in a room that must be cleared away. When its task is dealt the item shows
// and the room is marked as being in an emergency; one use clears it, applies the station's
// clear side effects, hides it and lifts the emergency. The applied emergency is a networked
// flag, so it never stacks and is lifted once, whichever peer holds the station.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

namespace Orvane::Map {
class RoomEnvironmentProcessor;
}

namespace Orvane::Interactable {

// Its ship damage shrinks with the crew's bug resistance.
class ClearIndividualItemTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ClearIndividualItemTaskSO)
public:
    float GetBuffedDamageMultiplier() const override;
};

class ClearIndividualItemTaskComponent : public Interactable {
    ENGINE_COMPONENT(ClearIndividualItemTaskComponent)
public:
    std::int16_t EmergencyUnits = 1;
    engine::EventList<> onItemVisible, onItemNotVisible;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> clearItemSideEffects;

    engine::net::Networked<bool> itemNeedsClearing{this, "itemNeedsClearing", false,
                                                   &ClearIndividualItemTaskComponent::OnItemNeedsClearingChanged};
    engine::net::Networked<bool> IsEmergencyAppliedToEnvironment{this, "IsEmergencyAppliedToEnvironment", false};

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsPickable(PlayerInteractController* player) override;

    void SetInactive();
    void OnItemVisible();
    void ApplyEmergencyChange();
    void UndoEmergencyChange();
    Map::RoomEnvironmentProcessor* Room();

    void Awake() override;
    void OnDestroy() override;
    void Spawned() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void recalculateGoal() override;

private:
    void OnItemNeedsClearingChanged();
    // The station's authority, or with none the room's, moves the room's emergency.
    bool MayChangeEmergency();
    engine::Ref<Map::RoomEnvironmentProcessor> room;
};

} // namespace Orvane::Interactable
