#pragma once
// The test kit for game code: worlds and clusters set up exactly as the game sets up its
// own world (the same registration and world setup, from game/setup).
#include "game/setup/GameSetup.h"
#include "tests/support/NetCluster.h"
#include "tests/support/WorldFixture.h"

namespace testkit {

// A WorldFixture whose world is set up like the game's.
class GameWorldFixture : public WorldFixture {
protected:
    GameWorldFixture() {
        Orvane::Setup::RegisterGameTypes();
        Orvane::Setup::SetUpGameWorld(world);
    }
};

// A NetCluster whose peers are set up like the game's.
class GameCluster : public NetCluster {
public:
    explicit GameCluster(int peers = 2, ClusterOptions options = {}) : NetCluster(peers, WithGameSetup(std::move(options))) {}

private:
    static ClusterOptions WithGameSetup(ClusterOptions options) {
        Orvane::Setup::RegisterGameTypes();
        options.setUpWorld = [then = std::move(options.setUpWorld)](engine::World& world) {
            Orvane::Setup::SetUpGameWorld(world);
            if (then) then(world);
        };
        return options;
    }
};

} // namespace testkit
