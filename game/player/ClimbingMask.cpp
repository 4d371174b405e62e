/*
 * Two climbing types match when they share a bit, so None never matches.
 */
#include "game/player/ClimbingMask.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Player {

void ClimbingMask::Reflect(engine::FieldVisitor& v) { v("climbingMask", climbingMask); }

} // namespace Orvane::Player
