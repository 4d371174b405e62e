/*
 * Polls each frame until the runner is running, the local player has no object yet and a match
 * state or the tutorial is active, then spawns the avatar. Registering the avatar is what makes
 * later frames return early.
 */
#include "game/session/PlayerSpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/FrontEndSeams.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"

namespace Orvane::Session {

void PlayerSpawner::Reflect(engine::FieldVisitor& v) { v("playerObject", playerObject); }

void PlayerSpawner::Update() {
    GameSessionRunner* session = GameSessionRunner::Instance();
    engine::net::NetworkRunner* runner = session ? session->Runner() : nullptr;
    if (!runner || !runner->IsRunning()) return;
    engine::net::PlayerRef me = runner->LocalPlayer();
    if (runner->GetPlayerObject(me)) return;
    GameManager* gm = GameManager::Instance();
    const Core::MatchStateMachineBase* sm = gm ? gm->StateMachine.Get() : nullptr;
    // A match state, or the tutorial, which runs without the match machine.
    if (!gm || (!(sm && sm->HasActiveState()) && !TutorialSeam::Running())) return;
    const MapData* map = gm->GetCurrentMapData();
    int index = me.AsIndex();
    // Without map data the avatar appears at the default position with no rotation.
    engine::Vector3 position = map ? map->GetSpawnPosition(index) : engine::Vector3{};
    engine::Quaternion rotation = map ? map->GetSpawnRotation(index) : engine::Quaternion::identity;
    engine::net::NetworkObject* avatar = runner->Spawn(playerObject, position, rotation, me);
    // A spawn that returns null registers nothing, so the next frame tries again.
    if (avatar) runner->SetPlayerObject(me, avatar);
}

} // namespace Orvane::Session
