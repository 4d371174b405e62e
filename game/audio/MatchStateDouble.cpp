/*
 * Backs Current with world-static storage, one shared record for each world.
 */
#include "game/audio/MatchStateDouble.h"

#include "engine/core/WorldLocal.h"

namespace Orvane::Audio {

MatchStateDouble& MatchStateDouble::Current() { return engine::WorldStatic<MatchStateDouble>(); }

} // namespace Orvane::Audio
