/*
 * Checks how input is processed when it is tied to network ticks, then how the look and drag
 * processors scale values and how a localized prompt gets its text. In the network tests a spawned
 * pump object drives the input manager of peer 0: it learns the tick length from the runner and,
 * in per-tick mode, processes input once per frame on the first forward tick. Work on a peer goes
 * through the cluster's In call, so that static lookups find that peer's world.
 */
#include "GameInputFixture.h"

#include "engine/core/Time.h"
#include "engine/input/InputIconsTextPrompt.h"
#include "engine/input/Joystick.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "game/input/InputProcessors.h"
#include "game/input/LocalizedInputIconsTextPrompt.h"
#include "game/input/NetworkInputUpdater.h"
#include "tests/support/NetCluster.h"
#include "tests/support/ScopedTestEnvironment.h"

using namespace engine;
using namespace engine::input;
using Orvane::Input::InputManager;
using Orvane::Input::NetworkInputUpdater;
using testkit::NetCluster;

namespace {

// Two peers; peer 0 has an input manager, a keyboard and the pump.
class NetworkInputTest : public ::testing::Test {
protected:
    NetworkInputTest() {
        Orvane::Input::RegisterInputProcessors();
        // The prefab is registered before the cluster exists, and the factory builds the same pump
        // on each peer that gets a copy.
        prefab = net::NetworkPrefabTable::Register("InputPump", [] {
            auto* go = GameObject::Create("InputPump");
            go->AddComponent<net::NetworkObject>();
            go->AddComponent<NetworkInputUpdater>();
            return go;
        });
        cluster = std::make_unique<NetCluster>(2, Options());
        cluster->In(0, [&] {
            PlayerPrefs::UseInMemoryStore();
            manager = GameObject::Create("InputManager")->AddComponent<InputManager>();
            keyboard = InputSystem::Current().AddDevice<Keyboard>("", game_input_test::Native("Keyboard"));
            // Counts each callback run, and separately those in which Jump was newly pressed, so a
            // test can tell too many pumps from a press seen twice.
            manager->RegisterInputUpdateCallback(engine::Unowned([this] {
                ++callbacks;
                if (InputManager::Maps()->Player.Jump->WasPressedThisFrame()) ++jumps;
            }));
            return 0;
        });
    }
    // The cluster goes first, so that no peer is still running with the prefab when it is
    // unregistered.
    ~NetworkInputTest() override {
        cluster.reset();
        net::NetworkPrefabTable::Unregister("InputPump");
    }
    static testkit::ClusterOptions Options() {
        testkit::ClusterOptions o;
        o.frame = 1.0f / 30.0f; // two ticks of 60 Hz per frame
        return o;
    }
    NetworkInputUpdater* SpawnPump() {
        return cluster->In(0, [&] {
            auto* object = cluster->Runner(0)->Spawn(prefab);
            return object ? object->GetComponent<NetworkInputUpdater>() : nullptr;
        });
    }

    net::NetworkPrefabId prefab;
    std::unique_ptr<NetCluster> cluster;
    InputManager* manager = nullptr;
    std::shared_ptr<Keyboard> keyboard;
    int callbacks = 0;
    int jumps = 0;
};

TEST_F(NetworkInputTest, TheTickLengthIsKnownOnceTheRunnerHasAServerTick) {
    // Before the session starts there is no tick length, and the query answers 0 instead of a
    // guess.
    EXPECT_EQ(cluster->In(0, [] { return NetworkInputUpdater::NetworkDeltaTime(); }), 0.0f);
    ASSERT_TRUE(cluster->StartAll());
    ASSERT_NE(SpawnPump(), nullptr);
    cluster->Step(2);
    EXPECT_FLOAT_EQ(cluster->In(0, [] { return NetworkInputUpdater::NetworkDeltaTime(); }), 1.0f / 60.0f);
    // Per world: peer 1 has no input manager, so its copy of the pump never learns it.
    EXPECT_EQ(cluster->In(1, [] { return NetworkInputUpdater::NetworkDeltaTime(); }), 0.0f);
}

TEST_F(NetworkInputTest, PerTickModePumpsOnceOnTheFirstForwardTickOfAFrame) {
    ASSERT_TRUE(cluster->StartAll());
    auto* pump = SpawnPump();
    ASSERT_NE(pump, nullptr);
    cluster->Step(2);
    // Managed mode: the callbacks run once a frame and the pump stays idle.
    callbacks = 0;
    cluster->Step(3);
    EXPECT_EQ(callbacks, 3);

    cluster->In(0, [&] { manager->updateType = InputManager::InputManagerUpdateType::OnNetworkTick; return 0; });
    // Without this extra frame the key event below could still be processed in the per-frame mode.
    cluster->Step(1); // the manager switches the input system to manual updates
    callbacks = 0;
    int ticksBefore = cluster->Runner(0)->Tick();
    cluster->In(0, [&] { keyboard->QueueKeyEvent(Key::Space, true); return 0; });
    // Four frames of 1/30 s hold about eight ticks of 1/60 s; the check for at least seven leaves
    // room for one tick of drift. A pump on each tick would give about eight callbacks instead of
    // four.
    cluster->Step(4);
    int ticks = cluster->Runner(0)->Tick() - ticksBefore;
    EXPECT_GE(ticks, 7); // about two ticks a frame
    EXPECT_EQ(callbacks, 4); // one pump a frame, not one a tick
    // Space stays held through all four frames, yet counts as pressed in one pump only.
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(cluster->In(0, [] { return InputSystem::Current().updateMode(); }),
              InputSettings::UpdateMode::ProcessEventsManually);

    // Gone with the session object: per-frame input processing comes back.
    cluster->In(0, [&] { Object::Destroy(pump->gameObject()); return 0; });
    cluster->Step(2);
    EXPECT_EQ(cluster->In(0, [&] { return manager->updateType; }), InputManager::InputManagerUpdateType::Managed);
    EXPECT_EQ(cluster->In(0, [] { return InputSystem::Current().updateMode(); }),
              InputSettings::UpdateMode::ProcessEventsInDynamicUpdate);
}

class ProcessorTest : public game_input_test::GameInputFixture {};

TEST_F(ProcessorTest, TheJoystickLookTurnsAtAFixedRateAndMacOnlyStepsPassThrough) {
    MakeManager();
    auto joystick = Add<Joystick>("Stick");
    auto mouse = Add<Mouse>("Mouse");
    auto& maps = *InputManager::Maps();
    joystick->QueueHatEvent({1, 0});
    Frame(0.05f);
    // The hat gives a direction, not a distance, so it is turned into 180 per second times the
    // frame length: 180 x 0.05 = 9.
    EXPECT_NEAR(maps.Player.Look->ReadValue<Vector2>().x, 180 * 0.05f, 1e-3f); // unscaled frame time
    Time::SetTimeScale(0.5f);
    joystick->QueueHatEvent({0, 1});
    // At half time scale the result must still be 180 x 0.1 = 18. Scaled time would give 9.
    Frame(0.1f);
    EXPECT_NEAR(maps.Player.Look->ReadValue<Vector2>().y, 180 * 0.1f, 1e-3f);
    Time::SetTimeScale(1);
    // In the per-tick mode the tick length is used instead.
    NetworkInputUpdater::SetNetworkDeltaTime(1.0f / 60.0f);
    manager->updateType = InputManager::InputManagerUpdateType::OnNetworkTick;
    joystick->QueueHatEvent({-1, 0});
    // Processes the hat event without a frame, so the only time length in play is the tick: -180 /
    // 60 = -3.
    input.Update();
    EXPECT_NEAR(maps.Player.Look->ReadValue<Vector2>().x, -3.0f, 1e-3f);
    manager->updateType = InputManager::InputManagerUpdateType::Managed;
    // Centres the hat before the mouse part, so it no longer feeds an action.
    joystick->QueueHatEvent({0, 0});
    Frame();
    // The task drag of a mouse: raw delta x 0.001, the desktop-Apple step changes nothing.
    mouse->QueueMoveEvent({10, 10}, {100, -50});
    Frame();
    Vector2 drag = maps.Task.MouseDelta->ReadValue<Vector2>();
    EXPECT_NEAR(drag.x, 0.1f, 1e-5f);
    EXPECT_NEAR(drag.y, -0.05f, 1e-5f);
    for (const char* name : {"DeltaTimeMultiply", "ScaleVector2MacOnly", "NativeMacMouseDeltaReplacer"})
        EXPECT_TRUE(InputProcessors::IsRegistered(name)) << name;
}

TEST_F(ProcessorTest, APromptShowsTheTranslatedTermWhenEnabled) {
    testkit::TempFolder folder;
    testkit::WriteFile(folder / "languages.json", R"({"languages": [{"name": "English", "code": "en"}]})");
    testkit::WriteFile(folder / "en.json", R"({"prompt_jump": "Press <sprite=jump> to jump"})");
    localization::LocalizationManager::SetSourceFolder(folder.path().string());
    auto* go = GameObject::Create("Prompt");
    // Kept inactive while the components are added and their fields set, since the prompt fills in
    // its text on activation and needs the key and target by then.
    go->SetActive(false);
    auto* text = go->AddComponent<InputIconsTextPrompt>();
    auto* prompt = go->AddComponent<Orvane::Input::LocalizedInputIconsTextPrompt>();
    prompt->LocString.Key = "prompt_jump";
    prompt->TextPrompt = text;
    int changes = 0;
    text->onTextChanged += engine::Unowned([&](InputIconsTextPrompt*) { ++changes; });
    go->SetActive(true);
    EXPECT_EQ(text->text(), "Press <sprite=jump> to jump");
    go->SetActive(false);
    go->SetActive(true);
    // One change per activation: the second one sets the text again and raises the event, although
    // the text is the same.
    EXPECT_EQ(changes, 2);
    localization::LocalizationManager::SetSourceFolder("");
}

} // namespace
