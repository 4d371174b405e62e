/*
 * Tests the button, cycle button, dropdown and slider controllers, each placed on a real UI
 * component and driven through its events or direct calls. Clicks pass through a cooldown that is
 * static per class, so the fixture resets it and lets time run on before each test. Widgets are
 * built inactive, set up and then activated, since activation applies the starting state. The
 * slider fixture adds the input manager and the dispatcher, which the cancel path needs: the input
 * callback restores the value, and a later frame reports the deselection.
 */
#include "UICommonFixture.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextComponent.h"
#include "framework/async/MainThreadDispatcher.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputGuards.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "game/uicommon/AnimatedButtonController.h"
#include "game/uicommon/AnimatedCycleButtonController.h"
#include "game/uicommon/AnimatedDropdownController.h"
#include "game/uicommon/AnimatedSliderController.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KestrumGames::UI::Common;
using engine::GameObject;
using Orvane::Input::InputGuards;
using uicommon_test::UICommonFixture;

namespace {

// Frames of 1/16 s, so unscaled times add up exactly.
constexpr float kStep = 0.0625f;

class AnimatedWidgets : public UICommonFixture {
protected:
    // The last click times are static and would otherwise carry over from the test before. Four
    // steps of 0.0625 s bring the clock 0.25 s forward.
    AnimatedWidgets() {
        AnimatedButtonController::ResetCooldown();
        AnimatedCycleButtonController::ResetCooldown();
        Frames(4, kStep); // past the first 0.1 s, in which every click is dropped
    }
    template <class T>
    T* Widget(const std::string& name) {
        // The object comes back inactive, so a test can set fields and listeners before activation
        // reads them.
        auto* go = UIObject(name);
        go->AddComponent<engine::ui::Button>();
        return go->AddComponent<T>();
    }
    static engine::ui::Button* ButtonOf(engine::Component* c) { return c->gameObject()->GetComponent<engine::ui::Button>(); }
};

// Two buttons of one class block each other within the cooldown, while a cycle button keeps its
// own time. It makes no difference that one button listens on OnClickOverride and the other on
// OnClick.
TEST_F(AnimatedWidgets, ClicksShareACooldownPerClass) {
    auto* a = Widget<AnimatedButtonController>("A");
    auto* b = Widget<AnimatedButtonController>("B");
    auto* cycle = Widget<AnimatedCycleButtonController>("Cycle");
    cycle->cycleStates.resize(2);
    for (auto* go : {a->gameObject(), b->gameObject(), cycle->gameObject()}) go->SetActive(true);
    std::vector<std::string> clicks;
    a->OnClickOverride.AddListener(engine::Unowned([&] { clicks.push_back("a"); }));
    b->OnClick.AddListener(engine::Unowned([&] { clicks.push_back("b"); }));
    cycle->OnClick.AddListener(engine::Unowned([&] { clicks.push_back("cycle"); }));

    ButtonOf(a)->onClick.Invoke();
    ButtonOf(cycle)->onClick.Invoke(); // other class: its own timestamp
    Frame(kStep);
    ButtonOf(b)->onClick.Invoke(); // 0.0625 s later: dropped
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "cycle"}));
    Frame(kStep);
    ButtonOf(b)->onClick.Invoke(); // 0.125 s after the accepted click
    EXPECT_EQ(clicks.back(), "b");

    b->SetEnabled(false);
    ButtonOf(b)->SetInteractable(false);
    // The last entry was already b, so only the count of four (a, cycle, b, b) shows that this
    // click arrived.
    b->ClickImmediately();
    EXPECT_EQ(clicks.back(), "b") << "ClickImmediately ignores cooldown and interactability";
    EXPECT_EQ(clicks.size(), 4u);
    // For the cycle button the direct call still depends on the object being active.
    cycle->gameObject()->SetActive(false);
    cycle->ClickImmediately();
    EXPECT_EQ(clicks.size(), 4u) << "an inactive cycle button does nothing";
}

// With three states, a step forward from 2 wraps to 0 and a step back from 0 wraps to 2. A change
// of state also writes that state's key to the labels.
TEST_F(AnimatedWidgets, CycleButtonWrapsBothWaysAndAppliesStates) {
    auto* cycle = Widget<AnimatedCycleButtonController>("Cycle");
    auto* label = Plain("Label")->AddComponent<engine::ui::Text>();
    label->SetText("authored");
    cycle->labelsToSet = {label};
    cycle->cycleStates.resize(3);
    for (int i = 0; i < 3; ++i) cycle->cycleStates[i].labelLocKey = "state " + std::to_string(i);
    cycle->gameObject()->SetActive(true);
    EXPECT_EQ(label->text(), "authored") << "index 0 at wake applies nothing";
    std::vector<int> seenByClick, states;
    // Records the index at the moment of the click. The result {2, 0} shows that OnClick runs
    // before the index moves, while OnCycleStateInt carries the new index.
    cycle->OnClick.AddListener(engine::Unowned([&] { seenByClick.push_back(cycle->CurrentStateIndex()); }));
    cycle->OnCycleStateInt.AddListener(engine::Unowned([&](int i) { states.push_back(i); }));

    cycle->SetCycleStateIndex(2);
    cycle->HandleButtonActivation();
    EXPECT_EQ(cycle->CurrentStateIndex(), 0);
    cycle->reverseCycleOrder = true;
    cycle->HandleButtonActivation();
    EXPECT_EQ(cycle->CurrentStateIndex(), 2);
    EXPECT_EQ(seenByClick, (std::vector<int>{2, 0}));
    EXPECT_EQ(states, (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(label->text(), "state 2");

    // Three cases that raise no state event: setting the current index again does nothing, an
    // index past the end logs an error, and a negative one throws. The index stays at 2 after all
    // of them.
    cycle->SetCycleStateIndex(2);
    cycle->SetCycleStateIndex(5);
    EXPECT_EQ(states.size(), 3u);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Cycle button does not have 5 states!"));
    EXPECT_THROW(cycle->SetCycleStateIndex(-1), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(cycle->CurrentStateIndex(), 2);
}

// A bool variable maps false to state 0 and true to state 1, and the link works both ways: the
// button takes its start from the variable and later writes its own changes back.
TEST_F(AnimatedWidgets, CycleButtonStartsFromItsBoolVariable) {
    auto* atom = engine::Asset::CreateInstance<KestrumGames::Atoms::BoolAtomVariable>();
    atom->SetValue(true);
    int changes = 0;
    // Added after the value is set, so the counter sees only writes that come from the button.
    atom->Changed().AddListener(engine::Unowned([&] { ++changes; }));
    auto* cycle = Widget<AnimatedCycleButtonController>("Cycle");
    cycle->cycleStates.resize(2);
    cycle->boolAtom = atom;
    cycle->gameObject()->SetActive(true);
    EXPECT_EQ(cycle->CurrentStateIndex(), 1);
    EXPECT_TRUE(cycle->CurrentStateBool());
    EXPECT_EQ(changes, 0) << "the variable already held true";
    // Moves from state 1 to state 0, which writes false to the variable and raises its change
    // event once.
    cycle->SetCycleStateBool(false);
    EXPECT_FALSE(atom->Value());
    EXPECT_EQ(changes, 1);
}

TEST_F(AnimatedWidgets, DropdownValueAndOpenState) {
    auto* canvas = UIObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->SetActive(true);
    auto* go = UIObject("Dropdown", canvas);
    auto* dropdown = go->AddComponent<engine::ui::Dropdown>();
    dropdown->AddOptions(std::vector<std::string>{"a", "b", "c", "d"});
    auto* control = go->AddComponent<AnimatedDropdownController>();
    go->SetActive(true);
    Frame(kStep);
    // Gives the dropdown a value other than 3 without raising an event, so the first
    // SetCurrentValue below is a real change.
    dropdown->SetValueWithoutNotify(1);
    std::vector<int> values;
    control->onValueChanged.AddListener(engine::Unowned([&](int v) { values.push_back(v); }));
    control->SetCurrentValue(3);
    EXPECT_EQ(values, (std::vector<int>{3, 3})) << "once through the dropdown, once directly";
    // The dropdown already holds 3, so it reports nothing this time and only the controller's own
    // call is left. A listener can therefore hear the same value once or twice.
    values.clear();
    control->SetCurrentValue(3);
    EXPECT_EQ(values, (std::vector<int>{3}));

    int expanded = 0, contracted = 0;
    control->onExpanded.AddListener(engine::Unowned([&] { ++expanded; }));
    control->onContracted.AddListener(engine::Unowned([&] { ++contracted; }));
    dropdown->Show();
    // The controller picks up the open list as frames run, so the guard and the event are checked
    // after them, not straight after Show.
    Frames(2, kStep);
    EXPECT_TRUE(InputGuards::IsUiDropdownOpen());
    EXPECT_EQ(expanded, 1);
    dropdown->Hide();
    // Closing gets ten steps, 0.625 s in all, before the guard must be clear. The list must not
    // count as expanded a second time in between.
    Frames(10, kStep);
    EXPECT_FALSE(InputGuards::IsUiDropdownOpen());
    EXPECT_EQ(contracted, 1);
    EXPECT_EQ(expanded, 1);
}

// A slider from 0 to 10 with a text field and a default marker. The track is 200 units wide, so
// one unit of value moves the marker by 20.
class AnimatedSlider : public AnimatedWidgets {
protected:
    AnimatedSlider() {
        Orvane::Input::RegisterInputProcessors();
        // Set before the input manager is created, so that preferences used in these tests stay in
        // memory.
        engine::PlayerPrefs::UseInMemoryStore();
        GameObject::Create("Input")->AddComponent<Orvane::Input::InputManager>();
        GameObject::Create("Dispatcher")->AddComponent<MainThreadDispatcher>();
        go = UIObject("Slider");
        engine::ui::RectTransform::Of(go)->SetSizeDelta({200, 20});
        slider = go->AddComponent<engine::ui::Slider>();
        slider->SetMaxValue(10);
        auto* field = UIObject("Field");
        field->SetActive(true);
        input = field->AddComponent<engine::ui::InputField>();
        auto* arrowGo = UIObject("Arrow");
        arrowGo->SetActive(true);
        arrow = arrowGo->AddComponent<engine::ui::Image>();
        control = go->AddComponent<AnimatedSliderController>();
        control->slider = slider;
        control->inputField = input;
        control->defaultArrow = arrow;
        // The middle of the range, and also the value that unreadable text falls back to.
        control->defaultValue = 5;
        control->onValueChanged.AddListener(engine::Unowned([this](float v) { values.push_back(v); }));
        control->onSliderDeselected.AddListener(engine::Unowned([this] { ++deselected; }));
    }
    float ArrowX() const { return engine::ui::RectTransform::Of(arrow->gameObject())->anchoredPosition().x; }

    GameObject* go = nullptr;
    engine::ui::Slider* slider = nullptr;
    engine::ui::InputField* input = nullptr;
    engine::ui::Image* arrow = nullptr;
    AnimatedSliderController* control = nullptr;
    std::vector<float> values;
    int deselected = 0;
};

// Each way of setting a value passes through the same clamp to the range and rounding to one
// decimal, and must leave the controller, the slider and the event in agreement.
TEST_F(AnimatedSlider, ValuesAreClampedRoundedAndParsed) {
    go->SetActive(true);
    struct Case {
        const char* what;
        std::function<void()> act;
        float expected;
    };
    // The cases share one slider and run in order. 3.25 and 0.75 are exact ties in binary and go
    // to the even digit, giving 3.2 and 0.8. Text that is no number gives the default 5. The
    // separator is skipped, so 1,000 clamps to 10; parentheses mean a negative number, so -2.5
    // clamps to 0; and 0.725 rounds to 0.7.
    std::vector<Case> cases = {
        {"set above the maximum", [&] { control->SetCurrentValue(12); }, 10.0f},
        {"dragged to 3.25", [&] { control->OnSliderValueChanged(3.25f); }, 3.2f},
        {"dragged to 0.75", [&] { control->OnSliderValueChanged(0.75f); }, 0.8f},
        {"typed text", [&] { control->OnInputFieldChanged("not a number"); }, 5.0f},
        {"typed with a separator", [&] { control->OnInputFieldChanged(" 1,000 "); }, 10.0f},
        {"typed in parentheses", [&] { control->OnInputFieldChanged("(2.5)"); }, 0.0f},
        {"typed with an exponent", [&] { control->OnInputFieldChanged("7.25e-1"); }, 0.7f},
    };
    for (auto& c : cases) {
        values.clear();
        c.act();
        EXPECT_FLOAT_EQ(control->CurrentValue, c.expected) << c.what;
        // Exactly one event per action: writing the corrected value back to the slider must not
        // raise another. The assert also protects the read of values[0].
        ASSERT_EQ(values.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(values[0], c.expected) << c.what;
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.what;
    }
    control->SetCurrentValue(12);
    // The field shows the clamped value, with one decimal even for a whole number.
    EXPECT_EQ(input->text(), "10.0");
}

TEST_F(AnimatedSlider, CancelRestoresTheValueFromTheSelectionOnTheNextDrain) {
    go->SetActive(true);
    control->SetCurrentValue(4);
    // Selecting remembers the value 4 as the one to return to, and blocks view-scoped input while
    // the slider is being edited.
    control->Select();
    EXPECT_TRUE(InputGuards::ViewScopedInputsBlocked());
    control->OnSliderValueChanged(8);
    auto* maps = Orvane::Input::InputManager::Maps();
    ASSERT_NE(maps, nullptr);
    // The value is back at 4 inside this call, but the deselect event is handed to the dispatcher
    // and comes with the next frame.
    maps->UI.Cancel->performed.Invoke({});
    EXPECT_FLOAT_EQ(control->CurrentValue, 4.0f);
    EXPECT_EQ(deselected, 0) << "posted, not raised inside the input callback";
    Frame(kStep);
    EXPECT_EQ(deselected, 1);

    // Deselecting through the event system lifts the block and stops listening to Cancel, without
    // raising onSliderDeselected itself.
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_FALSE(InputGuards::ViewScopedInputsBlocked());
    maps->UI.Cancel->performed.Invoke({});
    Frame(kStep);
    EXPECT_EQ(deselected, 1) << "a deselected slider no longer hears Cancel";
}

// The block is one shared state and not a count per slider: enabling a second slider clears it
// even though the first is still selected.
TEST_F(AnimatedSlider, EnablingAnySliderClearsTheBlockOfAnother) {
    go->SetActive(true);
    control->Select();
    ASSERT_TRUE(InputGuards::ViewScopedInputsBlocked());
    auto* other = UIObject("Other");
    other->AddComponent<engine::ui::Slider>();
    other->AddComponent<AnimatedSliderController>()->slider = other->GetComponent<engine::ui::Slider>();
    other->SetActive(true);
    EXPECT_FALSE(InputGuards::ViewScopedInputsBlocked());
}

// The marker's position is the default's share of the range times the width: 5 of 10 gives 100. A
// default of 15 is first clamped to 10, which puts the marker at the right end, 200.
TEST_F(AnimatedSlider, TheDefaultMarkerSitsAtTheDefaultWithinTheRange) {
    go->SetActive(true);
    EXPECT_FLOAT_EQ(ArrowX(), 100.0f);
    control->SetDefaultValue(15);
    EXPECT_FLOAT_EQ(control->defaultValue, 10.0f);
    EXPECT_FLOAT_EQ(ArrowX(), 200.0f);
    slider->SetMinValue(2);
    // With a minimum of 2 the share is (6 - 2) / (10 - 2), one half, so the marker is at 100.
    // Without the minimum it would be at 120.
    control->SetDefaultValue(6);
    EXPECT_FLOAT_EQ(ArrowX(), 100.0f) << "the minimum counts";
    // Minimum and maximum are now both 10, so the share would divide by zero; the marker keeps its
    // last position.
    slider->SetMinValue(10);
    control->SetDefaultValue(10);
    EXPECT_FLOAT_EQ(ArrowX(), 100.0f) << "an empty range leaves the marker";
}

} // namespace
