/*
 * Turns an item's tags into presentation events, and carries run-time tags from a consumed item to
 * the one that replaces it. A single-source transmutation keeps a fixed order: read the source's
 * tags, spawn the replacement, add the tags, then despawn the source. Both ways of transmuting
 * stop at a failed spawn before anything is despawned, so the inputs survive.
 */
#include "game/interactable/pickupable/PickupableTags.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/pickupable/Pickupable.h"

#include <algorithm>

namespace Orvane::Interactable {

void PickupableTagController::OnTagChanged() {
    // A missing item counts as inactive. One of the two events fires on every call, even when the
    // result is the same as last time, so listeners have to tolerate repeats.
    Pickupable::Pickupable* item = pickupable.Get();
    active = item && Tags.IsValidIntersect(item->AllTags());
    if (active) OnActive.Invoke();
    else OnInactive.Invoke();
}

void PickupableTagController::Reflect(engine::FieldVisitor& v) {
    v("Pickupable", pickupable);
    v("Tags", Tags);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

std::vector<PickupableTagSO*> PickupableTransmuter::GetTransmutedTags(const Pickupable::Pickupable* original) const {
    std::vector<PickupableTagSO*> tags = original ? original->AdditionalTags() : std::vector<PickupableTagSO*>{};
    for (const auto& remove : TagsToRemove) {
        // Removal runs before addition, so a tag named in both lists moves to the end: run-time
        // tags A, B with A removed and A, C added give B, A, C. A null original yields just the
        // additions.
        auto it = std::find(tags.begin(), tags.end(), remove.Get());
        if (it != tags.end()) tags.erase(it);
    }
    for (const auto& add : TagsToAdd)
        if (add.Get() && std::find(tags.begin(), tags.end(), add.Get()) == tags.end()) tags.push_back(add.Get());
    return tags;
}

engine::GameObject* PickupableTransmuter::SpawnAtRoot(engine::GameObject* newPrefab) {
    engine::net::NetworkRunner* runner = Runner();
    auto* networked = newPrefab ? newPrefab->GetComponent<engine::net::NetworkObject>() : nullptr;
    if (!runner || !networked) {
        engine::Debug::LogError("PickupableTransmuter " + gameObject()->name() + " was given no networked prefab", this);
        return nullptr;
    }
    engine::Transform* root = SpawnRoot.IsAlive() ? SpawnRoot.Get() : transform();
    engine::net::NetworkObject* made = runner->Spawn(networked, root->position(), root->rotation());
    return made ? made->gameObject() : nullptr;
}

namespace {
void DespawnSource(engine::net::NetworkRunner* runner, Pickupable::Pickupable* source) {
    // Null sources and items without a network object are skipped, so one such entry in a list
    // does not stop the others from being despawned.
    if (runner && source && source->Object()) runner->Despawn(source->Object());
}
} // namespace

engine::GameObject* PickupableTransmuter::Transmute(Pickupable::Pickupable* original, engine::GameObject* newPrefab) {
    // The tags are read before the source can go away.
    const std::vector<PickupableTagSO*> tags = GetTransmutedTags(original);
    engine::GameObject* made = SpawnAtRoot(newPrefab);
    if (!made) return nullptr;
    // A prefab without a Pickupable is still spawned and returned, only without tags, and its
    // source is still consumed.
    if (auto* item = made->GetComponent<Pickupable::Pickupable>(); item && TransferTags)
        for (PickupableTagSO* tag : tags) item->AddTag(tag);
    DespawnSource(Runner(), original);
    return made;
}

engine::GameObject* PickupableTransmuter::Transmute(const std::vector<Pickupable::Pickupable*>& originals,
                                                    engine::GameObject* newPrefab) {
    engine::GameObject* made = SpawnAtRoot(newPrefab);
    if (!made) return nullptr;
    for (Pickupable::Pickupable* source : originals) DespawnSource(Runner(), source);
    return made;
}

void PickupableTransmuter::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("TransferTags", TransferTags);
    v("TagsToRemove", TagsToRemove);
    v("TagsToAdd", TagsToAdd);
    v("SpawnRoot", SpawnRoot);
}

} // namespace Orvane::Interactable
