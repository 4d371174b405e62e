#pragma once
// Where a station's spawn side effects put their objects. Spawns are queued and made on this
// component's next network tick on the peer that queued them (which must be able to spawn:
// the station's state authority or the dispatching peer), all at one root, then OnSpawn is
// raised once for the batch.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkBehaviour.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}

class InteractableSideEffectSpawner : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(InteractableSideEffectSpawner)
public:
    struct SpawnInstruction {
        engine::Ref<engine::GameObject> Prefab;
        std::int32_t Quantity = 0;
    };

    // Unset: the spawner's own transform.
    engine::Ref<engine::Transform> SpawnRoot;
    engine::EventList<> OnSpawn;

    // Queues `quantity` copies of the networked template `prefab` for the next tick.
    void SpawnObject(engine::GameObject* prefab, std::int32_t quantity);
    std::size_t PendingInstructions() const { return spawnInstructions.size(); }
    engine::Transform* Root() const { return SpawnRoot.IsAlive() ? SpawnRoot.Get() : transform(); }

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    std::vector<SpawnInstruction> spawnInstructions;
};
