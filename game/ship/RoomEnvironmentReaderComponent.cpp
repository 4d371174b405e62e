/*
 * Polls one room's volume and turns its levels into two edge events, so listeners hear a change
 * once and not every frame. Update asks isResearched first, then compares AreLevelsNormal with
 * roomIsNormal, the state announced last.
 */
#include "game/ship/RoomEnvironmentReaderComponent.h"
#include "game/session/CrewResearch.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "game/session/GameManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Map {

// Matches the initial roomIsNormal of true, so listeners start in the normal look, researched or
// not.
void RoomEnvironmentReaderComponent::Awake() { OnRoomIsNormal.Invoke(); }

bool RoomEnvironmentReaderComponent::isResearched() const {
    Session::GameManager* manager = Session::GameManager::Instance();
    if (!manager || !manager->IsValid()) return false;
    const auto research = Orvane::Session::CrewResearch(manager);
    switch (roomReaderType) {
    case RoomReaderType::Sirens: return research.shipWideSirensPurchased > 0;
    case RoomReaderType::StatusBoardCockpit: return research.cockpitShipStatusPurchased > 0;
    case RoomReaderType::StatusBoardMechanical: return research.mechanicalShipStatusPurchased > 0;
    }
    return false;
}

void RoomEnvironmentReaderComponent::Update() {
    RoomEnvironmentProcessor* room = processor.Get();
    // Returning here leaves roomIsNormal untouched: if the research arrives while the room already
    // has an issue, the next frame still sees a change and raises OnRoomHasIssue.
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(room) || !isResearched()) return;
    if (room->AreLevelsNormal()) {
        if (!roomIsNormal) {
            roomIsNormal = true;
            OnRoomIsNormal.Invoke();
        }
    } else if (roomIsNormal) {
        roomIsNormal = false;
        OnRoomHasIssue.Invoke();
    }
}

void RoomEnvironmentReaderComponent::Reflect(engine::FieldVisitor& v) {
    v("processor", processor);
    v("OnRoomIsNormal", OnRoomIsNormal);
    v("OnRoomHasIssue", OnRoomHasIssue);
    v("roomReaderType", roomReaderType);
}

} // namespace Orvane::Map
