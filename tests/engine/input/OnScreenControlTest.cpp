/*
 * Checks that on-screen controls feed input actions through a virtual device made for the layout
 * in their path. Sent values are queued and reach the actions on the next input update. Controls
 * of one layout share a device, which lives until the last of them is switched off. Paths that
 * cannot be resolved are logged as errors and create no device.
 */
#include "InputFixture.h"

#include "engine/core/GameObject.h"
#include "engine/input/OnScreenControl.h"

using namespace engine;
using namespace engine::input;
using input_test::InputFixture;

namespace {

class TestOnScreen : public OnScreenControl {
public:
    std::string path;
    void Send(Vector2 v) { SendValueToControl(v); }
    void Send(float v) { SendValueToControl(v); }
    void Rest() { SendDefaultValueToControl(); }

protected:
    std::string controlPathInternal() const override { return path; }
    void SetControlPathInternal(std::string p) override { path = std::move(p); }
};

class OnScreenControlTest : public InputFixture {
public:
    // The object is created inactive so the path is set before the component becomes active;
    // SetActive then lets it bind to its control.
    TestOnScreen* Make(const std::string& path) {
        auto* go = GameObject::Create("Control", false);
        auto* c = go->AddComponent<TestOnScreen>();
        c->path = path;
        go->SetActive(true);
        return c;
    }
    InputActionAsset asset{"Test"};
    InputActionMap& map = asset.AddActionMap("Map");
};

TEST_F(OnScreenControlTest, WritesReachActionsThroughAVirtualDevice) {
    auto& move = map.AddAction("Move", InputActionType::Value, "<Gamepad>/leftStick");
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Gamepad>/buttonSouth");
    map.Enable();
    auto* stick = Make("<Gamepad>/leftStick");
    auto* button = Make("<Gamepad>/buttonSouth");
    ASSERT_EQ(input.devices().size(), 1u);
    auto* device = input.devices().front().get();
    EXPECT_EQ(device->name(), "OnScreenGamepad");
    EXPECT_FALSE(device->native());
    EXPECT_EQ(stick->control(), &static_cast<Gamepad*>(device)->leftStick());

    stick->Send(Vector2(0, 1));
    button->Send(1.0f);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2()); // queued for the next update
    Update();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 1));
    EXPECT_TRUE(jump.IsPressed());
    stick->Rest();
    Update();
    EXPECT_EQ(move.phase(), InputActionPhase::Waiting);

    // The device stays while any control uses it.
    button->gameObject()->SetActive(false);
    Update();
    EXPECT_FALSE(jump.IsPressed()); // a control going away rests its value
    EXPECT_EQ(input.devices().size(), 1u);
    // The stick is the last user, so the device goes at once, without an Update; the device
    // pointer taken above must not be used from here on.
    stick->SetEnabled(false);
    EXPECT_TRUE(input.devices().empty());
    EXPECT_EQ(stick->control(), nullptr);
    stick->Send(Vector2(1, 1)); // nowhere to go: ignored
    stick->SetEnabled(true);
    EXPECT_EQ(input.devices().size(), 1u);
}

TEST_F(OnScreenControlTest, ChangingThePathRebinds) {
    auto* c = Make("<Gamepad>/leftStick");
    c->SetControlPath("<Joystick>/stick");
    // One device is left, so the gamepad made for the old path went away when the control moved to
    // the joystick.
    ASSERT_EQ(input.devices().size(), 1u);
    EXPECT_EQ(input.devices().front()->layout(), "Joystick");
    EXPECT_EQ(c->control()->path(), "/OnScreenJoystick/stick");
}

TEST_F(OnScreenControlTest, BadPathsAreReported) {
    // One error per path: empty, no layout in angle brackets, a control the layout lacks, and an
    // unknown layout, which is covered by the count alone.
    Make("");
    Make("/Mouse/position");
    Make("<Gamepad>/wheel");
    Make("<Spaceship>/wheel");
    EXPECT_EQ(log.Count(LogType::Error), 4u);
    EXPECT_TRUE(log.Contains(LogType::Error, "has no control path"));
    EXPECT_TRUE(log.Contains(LogType::Error, "names no device layout"));
    EXPECT_TRUE(log.Contains(LogType::Error, "no control '<Gamepad>/wheel'"));
    EXPECT_TRUE(input.devices().empty());
}

} // namespace
