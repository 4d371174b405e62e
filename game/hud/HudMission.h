#pragma once
// What the HUD's mission panels read each frame: the Play state while the session's runner
// runs and the match is in it, else none.
namespace Orvane::Mission {
class PlayStateBehaviour;
} // namespace Orvane::Mission

namespace Orvane::Hud {

Mission::PlayStateBehaviour* RunningPlayState();

} // namespace Orvane::Hud
