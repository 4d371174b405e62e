/*
 * Implements ingredient look-up and the slot handling shared by the cooking stations. Prefabs are
 * chosen by matching an item's tags against an ingredient asset's entries, and PlaceStationVisual
 * then positions the result with per-station offsets. An ingredient enters the slot in
 * onInteractStart and leaves it in onInteractFinish, HandOver or SpoilIngredient.
 * HasCookingStarted decides whether a departing player takes the ingredient out or leaves it
 * cooking. Because the ingredient is found through the slot, its pointer has to be read before the
 * item is thrown.
 */
#include "game/stations/galley/CookingStation.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <algorithm>

// ---- CookingIngredientSO

void CookingIngredientSO::TagPrefabData::Reflect(engine::FieldVisitor& v) {
    v("Tags", Tags);
    v("Prefab", Prefab);
}

void CookingIngredientSO::StationPrefabOffset::Reflect(engine::FieldVisitor& v) {
    v("Prefab", Prefab);
    v("Position", Position);
    v("Rotation", Rotation);
    v("Scale", Scale);
}

void CookingIngredientSO::ChoppingBlockData::Reflect(engine::FieldVisitor& v) {
    v("NumChops", NumChops);
    v("NumStages", NumStages);
    v("PrefabOffsets", PrefabOffsets);
}

// One record type serves both the pot and the pan, so a field added here appears in both. A time
// of zero means no limit to the heat stations.
void CookingIngredientSO::HeatStationData::Reflect(engine::FieldVisitor& v) {
    v("GoalTime", GoalTime);
    v("FailTime", FailTime);
    v("PrefabOffsets", PrefabOffsets);
}

// List order is the priority: an entry placed after a broader one that also fits is not reached. A
// matching entry wins even when its prefab is unset, so the default is used only when no entry
// matches.
engine::GameObject* CookingIngredientSO::GetBestPrefabFromTags(const std::vector<PickupableTagSO*>& tags) const {
    for (const auto& entry : Prefabs)
        if (entry.Tags.IsValidIntersect(tags)) return entry.Prefab.Get();
    return DefaultSinglePrefab.Get();
}

bool CookingIngredientSO::GetStationPrefabOffset(const engine::GameObject* prefab, const std::vector<StationPrefabOffset>* offsets,
                                                 StationPrefabOffset& out) {
    // A fresh record has a scale of one, so the scale is zeroed by hand. Callers must check the
    // result before applying it, because a zero scale would collapse the visual.
    out = StationPrefabOffset{};
    out.Scale = engine::Vector3::zero;
    if (!offsets || !prefab) return false;
    for (const auto& entry : *offsets)
        if (entry.Prefab.Get() == prefab) {
            out = entry;
            return true;
        }
    return false;
}

void CookingIngredientSO::Reflect(engine::FieldVisitor& v) {
    engine::Asset::Reflect(v);
    v("MainTag", MainTag);
    v("RefinedPrefab", RefinedPrefab);
    v("DefaultSinglePrefab", DefaultSinglePrefab);
    v("Prefabs", Prefabs);
    v("ChoppingBlock", ChoppingBlock);
    v("BoilingPot", BoilingPot);
    v("FryingPan", FryingPan);
}

namespace Orvane::Stations {

void IngredientPickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("IngredientConfig", IngredientConfig);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

bool AnyCombinationMet(const std::vector<PickupableTagSO::Combination>& combinations, const std::vector<PickupableTagSO*>& tags) {
    return std::any_of(combinations.begin(), combinations.end(), [&](const auto& c) { return c.IsValidIntersect(tags); });
}

// Takes the list by value, so the extra tag affects only the returned copy and never the caller's
// list.
std::vector<PickupableTagSO*> WithTag(std::vector<PickupableTagSO*> tags, PickupableTagSO* extra) {
    if (extra) tags.push_back(extra);
    return tags;
}

void DestroyVisual(engine::Ref<engine::GameObject>& visual) {
    if (auto* go = visual.Get()) engine::Object::Destroy(go);
    // Clearing the reference makes the next PlaceStationVisual create a new object instead of
    // re-parenting the destroyed one.
    visual = engine::Ref<engine::GameObject>();
}

engine::GameObject* PlaceStationVisual(engine::Ref<engine::GameObject>& visual, engine::GameObject* prefab, engine::Transform* parent,
                                       const std::vector<CookingIngredientSO::StationPrefabOffset>* offsets) {
    if (!prefab) {
        DestroyVisual(visual);
        return nullptr;
    }
    // An existing visual is kept even if it came from another prefab; the prefab then serves only
    // as the key for the offsets. To change the look, call DestroyVisual first.
    engine::GameObject* go = visual.Get();
    if (!go) {
        go = engine::Instantiate(prefab, parent);
        visual = go;
    } else {
        go->transform()->SetParent(parent, false);
    }
    if (!go) return nullptr;
    CookingIngredientSO::StationPrefabOffset offset;
    if (CookingIngredientSO::GetStationPrefabOffset(prefab, offsets, offset)) {
        go->transform()->SetLocalPosition(offset.Position);
        go->transform()->SetLocalEulerAngles(offset.Rotation);
        go->transform()->SetLocalScale(offset.Scale);
    } else {
        // The scale is left alone here, so a prefab without an offset entry keeps the size it was
        // authored with.
        go->transform()->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
    }
    return go;
}

// ---- CookingStationInteractable

CookingStationInteractable::IngredientPickupable* CookingStationInteractable::GetIngredient() const {
    // An empty slot, an unset holder and a held item that is not an ingredient all give null, so
    // callers need just one check.
    auto* holder = InteractablePickupableHolder.Get();
    return holder ? dynamic_cast<IngredientPickupable*>(holder->HeldPickupable()) : nullptr;
}

CookingIngredientSO* CookingStationInteractable::GetIngredientConfig() const {
    IngredientPickupable* ingredient = GetIngredient();
    return ingredient ? ingredient->IngredientConfig.Get() : nullptr;
}

engine::GameObject* CookingStationInteractable::GetTransmutedPrefab(const IngredientPickupable* ingredient,
                                                                    const CookingIngredientSO* ingredientConfig) const {
    if (!ingredient || !ingredientConfig) return nullptr;
    // The tags are gathered without making the refined item. With no transmuter set, the refined
    // template's base tags alone decide; with no tags at all, the choice still runs and can fall
    // back to the default prefab.
    std::vector<PickupableTagSO*> tags;
    if (auto* refined = ingredientConfig->RefinedPrefab.Get())
        if (auto* item = refined->GetComponent<IngredientPickupable>())
            for (const auto& t : item->BaseTags)
                if (t.Get()) tags.push_back(t.Get());
    if (auto* transmuter = PickupableTransmuter.Get())
        for (auto* t : transmuter->GetTransmutedTags(ingredient)) tags.push_back(t);
    return ingredientConfig->GetBestPrefabFromTags(tags);
}

bool CookingStationInteractable::Accepts(PlayerInteractController* player) const {
    auto* held = player ? dynamic_cast<IngredientPickupable*>(player->HeldPickupable()) : nullptr;
    // An empty AllowedIngredientTags list makes the station refuse every ingredient.
    return held && AnyCombinationMet(AllowedIngredientTags, held->AllTags());
}

bool CookingStationInteractable::checkCanInteract(PlayerInteractController* player) {
    auto* holder = InteractablePickupableHolder.Get();
    // A loaded station is open whatever the player holds, which lets someone come back to an
    // ingredient left cooking.
    if (holder && holder->HasPickupable()) return true;
    return Accepts(player);
}

void CookingStationInteractable::onInteractStart(PlayerInteractController* interactor) {
    // Once cooking has started the slot is taken, so a returning player keeps the item in hand.
    if (HasCookingStarted.Get() || !interactor) return;
    auto* item = dynamic_cast<IngredientPickupable*>(interactor->GetHeldPickupable());
    if (!item) return;
    // The callback holds references instead of raw pointers and checks both when it runs, since
    // the item or the holder may be gone by then.
    engine::Ref<IngredientPickupable> itemRef(item);
    engine::Ref<Orvane::Interactable::InteractablePickupableHolder> holderRef = InteractablePickupableHolder;
    item->Drop(
        [itemRef, holderRef] {
            auto* i = itemRef.Get();
            auto* h = holderRef.Get();
            if (i && h) h->HoldItem(i);
        },
        true, true, 1.0f);
}

void CookingStationInteractable::onInteractFinish() {
    auto* holder = InteractablePickupableHolder.Get();
    // Leaving before cooking starts gives the ingredient back; afterwards it stays in the slot.
    if (!HasCookingStarted.Get() && holder && holder->HasPickupable()) holder->ThrowItem();
}

bool CookingStationInteractable::CanHandOver(IngredientPickupable* ingredient, CookingIngredientSO* config) {
    // An empty slot is an ordinary refusal and is not reported, unlike the content errors below.
    if (!ingredient) return false;
    if (!config) {
        ReportContentBug("an ingredient without configuration");
        return false;
    }
    // HandOver uses the transmuter and the refined prefab without checking them, so both must be
    // verified here, before CompleteCooking changes any state.
    if (!PickupableTransmuter.Get() || !config->RefinedPrefab.Get()) {
        ReportContentBug("no transmuter or refined template for " + config->name());
        return false;
    }
    return true;
}

void CookingStationInteractable::HandOver(IngredientPickupable* ingredient, CookingIngredientSO* config) {
    // The slot is emptied first, while the ingredient pointer read earlier by CompleteCooking
    // still names the item to transmute.
    if (auto* holder = InteractablePickupableHolder.Get()) holder->ThrowItem();
    engine::GameObject* made = PickupableTransmuter->Transmute(ingredient, config->RefinedPrefab.Get());
    // Each link to the focused player may be missing. The refined item then exists but is not
    // picked up, and the interaction still ends below.
    if (made)
        if (auto* item = made->GetComponent<Orvane::Pickupable::Pickupable>())
            if (auto* system = PlayerSystem::Instance())
                if (auto* player = system->GetPlayer(FocusPlayer.Get()))
                    if (auto* hands = dynamic_cast<PlayerInteractController*>(player->interactController.Get()))
                        item->Pickup(hands, true);
    EndInteract();
}

void CookingStationInteractable::SpoilIngredient(Orvane::Interactable::PickupableTransmuter* failTransmuter, engine::GameObject* failPrefab) {
    // Must be read before ThrowItem, because GetIngredient looks in the slot. If the prefab or
    // transmuter is missing, the ingredient is still thrown out, unchanged, and the error is
    // reported. Ending the interaction is left to the caller.
    IngredientPickupable* ingredient = GetIngredient();
    if (auto* holder = InteractablePickupableHolder.Get()) holder->ThrowItem();
    if (ingredient && failTransmuter && failPrefab)
        failTransmuter->Transmute(ingredient, failPrefab);
    else if (ingredient)
        ReportContentBug("no spoiled template or transmuter");
}

// HasCookingStarted is run-time state and is not visited; only the station's setup is.
void CookingStationInteractable::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("AllowedIngredientTags", AllowedIngredientTags);
    v("InteractablePickupableHolder", InteractablePickupableHolder);
    v("PickupableTransmuter", PickupableTransmuter);
}

} // namespace Orvane::Interactable
