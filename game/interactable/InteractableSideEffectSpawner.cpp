/*
 * Keeps spawn requests in a list and turns them into networked objects on the next network tick.
 * SpawnObject only appends; FixedUpdateNetwork takes the whole list, checks each template, spawns
 * its copies at Root and then invokes OnSpawn.
 */
#include "game/interactable/InteractableSideEffectSpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"

void InteractableSideEffectSpawner::SpawnObject(engine::GameObject* prefab, std::int32_t quantity) {
    spawnInstructions.push_back({engine::Ref<engine::GameObject>(prefab), quantity});
}

void InteractableSideEffectSpawner::FixedUpdateNetwork() {
    if (spawnInstructions.empty()) return;
    // Taken first: a spawned object's own start may queue more for the next tick.
    std::vector<SpawnInstruction> batch;
    // The swap also keeps the loop's iterators valid, as later requests go into a different
    // vector.
    batch.swap(spawnInstructions);
    engine::net::NetworkRunner* runner = Runner();
    engine::Transform* root = Root();
    for (const SpawnInstruction& instruction : batch) {
        if (instruction.Quantity <= 0) continue;
        engine::GameObject* prefab = instruction.Prefab.Get();
        auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
        // A bad entry is logged and dropped, not queued again, and the rest of the batch goes on.
        if (!networked || !runner) {
            engine::Debug::LogError("InteractableSideEffectSpawner: cannot spawn " +
                                        (prefab ? prefab->name() : std::string("a missing template")) +
                                        ", it is not a networked object",
                                    this);
            continue;
        }
        for (std::int32_t i = 0; i < instruction.Quantity; ++i)
            runner->Spawn(networked, root->position(), root->rotation());
    }
    // Once per batch, not per object: entries of 3 and 2 copies make five spawns and one call.
    OnSpawn.Invoke();
}

void InteractableSideEffectSpawner::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("SpawnRoot", SpawnRoot);
}
