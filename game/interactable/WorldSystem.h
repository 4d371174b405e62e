#pragma once
// The map's one holder of the world's side effects. It has no networked state of its own;
// Instance() is the live one of this client (none outside a map).
#include "engine/core/Ref.h"
#include "game/interactable/WorldPenaltyController.h"
#include "game/utilities/NetworkedSingleton.h"

class WorldSystem : public Utils::NetworkedSingleton<WorldSystem> {
    ENGINE_COMPONENT(WorldSystem)
public:
    engine::Ref<WorldPenaltyController> PenaltyController;

    void Reflect(engine::FieldVisitor& v) override;
};
