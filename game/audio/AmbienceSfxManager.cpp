/*
 * Keeps one audio instance per configured ambience and plays or stops it as the room and the
 * ship's phase change. OnAwake builds the instances, Update polls the local player's room, and the
 * notify methods change the phase through Transition. Both paths end in UpdateAmbiences, which
 * decides each entry from the stored room and phase. Entries and instances are two lists matched
 * by index, so they must keep the same order.
 */
#include "game/audio/AmbienceSfxManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/Methods.h"
#include "game/player/PlayerSystem.h"
#include "game/core/RoomSO.h"

namespace Orvane::Audio {

const char* ToString(AmbienceSfxManager::ShipAmbienceState state) {
    switch (state) {
    case AmbienceSfxManager::ShipAmbienceState::PreLaunch: return "PreLaunch";
    case AmbienceSfxManager::ShipAmbienceState::InFlight: return "InFlight";
    case AmbienceSfxManager::ShipAmbienceState::Landed: return "Landed";
    case AmbienceSfxManager::ShipAmbienceState::Exploded: return "Exploded";
    }
    return "Unknown";
}

void AmbienceSfxManager::AmbienceInfo::Reflect(engine::FieldVisitor& v) {
    v("room", room);
    v("ambience", ambience);
    v("playBeforeLaunch", playBeforeLaunch);
    v("playInFlight", playInFlight);
    v("playAfterLanding", playAfterLanding);
    v("playAfterShipExploded", playAfterShipExploded);
}

void AmbienceSfxManager::Reflect(engine::FieldVisitor& v) { v("ambiences", ambiences); }

void AmbienceSfxManager::Methods(engine::MethodList& m) {
    Singleton::Methods(m);
    m("NotifyEnteredSpace", &AmbienceSfxManager::NotifyEnteredSpace);
    m("NotifyLandedSuccessfully", &AmbienceSfxManager::NotifyLandedSuccessfully);
    m("NotifyShipExplosionStarted", &AmbienceSfxManager::NotifyShipExplosionStarted);
}

void AmbienceSfxManager::OnAwake() {
    ambienceInstances.clear();
    for (auto& entry : ambiences) {
        auto* event = entry.ambience.Get();
        // An entry without an event still takes a slot, as null. Skipping it would shift the later
        // instances: with no event in entry 1, entry 2 must still find its instance at index 2.
        ambienceInstances.push_back(event ? event->CreateAudioEventInstance(gameObject()) : nullptr);
    }
    isInitialized = true;
}

void AmbienceSfxManager::OnOnDestroy() {
    for (auto& instance : ambienceInstances)
        if (instance) instance->Release();
    ambienceInstances.clear();
    isInitialized = false;
}

void AmbienceSfxManager::UpdateAmbiences() {
    if (!isInitialized) return;
    for (size_t i = 0; i < ambiences.size() && i < ambienceInstances.size(); ++i) {
        const auto& entry = ambiences[i];
        auto& instance = ambienceInstances[i];
        if (!instance) continue;
        // An entry with no room set passes wherever the player is, even when the current room is
        // null.
        const bool inRoom = !entry.room.IsSet() || entry.room.Get() == currentRoom.Get();
        bool inPhase = false;
        switch (currentState) {
        case ShipAmbienceState::PreLaunch: inPhase = entry.playBeforeLaunch; break;
        case ShipAmbienceState::InFlight: inPhase = entry.playInFlight; break;
        case ShipAmbienceState::Landed: inPhase = entry.playAfterLanding; break;
        case ShipAmbienceState::Exploded: inPhase = entry.playAfterShipExploded; break;
        }
        if (inRoom && inPhase) {
            // Only a loop that is stopping or stopped gets played, so a room or phase change that
            // still suits a running loop leaves it alone.
            if (instance->IsStoppingOrStopped()) instance->Play();
        } else {
            instance->Stop();
        }
    }
}

void AmbienceSfxManager::Update() {
    Map::RoomSO* room = PlayerSystem::localPlayerCurrentRoom();
    // The stored room starts empty, so as long as the player has no room nothing is evaluated from
    // here.
    if (room == currentRoom.Get()) return;
    currentRoom = room;
    UpdateAmbiences();
}

void AmbienceSfxManager::Transition(ShipAmbienceState expected, ShipAmbienceState next) {
    // The warning names the old phase, so it has to be logged before currentState changes. A
    // landing notified in PreLaunch logs "Tried to transition from PreLaunch to Landed" and then
    // takes effect.
    if (currentState != expected)
        engine::Debug::LogWarning(engine::Format("Tried to transition from {0} to {1}", ToString(currentState), ToString(next)),
                                  this);
    currentState = next;
    UpdateAmbiences();
}

void AmbienceSfxManager::NotifyEnteredSpace() { Transition(ShipAmbienceState::PreLaunch, ShipAmbienceState::InFlight); }
void AmbienceSfxManager::NotifyLandedSuccessfully() { Transition(ShipAmbienceState::InFlight, ShipAmbienceState::Landed); }
void AmbienceSfxManager::NotifyShipExplosionStarted() {
    Transition(ShipAmbienceState::InFlight, ShipAmbienceState::Exploded);
}

} // namespace Orvane::Audio
