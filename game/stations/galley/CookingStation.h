#pragma once
// The galley's ingredients and the base of its cooking stations. An ingredient's state is
// nothing but its tags (the item's base tags plus its run-time tags); stations and recipes
// speak only in tag combinations. A cooking station holds one ingredient in its holder, runs
// its process on its state authority (the player using it) and ends it with one hand-over:
// the ingredient is thrown out of the slot, the transmuter turns it into the refined item and
// the focused player picks that up (or it stays at the spawn point when nobody is focused).
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/net/Networked.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/mission/ItemDefinitions.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}
namespace Orvane::Interactable {
class PickupableTransmuter;
} // namespace Orvane::Interactable
namespace Orvane::Interactable {
class InteractablePickupableHolder;
}

// How one ingredient looks and behaves on each station.
class CookingIngredientSO : public engine::Asset {
    ENGINE_ASSET(CookingIngredientSO)
public:
    struct TagPrefabData {
        PickupableTagSO::Combination Tags;
        engine::Ref<engine::GameObject> Prefab;
        void Reflect(engine::FieldVisitor& v);
    };
    struct StationPrefabOffset {
        engine::Ref<engine::GameObject> Prefab;
        engine::Vector3 Position{0, 0, 0};
        engine::Vector3 Rotation{0, 0, 0};
        engine::Vector3 Scale{1, 1, 1};
        void Reflect(engine::FieldVisitor& v);
    };
    struct ChoppingBlockData {
        std::int32_t NumChops = 0;
        std::int32_t NumStages = 0;
        std::vector<StationPrefabOffset> PrefabOffsets;
        void Reflect(engine::FieldVisitor& v);
    };
    struct HeatStationData {
        float GoalTime = 0;
        float FailTime = 0;
        std::vector<StationPrefabOffset> PrefabOffsets;
        void Reflect(engine::FieldVisitor& v);
    };
    using BoilingPotData = HeatStationData;
    using FryingPanData = HeatStationData;

    engine::Ref<PickupableTagSO> MainTag;
    engine::Ref<engine::GameObject> RefinedPrefab;
    engine::Ref<engine::GameObject> DefaultSinglePrefab;
    std::vector<TagPrefabData> Prefabs;
    ChoppingBlockData ChoppingBlock;
    BoilingPotData BoilingPot;
    FryingPanData FryingPan;

    // The first Prefabs entry whose combination the tags meet, else DefaultSinglePrefab.
    engine::GameObject* GetBestPrefabFromTags(const std::vector<PickupableTagSO*>& tags) const;
    // The first offset entry for `prefab`; false and a zeroed record when there is none.
    static bool GetStationPrefabOffset(const engine::GameObject* prefab, const std::vector<StationPrefabOffset>* offsets,
                                       StationPrefabOffset& out);
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Stations {

// An item that can be cooked and plated.
class IngredientPickupable : public Pickupable::Pickupable {
    ENGINE_COMPONENT(IngredientPickupable)
public:
    engine::Ref<CookingIngredientSO> IngredientConfig;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

// Whether any of `combinations` is met by `tags` (none listed: never).
bool AnyCombinationMet(const std::vector<PickupableTagSO::Combination>& combinations, const std::vector<PickupableTagSO*>& tags);
// `tags` with `extra` appended (when set).
std::vector<PickupableTagSO*> WithTag(std::vector<PickupableTagSO*> tags, PickupableTagSO* extra);

// Creates a visual of `prefab` under `parent` (or re-parents `existing`), placed by the
// station offsets: an entry for the template sets position, Euler rotation and scale; without
// one it sits at the parent's origin with identity rotation and keeps its scale. Null prefab:
// the existing visual is destroyed.
engine::GameObject* PlaceStationVisual(engine::Ref<engine::GameObject>& visual, engine::GameObject* prefab, engine::Transform* parent,
                                       const std::vector<CookingIngredientSO::StationPrefabOffset>* offsets);
void DestroyVisual(engine::Ref<engine::GameObject>& visual);

class CookingStationInteractable : public Stations::StationInteractable {
public:
    using IngredientPickupable = Stations::IngredientPickupable;

    engine::net::Networked<bool> HasCookingStarted{this, "HasCookingStarted", false};

    std::vector<PickupableTagSO::Combination> AllowedIngredientTags;
    engine::Ref<Orvane::Interactable::InteractablePickupableHolder> InteractablePickupableHolder;
    engine::Ref<Orvane::Interactable::PickupableTransmuter> PickupableTransmuter;

    IngredientPickupable* GetIngredient() const;
    CookingIngredientSO* GetIngredientConfig() const;
    // The look of the refined item: the refined template's base tags, then the transmuted tags.
    engine::GameObject* GetTransmutedPrefab(const IngredientPickupable* ingredient, const CookingIngredientSO* ingredientConfig) const;
    // Whether `player`'s main held item is an ingredient this station takes.
    bool Accepts(PlayerInteractController* player) const;

    bool IsPickable(PlayerInteractController* player) override { return checkCanInteract(player); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    // The shared hand-over; `clearProgress` resets the station's own progress after
    // HasCookingStarted is cleared and before the ingredient leaves the slot. An ingredient
    // without configuration, refined template or transmuter is a content error: nothing changes.
    template <class F>
    bool CompleteCooking(F&& clearProgress) {
        IngredientPickupable* ingredient = GetIngredient();
        CookingIngredientSO* config = GetIngredientConfig();
        if (!CanHandOver(ingredient, config)) return false;
        HasCookingStarted = false;
        clearProgress();
        HandOver(ingredient, config);
        return true;
    }
    // Throws the ingredient out and turns it into `failPrefab` with `failTransmuter`; nobody
    // picks it up.
    void SpoilIngredient(Orvane::Interactable::PickupableTransmuter* failTransmuter, engine::GameObject* failPrefab);

private:
    bool CanHandOver(IngredientPickupable* ingredient, CookingIngredientSO* config);
    void HandOver(IngredientPickupable* ingredient, CookingIngredientSO* config);
};

} // namespace Orvane::Interactable
