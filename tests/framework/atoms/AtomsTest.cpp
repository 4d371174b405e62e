/*
 * Tests shared variable assets and the components that follow them. A variable keeps its authored
 * value apart from a runtime copy, which is created when first needed; changes go to the copy,
 * remember the previous value and can raise events. The enabler and text controllers are set up on
 * game objects, and running frames lets them start and then pick up changes. The world fixture
 * supplies the frames and the captured log that the warning checks read.
 */
#include "engine/assets/Asset.h"
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/ui/TextComponent.h"
#include "framework/atoms/Atoms.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace KestrumGames::Atoms;
using engine::GameObject;

namespace {

class Atoms : public testkit::WorldFixture {
protected:
    // V has to be named explicitly, since the parameter type is derived from its value member and
    // cannot be deduced. The authored value is written before anything reads the variable, so the
    // runtime copy starts from it. The name Var reappears in the expected warning text.
    template <class V>
    V* Variable(typename std::decay_t<decltype(V::value)> authored) {
        auto* v = engine::Asset::CreateInstance<V>();
        v->value = authored;
        v->SetName("Var");
        return v;
    }
    std::vector<std::string> events;
};

} // namespace

// The second argument of SetValue and Clear decides whether listeners are told; the value and
// PrevValue move either way. Trace: 5, 7 (previous 5), 7 again (ignored), 9 silently (previous 7),
// then Clear back to the authored 5 (previous 9).
TEST_F(Atoms, SetValueChangesTheRuntimeCopyAndRaisesEventsOnRealChanges) {
    auto* v = Variable<IntAtomVariable>(5);
    v->onValueChanged.AddListener(engine::Unowned([this] { events.push_back("changed"); }));
    v->onValueChangedParameterized.AddListener(engine::Unowned([this](int x) { events.push_back("with " + std::to_string(x)); }));
    EXPECT_EQ(v->Value(), 5);
    EXPECT_EQ(v->PrevValue(), 5);

    v->SetValue(7, true);
    EXPECT_EQ(v->Value(), 7);
    EXPECT_EQ(v->PrevValue(), 5);
    EXPECT_EQ(v->value, 5) << "the authored value stays";
    // The plain event fires before the one that carries the value.
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "with 7"}));

    events.clear();
    v->SetValue(7, true);
    EXPECT_TRUE(events.empty()) << "an equal value raises nothing";
    EXPECT_EQ(v->PrevValue(), 5) << "and leaves PrevValue";

    v->SetValue(9, false);
    EXPECT_EQ(v->Value(), 9);
    EXPECT_EQ(v->PrevValue(), 7);
    EXPECT_TRUE(events.empty());

    v->Clear(true);
    EXPECT_EQ(v->Value(), 5);
    EXPECT_EQ(v->PrevValue(), 9);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "with 5"}));
    events.clear();
    // The variable already holds its authored value, so clearing it again is an equal write and
    // stays silent.
    v->Clear(true);
    EXPECT_TRUE(events.empty());
}

// SetValueField goes to whichever store is in use: the authored value while instance is empty, the
// runtime copy afterwards. SetValue is what creates the copy here, so the later "d" no longer
// touches the authored "b".
TEST_F(Atoms, PlainWritesReachTheAuthoredValueOnlyBeforeTheCopyExists) {
    auto* v = Variable<StringAtomVariable>("a");
    v->SetValueField("b");
    EXPECT_EQ(v->value, "b");
    EXPECT_FALSE(v->instance.has_value());
    v->SetValue("c");
    v->SetValueField("d");
    v->SetPrevValue("p");
    EXPECT_EQ(v->value, "b");
    EXPECT_EQ(v->Value(), "d");
    EXPECT_EQ(v->PrevValue(), "p");
}

TEST_F(Atoms, BoxedValues) {
    auto* f = Variable<FloatAtomVariable>(1.5f);
    // Going through the untyped base shows that code which does not know the value type can still
    // read and write it.
    AtomBaseVariable<>& any = *f;
    EXPECT_FLOAT_EQ(std::any_cast<float>(any.BaseValue()), 1.5f);
    any.SetBaseValue(std::any(2.5f));
    EXPECT_FLOAT_EQ(f->Value(), 2.5f);
    // The boxed type must match exactly. 3 is boxed as an int and 2.5 as a double, and neither is
    // converted to float.
    EXPECT_THROW(any.SetBaseValue(std::any(3)), engine::InvalidCastException);
    EXPECT_THROW(any.SetBaseValue(std::any(2.5)), engine::InvalidCastException) << "a double is not a float";
}

// With a plain == a NaN would differ from itself and raise the event on every write. Here only the
// step from NaN to 0 counts, and 0 to -0 compares equal, which leaves one change in total.
TEST_F(Atoms, FloatEqualityCountsNanAsEqualAndZeroAsMinusZero) {
    auto* f = Variable<FloatAtomVariable>(std::numeric_limits<float>::quiet_NaN());
    int changes = 0;
    f->onValueChanged.AddListener(engine::Unowned([&] { ++changes; }));
    f->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(changes, 0);
    f->SetValue(0.0f);
    f->SetValue(-0.0f);
    EXPECT_EQ(changes, 1);
}

TEST_F(Atoms, EnablersApplyAtStartAndWhenTheValueChanges) {
    auto* flag = Variable<BoolAtomVariable>(true);
    auto* count = Variable<IntAtomVariable>(3);
    auto* level = Variable<FloatAtomVariable>(1.0f);
    auto* onTrue = GameObject::Create("OnTrue");
    auto* onFalse = GameObject::Create("OnFalse");
    auto* over = GameObject::Create("Over");
    auto* atOrBelow = GameObject::Create("AtOrBelow");
    auto* fOver = GameObject::Create("FloatOver");
    auto* fBelow = GameObject::Create("FloatBelow");

    // All three controllers share one host. Their fields are filled in before the first Frame,
    // because that is when they start and apply the current values.
    auto* host = GameObject::Create("Host");
    auto* b = host->AddComponent<VariableBoolEnablerController>();
    b->variable = flag;
    b->objectsWhenTrue = {onTrue};
    b->objectsWhenFalse = {onFalse};
    auto* i = host->AddComponent<VariableIntEnablerController>();
    i->variable = count;
    i->threshold = 3;
    i->objectsWhenOverThreshold = {over};
    i->objectsWhenBelowOrAtThreshold = {atOrBelow};
    auto* f = host->AddComponent<VariableFloatEnablerController>();
    f->variable = level;
    f->threshold = 1.005f;
    f->objectsWhenOverThreshold = {fOver};
    f->objectsWhenBelowOrAtThreshold = {fBelow};
    Frame();

    EXPECT_TRUE(onTrue->activeSelf());
    EXPECT_FALSE(onFalse->activeSelf());
    // Over means strictly greater, so a value equal to the threshold belongs to the other list.
    EXPECT_FALSE(over->activeSelf()) << "3 is at the threshold";
    EXPECT_TRUE(atOrBelow->activeSelf());
    EXPECT_TRUE(fBelow->activeSelf());

    // The changes show up after a frame has run, with both lists switched: the value 4 exceeds 3,
    // and false swaps the bool pair.
    flag->SetValue(false);
    count->SetValue(4);
    Frame();
    EXPECT_FALSE(onTrue->activeSelf());
    EXPECT_TRUE(onFalse->activeSelf());
    EXPECT_TRUE(over->activeSelf());
    EXPECT_FALSE(atOrBelow->activeSelf());

    // Not re-applied for an approximately equal float, re-applied for a real change.
    fBelow->SetActive(false);
    level->SetValue(1.0000001f);
    Frame();
    EXPECT_FALSE(fBelow->activeSelf()) << "1.0000001 counts as unchanged";
    // 1.01 differs clearly from 1.0 and lies above the threshold of 1.005, so the lists are
    // applied again and the over list wins.
    level->SetValue(1.01f);
    Frame();
    EXPECT_TRUE(fOver->activeSelf());
    EXPECT_FALSE(fBelow->activeSelf());
    // Close to zero the tolerance is tiny but not zero: the smallest denormal counts as equal to
    // 0, while 1e-30 does not.
    EXPECT_TRUE(VariableFloatEnablerController::Approximately(0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(VariableFloatEnablerController::Approximately(0.0f, 1e-30f));
}

// Each style is run on a new label and controller. The label starts as "authored", so a controller
// that wrote nothing would fail the comparison.
TEST_F(Atoms, TextControllerStyles) {
    struct Case {
        VariableTextController::Style style;
        std::string format;
        std::function<AtomBaseVariable<>*()> make;
        std::string expected;
    };
    using S = VariableTextController::Style;
    // 0.125 and 2.25 are exact in binary, so they are true ties and show that halves round to the
    // even digit: 0.12 and 2.2, not 0.13 and 2.3. Number styles also accept a string that parses
    // as a number, such as "2500". The factories delay creation until the loop reaches the case.
    const std::vector<Case> cases = {
        {S::Normal, "", [&] { return Variable<FloatAtomVariable>(0.25f); }, "0.25"},
        {S::Normal, "", [&] { return Variable<BoolAtomVariable>(true); }, "True"},
        {S::WholeNumber, "", [&] { return Variable<FloatAtomVariable>(12345.5f); }, "12,346"},
        {S::WholeNumber, "", [&] { return Variable<StringAtomVariable>("2500"); }, "2,500"},
        {S::Decimal1Number, "", [&] { return Variable<IntAtomVariable>(1234); }, "1,234.0"},
        {S::Decimal2Number, "", [&] { return Variable<FloatAtomVariable>(0.125f); }, "0.12"},
        {S::Format, "x{0}!", [&] { return Variable<IntAtomVariable>(3); }, "x3!"},
        {S::Format, "{0:n1} m", [&] { return Variable<FloatAtomVariable>(2.25f); }, "2.2 m"},
    };
    for (const auto& c : cases) {
        auto* go = GameObject::Create("Label");
        auto* label = go->AddComponent<engine::ui::Text>();
        label->SetText("authored");
        auto* controller = go->AddComponent<VariableTextController>();
        controller->variable = c.make();
        controller->displayStyle = c.style;
        controller->format = c.format;
        Frame();
        EXPECT_EQ(label->text(), c.expected) << static_cast<int>(c.style) << " " << c.format;
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
}

// A failed conversion is not fatal: it logs a warning, leaves the label alone and is tried again
// in the next frame.
TEST_F(Atoms, TextControllerFailuresWarnEveryFrameAndKeepTheText) {
    auto* go = GameObject::Create("Label");
    auto* label = go->AddComponent<engine::ui::Text>();
    label->SetText("authored");
    auto* seconds = Variable<FloatAtomVariable>(3.0f);
    auto* controller = go->AddComponent<VariableTextController>();
    controller->variable = seconds;
    controller->displayStyle = VariableTextController::Style::TimeSeconds;
    // The first frame also starts the controller, so three frames give 1 + 3 = 4 warnings.
    Frames(3);
    EXPECT_EQ(label->text(), "") << "cleared at start, then kept";
    EXPECT_EQ(log.Count(engine::LogType::Warning), 4u) << "at start and in every frame";
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "VariableTextController: Could not convert value to string - Var"));

    // A value that cannot be converted, then one that can; the label follows the change.
    auto* word = Variable<StringAtomVariable>("abc");
    // Swapping the variable on a running controller takes effect in the next frame, where "abc"
    // cannot be read as a number and adds the fifth warning.
    controller->variable = word;
    controller->displayStyle = VariableTextController::Style::WholeNumber;
    Frame();
    EXPECT_EQ(log.Count(engine::LogType::Warning), 5u);
    word->SetValue("42");
    Frame();
    EXPECT_EQ(label->text(), "42");
    // The controller compares with the text it produced last, not with the label, so an edit from
    // outside survives until the value's text changes.
    label->SetText("edited");
    Frame();
    EXPECT_EQ(label->text(), "edited") << "written only when the text changes";
}
