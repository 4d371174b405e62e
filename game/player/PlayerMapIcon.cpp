/*
 * Keeps an icon at a followed transform plus an unrotated offset, turns it once in Init, and
 * destroys its object on disable unless a game is running.
 */
#include "game/player/PlayerMapIcon.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkObject.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerNetworkData.h"

namespace Orvane::Player {

void PlayerMapIcon::Reflect(engine::FieldVisitor& v) {
    v("target", target);
    v("owner", owner);
    v("offset", offset);
}

void PlayerMapIcon::Init(::PlayerNetworkData* player) {
    owner = player;
    // A null player clears both references and leaves the icon where it was.
    target = player ? player->transform() : nullptr;
    engine::Transform* followed = target.Get();
    if (!followed) return;
    transform()->SetPosition(followed->position() + offset);
    transform()->SetRotation(engine::Quaternion::LookRotation(engine::Vector3::down, engine::Vector3::forward));
}

void PlayerMapIcon::Update() {
    // Once the owner is gone the icon stops moving, even if the target still lives.
    if (!owner.IsAlive()) return;
    if (engine::Transform* followed = target.Get()) transform()->SetPosition(followed->position() + offset);
}

void PlayerMapIcon::OnDisable() {
    Session::GameManager* gm = Session::GameManager::Instance();
    // Without a valid manager the machine stays null, which counts as not in game.
    bool managerValid = gm && gm->Object() && gm->Object()->IsValid();
    Mission::GameStateMachine* machine = managerValid ? Mission::MatchMachine(gm) : nullptr;
    if (!machine || !machine->IsInGame()) engine::Object::Destroy(gameObject());
}

} // namespace Orvane::Player
