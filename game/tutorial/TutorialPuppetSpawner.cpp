/*
 * Waits in Update until the manager, a running session and master-client status are all there,
 * then spawns the puppets in a single pass. They join the manager's list in spawn order, which
 * matters because the manager addresses them by index.
 */
#include "game/tutorial/TutorialPuppetSpawner.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameSessionRunner.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/PuppetWaypointController.h"
#include "game/tutorial/TutorialStateManager.h"

namespace Orvane::Tutorial {

void TutorialPuppetSpawner::Reflect(engine::FieldVisitor& v) {
    v("puppetPrefab", puppetPrefab);
    v("puppetCount", puppetCount);
    v("manager", manager);
}

void TutorialPuppetSpawner::Update() {
    if (spawned) return;
    TutorialStateManager* tutorial = manager.Get();
    const GameSessionRunner* session = GameSessionRunner::Instance();
    engine::net::NetworkRunner* runner = session ? session->Runner() : nullptr;
    // Tested every frame, since the runner may start, or this peer become master client, later
    // than the first update.
    if (!tutorial || !runner || !runner->IsRunning() || !runner->IsSharedModeMasterClient()) return;
    // Set before the loop, so a failed spawn is logged once and not tried again each frame.
    spawned = true;
    for (int i = 0; i < puppetCount; ++i) {
        const auto& marks = tutorial->offscreenPositions;
        // Marks are reused in turn: with two marks, puppet 2 gets mark 0 again. Without a usable
        // mark the puppet spawns at the origin.
        const engine::Transform* at = marks.empty() ? nullptr : marks[static_cast<size_t>(i) % marks.size()].Get();
        engine::net::NetworkObject* avatar =
            runner->Spawn(puppetPrefab, at ? at->position() : engine::Vector3{}, engine::Quaternion::identity);
        auto* puppet = avatar ? avatar->GetComponent<PlayerPuppetController>() : nullptr;
        if (!puppet) {
            engine::Debug::LogError("[TutorialPuppetSpawner] Could not spawn a puppet from " + puppetPrefab, this);
            continue;
        }
        avatar->gameObject()->SetName("TutorialPuppet" + std::to_string(i));
        tutorial->dummyPlayerPuppets.emplace_back(puppet);
        if (i == 0)
            for (auto* route : {tutorial->wigglesWaypointController.Get(), tutorial->wigglesExplodesWaypointController.Get()})
                if (route) route->puppetController = puppet;
    }
}

} // namespace Orvane::Tutorial
