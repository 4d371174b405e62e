/*
 * Checks the text form of input processors and the processors created from it. NameAndParameters
 * parses a comma-separated list into names with typed parameters, InputProcessors turns an entry
 * into an object, and ProcessValue maps a value to a new one. Bad syntax fails in the parser with
 * FormatException, while an unknown name, an unknown parameter or a parameter of the wrong kind
 * gets through it and fails in Create with ArgumentException.
 */
#include "InputFixture.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputProcessor.h"
#include "engine/input/Processors.h"

#include <cmath>

using namespace engine;
using namespace engine::input;

namespace {

// Feeds each result into the next processor, so the order in the text is the order of the
// arithmetic. The control argument is null, which the processors used here must accept.
Vector2 ApplyText(std::string_view text, Vector2 v) {
    for (const auto& entry : NameAndParameters::ParseMultiple(text)) {
        auto p = InputProcessors::Create(entry);
        v = p->ProcessValue(InputValue::FromVector2(v), nullptr).AsVector2();
    }
    return v;
}

TEST(InputParameters, ParsesNamesAndParametersInvariantly) {
    auto list = NameAndParameters::ParseMultiple(
        " ScaleVector2(x=0.02, y=-1.5e1) ,InvertVector2(invertX=false,invertY=TRUE),DeltaTimeMultiply ");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "ScaleVector2");
    ASSERT_EQ(list[0].parameters.size(), 2u);
    EXPECT_FLOAT_EQ(float(list[0].parameters[0].number), 0.02f);
    EXPECT_FLOAT_EQ(float(list[0].parameters[1].number), -15.0f);
    EXPECT_EQ(list[1].parameters[1].kind, NamedValue::Kind::Boolean);
    EXPECT_TRUE(list[1].parameters[1].boolean);
    EXPECT_TRUE(list[2].parameters.empty());
    EXPECT_EQ(list[0].ToString(), "ScaleVector2(x=0.02,y=-15)");
    EXPECT_TRUE(NameAndParameters::ParseMultiple("  ").empty());
}

TEST(InputParameters, RejectsMalformedText) {
    // A comma separates parameters, so factor=0,5 is not a decimal: the 5 is read as a second
    // parameter without a value.
    for (const char* bad : {"Scale(factor)", "Scale(factor=)", "Scale(factor=1,5", "Scale(factor=1,5)",
                            "Scale(factor=0,5)", "Scale(factor=abc)", "Scale(factor=NaN)", "(x=1)", "A,,B",
                            "Scale((factor=1))", "Scale)factor=1(", "Scale(factor=1)x"}) {
        EXPECT_THROW(NameAndParameters::ParseMultiple(bad), FormatException) << bad;
    }
}

TEST(InputProcessors, ApplyLeftToRight) {
    struct Case {
        const char* text;
        Vector2 in;
        Vector2 out;
    };
    // StickDeadzone maps the length from min..max to 0..1: 0.75 with min 0.5 and max 1 gives (0.75
    // - 0.5) / 0.5 = 0.5. Scaling 0.4 by 10 first gives 4, beyond the range, so the result is 1;
    // in the other order 0.4 is below 0.5 and becomes 0.
    const Case cases[] = {
        {"ScaleVector2(x=23,y=16)", {1, 0.5f}, {23, 8}},
        {"ScaleVector2(x=2,y=2),InvertVector2(invertX=true,invertY=false)", {1, 1}, {-2, 2}},
        {"InvertVector2", {1, -1}, {-1, 1}},
        {"InvertVector2(invertX=false,invertY=false)", {3, 4}, {3, 4}},
        // Scaling after the dead zone is not the same as before it.
        {"StickDeadzone(min=0.5),ScaleVector2(x=10,y=10)", {0.4f, 0}, {0, 0}},
        {"ScaleVector2(x=10,y=10),StickDeadzone(min=0.5)", {0.4f, 0}, {1, 0}},
        {"StickDeadzone(min=0.5,max=1)", {0.75f, 0}, {0.5f, 0}},
        {"StickDeadzone(min=0.5)", {0, 0.3f}, {0, 0}},
        {"NormalizeVector2", {3, 4}, {0.6f, 0.8f}},
    };
    for (const auto& c : cases) {
        Vector2 got = ApplyText(c.text, c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-5f) << c.text;
        EXPECT_NEAR(got.y, c.out.y, 1e-5f) << c.text;
    }
}

TEST(InputProcessors, NamesCompareWithoutCase) {
    EXPECT_TRUE(InputProcessors::IsRegistered("invertVector2"));
    Vector2 v = ApplyText("invertVector2(invertX=true,invertY=false),scalevector2(X=2,Y=3)", {1, 1});
    EXPECT_FLOAT_EQ(v.x, -2);
    EXPECT_FLOAT_EQ(v.y, 3);
}

TEST(InputProcessors, UnknownNamesAndParametersAreErrors) {
    // Given a bare name, Create reports an unknown one with null; given a parsed entry, it throws.
    EXPECT_EQ(InputProcessors::Create("NoSuchProcessor"), nullptr);
    EXPECT_THROW(InputProcessors::Create(NameAndParameters::Parse("NoSuchProcessor")), ArgumentException);
    EXPECT_THROW(InputProcessors::Create(NameAndParameters::Parse("ScaleVector2(z=1)")), ArgumentException);
    // Kinds are not converted: 1 is no boolean, and true is no number.
    EXPECT_THROW(InputProcessors::Create(NameAndParameters::Parse("InvertVector2(invertX=1)")), ArgumentException);
    EXPECT_THROW(InputProcessors::Create(NameAndParameters::Parse("ScaleVector2(x=true)")), ArgumentException);
}

class DoubleProcessor : public InputProcessorT<Vector2> {
public:
    float extra = 0;
    Vector2 Process(Vector2 v, const InputControl*) override { return v * 2 + Vector2(extra, extra); }
    // Ties the parameter name to the field, so extra=1 in the text reaches Process: (1, 2) becomes
    // (2 + 1, 4 + 1).
    void DefineParameters(InputParameters& p) override { p.Add("extra", extra); }
};

TEST(InputProcessors, CustomProcessorsRegisterByName) {
    InputProcessors::Register<DoubleProcessor>("TestDoubleVector2");
    Vector2 v = ApplyText("testdoublevector2(extra=1)", {1, 2});
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 5);
    // A value of another type passes a typed processor unchanged.
    auto p = InputProcessors::Create("TestDoubleVector2");
    EXPECT_FLOAT_EQ(p->ProcessValue(InputValue::FromFloat(4), nullptr).AsFloat(), 4.0f);
}

TEST(InputProcessors, FloatProcessors) {
    struct Case {
        const char* text;
        float in;
        float out;
    };
    // AxisDeadzone works on the magnitude and keeps the sign: -0.5 gives -(0.5 - 0.2) / (0.8 -
    // 0.2) = -0.5, 0.1 is below min and gives 0, 0.9 is above max and gives 1.
    const Case cases[] = {
        {"Scale(factor=3)", 2, 6},      {"Invert", 2, -2},
        {"Clamp(min=-1,max=1)", 5, 1},  {"AxisDeadzone(min=0.2,max=0.8)", 0.1f, 0},
        {"AxisDeadzone(min=0.2,max=0.8)", -0.5f, -0.5f}, {"AxisDeadzone(min=0.2,max=0.8)", 0.9f, 1},
    };
    for (const auto& c : cases) {
        auto p = InputProcessors::Create(NameAndParameters::Parse(c.text));
        EXPECT_NEAR(p->ProcessValue(InputValue::FromFloat(c.in), nullptr).AsFloat(), c.out, 1e-5f) << c.text;
    }
}

} // namespace
