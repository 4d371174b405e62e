/*
 * Checks how control paths are parsed and matched against a fixed set of devices. The fixture adds
 * its devices as members, a helper turns each match into a list of path strings, and the tests
 * compare those lists whole, so the order of the controls counts as much as the set. The later
 * tests cover malformed paths, text forms, layout matching and the naming of devices.
 */
#include "InputFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputControlPath.h"

#include <algorithm>

using namespace engine::input;
using input_test::InputFixture;

namespace {

class ControlPathTest : public InputFixture {
protected:
    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>();
    std::shared_ptr<Mouse> mouse = Add<Mouse>();
    std::shared_ptr<Mouse> virtualMouse = input.AddDevice<Mouse>("VirtualMouse");
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>();
    std::shared_ptr<DualShockGamepad> dualShock = Add<DualShockGamepad>();
    std::shared_ptr<Touchscreen> touchscreen = Add<Touchscreen>();
    std::shared_ptr<Joystick> joystick = Add<Joystick>();
    std::shared_ptr<XRController> xr = Add<XRController>();

    std::vector<std::string> Paths(const std::string& path) {
        std::vector<std::string> out;
        for (auto* c : InputControlPath::Match(path, input.deviceList())) out.push_back(c->path());
        return out;
    }
};

TEST_F(ControlPathTest, PathsFindTheControlsTheyName) {
    struct Case {
        const char* path;
        std::vector<std::string> expected;
    };
    // Names match without regard to case, and a layout takes in those derived from it: "<Gamepad>"
    // also finds the DualShock pad, "<Pointer>" both mice and the touchscreen. No match gives an
    // empty list, not an exception.
    const Case cases[] = {
        {"<Keyboard>/space", {"/Keyboard/space"}},
        {"<keyboard>/SPACE", {"/Keyboard/space"}},
        {"<Mouse>/position", {"/Mouse/position", "/VirtualMouse/position"}},
        {"/VirtualMouse/delta", {"/VirtualMouse/delta"}},
        {"<Gamepad>/leftStick", {"/Gamepad/leftStick", "/DualShockGamepad/leftStick"}},
        {"<Gamepad>/leftStick/up", {"/Gamepad/leftStick/up", "/DualShockGamepad/leftStick/up"}},
        {"<DualShockGamepad>/touchpadButton", {"/DualShockGamepad/touchpadButton"}},
        {"<Gamepad>/{Cancel}", {"/Gamepad/buttonEast", "/DualShockGamepad/buttonEast"}},
        {"*/{Submit}",
         {"/Keyboard/enter", "/Keyboard/numpadEnter", "/Gamepad/buttonSouth", "/DualShockGamepad/buttonSouth",
          "/Joystick/trigger"}},
        {"*/{Cancel}", {"/Keyboard/escape", "/Gamepad/buttonEast", "/DualShockGamepad/buttonEast"}},
        {"<XRController>/{Primary2DAxis}", {"/XRController/primary2DAxis"}},
        {"<Joystick>/{Hatswitch}", {"/Joystick/hat"}},
        {"<Pointer>/delta", {"/Mouse/delta", "/VirtualMouse/delta", "/Touchscreen/delta"}},
        {"<Keyboard>", {"/Keyboard"}},
        {"<Pen>/tip", {}},
        {"<Gamepad>/noSuchControl", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Paths(c.path), c.expected) << c.path;
}

TEST_F(ControlPathTest, TouchWildcardMatchesTheTenSlotsButNotThePrimaryTouch) {
    auto found = Paths("<Touchscreen>/touch*/position");
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(found.front(), "/Touchscreen/touch0/position");
    EXPECT_EQ(found.back(), "/Touchscreen/touch9/position");
    // The slots end at touch9, so no slot name has a character after "touch1" and the list is
    // empty.
    EXPECT_EQ(Paths("<Touchscreen>/touch1?/position"), std::vector<std::string>{});
}

TEST_F(ControlPathTest, MalformedPathsAreRejectedWithThePathInTheMessage) {
    for (const char* bad : {"", "<Gamepad", "<Gamepad>//x", "*/{Submit", "<>/x", "a}b"}) {
        try {
            InputControlPath::Parse(bad);
            // This failure is not fatal, so the remaining paths are still tried.
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ControlPathTest, DeviceTextFormAndLayoutOfAPath) {
    EXPECT_EQ(virtualMouse->ToString(), "Mouse:/VirtualMouse");
    EXPECT_EQ(dualShock->leftStick().ToString(), "Stick:/DualShockGamepad/leftStick");
    EXPECT_EQ(InputControlPath::TryGetDeviceLayout("<Gamepad>/leftStick"), "Gamepad");
    // A path that starts with a device name holds no layout, hence the empty text.
    EXPECT_EQ(InputControlPath::TryGetDeviceLayout("/Mouse/position"), "");
    // A derived device satisfies its base layout, but not the other way round.
    EXPECT_TRUE(InputControlPath::MatchesDevice("<Gamepad>", *dualShock));
    EXPECT_FALSE(InputControlPath::MatchesDevice("<DualShockGamepad>", *gamepad));
}

TEST_F(ControlPathTest, ASecondDeviceOfTheSameNameIsNumbered) {
    auto second = input.AddDevice<Gamepad>();
    // The fixture's pad already has the name Gamepad, so the next one gets a number.
    EXPECT_EQ(second->name(), "Gamepad1");
    EXPECT_EQ(Paths("/Gamepad1/buttonSouth"), std::vector<std::string>{"/Gamepad1/buttonSouth"});
}

} // namespace
