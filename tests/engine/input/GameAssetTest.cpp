// The game's own action asset, read from content/, driven by injected device events.
#include "engine/core/FieldJson.h"
#include "InputFixture.h"

#include "engine/assets/ContentFile.h"
#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/InputProcessor.h"

using namespace engine;
using namespace engine::input;
using input_test::ContentPath;
using input_test::InputFixture;

namespace {

// Stand-ins for the game's processors, with the behaviour they have on Linux.
class PassVector2 : public InputProcessorT<Vector2> {
public:
    // Process ignores both values. They exist so that parameters written in the asset, such as
    // "ScaleVector2MacOnly(x=2.5,y=2.5)", have something to set.
    float x = 1, y = 1;
    Vector2 Process(Vector2 v, const InputControl*) override { return v; }
    // The names given here are the ones the asset text uses before each "=".
    void DefineParameters(InputParameters& p) override {
        p.Add("x", x);
        p.Add("y", y);
    }
};
// Multiplies by a constant, so that the expected values in the tests don't depend on the length of
// a frame: (1, 0) always becomes (0.1, 0).
class TimesTenth : public InputProcessorT<Vector2> {
public:
    Vector2 Process(Vector2 v, const InputControl*) override { return v * 0.1f; }
};

// Tests that load a second asset rely on getting a separate object, so that an override on one
// copy does not show on the other.
std::shared_ptr<InputActionAsset> LoadGameAsset() {
    return InputActionAsset::LoadFromFile(ContentPath("input/GameInput.inputactions.json"));
}

TEST(GameAsset, EveryMapAndActionIsThere) {
    auto asset = LoadGameAsset();
    EXPECT_EQ(asset->name(), "GameInputActions");
    // Maps and actions are compared by index, so their order in the content file matters as well
    // as their names. Adding, removing or moving an action there means changing this table.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Cursor", {"Point"}},
        {"VirtualCursor", {"Move", "Scroll", "Click"}},
        {"UI",
         {"Navigate", "Submit", "Cancel", "Click", "RightClick", "MiddleClick", "ScrollWheel", "GamepadScroll",
          "TrackedDevicePosition", "TrackedDeviceOrientation", "TabRight", "TabLeft", "ButtonNorth", "ButtonEast",
          "ButtonWest", "ButtonSouth", "ButtonStart", "ButtonSelect", "SummaryDetails"}},
        {"Player", {"Move", "Look", "Interact", "Drop", "Jump", "Pause", "Item", "PushToTalk"}},
        {"EmoteWheel", {"StickDirection", "HoldOpen", "Cancel"}},
        {"Task", {"Click", "GamepadLeftStick", "MouseDelta", "GamepadRightStick", "Navigate", "Submit"}},
    };
    auto maps = asset->actionMaps();
    // Fatal on purpose: the loop below indexes both lists, and a shorter one would be read past
    // its end.
    ASSERT_EQ(maps.size(), expected.size());
    for (size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(maps[m]->name(), expected[m].first);
        auto actions = maps[m]->actions();
        ASSERT_EQ(actions.size(), expected[m].second.size()) << expected[m].first;
        for (size_t a = 0; a < actions.size(); ++a) {
            EXPECT_EQ(actions[a]->name(), expected[m].second[a]);
            // The map name is part of the lookup because action names repeat: Click, for example,
            // is found in VirtualCursor, UI and Task. The result must be the very same object that
            // the map lists.
            EXPECT_EQ(asset->FindAction(expected[m].first + "/" + expected[m].second[a], true), actions[a]);
            // Loading does not enable anything; that takes a separate call to Enable.
            EXPECT_FALSE(actions[a]->enabled());
        }
    }
    auto* navigate = asset->FindAction("UI/Navigate");
    EXPECT_EQ(navigate->type(), InputActionType::PassThrough);
    EXPECT_EQ(navigate->expectedControlType(), "Vector2");
    // The count covers composites and their parts as separate bindings. Binding 0 is the "Arrow
    // Keys" composite itself, and its parts follow it, starting with "left" at index 1.
    EXPECT_EQ(navigate->bindingCount(), 12);
    EXPECT_TRUE(navigate->binding(0).isComposite);
    EXPECT_EQ(navigate->binding(0).name, "Arrow Keys");
    EXPECT_EQ(navigate->binding(1).name, "left");
    EXPECT_TRUE(asset->FindAction("Player/PushToTalk")->initialStateCheck());
    EXPECT_FALSE(asset->FindAction("Player/Jump")->initialStateCheck());
    // The processors are kept as the text from the file, in the order they run. The override test
    // further down builds on this exact string.
    EXPECT_EQ(asset->FindAction("Player/Look")->binding(1).processors,
              "ScaleVector2(x=0.02,y=0.02),ScaleVector2MacOnly(x=2.5,y=2.5),InvertVector2(invertX=false,invertY=false)");
}

TEST(GameAsset, ControlSchemesNameTheirDevices) {
    auto asset = LoadGameAsset();
    // The order counts here too, as schemes are compared by index. The binding group is expected
    // to equal the scheme's name.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Keyboard&Mouse", {"<Keyboard>", "<Mouse>"}}, {"Gamepad", {"<Gamepad>"}}, {"Touch", {"<Touchscreen>"}},
        {"Joystick", {"<Joystick>"}},                  {"XR", {"<XRController>"}},
    };
    ASSERT_EQ(asset->controlSchemes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& scheme = asset->controlSchemes()[i];
        EXPECT_EQ(scheme.name(), expected[i].first);
        EXPECT_EQ(scheme.bindingGroup(), expected[i].first);
        std::vector<std::string> paths;
        for (const auto& r : scheme.deviceRequirements()) {
            paths.push_back(r.controlPath);
            // Each listed device is required, and none is an alternative to another:
            // "Keyboard&Mouse" needs both.
            EXPECT_FALSE(r.isOptional);
            EXPECT_FALSE(r.isOR);
        }
        EXPECT_EQ(paths, expected[i].second);
    }
    EXPECT_EQ(asset->FindControlSchemeIndex("Touch"), 2);
    // A scheme that doesn't exist gives -1, so the result must be checked before it is used as an
    // index.
    EXPECT_EQ(asset->FindControlSchemeIndex("Wheel"), -1);
}

TEST(GameAsset, LookupsOfMissingNamesFailOrGiveNone) {
    auto asset = LoadGameAsset();
    // Without the second argument a missing name gives null; with true the same lookup throws, and
    // the message names both the action and the asset.
    EXPECT_EQ(asset->FindAction("Player/Fly"), nullptr);
    EXPECT_EQ(asset->FindActionMap("Vehicle"), nullptr);
    try {
        asset->FindAction("Player/Fly", true);
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot find action 'Player/Fly' in asset 'GameInputActions'"),
                  std::string::npos);
    }
    EXPECT_THROW(asset->FindActionMap("Vehicle", true), ArgumentException);
    EXPECT_THROW(asset->FindActionMap("Player")->FindAction("Fly", true), ArgumentException);
    // By id as well as by name.
    auto* jump = asset->FindAction("Player/Jump");
    // An id is written in braces here, whereas InputActionReference below takes the bare id.
    EXPECT_EQ(asset->FindAction("{" + jump->id() + "}"), jump);
}

// Drives the game's asset from devices end to end: tests queue device events, update, and read the
// action through Vec or Pressed. The devices and the asset are members, so each test starts with a
// fresh set.
class GameBindingTest : public InputFixture {
public: // the case tables' lambdas reach in
    // The body runs after all members are built, so the devices are present and the asset is
    // loaded by now. Both processors are registered before Enable, so their names are known by the
    // time the bindings go live.
    GameBindingTest() {
        InputProcessors::Register<PassVector2>("ScaleVector2MacOnly");
        InputProcessors::Register<TimesTenth>("DeltaTimeMultiply");
        asset->Enable();
    }
    std::shared_ptr<Keyboard> keyboard = Add<Keyboard>();
    std::shared_ptr<Mouse> mouse = Add<Mouse>();
    std::shared_ptr<Gamepad> gamepad = Add<Gamepad>();
    std::shared_ptr<Touchscreen> touchscreen = Add<Touchscreen>();
    std::shared_ptr<Joystick> joystick = Add<Joystick>();
    // This pad also matches "<Gamepad>" paths, so such bindings have two devices to read from.
    std::shared_ptr<DualShockGamepad> dualShock = Add<DualShockGamepad>();
    std::shared_ptr<XRController> xr = Add<XRController>();
    std::shared_ptr<InputActionAsset> asset = LoadGameAsset();

    // Passing true makes a misspelt action name throw instead of leading to a call through a null
    // pointer. Pressed does the same.
    Vector2 Vec(const char* action) { return asset->FindAction(action, true)->ReadValue<Vector2>(); }
    bool Pressed(const char* action) { return asset->FindAction(action, true)->IsPressed(); }
    // Every device back at rest (all controls zero, touches lifted).
    void RestAll() {
        // A device's state is an array of stateSize floats, so a vector of that many zeros resets
        // all its controls in one event. The update is needed because the events are only queued
        // here.
        for (auto& d : input.devices()) input.QueueStateEvent(*d, std::vector<float>(size_t(d->stateSize()), 0.0f));
        Update();
    }
};

TEST_F(GameBindingTest, BindingsThroughProcessorsToValues) {
    struct Case {
        const char* action;
        // Only queues events; the loop below runs the update and reads the action.
        std::function<void(GameBindingTest&)> input;
        Vector2 expected;
    };
    // The length of each component of a diagonal of length 1, about 0.7071. W and D together give
    // (d, d) and not (1, 1).
    float d = 1 / std::sqrt(2.0f);
    // The expected values include the asset's processors. For Player/Look a right stick at (1, 0)
    // gives 23 and one at (0, -1) gives -16, so the axes are scaled differently; a mouse delta of
    // (10, -5) times 0.02 gives (0.2, -0.1). A left stick at 0.45 is too weak to navigate, while a
    // full push gives 1.
    const Case cases[] = {
        {"Player/Look", [](auto& t) { t.input.QueueDeltaStateEvent(t.gamepad->rightStick(), Vector2(1, 0)); }, {23, 0}},
        {"Player/Look", [](auto& t) { t.input.QueueDeltaStateEvent(t.gamepad->rightStick(), Vector2(0, -1)); }, {0, -16}},
        {"Player/Look", [](auto& t) { t.mouse->QueueMoveEvent({0, 0}, {10, -5}); }, {0.2f, -0.1f}},
        {"Player/Look", [](auto& t) { t.joystick->QueueHatEvent({1, 0}); }, {18, 0}},
        {"Task/MouseDelta", [](auto& t) { t.mouse->QueueMoveEvent({0, 0}, {100, 50}); }, {0.1f, 0.05f}},
        {"Task/MouseDelta",
         [](auto& t) {
             t.touchscreen->QueueTouchEvent(1, TouchPhase::Began, {10, 10});
             // The touch needs a start to measure from: (210, 60) - (10, 10) = (200, 50), which
             // comes out as (0.2, 0.05). That is the same factor of 0.001 as for the mouse delta
             // above.
             t.touchscreen->QueueTouchEvent(1, TouchPhase::Moved, {210, 60});
         },
         {0.2f, 0.05f}},
        {"UI/Navigate", [](auto& t) { t.input.QueueDeltaStateEvent(t.gamepad->leftStick(), Vector2(0.45f, 0)); }, {0, 0}},
        {"UI/Navigate", [](auto& t) { t.input.QueueDeltaStateEvent(t.gamepad->leftStick(), Vector2(0, 1)); }, {0, 1}},
        {"UI/Navigate", [](auto& t) { t.gamepad->QueueButtonEvent(GamepadButton::DpadLeft, true); }, {-1, 0}},
        {"UI/Navigate", [](auto& t) { t.keyboard->QueueKeyEvent(Key::UpArrow, true); }, {0, 1}},
        {"Player/Move",
         [](auto& t) {
             // Both keys are queued before the one update, so the composite is read with both
             // held.
             t.keyboard->QueueKeyEvent(Key::W, true);
             t.keyboard->QueueKeyEvent(Key::D, true);
         },
         {d, d}},
        {"Player/Move", [](auto& t) { t.joystick->QueueStickEvent({0, 1}); }, {0, 1}},
        {"Player/Move", [](auto& t) { t.input.QueueDeltaStateEvent(t.xr->primary2DAxis(), Vector2(0.5f, 0)); }, {0.5f, 0}},
        {"EmoteWheel/StickDirection",
         [](auto& t) { t.input.QueueDeltaStateEvent(t.dualShock->rightStick(), Vector2(-1, 0)); },
         {-1, 0}},
    };
    for (const auto& c : cases) {
        c.input(*this);
        Update();
        Vector2 got = Vec(c.action);
        // c must stay a reference: its address minus the start of the table is the case number in
        // the message.
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.action << " case " << (&c - cases);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.action << " case " << (&c - cases);
        // Without this a control held in one case would still feed the next. The right stick from
        // the second Player/Look case, for instance, would compete with the mouse delta of the
        // third.
        RestAll();
    }
}

TEST_F(GameBindingTest, ButtonsAndUsages) {
    struct Case {
        const char* action;
        std::function<void(GameBindingTest&)> press;
    };
    // The same action is reached from different devices, one press per case. The press may be a
    // key, a button, a touch, or an analog value such as a trigger at 0.9.
    const Case cases[] = {
        {"UI/Submit", [](auto& t) { t.keyboard->QueueKeyEvent(Key::Enter, true); }},
        {"UI/Submit", [](auto& t) { t.gamepad->QueueButtonEvent(GamepadButton::South, true); }},
        {"UI/Submit", [](auto& t) { t.joystick->QueueTriggerEvent(true); }},
        {"UI/Cancel", [](auto& t) { t.keyboard->QueueKeyEvent(Key::Escape, true); }},
        {"UI/Cancel", [](auto& t) { t.gamepad->QueueButtonEvent(GamepadButton::East, true); }},
        {"EmoteWheel/Cancel", [](auto& t) { t.dualShock->QueueButtonEvent(GamepadButton::East, true); }},
        {"EmoteWheel/Cancel", [](auto& t) { t.mouse->QueueButtonEvent(MouseButton::Right, true); }},
        {"EmoteWheel/HoldOpen", [](auto& t) { t.gamepad->QueueAxisEvent(GamepadAxis::LeftTrigger, 0.9f); }},
        {"UI/SummaryDetails", [](auto& t) { t.input.QueueDeltaStateEvent(t.dualShock->touchpadButton(), 1.0f); }},
        {"UI/Click", [](auto& t) { t.touchscreen->QueueTouchEvent(5, TouchPhase::Began, {1, 1}); }},
        {"UI/Click", [](auto& t) { t.input.QueueDeltaStateEvent(t.xr->trigger(), 1.0f); }},
        {"Task/Submit", [](auto& t) { t.keyboard->QueueKeyEvent(Key::NumpadEnter, true); }},
        {"Player/Item", [](auto& t) { t.gamepad->QueueAxisEvent(GamepadAxis::RightTrigger, 1); }},
        {"Player/Jump", [](auto& t) { t.input.QueueDeltaStateEvent(t.xr->secondaryButton(), 1.0f); }},
        {"VirtualCursor/Click", [](auto& t) { t.gamepad->QueueButtonEvent(GamepadButton::West, true); }},
    };
    for (const auto& c : cases) {
        // Checked before the press as well, so a press left over from the previous case can't pass
        // for this one.
        EXPECT_FALSE(Pressed(c.action)) << c.action;
        c.press(*this);
        Update();
        EXPECT_TRUE(Pressed(c.action)) << c.action << " case " << (&c - cases);
        RestAll();
        // Zeroing the devices must also release the action, which covers the way back as well as
        // the press.
        EXPECT_FALSE(Pressed(c.action)) << c.action;
    }
    // Usages keep to their layout: a keyboard's cancel key is not the gamepad's.
    keyboard->QueueKeyEvent(Key::Escape, true);
    Update();
    EXPECT_FALSE(Pressed("EmoteWheel/Cancel"));
    // Shows that the escape key did arrive, so the unpressed Cancel above is not just a lost
    // event.
    EXPECT_TRUE(Pressed("Player/Pause"));
}

TEST_F(GameBindingTest, LookOverrideAppendsThePlayersSensitivity) {
    auto* look = asset->FindAction("Player/Look");
    // Looks a binding up by its group and path. The indexes are asserted because the expected text
    // and values below belong to these particular bindings.
    int mouseLook = look->GetBindingIndex("Keyboard&Mouse", "<Mouse>/delta");
    int padLook = look->GetBindingIndex("Gamepad", "<Gamepad>/rightStick");
    ASSERT_EQ(mouseLook, 1);
    ASSERT_EQ(padLook, 0);
    // Builds the new chain from the binding's original processors, not from an earlier override.
    // Applying it again therefore replaces the sensitivity instead of stacking it: the mouse is
    // set to 7 twice below and still scales by 7, not 49.
    auto apply = [&](int index, float sensitivity, const char* invertX, const char* invertY) {
        InputBinding o;
        // The player's scale and inversion go after the asset's own processors, so they work on
        // values that are already scaled. The number 7 is written as "7", as the expected text
        // below shows. The lower-case "invertVector2" takes effect too, since the result below has
        // its y inverted.
        o.overrideProcessors = Format("{0},ScaleVector2(x={1},y={2}),invertVector2(invertX={3},invertY={4})",
                                      look->binding(index).processors, sensitivity, sensitivity, invertX, invertY);
        look->ApplyBindingOverride(index, o);
    };
    apply(mouseLook, 7, "false", "true");
    apply(mouseLook, 7, "false", "true");
    apply(padLook, 0.5f, "true", "false");
    EXPECT_EQ(*look->binding(mouseLook).overrideProcessors,
              "ScaleVector2(x=0.02,y=0.02),ScaleVector2MacOnly(x=2.5,y=2.5),InvertVector2(invertX=false,invertY=false),"
              "ScaleVector2(x=7,y=7),invertVector2(invertX=false,invertY=true)");
    mouse->QueueMoveEvent({0, 0}, {10, 10});
    Update();
    EXPECT_EQ(look->ReadValue<Vector2>(), Vector2(1.4f, -1.4f));
    RestAll();
    input.QueueDeltaStateEvent(gamepad->rightStick(), Vector2(1, 0));
    Update();
    // The asset scales a full push to 23, the sensitivity of 0.5 makes it 11.5, and invertX flips
    // the sign.
    EXPECT_EQ(look->ReadValue<Vector2>(), Vector2(-11.5f, 0));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(GameBindingTest, RebindsCopyAcrossAssetsByActionId) {
    auto copy = LoadGameAsset();
    auto* copyJump = copy->FindAction("Player/Jump");
    // Changes the copy only. The enabled asset of the fixture still has its own Jump binding until
    // the loop below carries the change over.
    copyJump->ApplyBindingOverride(0, std::string("<Keyboard>/j"));
    auto* jump = asset->FindAction("Player/Jump");
    // Both assets come from the same file, so the ids agree. That and the equal binding counts are
    // what allow the loop to pair bindings by index.
    ASSERT_EQ(jump->id(), copyJump->id());
    ASSERT_EQ(jump->bindingCount(), copyJump->bindingCount());
    for (int i = 0; i < copyJump->bindingCount(); ++i) {
        InputBinding o;
        // Bindings without an override pass on an empty optional, which leaves their path as the
        // asset has it.
        o.overridePath = copyJump->binding(i).overridePath;
        jump->ApplyBindingOverride(i, o);
    }
    keyboard->QueueKeyEvent(Key::Space, true);
    Update();
    // The asset is already enabled, so the override has to take effect on a live action: space no
    // longer jumps, and J does.
    EXPECT_FALSE(jump->IsPressed());
    keyboard->QueueKeyEvent(Key::J, true);
    Update();
    EXPECT_TRUE(jump->IsPressed());
}

TEST_F(GameBindingTest, OverridesSurviveASaveAndLoad) {
    asset->FindAction("Player/Interact")->ApplyBindingOverride(0, std::string("<Keyboard>/g"));
    // Only the processors are set, so this override leaves the path unset. The saved text has to
    // keep that difference.
    InputBinding o;
    o.overrideProcessors = "ScaleVector2(x=3,y=3)";
    asset->FindAction("Player/Look")->ApplyBindingOverride(1, o);
    std::string saved = asset->SaveBindingOverridesAsJson();

    auto other = LoadGameAsset();
    other->LoadBindingOverridesFromJson(saved);
    EXPECT_EQ(*other->FindAction("Player/Interact")->binding(0).overridePath, "<Keyboard>/g");
    EXPECT_EQ(*other->FindAction("Player/Look")->binding(1).overrideProcessors, "ScaleVector2(x=3,y=3)");
    // The path that was not overridden comes back as unset, not as empty text.
    EXPECT_FALSE(other->FindAction("Player/Look")->binding(1).overridePath.has_value());
    EXPECT_THROW(other->LoadBindingOverridesFromJson("{\"bindings\":[{\"id\":1}]}"), FormatException);
    // A load that is rejected leaves the overrides from the earlier load in place.
    EXPECT_EQ(*other->FindAction("Player/Interact")->binding(0).overridePath, "<Keyboard>/g");
}

TEST(GameAsset, BadAssetsAreRejectedWithTheReason) {
    // Wraps action and binding objects, given as comma-separated JSON text, in a version 1 asset
    // with a single map "M". An empty argument gives an empty list.
    auto map = [](const std::string& actions, const std::string& bindings) {
        return "{\"version\":1,\"maps\":[{\"name\":\"M\",\"actions\":[" + actions + "],\"bindings\":[" + bindings +
               "]}]}";
    };
    const std::string jump = "{\"name\":\"Jump\",\"type\":\"Button\"}";
    struct Case {
        // Owns its text because the map helper returns a new string for each case.
        std::string json;
        const char* reason;
    };
    // Each case is meant to fail for one reason, and the text beside it must appear in the
    // message. "Scale(factor=1,5)" fails since the comma separates parameters and leaves a 5
    // without a name. The maps "M" and "m" clash because names are compared without regard to
    // case.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1]", "not a JSON object"},
        {"{\"maps\":[]}", "no version"},
        {"{\"version\":2}", "version 2 is not supported"},
        {"{\"version\":1,\"maps\":{}}", "'maps' that is not a list"},
        {map("{\"name\":\"Jump\",\"type\":\"Hold\"}", ""), "unknown type 'Hold'"},
        {map(jump + "," + jump, ""), "defined twice"},
        {map("{\"type\":\"Button\"}", ""), "has no name"},
        {map(jump, "{\"path\":\"<Keyboard>/space\",\"action\":\"Fly\"}"), "refers to action 'Fly'"},
        {map(jump, "{\"path\":\"<Keyboard>/w\",\"action\":\"Jump\",\"isPartOfComposite\":true}"),
         "follows no composite"},
        {map(jump, "{\"path\":\"<Keyboard>/space\",\"action\":\"Jump\",\"processors\":\"Scale(factor=1,5)\"}"),
         "processors that do not parse"},
        {map(jump, "{\"path\":\"<Keyboard/space\",\"action\":\"Jump\"}"), "path that does not parse"},
        {map(jump, "{\"path\":7,\"action\":\"Jump\"}"), "'path' that is not text"},
        {"{\"version\":1,\"maps\":[{\"name\":\"M\"},{\"name\":\"m\"}]}", "used twice"},
        {"{\"version\":1,\"controlSchemes\":[{\"name\":\"Pad\",\"devices\":[{}]}]}", "has no devicePath"},
    };
    for (const auto& c : cases) {
        try {
            InputActionAsset::FromJson(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const FormatException& e) {
            // Looks for a part of the message only, so the wording around the reason may change
            // freely.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // A missing file has its own exception type, so callers can tell it from a file with bad
    // content.
    EXPECT_THROW(InputActionAsset::LoadFromFile(ContentPath("input/NoSuchFile.json")), FileNotFoundException);
}

} // namespace

namespace {

TEST(GameAsset, ReferencesFindTheirActionOrNone) {
    auto asset = LoadGameAsset();
    auto* click = asset->FindAction("VirtualCursor/Click");
    // The second argument may be a "Map/Action" name or an action's id, and both lead to the same
    // object.
    EXPECT_EQ(InputActionReference(asset, "VirtualCursor/Click").action(), click);
    EXPECT_EQ(InputActionReference(asset, click->id()).action(), click);
    // A name that isn't found gives a null action and does not throw, so users of a reference must
    // check it.
    EXPECT_EQ(InputActionReference(asset, "VirtualCursor/Wheel").action(), nullptr);
    EXPECT_FALSE(InputActionReference());
}

} // namespace

namespace {

class ActionReferenceFieldTest : public InputFixture {};

TEST_F(ActionReferenceFieldTest, ContentFilesReferToActionsByAssetAndName) {
    // The context is shared by all the reads below and counts their errors, which the check near
    // the end depends on.
    ContentReadContext ctx("scenes/Test.scene.json");
    InputActionReference move, click, none;
    ASSERT_TRUE(FieldFromJson(
        move, {{"asset", "input/GameInput.inputactions.json"}, {"action", "VirtualCursor/Move"}}, ctx));
    // The "./" is there on purpose: a different spelling of the same path must lead to the same
    // loaded asset.
    ASSERT_TRUE(FieldFromJson(
        click, {{"asset", "input/./GameInput.inputactions.json"}, {"action", "VirtualCursor/Click"}}, ctx));
    // JSON null is a valid value and means no reference, so the read succeeds. It is written back
    // as null too.
    ASSERT_TRUE(FieldFromJson(none, nullptr, ctx));
    EXPECT_EQ(move.action()->ToString(), "VirtualCursor/Move");
    EXPECT_EQ(move.asset(), click.asset()); // one instance per file and world
    EXPECT_FALSE(none);

    WriteContext out;
    // The asset path is written in its plain form, without the "./" it was read with, so saving a
    // file again tidies the spelling.
    EXPECT_EQ(FieldToJson(click, out),
              (nlohmann::json{{"asset", "input/GameInput.inputactions.json"}, {"action", "VirtualCursor/Click"}}));
    EXPECT_TRUE(FieldToJson(none, out).is_null());

    InputActionReference bad;
    // Three ways to fail: an action the asset lacks, a path that climbs out with "..", and plain
    // text where an object is expected.
    EXPECT_FALSE(FieldFromJson(bad, {{"asset", "input/GameInput.inputactions.json"}, {"action", "Cursor/Wheel"}}, ctx));
    EXPECT_FALSE(FieldFromJson(bad, {{"asset", "../secrets.json"}, {"action", "A/B"}}, ctx));
    EXPECT_FALSE(FieldFromJson(bad, "VirtualCursor/Move", ctx));
    // One error for each failed read, which also shows that the three successful reads above
    // reported none.
    EXPECT_EQ(ctx.errorCount(), 3);
    EXPECT_TRUE(log.Contains(LogType::Error, "have no action 'Cursor/Wheel'"));
}

} // namespace
