/*
 * Checks that setting up the game can be repeated without harm and that its command line picks the
 * run mode. Type registration fills the process-wide type registry, while world set-up adds input
 * and physics to one world; both are called twice and must leave what the first call made. The
 * cluster test then confirms that worlds made by the test kit get the same systems, so other tests
 * run on what the game runs on. The last test parses argument lists and turns the resulting option
 * into a mode.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/setup/GameProgram.h"
#include "game/setup/GameSetup.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::physics;

TEST(GameSetup, RegistersEveryModulesTypesOnce) {
    Orvane::Setup::RegisterGameTypes();
    const auto names = TypeRegistry::ComponentNames();
    // One type of each module the game registers.
    for (const char* name : {"engine::net::NetworkObject", "engine::ui::Canvas", "engine::netfsm::StateMachineController",
                             "engine::kcc::CharacterController", "MainThreadDispatcher",
                             "Utils::LazySingletonInstantiate"})
        EXPECT_TRUE(TypeRegistry::IsComponent(name)) << name;
    Orvane::Setup::RegisterGameTypes();
    // The whole list is compared, order included, so a type registered twice or moved by the
    // second call would show.
    EXPECT_EQ(TypeRegistry::ComponentNames(), names);
}

TEST(GameSetup, AWorldGetsInputAndPhysicsOnceWhateverTheCalls) {
    World world{"game"};
    // A bare world has no input system, which proves that the one found later comes from the
    // set-up call.
    EXPECT_EQ(world.GetSystem<input::InputSystem>(), nullptr);
    Orvane::Setup::SetUpGameWorld(world);
    auto* input = world.GetSystem<input::InputSystem>();
    auto* physics = world.GetSystem<PhysicsWorld>();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(physics, nullptr);
    Orvane::Setup::SetUpGameWorld(world);
    // The same pointer means the system was kept, not replaced, so state and pointers held by
    // others survive a repeated call.
    EXPECT_EQ(world.GetSystem<input::InputSystem>(), input);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>(), physics);
}

TEST(GameSetup, TestPeersAreSetUpLikeTheGame) {
    testkit::GameCluster cluster(2);
    for (int i = 0; i < cluster.Count(); ++i) {
        EXPECT_NE(cluster.World(i).GetSystem<input::InputSystem>(), nullptr) << "peer " << i;
        EXPECT_NE(cluster.World(i).GetSystem<PhysicsWorld>(), nullptr) << "peer " << i;
    }
    // A peer added after the cluster was built takes another path than the first two, so it is
    // checked separately, before all are started.
    int late = cluster.AddPeer();
    EXPECT_NE(cluster.World(late).GetSystem<PhysicsWorld>(), nullptr);
    ASSERT_TRUE(cluster.StartAll());
}

// The run mode decides whether debug grants and shortcuts exist: the command line names it,
// and without it an optimised build runs as a release (this test build is not one).
TEST(GameProgram, TheRunModeComesFromTheCommandLineOrTheBuild) {
    using Mode = Orvane::AppConstants::RunModeType;
    struct Case {
        std::vector<std::string> args;
        bool parses;
        // Only compared when the arguments parse; the value in a refused case has no effect.
        Mode mode;
    };
    const Case cases[] = {
        {{}, true, Mode::Debug},
        {{"--run-mode", "release"}, true, Mode::Release},
        {{"--run-mode", "playtest"}, true, Mode::Playtest},
        {{"--run-mode", "debug"}, true, Mode::Debug},
        {{"--run-mode", "Release"}, false, Mode::Debug},
        {{"--run-mode", ""}, false, Mode::Debug},
    };
    for (const auto& c : cases) {
        // Options and parser are new for each case, so a mode set by one case cannot carry over to
        // the next.
        Orvane::Setup::GameOptions options;
        CLI::App cli{"Orvane"};
        Orvane::Setup::AddGameOptions(cli, options);
        std::vector<std::string> args(c.args.rbegin(), c.args.rend()); // CLI11 takes them last first
        bool parsed = true;
        try {
            cli.parse(args);
        } catch (const CLI::ParseError&) {
            parsed = false;
        }
        EXPECT_EQ(parsed, c.parses) << testing::PrintToString(c.args);
        if (parsed) {
            EXPECT_EQ(Orvane::Setup::RunModeOf(options.runMode), c.mode) << testing::PrintToString(c.args);
        }
    }
}
