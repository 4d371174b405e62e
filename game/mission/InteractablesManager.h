#pragma once
// The scene's registry of usable objects: the pool from which the scheduler picks stations for
// new tasks, the rooms closed in this mission, and lookups by station class. Filled on every
// client when the play state starts its clients; afterwards it only shrinks (a despawned
// object leaves it). Objects spawned later at run time are not in it.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/core/IInteractable.h"
#include "game/mission/ItemDefinitions.h"
#include "game/utilities/Singleton.h"

#include <vector>

namespace Orvane::Map {
class RoomSO;
}

namespace Orvane::Interactable {

class InteractablesManager : public Utils::Singleton<InteractablesManager> {
    ENGINE_COMPONENT(InteractablesManager)
public:
    bool IsPersistentSingleton() const override { return false; }

    // The shared way for items and the hands to reach the item and consumable ids.
    engine::Ref<::InteractablesManifest> interactablesManifest;
    // Rooms in the order research opens them, then the further floors research opens.
    std::vector<engine::Ref<Map::RoomSO>> roomUnlockOrder;
    std::vector<engine::Ref<Map::RoomSO>> floorUnlockOrder;

    // Replaces the registry with every active usable object of the loaded scenes.
    void CollectInteractables();
    void RemoveInteractable(Core::IInteractable* interactable);
    // The registry, without objects destroyed since it was filled.
    std::vector<Core::IInteractable*> AllInteractables() const;
    // Rooms beyond the unlocked count, then the floors research has not opened (a new list).
    std::vector<Map::RoomSO*> GetInactiveRooms() const;
    // Every registered object that may take a task now, is opened by research and stands in an
    // open room (the room variant does not ask research). An object
    // whose evaluation throws is logged and left out.
    std::vector<Core::IInteractable*> CreateInteractablesList() const;
    std::vector<Core::IInteractable*> CreateInteractablesForRoomList(const Map::RoomSO* roomSo) const;
    // Every registered object of class T or derived from it, in registry order.
    template <class T>
    std::vector<Core::IInteractable*> FindInteractables() const {
        std::vector<Core::IInteractable*> out;
        for (Core::IInteractable* i : AllInteractables())
            if (dynamic_cast<T*>(i)) out.push_back(i);
        return out;
    }

    // The scene's pool for new tasks; empty when the scene has no registry.
    static std::vector<Core::IInteractable*> CreateInteractablesListOrEmpty();

    void Reflect(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Ref<engine::net::NetworkBehaviour>> allInteractables;
};

} // namespace Orvane::Interactable
