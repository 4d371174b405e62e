#pragma once
// What the HUD's mission panels read each frame: the Play state while the session's runner
// runs and the match is in it, else none.
namespace Orvane {
class PlayStateBehaviour;
}

namespace Orvane::Hud {

PlayStateBehaviour* RunningPlayState();

} // namespace Orvane::Hud
