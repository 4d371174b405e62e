#pragma once
// The one way in for the game: what the program, the tests' world fixture and the test
// clusters do before a world runs, so a peer in a test is set up exactly like the game.
namespace engine {
class World;
}

namespace Orvane::Setup {

// Every module's content types and start-up hooks, registered once per process; later
// calls do nothing. A new game area adds its RegisterXxxTypes() call here.
void RegisterGameTypes();

// What every peer's world gets before its first frame: the input system, the physics
// world, and the terms and culture of the chosen language (call it once the world's
// preferences store is chosen: the saved language is read from it). Safe to call again.
void SetUpGameWorld(engine::World& world);

} // namespace Orvane::Setup
