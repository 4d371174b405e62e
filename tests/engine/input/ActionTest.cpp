/*
 * Drives input actions with queued device events and checks the phases, values and callbacks that
 * result. A typical test adds an action to the shared map, attaches the callback log, enables the
 * action, queues events and calls Update, which is when queued events reach the actions. Enabling,
 * disabling and changes to devices or bindings act at once, without an Update. Callback order is
 * compared as text, and taking that text empties the log for the next check.
 */
#include "InputFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

using namespace engine;
using namespace engine::input;
using input_test::InputFixture;

namespace {

// Records the callbacks of one action as "started(ctrl=value)" lines.
struct CallbackLog {
    std::vector<std::string> lines;
    // The callbacks keep a pointer to this log, so it must stay at the same address for as long as
    // the action can call back.
    void Attach(InputAction& action) {
        // Builds one callback per event name. The name is kept as a bare pointer, which is enough
        // because string literals live for the whole program.
        auto add = [this](const char* what) {
            return [this, what](InputAction::CallbackContext ctx) {
                std::string value;
                // The value is read by its reported type, since asking for the wrong one throws.
                // Types other than these two leave the value empty.
                if (ctx.valueType() == InputValueType::Float) value = engine::ToString(ctx.ReadValue<float>());
                else if (ctx.valueType() == InputValueType::Vector2) value = ctx.ReadValue<Vector2>().ToString("0.##");
                lines.push_back(std::string(what) + "(" + (ctx.control() ? ctx.control()->path() : "-") + "=" + value +
                                ")");
            };
        };
        action.started += engine::Unowned(add("started"));
        action.performed += engine::Unowned(add("performed"));
        action.canceled += engine::Unowned(add("canceled"));
    }
    // Joins the lines with single spaces and clears them, so each check sees just the calls made
    // since the last one. With no calls the result is an empty string.
    std::string Take() {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        lines.clear();
        return out;
    }
};

class ActionTest : public InputFixture {
protected:
    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>();
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>();
    std::shared_ptr<Mouse> mouse = Add<Mouse>();
    InputActionAsset asset{"Test"};
    // A reference into the asset, so the asset has to be declared, and thereby constructed, before
    // it.
    InputActionMap& map = asset.AddActionMap("Map");
    CallbackLog calls;
};

TEST_F(ActionTest, ButtonStartsPerformsAndCancels) {
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Keyboard>/space");
    jump.AddBinding("<Gamepad>/buttonSouth");
    calls.Attach(jump);
    jump.Enable();
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);

    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    // A key jumps from 0 to 1 in one event, so it starts and performs in the same update.
    EXPECT_EQ(calls.Take(), "started(/Keyboard/space=1) performed(/Keyboard/space=1)");
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_EQ(jump.phase(), InputActionPhase::Performed);

    // An update without events keeps the button pressed but ends the frame in which the press
    // counts as new.
    Update();
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_FALSE(jump.WasPressedThisFrame());

    keyboard->QueueKeyEvent(Key::Space, false);
    Update();
    EXPECT_EQ(calls.Take(), "canceled(/Keyboard/space=0)");
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);
}

TEST_F(ActionTest, PressAndReleaseInOneUpdateAreBothSeen) {
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Keyboard>/space");
    calls.Attach(jump);
    jump.Enable();
    // Both events are applied in turn. Looking at just the final state would show an unpressed key
    // and lose the press.
    keyboard->QueueKeyEvent(Key::Space, true);
    keyboard->QueueKeyEvent(Key::Space, false);
    Update();
    EXPECT_EQ(calls.Take(), "started(/Keyboard/space=1) performed(/Keyboard/space=1) canceled(/Keyboard/space=0)");
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_TRUE(keyboard->spaceKey().wasPressedThisFrame());
    EXPECT_TRUE(keyboard->spaceKey().wasReleasedThisFrame());
}

TEST_F(ActionTest, AnalogButtonStartsBeforeThePressPointAndReleasesWithHysteresis) {
    auto& hold = map.AddAction("Hold", InputActionType::Button, "<Gamepad>/leftTrigger");
    calls.Attach(hold);
    hold.Enable();
    struct Step {
        float trigger;
        const char* calls;
        bool pressed;
    };
    // The steps form one pull of the trigger, each relying on the state left by the one before.
    // After the dip to 0.3 the action is still started, so 0.7 performs again without a second
    // start, and it takes a return to 0 to cancel.
    const Step steps[] = {
        {0.3f, "started(/Gamepad/leftTrigger=0.3)", false},
        {0.6f, "performed(/Gamepad/leftTrigger=0.6)", true},
        {0.4f, "", true},   // above the release point 0.375
        {0.3f, "", false},  // below it: back to started, no callback
        {0.7f, "performed(/Gamepad/leftTrigger=0.7)", true},
        {0.0f, "canceled(/Gamepad/leftTrigger=0)", false},
    };
    for (const auto& s : steps) {
        gamepad->QueueAxisEvent(GamepadAxis::LeftTrigger, s.trigger);
        Update();
        EXPECT_EQ(calls.Take(), s.calls) << s.trigger;
        EXPECT_EQ(hold.IsPressed(), s.pressed) << s.trigger;
    }
}

TEST_F(ActionTest, ValueFollowsTheMostActuatedControl) {
    auto& move = map.AddAction("Move", InputActionType::Value, "<Gamepad>/leftStick");
    move.AddBinding("<Gamepad>/rightStick");
    calls.Attach(move);
    move.Enable();
    // With the dead zone, 0.5 becomes (0.5 - 0.125) / 0.8 = 0.47 and the later 0.6 becomes 0.59,
    // which are the rounded values in the log below.
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0.5f, 0));
    Update();
    EXPECT_EQ(move.activeControl(), &gamepad->leftStick());
    input.QueueDeltaStateEvent(gamepad->rightStick(), Vector2(0, 1));
    Update();
    EXPECT_EQ(move.activeControl(), &gamepad->rightStick());
    EXPECT_FLOAT_EQ(move.ReadValue<Vector2>().y, 1.0f);
    // The weaker stick changing does not take over.
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0.6f, 0));
    Update();
    EXPECT_EQ(move.activeControl(), &gamepad->rightStick());
    // The left stick is still held at 0.6, so the action passes to it with a performed call
    // instead of being canceled.
    input.QueueDeltaStateEvent(gamepad->rightStick(), Vector2(0, 0));
    Update();
    EXPECT_EQ(move.activeControl(), &gamepad->leftStick());
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0, 0));
    Update();
    EXPECT_EQ(move.phase(), InputActionPhase::Waiting);
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2());
    // The stick's own dead zone (0.125 .. 0.925) shapes the value.
    EXPECT_EQ(calls.Take(),
              "started(/Gamepad/leftStick=(0.47, 0)) performed(/Gamepad/leftStick=(0.47, 0)) "
              "performed(/Gamepad/rightStick=(0, 1)) performed(/Gamepad/leftStick=(0.59, 0)) "
              "canceled(/Gamepad/leftStick=(0, 0))");
}

TEST_F(ActionTest, PassThroughPerformsOnEveryChange) {
    auto& point = map.AddAction("Point", InputActionType::PassThrough, "<Mouse>/position");
    calls.Attach(point);
    point.Enable();
    mouse->QueueMoveEvent({10, 20}, {10, 20});
    // The second position is (0, 0). A pass-through action performs for it as well, where a value
    // action would cancel on returning to zero.
    mouse->QueueMoveEvent({0, 0}, {-10, -20});
    Update();
    EXPECT_EQ(calls.Take(), "performed(/Mouse/position=(10, 20)) performed(/Mouse/position=(0, 0))");
    EXPECT_EQ(point.phase(), InputActionPhase::Performed);
    // Disabling is what ends a pass-through action, and the cancel arrives inside this call.
    point.Disable();
    EXPECT_EQ(calls.Take(), "canceled(/Mouse/position=(0, 0))");
}

TEST_F(ActionTest, InitialStateCheckReportsAHeldControlOnEnable) {
    // The key goes down before the actions exist, so no later event will tell them about it.
    keyboard->QueueKeyEvent(Key::F, true);
    Update();
    auto& talk = map.AddAction("Talk", InputActionType::Button, "<Keyboard>/f");
    auto& other = map.AddAction("Other", InputActionType::Button, "<Keyboard>/f");
    // Just this action asks for the check; the other has the same binding and shows that a held
    // key is otherwise ignored on enable.
    talk.SetInitialStateCheck(true);
    // Attached before enabling because the callbacks run inside Enable.
    calls.Attach(talk);
    map.Enable();
    EXPECT_EQ(calls.Take(), "started(/Keyboard/f=1) performed(/Keyboard/f=1)");
    EXPECT_TRUE(talk.IsPressed());
    EXPECT_FALSE(other.IsPressed());
}

TEST_F(ActionTest, CompositesBuildVectorsFromParts) {
    auto& move = map.AddAction("Move", InputActionType::Value);
    move.AddCompositeBinding("2DVector")
        .With("up", "<Keyboard>/w")
        .With("down", "<Keyboard>/s")
        .With("left", "<Keyboard>/a")
        .With("right", "<Keyboard>/d")
        .With("up", "<Keyboard>/upArrow");
    auto& analog = map.AddAction("Analog", InputActionType::Value);
    // Mode 2 keeps the analog amounts of the parts, while the composite above, without a mode,
    // gives vectors of length 1 on diagonals.
    analog.AddCompositeBinding("Dpad(mode=2)")
        .With("up", "<Gamepad>/rightTrigger")
        .With("down", "<Gamepad>/leftTrigger");
    calls.Attach(move);
    map.Enable();
    struct Step {
        std::vector<std::pair<Key, bool>> keys;
        Vector2 expected;
    };
    // Length of each axis on a normalized diagonal, about 0.707.
    float d = 1 / std::sqrt(2.0f);
    const Step steps[] = {
        {{{Key::W, true}}, {0, 1}},
        {{{Key::D, true}}, {d, d}},
        {{{Key::UpArrow, true}, {Key::W, false}}, {d, d}}, // the second up key still holds
        {{{Key::A, true}}, {0, 1}},                        // left and right cancel out
        {{{Key::UpArrow, false}, {Key::S, true}}, {0, -1}},
        {{{Key::S, false}, {Key::A, false}, {Key::D, false}}, {0, 0}},
    };
    // Keys stay down from step to step. In the fourth step D is still held from the second, so
    // adding A cancels the horizontal axis and leaves (0, 1).
    for (size_t i = 0; i < std::size(steps); ++i) {
        for (auto [key, down] : steps[i].keys) keyboard->QueueKeyEvent(key, down);
        Update();
        EXPECT_EQ(move.ReadValue<Vector2>(), steps[i].expected) << "step " << i;
    }
    EXPECT_EQ(move.phase(), InputActionPhase::Waiting);
    // The callback names the key that moved the composite but carries the value of the whole
    // composite.
    EXPECT_NE(calls.Take().find("started(/Keyboard/w=(0, 1))"), std::string::npos);

    gamepad->QueueAxisEvent(GamepadAxis::RightTrigger, 0.25f);
    gamepad->QueueAxisEvent(GamepadAxis::LeftTrigger, 0.75f);
    Update();
    // Up minus down is 0.25 - 0.75 = -0.5.
    EXPECT_EQ(analog.ReadValue<Vector2>(), Vector2(0, -0.5f));
}

TEST_F(ActionTest, ReadingTheWrongTypeFails) {
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Keyboard>/space");
    jump.Enable();
    // With no control driving the action there is no type to check against, so even a mismatched
    // read returns the default value.
    EXPECT_EQ(jump.ReadValue<Vector2>(), Vector2()); // nothing drives it yet
    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    EXPECT_FLOAT_EQ(jump.ReadValue<float>(), 1.0f);
    // Caught by hand so that the message can be compared, as it must name the action, the control
    // and both types.
    try {
        jump.ReadValue<Vector2>();
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot read value of type 'Vector2' from action 'Map/Jump' (its control '/Keyboard/space' is of "
                     "type 'float')");
    }
}

TEST_F(ActionTest, OverridesReplacePathAndProcessors) {
    auto& look = map.AddAction("Look", InputActionType::Value);
    look.AddBinding("<Mouse>/delta", "", "ScaleVector2(x=2,y=2)", ";Keyboard&Mouse");
    look.AddBinding("<Gamepad>/rightStick", "", "", ";Gamepad");
    look.Enable();
    // The path matches regardless of case, and the empty entry before ';' in the group list does
    // no harm. Group and path must both match, so the next lookup gives -1.
    int index = look.GetBindingIndex("Keyboard&Mouse", "<mouse>/DELTA");
    ASSERT_EQ(index, 0);
    EXPECT_EQ(look.GetBindingIndex("Gamepad", "<Mouse>/delta"), -1);

    InputBinding o;
    // The override takes the place of the binding's own processors, so the original scale is
    // repeated in it. A delta of 1 becomes 1 * 2 * 7 = 14, and y is then inverted to -14.
    o.overrideProcessors = look.binding(index).processors + ",ScaleVector2(x=7,y=7),invertVector2(invertX=false,invertY=true)";
    look.ApplyBindingOverride(index, o);
    look.ApplyBindingOverride(index, o); // replaces, does not append
    mouse->QueueMoveEvent({1, 1}, {1, 1});
    Update();
    EXPECT_EQ(look.ReadValue<Vector2>(), Vector2(14, -14));
    EXPECT_EQ(look.binding(index).processors, "ScaleVector2(x=2,y=2)");

    // A bad override changes nothing.
    InputBinding bad;
    // The second argument has no name, so the text cannot be parsed.
    bad.overrideProcessors = "ScaleVector2(x=1,5)";
    EXPECT_THROW(look.ApplyBindingOverride(index, bad), FormatException);
    EXPECT_EQ(*look.binding(index).overrideProcessors, *o.overrideProcessors);
    EXPECT_THROW(look.ApplyBindingOverride(7, o), ArgumentOutOfRangeException);

    // The path moves to another control; a none path removes the path override.
    look.ApplyBindingOverride(1, std::string("<Gamepad>/leftStick"));
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(0, 1));
    Update();
    EXPECT_EQ(look.activeControl(), &gamepad->leftStick());
    // An override with no fields set restores the binding's own path, the right stick, which is at
    // rest.
    look.ApplyBindingOverride(1, InputBinding{});
    EXPECT_FALSE(look.binding(1).overridePath.has_value());
    EXPECT_EQ(look.phase(), InputActionPhase::Waiting); // its control is no longer bound
}

TEST_F(ActionTest, BindingMaskSelectsAControlScheme) {
    auto& jump = map.AddAction("Jump", InputActionType::Button);
    jump.AddBinding("<Keyboard>/space", "", "", "Keyboard&Mouse");
    jump.AddBinding("<Gamepad>/buttonSouth", "", "", ";Gamepad");
    asset.SetBindingMask(std::string("Gamepad"));
    asset.Enable();
    EXPECT_EQ(jump.controls(), std::vector<InputControl*>{&gamepad->buttonSouth()});
    // Clearing the mask on an enabled asset binds the keyboard again straight away.
    asset.SetBindingMask(std::nullopt);
    EXPECT_EQ(jump.controls().size(), 2u);
}

TEST_F(ActionTest, RemovingADeviceCancelsWhatItDrove) {
    auto& move = map.AddAction("Move", InputActionType::Value, "<Gamepad>/leftStick");
    calls.Attach(move);
    move.Enable();
    input.QueueDeltaStateEvent(gamepad->leftStick(), Vector2(1, 0));
    Update();
    // Drops the start and perform calls so that the next check sees just the effect of the
    // removal.
    calls.Take();
    // The fixture still holds the gamepad, so its controls remain valid while the cancel is
    // reported.
    input.RemoveDevice(*gamepad);
    EXPECT_EQ(calls.Take(), "canceled(/Gamepad/leftStick=(0, 0))");
    EXPECT_TRUE(move.controls().empty());
    // Plugging in another gamepad binds it at once.
    auto second = Add<Gamepad>();
    EXPECT_EQ(move.controls(), std::vector<InputControl*>{&second->leftStick()});
}

TEST_F(ActionTest, DisabledDevicesDriveNothing) {
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Keyboard>/space");
    jump.Enable();
    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    ASSERT_TRUE(jump.IsPressed());
    input.DisableDevice(*keyboard);
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);
    // A release and a new press would set the action off if the disabled keyboard were still
    // listened to.
    keyboard->QueueKeyEvent(Key::Space, false);
    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    EXPECT_EQ(jump.phase(), InputActionPhase::Waiting);
}

TEST_F(ActionTest, CallbacksMayDisableTheirAction) {
    auto& jump = map.AddAction("Jump", InputActionType::Button, "<Keyboard>/space");
    int performed = 0;
    // One press normally starts and performs in the same update. Disabling from within the start
    // callback must stop the perform that would follow.
    jump.started += engine::Unowned([&](InputAction::CallbackContext) { jump.Disable(); });
    jump.performed += engine::Unowned([&](InputAction::CallbackContext) { ++performed; });
    jump.Enable();
    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    EXPECT_EQ(performed, 0);
    EXPECT_FALSE(jump.enabled());
}

TEST_F(ActionTest, ProblemsInBindingsAreLoggedOnceAndSkipped) {
    auto& look = map.AddAction("Look", InputActionType::Value);
    // The unknown processor is skipped and the rest of the chain still runs, so a delta of (1, 2)
    // reads as (3, 6).
    look.AddBinding("<Mouse>/delta", "", "NoSuchProcessor,ScaleVector2(x=3,y=3)");
    // A key gives a float, which a Vector2 processor cannot take. This is the second of the two
    // expected errors.
    look.AddBinding("<Keyboard>/space", "", "ScaleVector2(x=3,y=3)");
    look.Enable();
    mouse->QueueMoveEvent({0, 0}, {1, 2});
    Update();
    EXPECT_EQ(look.ReadValue<Vector2>(), Vector2(3, 6));
    // Adding a device makes the bindings resolve a second time, and the error count must stay at
    // two.
    Add<Gamepad>(); // resolves again
    EXPECT_EQ(log.Count(LogType::Error), 2u) << log.Messages(LogType::Error).front();
    EXPECT_TRUE(log.Contains(LogType::Error, "No processor with name 'NoSuchProcessor'"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Processor 'ScaleVector2' works on Vector2 values"));
}

} // namespace

namespace {

TEST_F(ActionTest, ACallbackMayDestroyTheActionsAsset) {
    auto owned = std::make_unique<InputActionAsset>("Owned");
    auto& first = owned->AddActionMap("A").AddAction("Point", InputActionType::PassThrough, "<Mouse>/position");
    // One mouse move changes both position and delta, so a second perform would be due in the same
    // update, after the first has destroyed the action.
    first.AddBinding("<Mouse>/delta");
    int calls = 0;
    first.performed += engine::Unowned([&](InputAction::CallbackContext) {
        ++calls;
        // Destroys the asset, and with it the action whose callback is running, so nothing may
        // touch either once this returns.
        owned.reset();
    });
    owned->Enable();
    mouse->QueueMoveEvent({1, 1}, {1, 1});
    Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owned, nullptr);
    // A later move must not reach the destroyed action, so the count stays at 1.
    mouse->QueueMoveEvent({2, 2}, {1, 1});
    Update();
    EXPECT_EQ(calls, 1);
}

} // namespace
