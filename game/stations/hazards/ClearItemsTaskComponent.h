#pragma once
// A task that shows a few items at fixed spots for players to clear away. The station itself
// cannot be used; when its task is dealt it draws how many of its candidate spots need
// clearing, picks that many at random and shows them. A player clears a spot with one use.
//
// Once every drawn spot is cleared (or none was drawn) the station reports the task's full
// progress, so a task never waits on spots it did not draw.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviourRef.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <vector>

namespace Orvane::Stations {

class ClearItemsTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ClearItemsTaskSO)
public:
    // Inclusive range of spots a task asks to clear.
    std::int32_t MinItemsToClear = 1;
    std::int32_t MaxItemsToClear = 5;
    void Reflect(engine::FieldVisitor& v) override;
};

class ClearItemsItemComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ClearItemsItemComponent)
public:
    engine::net::Networked<bool> itemNeedsClearing{this, "itemNeedsClearing", false, &ClearItemsItemComponent::renderState};
    engine::EventList<> onItemVisible, onItemNotVisible;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> clearItemSideEffects;

    bool IsExitable() const override { return true; }
    bool IsPickable(Orvane::Interactable::PlayerInteractController* player) override;
    std::int32_t GetValue(std::uint16_t taskId) override;
    void SetItemNeedsClearing(bool value);
    void renderState();

    void Awake() override;
    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onReset() override;
};

class ClearItemsTaskComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(ClearItemsTaskComponent)
public:
    static constexpr int kMaxActiveItems = 10;

    engine::net::NetworkLinkedList<engine::net::NetworkBehaviourId, kMaxActiveItems> activeItems{this, "activeItems"};
    std::vector<engine::Ref<ClearItemsItemComponent>> candidateItems;

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    std::uint16_t GetProgress(std::uint16_t taskId) override;
    ClearItemsTaskSO* GetConfig();
    // The drawn spots that still exist.
    std::vector<ClearItemsItemComponent*> ActiveItems() const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override { (void)interactor; }
    void recalculateGoal() override;
    void onReset() override;

private:
    void setItemsToNeedClearing();
};

} // namespace Orvane::Stations
