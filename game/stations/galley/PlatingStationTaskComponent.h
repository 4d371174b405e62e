#pragma once
// The plate: refined ingredients go onto its places in order; a submission (the Submit
// button, or by itself once full with AutoSubmit) turns the plated items into the dish of the
// last recipe in the manifest that the plate matches exactly, and tells every registered
// poster, or into the failed dish when none matches. An ape with empty hands takes the top
// item back (AutoTakeIngredient); one bringing an ingredient similar to the top one swaps them.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}
namespace Orvane::Pickupable {
class Pickupable;
} // namespace Orvane::Pickupable
namespace Orvane::Stations {
class IngredientPickupable;
} // namespace Orvane::Stations
namespace Orvane::Interactable {
class PickupableTransmuter;
} // namespace Orvane::Interactable
class CookingTaskSO;

namespace Orvane::Stations {

class PlatingStationTaskSO : public BaseTaskSO {
    ENGINE_ASSET(PlatingStationTaskSO)
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

class CookingTaskComponent;
class InteractableButtonComponent;
class InteractablePickupableHolder;

// The recipe a plate of these items makes: the last one in `recipes` whose combination count
// equals the item count and each of whose combinations some item meets; null when none.
CookingTaskSO* MatchRecipe(const std::vector<CookingTaskSO*>& recipes, const std::vector<std::vector<PickupableTagSO*>>& itemTags);

class PlatingStationTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(PlatingStationTaskComponent)
public:
    struct SimilarIngredients {
        std::vector<engine::Ref<PickupableSO>> Pickupables;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::net::Networked<std::uint8_t> HoldersCount{this, "HoldersCount", 0};

    std::vector<engine::Ref<PickupableSO>> NotAllowedPickupables;
    std::vector<PickupableTagSO::Combination> AllowedIngredientTags;
    std::vector<engine::Ref<InteractablePickupableHolder>> Holders;
    engine::Ref<Orvane::Interactable::PickupableTransmuter> PickupableTransmuter;
    engine::Ref<InteractableButtonComponent> RemoveButton, SubmitButton;
    engine::Ref<engine::GameObject> FailPrefab;
    bool AutoSubmit = true;
    bool AutoTakeIngredient = true;
    std::vector<SimilarIngredients> SimilarIngredientsList;
    engine::EventList<> OnSuccess, OnFail;

    void AddTaskComponent(CookingTaskComponent* poster);
    void RemoveTaskComponent(CookingTaskComponent* poster);
    // The items on the first `count` places (every place: count -1), in order.
    std::vector<Orvane::Pickupable::Pickupable*> PlatedItems(int count = -1) const;
    InteractablePickupableHolder* LastHolder() const;
    InteractablePickupableHolder* NextHolder() const;

    // State authority: onto the next place (the top item comes off first when full).
    void AddItem(Orvane::Pickupable::Pickupable* item);
    // State authority: the top item off the plate, or null when the top place is empty.
    Orvane::Pickupable::Pickupable* TakeOffLastItem();
    void Submit();

    bool ShouldUseFocusCamera(PlayerInteractController* player) override;
    void Awake() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onPredictiveInteractStart(PlayerInteractController* interactor) override;
    void onPredictiveCompleteInteractStart(PlayerInteractController* interactor) override;
    void onPredictiveRollbackInteractStart(PlayerInteractController* interactor) override;

private:
    Stations::IngredientPickupable* InteractorIngredient(PlayerInteractController* player) const;
    bool IsSwap(PlayerInteractController* player) const;

    std::vector<engine::Ref<CookingTaskComponent>> taskComponents;
};

} // namespace Orvane::Interactable
