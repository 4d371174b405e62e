/*
 * Picks a random set of spots for players to clear and counts the task as done when none of the
 * picked spots still needs clearing. recalculateGoal shuffles the candidates, stores the ids of
 * the chosen ones in activeItems and then pushes the needed state to the whole candidate list.
 * Each spot keeps its own networked flag, which a player's use lowers. The station holds no tally:
 * GetValue and GetProgress look the spots up by id and ask them afresh.
 */
#include "game/stations/hazards/ClearItemsTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "framework/collections/ListUtils.h"
#include "game/mission/TaskSideEffects.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

namespace Orvane::Stations {

void ClearItemsTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("MinItemsToClear", MinItemsToClear);
    v("MaxItemsToClear", MaxItemsToClear);
}

// ---- a spot

void ClearItemsItemComponent::Awake() {
    Interactable::Awake();
    onItemNotVisible.Invoke();
}

void ClearItemsItemComponent::Spawned() {
    Interactable::Spawned();
    // Awake left the spot hidden, so the networked state it spawns with has to be drawn here.
    renderState();
}

bool ClearItemsItemComponent::IsPickable(Orvane::Interactable::PlayerInteractController*) { return itemNeedsClearing.Get(); }

bool ClearItemsItemComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) { return itemNeedsClearing.Get(); }

std::int32_t ClearItemsItemComponent::GetValue(std::uint16_t) { return itemNeedsClearing.Get() ? 0 : 1; }

void ClearItemsItemComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    // Peers that do not control the interacting player stop here, so the side effects are not
    // repeated by each peer that sees the use.
    if (!interactor || !interactor->HasInputAuthority()) return;
    itemNeedsClearing = false;
    for (const auto& effect : clearItemSideEffects)
        if (effect) HandleTaskPenalty(effect.Get(), {});
    // One use is the whole job: the ape is free again at once.
    EndInteract();
}

void ClearItemsItemComponent::onReset() {
    Interactable::onReset();
    itemNeedsClearing = false;
}

void ClearItemsItemComponent::SetItemNeedsClearing(bool value) {
    itemNeedsClearing = value;
    // Drawn at once, so the matching event fires even when the value is the same as before.
    renderState();
}

void ClearItemsItemComponent::renderState() {
    if (itemNeedsClearing.Get()) onItemVisible.Invoke();
    else onItemNotVisible.Invoke();
}

void ClearItemsItemComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("onItemVisible", onItemVisible);
    v("onItemNotVisible", onItemNotVisible);
    v("clearItemSideEffects", clearItemSideEffects);
}

// ---- the station

ClearItemsTaskSO* ClearItemsTaskComponent::GetConfig() { return dynamic_cast<ClearItemsTaskSO*>(GetTaskConfig()); }

// Ids that do not resolve to a spot on this peer are skipped, so the result can be shorter than
// activeItems. Without a runner it is empty.
std::vector<ClearItemsItemComponent*> ClearItemsTaskComponent::ActiveItems() const {
    std::vector<ClearItemsItemComponent*> out;
    engine::net::NetworkRunner* runner = Runner();
    if (!runner) return out;
    for (engine::net::NetworkBehaviourId id : activeItems)
        if (auto* item = runner->TryFindBehaviour<ClearItemsItemComponent>(id)) out.push_back(item);
    return out;
}

// One uncleared spot is enough for 0. An empty list falls through to 1, so a station with no spots
// to clear counts as done.
std::int32_t ClearItemsTaskComponent::GetValue(std::uint16_t taskId) {
    for (ClearItemsItemComponent* item : ActiveItems())
        if (item->GetValue(taskId) != 1) return 0;
    return 1;
}

// Counts cleared spots until the last one, then lifts the count to the required progress if that
// is higher. With 3 spots and 5 required, it reports 1, 2 and then 5. The clamp keeps the required
// number within 16 bits before the cast, where 70000 would otherwise wrap to 4464.
std::uint16_t ClearItemsTaskComponent::GetProgress(std::uint16_t taskId) {
    std::uint16_t cleared = 0;
    for (ClearItemsItemComponent* item : ActiveItems())
        if (item->GetValue(taskId) == 1) ++cleared;
    // Fewer spots than the task's progress asks for (or none at all) must not leave it unfinishable.
    if (GetValue(taskId) == 1)
        if (const BaseTaskSO* config = GetTaskConfig())
            cleared = std::max<std::uint16_t>(cleared, static_cast<std::uint16_t>(std::clamp(config->RequiredProgressPerTask, 1, 65535)));
    return cleared;
}

void ClearItemsTaskComponent::recalculateGoal() {
    activeItems.Clear();
    const ClearItemsTaskSO* config = GetConfig();
    const std::int32_t low = config ? config->MinItemsToClear : 1;
    const std::int32_t high = config ? config->MaxItemsToClear : 5;
    // The upper bound is passed as one past the highest count: the fallback of 1 to 5 becomes 1
    // and 6. Taking the larger of low and high keeps the range valid if they are set the wrong way
    // round, so 4 and 2 become 4 and 5.
    const int n = engine::Random::Range(low, std::max(low, high) + 1);
    ListUtils::Shuffle(candidateItems);
    // A draw of 4 with 3 candidates takes 3. Since the list was just shuffled, its first entries
    // are a random pick, and an empty reference among them lowers the number of active spots.
    const int take = std::min({n, static_cast<int>(candidateItems.size()), kMaxActiveItems});
    for (int i = 0; i < take; ++i)
        if (ClearItemsItemComponent* item = candidateItems[static_cast<size_t>(i)].Get()) activeItems.Add(item->Id());
    TaskGoalValue = 1;
    // Must follow the filling of activeItems, which it reads to tell chosen spots from the rest.
    setItemsToNeedClearing();
}

void ClearItemsTaskComponent::setItemsToNeedClearing() {
    const auto active = ActiveItems();
    for (const auto& ref : candidateItems) {
        ClearItemsItemComponent* item = ref.Get();
        if (!item) continue;
        // Spots that were not chosen are written as well, with false, which hides any left over
        // from an earlier round.
        const bool needed = std::find(active.begin(), active.end(), item) != active.end();
        // A spot last cleared by a player is that player's: take it back before writing.
        ::AuthorityHandler* handler = item->AuthorityHandler();
        if (!handler || item->HasStateAuthority()) {
            item->SetItemNeedsClearing(needed);
            continue;
        }
        // The callback may run later, so it holds the spot by Ref and checks that it still exists,
        // and it keeps its own copy of needed.
        engine::Ref<ClearItemsItemComponent> spot(item);
        handler->ForceAuthority([spot, needed] {
            if (auto* me = spot.Get()) me->SetItemNeedsClearing(needed);
        });
    }
}

void ClearItemsTaskComponent::onReset() {
    Interactable::onReset();
    // Resets the whole candidate list and not just the active spots.
    for (const auto& ref : candidateItems)
        if (ClearItemsItemComponent* item = ref.Get()) item->Reset();
}

void ClearItemsTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("candidateItems", candidateItems);
}

} // namespace Orvane::Stations
