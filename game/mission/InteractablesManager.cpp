/*
 * Keeps a list of references to the scene's usable behaviours and builds filtered pools from it.
 * CollectInteractables has to run first, since until then the list is empty and so is each pool.
 * Both pool methods read the list through AllInteractables, which skips dead references, and then
 * drop what stands in a room that GetInactiveRooms reports as closed. That closed list is worked
 * out afresh on each call from the game manager's room count and the crew's research.
 */
#include "game/mission/InteractablesManager.h"
#include "game/session/CrewResearch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "game/core/RoomSO.h"
#include "game/session/GameManager.h"

#include <algorithm>
#include <exception>

namespace Orvane::Interactable {

// Only the authored fields are visited; allInteractables is left out because it is filled at run
// time.
void InteractablesManager::Reflect(engine::FieldVisitor& v) {
    v("interactablesManifest", interactablesManifest);
    v("roomUnlockOrder", roomUnlockOrder);
    v("floorUnlockOrder", floorUnlockOrder);
}

void InteractablesManager::CollectInteractables() {
    allInteractables.clear();
    for (engine::net::NetworkBehaviour* b : engine::FindObjectsOfType<engine::net::NetworkBehaviour>())
        if (dynamic_cast<Core::IInteractable*>(b)) allInteractables.emplace_back(b);
}

void InteractablesManager::RemoveInteractable(Core::IInteractable* interactable) {
    if (!interactable) return;
    const engine::net::NetworkBehaviour* behaviour = interactable->InteractableBehaviour();
    // Compares the stored pointer itself instead of resolving the reference with Get().
    allInteractables.erase(std::remove_if(allInteractables.begin(), allInteractables.end(),
                                          [&](const auto& ref) { return ref.UncheckedPtr() == behaviour; }),
                           allInteractables.end());
}

std::vector<Core::IInteractable*> InteractablesManager::AllInteractables() const {
    std::vector<Core::IInteractable*> out;
    // The cast of a null Get() is null, so a destroyed object is skipped here while its entry
    // stays in the list.
    for (const auto& ref : allInteractables)
        if (auto* i = dynamic_cast<Core::IInteractable*>(ref.Get())) out.push_back(i);
    return out;
}

std::vector<Map::RoomSO*> InteractablesManager::GetInactiveRooms() const {
    std::vector<Map::RoomSO*> rooms;
    auto* gm = Session::GameManager::Instance();
    // Without a game manager one room counts as unlocked. With 2 unlocked out of 5, indexes 2, 3
    // and 4 are reported as closed. The clamp below keeps a negative count from turning into a
    // huge size_t.
    const int unlocked = gm ? gm->GetRoomsUnlocked() : 1;
    for (size_t i = static_cast<size_t>(std::max(unlocked, 0)); i < roomUnlockOrder.size(); ++i)
        rooms.push_back(roomUnlockOrder[i].Get());
    Research::ResearchProgressData research = gm ? Orvane::Session::CrewResearch(gm) : Research::ResearchProgressData{};
    // The first missing research decides and later flags are ignored. Kitchen and medical without
    // cargo give 2, so floors from index 2 on are closed; medical without kitchen still gives 0.
    size_t open = !research.kitchenUnlocked ? 0 : !research.medicalUnlocked ? 1 : !research.cargoUnlocked ? 2 : floorUnlockOrder.size();
    for (size_t i = std::min(open, floorUnlockOrder.size()); i < floorUnlockOrder.size(); ++i)
        rooms.push_back(floorUnlockOrder[i].Get());
    return rooms;
}

std::vector<Core::IInteractable*> InteractablesManager::CreateInteractablesList() const {
    const std::vector<Map::RoomSO*> inactive = GetInactiveRooms();
    std::vector<Core::IInteractable*> out;
    for (Core::IInteractable* i : AllInteractables()) {
        // The try sits inside the loop so that one throwing object costs only itself and the rest
        // of the pool is still built.
        try {
            if (!i->IsTaskEligible() || !i->IsResearchEnabled()) continue;
            Map::RoomSO* room = i->InteractableRoom();
            // An object without a room is never held back by closed rooms.
            if (room && std::find(inactive.begin(), inactive.end(), room) != inactive.end()) continue;
            out.push_back(i);
        } catch (const std::exception& e) {
            const engine::net::NetworkBehaviour* b = i->InteractableBehaviour();
            engine::Debug::LogError("Interactable " + (b ? b->gameObject()->name() : std::string("?")) +
                                        " is not eligible due to an error. Exception: " + e.what() + "\nStack Trace: ",
                                    this);
        }
    }
    return out;
}

std::vector<Core::IInteractable*> InteractablesManager::CreateInteractablesForRoomList(const Map::RoomSO* roomSo) const {
    const std::vector<Map::RoomSO*> inactive = GetInactiveRooms();
    std::vector<Core::IInteractable*> out;
    for (Core::IInteractable* i : AllInteractables()) {
        Map::RoomSO* room = i->InteractableRoom();
        // When roomSo itself is closed nothing can pass, so the result is empty.
        if (i->IsTaskEligible() && room == roomSo && std::find(inactive.begin(), inactive.end(), room) == inactive.end())
            out.push_back(i);
    }
    return out;
}

std::vector<Core::IInteractable*> InteractablesManager::CreateInteractablesListOrEmpty() {
    InteractablesManager* manager = Instance();
    return manager ? manager->CreateInteractablesList() : std::vector<Core::IInteractable*>{};
}

} // namespace Orvane::Interactable
