/*
 * Ties input updates to the network runner's ticks. Spawned starts a coroutine that waits for a
 * usable runner and stores its tick length in a per-world slot. FixedUpdateNetwork pumps input and
 * raises a flag that LateUpdate lowers, so several ticks between two LateUpdate calls pump just
 * once.
 */
#include "game/input/NetworkInputUpdater.h"

#include "engine/base/WorldLocal.h"
#include "engine/input/InputSystem.h"
#include "engine/net/NetworkRunner.h"
#include "game/input/InputManager.h"

namespace Orvane::Input {

namespace {

struct TickLength {
    float seconds = 0;
};

// Gives null unless the manager reports itself instantiated, so callers need a single null check.
InputManager* LiveManager() {
    auto* manager = InputManager::Instance();
    return InputManager::IsInstantiated() ? manager : nullptr;
}

} // namespace

float NetworkInputUpdater::NetworkDeltaTime() { return engine::WorldStatic<TickLength>().seconds; }

void NetworkInputUpdater::SetNetworkDeltaTime(float value) { engine::WorldStatic<TickLength>().seconds = value; }

void NetworkInputUpdater::Spawned() { startupRoutine = StartCoroutine(WaitForTickLength()); }

engine::Routine NetworkInputUpdater::WaitForTickLength() {
    while (true) {
        auto* runner = Runner();
        // A server tick of 0 counts as not ready, so the routine tries again on its next resume.
        if (LiveManager() && runner && runner->IsRunning() && runner->LatestServerTick() != 0) {
            SetNetworkDeltaTime(runner->DeltaTime());
            co_return;
        }
        co_yield nullptr;
    }
}

void NetworkInputUpdater::Despawned(engine::net::NetworkRunner*, bool) {
    if (startupRoutine.IsRunning()) StopCoroutine(startupRoutine);
    startupRoutine = {};
}

void NetworkInputUpdater::FixedUpdateNetwork() {
    auto* runner = Runner();
    // Resimulated ticks are not forward ticks and must not consume fresh input.
    if (!runner || !runner->IsForward() || isLastManualInputPumpPending) return;
    auto* manager = LiveManager();
    if (!manager || manager->updateType != InputManager::InputManagerUpdateType::OnNetworkTick) return;
    engine::input::InputSystem::Current().Update();
    // Raised before the manager's step, so pumpedThisFrame is already true inside it.
    isLastManualInputPumpPending = true;
    manager->OnNetworkInputUpdate();
}

void NetworkInputUpdater::LateUpdate() { isLastManualInputPumpPending = false; }

void NetworkInputUpdater::OnDestroy() {
    NetworkBehaviour::OnDestroy();
    if (auto* manager = LiveManager()) manager->updateType = InputManager::InputManagerUpdateType::Managed;
}

} // namespace Orvane::Input
