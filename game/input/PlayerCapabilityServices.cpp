/*
 * Holds the local player and the player system in per-world slots, so worlds do not share them.
 * SetLocal replaces the player outright, while PlayerSystem registers itself in Awake and
 * withdraws in OnDestroy.
 */
#include "game/input/PlayerCapabilityServices.h"

#include "engine/core/WorldLocal.h"

namespace Orvane {

namespace {

struct LocalPlayerSlot {
    engine::Ref<PlayerController> local;
};
struct PlayerSystemSlot {
    engine::Ref<PlayerSystem> instance;
};

} // namespace

PlayerController* PlayerController::Local() { return engine::WorldStatic<LocalPlayerSlot>().local.Get(); }

void PlayerController::SetLocal(PlayerController* controller) { engine::WorldStatic<LocalPlayerSlot>().local = controller; }

PlayerSystem* PlayerSystem::Instance() { return engine::WorldStatic<PlayerSystemSlot>().instance.Get(); }

void PlayerSystem::Awake() {
    auto& slot = engine::WorldStatic<PlayerSystemSlot>();
    // The first living system keeps the slot; a later one does not displace it.
    if (!slot.instance.IsAlive()) slot.instance = this;
}

void PlayerSystem::OnDestroy() {
    auto& slot = engine::WorldStatic<PlayerSystemSlot>();
    // A system that never held the slot must not clear another's entry.
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

} // namespace Orvane
