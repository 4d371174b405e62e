/*
 * Exposes the map's penalty controller reference to the field visitor by name.
 */
#include "game/interactable/WorldSystem.h"

#include "engine/core/FieldCodecs.h"

void WorldSystem::Reflect(engine::FieldVisitor& v) { v("PenaltyController", PenaltyController); }
