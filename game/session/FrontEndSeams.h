#pragma once
// The tutorial's seam: the scene flow and the spawner ask whether a tutorial runs. The splash
// and the loading screen are reached through game/core/FrontEndViews.h.
#include "engine/core/Behaviour.h"

namespace Orvane::Session {

// The running tutorial as the areas below it see it: the player spawner accepts it in place
// of an active match state, the lobby neither shows nor launches, and the ape's sounds and
// targeting change while it runs. The tutorial's manager registers itself while it lives.
class TutorialSeam {
public:
    // The manager of the loaded scenes (per world), or none.
    static engine::Behaviour* Running();
    static void Register(engine::Behaviour* manager);
    static void Unregister(const engine::Behaviour* manager);
};

} // namespace Orvane::Session
