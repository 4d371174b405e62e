/*
 * Passes a marker's climbable flags to the engine's field visitor.
 */
#include "game/player/ClimbingMask.h"

#include "engine/core/FieldCodecs.h"

void ClimbingMask::Reflect(engine::FieldVisitor& v) { v("climbingMask", climbingMask); }
