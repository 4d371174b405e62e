#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/setup/GameSetup.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(GameSetup, RegistersEveryModulesTypesOnce) {
    Orvane::RegisterGameTypes();
    const auto names = TypeRegistry::ComponentNames();
    // One type of each module the game registers.
    for (const char* name : {"engine::net::NetworkObject", "engine::ui::Canvas", "engine::netfsm::StateMachineController",
                             "engine::kcc::CharacterController", "MainThreadDispatcher",
                             "Utils::LazySingletonInstantiate"})
        EXPECT_TRUE(TypeRegistry::IsComponent(name)) << name;
    Orvane::RegisterGameTypes();
    EXPECT_EQ(TypeRegistry::ComponentNames(), names);
}

TEST(GameSetup, AWorldGetsInputAndPhysicsOnceWhateverTheCalls) {
    World world{"game"};
    EXPECT_EQ(world.GetSystem<input::InputSystem>(), nullptr);
    Orvane::SetUpGameWorld(world);
    auto* input = world.GetSystem<input::InputSystem>();
    auto* physics = world.GetSystem<PhysicsWorld>();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(physics, nullptr);
    Orvane::SetUpGameWorld(world);
    EXPECT_EQ(world.GetSystem<input::InputSystem>(), input);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>(), physics);
}

TEST(GameSetup, TestPeersAreSetUpLikeTheGame) {
    testkit::GameCluster cluster(2);
    for (int i = 0; i < cluster.Count(); ++i) {
        EXPECT_NE(cluster.World(i).GetSystem<input::InputSystem>(), nullptr) << "peer " << i;
        EXPECT_NE(cluster.World(i).GetSystem<PhysicsWorld>(), nullptr) << "peer " << i;
    }
    int late = cluster.AddPeer();
    EXPECT_NE(cluster.World(late).GetSystem<PhysicsWorld>(), nullptr);
    ASSERT_TRUE(cluster.StartAll());
}
