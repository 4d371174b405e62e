#pragma once
// Run-time tags at work: a tag controller switches an item's presentation (a raw model for a
// chopped one) when the item's tags meet its combination, and a transmuter turns items into
// other items on a station, carrying the run-time tags over as it is told.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/mission/ItemDefinitions.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace Orvane::Pickupable {
class Pickupable;
}

namespace Orvane::Interactable {

// On an item or one of its children; the item runs OnTagChanged when its run-time tags change
// (every peer) and once when it spawns.
class PickupableTagController : public engine::Behaviour {
    ENGINE_COMPONENT(PickupableTagController)
public:
    engine::Ref<Pickupable::Pickupable> pickupable;
    PickupableTagSO::Combination Tags;
    engine::EventList<> OnActive, OnInactive;

    void OnTagChanged();
    // Whether the last OnTagChanged found the combination met.
    bool IsActive() const { return active; }
    void Reflect(engine::FieldVisitor& v) override;

private:
    bool active = false;
};

// On a station; called on the peer that completes the station's step, which may spawn and
// despawn the items involved.
class PickupableTransmuter : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PickupableTransmuter)
public:
    bool TransferTags = true;
    std::vector<engine::Ref<PickupableTagSO>> TagsToRemove;
    std::vector<engine::Ref<PickupableTagSO>> TagsToAdd;
    engine::Ref<engine::Transform> SpawnRoot;

    // The source's run-time tags less the first occurrence of each TagsToRemove entry, then
    // each TagsToAdd entry not already there. Base tags are not carried over.
    std::vector<PickupableTagSO*> GetTransmutedTags(const Pickupable::Pickupable* original) const;
    // Spawns `newPrefab` at SpawnRoot, gives it the transmuted tags (when TransferTags) and
    // despawns the source. Null, leaving the source, when nothing could be spawned.
    engine::GameObject* Transmute(Pickupable::Pickupable* original, engine::GameObject* newPrefab);
    // Many sources into one new item; no tags are carried over.
    engine::GameObject* Transmute(const std::vector<Pickupable::Pickupable*>& originals, engine::GameObject* newPrefab);

    void Reflect(engine::FieldVisitor& v) override;

private:
    engine::GameObject* SpawnAtRoot(engine::GameObject* newPrefab);
};

} // namespace Orvane::Interactable
