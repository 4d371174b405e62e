// A gravity scale enabled before the local ape spawns (the map loads first) waits for the ape
// instead of complaining, and reaches it once it is there.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/player/GravityManipulator.h"
#include "game/player/PlayerController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

class GravityManipulatorTest : public testkit::WorldFixture {};

TEST_F(GravityManipulatorTest, WaitsForTheLocalApeAndGivesItsGravityBack) {
    engine::LogCapture log;
    auto* manipulator = engine::GameObject::Create("LandingCountdown")->AddComponent<Orvane::Player::GravityManipulator>();
    Frames(3);
    EXPECT_FALSE(manipulator->HasDisabledGravity()) << "no ape yet";
    EXPECT_EQ(log.Count(engine::LogType::Warning) + log.Count(engine::LogType::Error), 0u);

    auto* ape = engine::GameObject::Create("Ape")->AddComponent<::Player::PlayerController>();
    ::Player::PlayerController::SetLocal(ape);
    Frames(2);
    EXPECT_TRUE(manipulator->HasDisabledGravity()) << "the ape got the scale once it spawned";

    manipulator->SetEnabled(false);
    EXPECT_FALSE(manipulator->HasDisabledGravity());
    Frames(2);
    EXPECT_FALSE(manipulator->HasDisabledGravity()) << "a disabled scale does not come back";
    ::Player::PlayerController::SetLocal(nullptr);
}

} // namespace
