/*
 * Update waits until the managers and the networked game object are ready, then uses the count of
 * unlocked rooms as a cheap sign of change. Refresh does the real work by looking the room up
 * among the inactive ones.
 */
#include "game/ship/RoomLockedConditionalObject.h"
#include "game/session/CrewResearch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/net/NetworkObject.h"
#include "game/core/RoomSO.h"
#include "game/session/GameManager.h"
#include "game/mission/InteractablesManager.h"

#include <algorithm>

namespace Orvane::Ship {

void RoomLockedConditionalObject::Reflect(engine::FieldVisitor& v) {
    v("room", room);
    v("enableIfRoomEnabled", enableIfRoomEnabled);
    v("disableIfRoomEnabled", disableIfRoomEnabled);
}

void RoomLockedConditionalObject::Update() {
    const auto* interactables = Interactable::InteractablesManager::Instance();
    const Session::GameManager* gm = Session::GameManager::Instance();
    if (!interactables || !gm) return;
    const engine::net::NetworkObject* object = gm->Object();
    if (!object || !object->IsValid() || !gm->gameObject()->scene().isLoaded()) return;
    const int n = Orvane::Session::CrewResearch(gm).GetRoomsUnlocked();
    // The initial -1 differs from a count of 0, so the first ready frame refreshes even with
    // nothing unlocked.
    if (n == lastRoomUnlocks) return;
    Refresh();
    lastRoomUnlocks = n;
}

void RoomLockedConditionalObject::Refresh() {
    const auto* interactables = Interactable::InteractablesManager::Instance();
    if (!interactables) return;
    const auto closedRooms = interactables->GetInactiveRooms();
    // Open means absent from the inactive list; the two object lists always get opposite states,
    // and empty references are skipped.
    const bool open = std::find(closedRooms.begin(), closedRooms.end(), room.Get()) == closedRooms.end();
    for (const auto& o : enableIfRoomEnabled)
        if (auto* go = o.Get()) go->SetActive(open);
    for (const auto& o : disableIfRoomEnabled)
        if (auto* go = o.Get()) go->SetActive(!open);
}

} // namespace Orvane::Ship
