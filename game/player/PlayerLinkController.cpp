/*
 * Resolves a replicated player reference to an avatar and copies its transform, caching both
 * lookups and repeating them once the cached object is gone.
 */
#include "game/player/PlayerLinkController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

::Player::PlayerController* PlayerLinkController::PlayerController() {
    if (!playerController.IsAlive() && IsValid())
        if (auto* system = PlayerSystem::Instance()) playerController = system->GetPlayer(PlayerRef.Get());
    return playerController.Get();
}

engine::Transform* PlayerLinkController::PlayerTransform() {
    if (!playerTransform.IsAlive())
        if (auto* avatar = PlayerController()) playerTransform = avatar->transform();
    return playerTransform.Get();
}

void PlayerLinkController::FixedUpdateNetwork() {
    // The pending reference waits until a tick runs with state authority. None means that nothing
    // is pending, so passing None to SetPlayerRef doesn't clear an existing link.
    if (!HasStateAuthority() || playerRefToSet.IsNone()) return;
    PlayerRef = playerRefToSet;
    playerRefToSet = engine::net::PlayerRef::None();
}

void PlayerLinkController::Render() {
    if (engine::Transform* target = PlayerTransform())
        transform()->SetPositionAndRotation(target->position(), target->rotation());
}

void FollowLinkedPlayer::Reflect(engine::FieldVisitor& v) { v("playerLinkController", playerLinkController); }

void FollowLinkedPlayer::LateUpdate() {
    // The frame that finds the transform only stores it; following starts with the next
    // LateUpdate.
    if (!playerTransform.IsAlive()) {
        if (playerLinkController.IsAlive()) playerTransform = playerLinkController->PlayerTransform();
        return;
    }
    transform()->SetPositionAndRotation(playerTransform->position(), playerTransform->rotation());
}
