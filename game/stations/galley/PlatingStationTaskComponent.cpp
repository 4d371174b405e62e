/*
 * Turns the items on a plate's places into a dish, with HoldersCount deciding which place is
 * filled next and which is emptied first. An interaction either passes the carried ingredient to
 * AddItem or takes the top item back, and the buttons reach TakeOffLastItem and Submit directly.
 * Submit matches the plated tags against the recipes, empties the places, transmutes the items and
 * then tells the posters. The plate changes on the state authority; the predictive methods just
 * show the expected outcome on the place and in the hands until it is confirmed or rolled back.
 */
#include "game/stations/galley/PlatingStationTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/mission/TaskSideEffects.h"
#include "engine/core/GameObject.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/Recipes.h"

#include <algorithm>

namespace Orvane::Interactable {

using Stations::IngredientPickupable;
using Orvane::Pickupable::Pickupable;

// An item may meet several combinations here, unlike in HoldsRecipe, where each item is used up
// once. The count test alone rules out surplus items: three items never make a two-combination
// recipe.
CookingTaskSO* MatchRecipe(const std::vector<CookingTaskSO*>& recipes, const std::vector<std::vector<PickupableTagSO*>>& itemTags) {
    CookingTaskSO* chosen = nullptr;
    for (auto* recipe : recipes) {
        if (!recipe || recipe->Ingredients.size() != itemTags.size()) continue;
        const bool all = std::all_of(recipe->Ingredients.begin(), recipe->Ingredients.end(), [&](const auto& combination) {
            return std::any_of(itemTags.begin(), itemTags.end(), [&](const auto& tags) { return combination.IsValidIntersect(tags); });
        });
        // No early exit, so a later match replaces an earlier one; if the second and fourth
        // recipes both fit, the fourth is returned. The order of the list therefore decides ties.
        if (all) chosen = recipe;
    }
    return chosen;
}

void PlatingStationTaskComponent::SimilarIngredients::Reflect(engine::FieldVisitor& v) { v("Pickupables", Pickupables); }

// The button callbacks hold a Ref rather than a bare pointer, so a press after this component is
// gone finds null and does nothing.
void PlatingStationTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    engine::Ref<PlatingStationTaskComponent> self(this);
    if (auto* b = RemoveButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get(); me && me->HasStateAuthority()) me->TakeOffLastItem();
        }});
    if (auto* b = SubmitButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get(); me && me->HasStateAuthority()) me->Submit();
        }});
}

// Posters call this from their Start. Refusing duplicates keeps one submission from calling
// PlatedFood twice on the same poster.
void PlatingStationTaskComponent::AddTaskComponent(CookingTaskComponent* poster) {
    if (!poster) return;
    for (const auto& r : taskComponents)
        if (r.Get() == poster) return;
    taskComponents.emplace_back(poster);
}

// Also drops entries whose poster no longer exists.
void PlatingStationTaskComponent::RemoveTaskComponent(CookingTaskComponent* poster) {
    taskComponents.erase(std::remove_if(taskComponents.begin(), taskComponents.end(),
                                        [&](const auto& r) { return !r.Get() || r.Get() == poster; }),
                         taskComponents.end());
}

// Empty places are skipped, so the result can be shorter than count and an index in it need not be
// the index of a place. A count above the number of places is cut down to it.
std::vector<Pickupable*> PlatingStationTaskComponent::PlatedItems(int count) const {
    std::vector<Pickupable*> items;
    const size_t n = count < 0 ? Holders.size() : std::min(Holders.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < n; ++i)
        if (auto* holder = Holders[i].Get())
            if (auto* item = holder->HeldPickupable()) items.push_back(item);
    return items;
}

// With three places, a count of 2 gives index 1. A count of 0 gives the first place, which may be
// empty, so callers must check HasPickupable before using it.
InteractablePickupableHolder* PlatingStationTaskComponent::LastHolder() const {
    if (Holders.empty()) return nullptr;
    const size_t count = HoldersCount.Get();
    return Holders[count == 0 ? 0 : std::min(count, Holders.size()) - 1].Get();
}

// With three places, a count of 1 gives index 1, while a full count of 3 is held at index 2. On a
// full plate this is therefore the same place as LastHolder.
InteractablePickupableHolder* PlatingStationTaskComponent::NextHolder() const {
    if (Holders.empty()) return nullptr;
    const size_t count = HoldersCount.Get();
    return Holders[std::min(count, Holders.size() - 1)].Get();
}

// Null covers empty hands, an item that is no ingredient and an ingredient outside
// AllowedIngredientTags, so callers treat all three alike.
IngredientPickupable* PlatingStationTaskComponent::InteractorIngredient(PlayerInteractController* player) const {
    auto* held = player ? dynamic_cast<IngredientPickupable*>(player->HeldPickupable()) : nullptr;
    return held && AnyCombinationMet(AllowedIngredientTags, held->AllTags()) ? held : nullptr;
}

// Similar means that both item types stand in one group of SimilarIngredientsList. Sharing a group
// is required even when the two types are equal.
bool PlatingStationTaskComponent::IsSwap(PlayerInteractController* player) const {
    IngredientPickupable* incoming = InteractorIngredient(player);
    InteractablePickupableHolder* last = LastHolder();
    Pickupable* top = last ? last->HeldPickupable() : nullptr;
    if (!incoming || !top) return false;
    const PickupableSO* a = top->Type.Get();
    const PickupableSO* b = incoming->Type.Get();
    if (!a || !b) return false;
    for (const auto& group : SimilarIngredientsList) {
        auto has = [&](const PickupableSO* t) {
            return std::any_of(group.Pickupables.begin(), group.Pickupables.end(), [&](const auto& r) { return r.Get() == t; });
        };
        if (has(a) && has(b)) return true;
    }
    return false;
}

bool PlatingStationTaskComponent::checkCanInteract(PlayerInteractController* player) {
    if (!player) return false;
    // The hands read an empty list as "no requirement"; here it forbids nothing.
    if (!NotAllowedPickupables.empty() && player->HasPickupable(&NotAllowedPickupables)) return false;
    const bool hasIngredient = InteractorIngredient(player) != nullptr;
    InteractablePickupableHolder* last = LastHolder();
    // Taking the top item back needs no ingredient in hand, so this test comes before the one that
    // may demand one.
    if (AutoTakeIngredient && !hasIngredient && last && last->HasPickupable()) return true;
    // With AutoSubmit off, a player without an ingredient may still interact.
    return !AutoSubmit || hasIngredient;
}

// Placing or taking an item ends at once and needs no close view; the base class decides just for
// a plate without AutoTakeIngredient and a player without a usable ingredient.
bool PlatingStationTaskComponent::ShouldUseFocusCamera(PlayerInteractController* player) {
    if (AutoTakeIngredient || InteractorIngredient(player)) return false;
    return Stations::StationInteractable::ShouldUseFocusCamera(player);
}

void PlatingStationTaskComponent::AddItem(Pickupable* item) {
    if (!item || !HasStateAuthority() || Holders.empty()) return;
    InteractablePickupableHolder* next = NextHolder();
    if (next && next->HasPickupable()) TakeOffLastItem();
    // Looked up again because TakeOffLastItem lowers HoldersCount, on which NextHolder depends.
    next = NextHolder();
    if (!next || !next->HoldItem(item)) return;
    // Counted after HoldItem succeeds, so a refused item leaves the count as it was. The cap keeps
    // the count within the number of places.
    HoldersCount = static_cast<std::uint8_t>(std::min<size_t>(HoldersCount.Get() + 1u, Holders.size()));
    if (AutoSubmit && HoldersCount.Get() == Holders.size()) Submit();
}

// The holder is fetched before the count drops; fetched afterwards, it would be the place below.
// The count stays at 0 rather than wrapping round to 255.
Pickupable* PlatingStationTaskComponent::TakeOffLastItem() {
    InteractablePickupableHolder* last = LastHolder();
    if (!last || !last->HasPickupable() || !HasStateAuthority()) return nullptr;
    if (HoldersCount.Get() > 0) HoldersCount = static_cast<std::uint8_t>(HoldersCount.Get() - 1);
    return last->ThrowItem();
}

void PlatingStationTaskComponent::Submit() {
    if (!HasStateAuthority()) return;
    // Gathered before the places are emptied, since Transmute still needs these items afterwards.
    std::vector<Pickupable*> plated = PlatedItems();
    if (plated.empty()) return;
    std::vector<std::vector<PickupableTagSO*>> tags;
    for (auto* item : plated) tags.push_back(item->AllTags());
    CookingTaskSO* recipe = MatchRecipe(GetAllCookingTasks(), tags);
    // A matched recipe without a Prefab does not fall back to FailPrefab; the null result ends in
    // the report below.
    engine::GameObject* result = recipe ? recipe->Prefab.Get() : FailPrefab.Get();
    auto* transmuter = PickupableTransmuter.Get();
    if (!result || !transmuter) {
        // The plate stays as it is rather than losing the items to a missing template.
        ReportContentBug(recipe ? "no dish template for " + recipe->name() : transmuter ? "no failed-dish template" : "no transmuter");
        return;
    }
    for (const auto& ref : Holders)
        if (auto* holder = ref.Get(); holder && holder->HasPickupable()) holder->ThrowItem();
    HoldersCount = 0;
    transmuter->Transmute(plated, result);
    if (recipe) {
        // Iterates over a copy, so a poster that registers or unregisters during PlatedFood cannot
        // invalidate the loop. Posters are told of any matched dish and compare it with their own
        // recipe themselves.
        for (const auto& poster : std::vector<engine::Ref<CookingTaskComponent>>(taskComponents))
            if (auto* p = poster.Get()) p->PlatedFood(recipe);
        OnSuccess.Invoke();
    } else {
        OnFail.Invoke();
    }
    EndInteract();
}

void PlatingStationTaskComponent::onInteractStart(PlayerInteractController* interactor) {
    if (!interactor) return;
    engine::Ref<PlatingStationTaskComponent> self(this);
    engine::Ref<PlayerInteractController> hands(interactor);
    IngredientPickupable* ingredient = InteractorIngredient(interactor);
    if (ingredient) {
        // Decided before Drop, because IsSwap reads the carried item and would answer false once
        // the hands are empty.
        const bool swap = IsSwap(interactor);
        engine::Ref<Pickupable> item(ingredient);
        ingredient->Drop(
            [self, hands, item, swap] {
                auto* me = self.Get();
                if (!me) return;
                // The old top item leaves first so that its place is free. On a full plate of
                // three the count goes from 3 to 2, then AddItem fills index 2 and the count is 3
                // again.
                if (swap)
                    if (Pickupable* top = me->TakeOffLastItem())
                        if (auto* h = hands.Get()) top->Pickup(h, true);
                me->AddItem(item.Get());
            },
            false, true, 1.0f);
        // Without this return, AutoTakeIngredient would go on to take an item off in the same
        // interaction.
        return;
    }
    if (AutoTakeIngredient)
        if (Pickupable* top = TakeOffLastItem()) top->Pickup(interactor, false);
}

void PlatingStationTaskComponent::onPredictiveInteractStart(PlayerInteractController* interactor) {
    // A swap is not predicted, and the complete and rollback methods skip it in the same way.
    // Changing one of the three means changing the others.
    if (!interactor || IsSwap(interactor)) return;
    if (IngredientPickupable* ingredient = InteractorIngredient(interactor)) {
        if (auto* next = NextHolder()) next->PredictivelyHoldItem(ingredient);
        interactor->PredictivelyDropItem(ingredient);
        return;
    }
    InteractablePickupableHolder* last = LastHolder();
    if (AutoTakeIngredient && last && last->HasPickupable()) {
        last->PredictivelyDropItem();
        interactor->PredictivelyHoldItem(last->HeldPickupable(), false);
    }
}

// The branch is chosen anew from the hands and the top place, not remembered from the prediction,
// so its conditions must mirror those of onPredictiveInteractStart.
void PlatingStationTaskComponent::onPredictiveCompleteInteractStart(PlayerInteractController* interactor) {
    if (!interactor) return;
    interactor->RefreshPredictiveItems();
    if (IsSwap(interactor)) return;
    InteractablePickupableHolder* last = LastHolder();
    if (InteractorIngredient(interactor)) {
        if (auto* next = NextHolder()) next->ClearPredictiveItemVisual();
    } else if (AutoTakeIngredient && last && last->HasPickupable()) {
        last->PredictiveRollbackHoldItem();
    }
    interactor->RefreshPredictiveItems();
}

// Undoes both halves of the prediction, the one shown on the place and the one shown in the hands.
void PlatingStationTaskComponent::onPredictiveRollbackInteractStart(PlayerInteractController* interactor) {
    if (!interactor) return;
    interactor->RefreshPredictiveItems();
    if (IsSwap(interactor)) return;
    InteractablePickupableHolder* last = LastHolder();
    if (IngredientPickupable* ingredient = InteractorIngredient(interactor)) {
        if (auto* next = NextHolder()) next->ClearPredictiveItemVisual();
        interactor->PredictiveRollbackDrop(ingredient);
    } else if (AutoTakeIngredient && last && last->HasPickupable()) {
        last->PredictiveRollbackHoldItem();
        interactor->PredictiveRollbackPickup(last->HeldPickupable());
    }
}

// HoldersCount and taskComponents are not visited: the first is networked state, the second is
// filled by the posters at run time.
void PlatingStationTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("NotAllowedPickupables", NotAllowedPickupables);
    v("AllowedIngredientTags", AllowedIngredientTags);
    v("Holders", Holders);
    v("PickupableTransmuter", PickupableTransmuter);
    v("RemoveButton", RemoveButton);
    v("SubmitButton", SubmitButton);
    v("FailPrefab", FailPrefab);
    v("AutoSubmit", AutoSubmit);
    v("AutoTakeIngredient", AutoTakeIngredient);
    v("SimilarIngredientsList", SimilarIngredientsList);
    v("OnSuccess", OnSuccess);
    v("OnFail", OnFail);
}

} // namespace Orvane::Interactable
