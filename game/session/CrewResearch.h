#pragma once
// The crew's research as the master published it on the game manager. The networked value
// exists only while the manager is spawned: before its spawn and after its despawn (a map
// loading or being left) it reads as none.
#include "game/session/GameManager.h"

namespace Orvane::Session {

inline Research::ResearchProgressData CrewResearch(const GameManager* gm) {
    return gm && gm->IsValid() ? gm->NetworkedResearchProgressData.Get() : Research::ResearchProgressData{};
}

} // namespace Orvane::Session
