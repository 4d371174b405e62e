#pragma once
// The game in a window: SDL2 and OpenGL, sound on a device. The only part of the game that draws.
#include "game/setup/GameProgram.h"

namespace Orvane::Setup {

// Runs the game in a window; headless when there is no display or no window can open.
int RunWindowedGame(GameOptions options);

} // namespace Orvane::Setup
