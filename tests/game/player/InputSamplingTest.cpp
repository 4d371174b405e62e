// The avatar's network input: dead zone, edges, repeat of a missing input and the ignore window.
#include "tests/game/player/ApeArena.h"

using namespace player_test;

namespace {

// The arena is declared before the ape because members are initialised in that order and the ape
// is spawned from it. Each test gets a fresh pair.
struct Sampling : ::testing::Test {
    ApeArena a{1};
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    Orvane::Player::PlayerInputBehaviour* in() { return ape->Input.Get(); }
    Orvane::Player::PlayerInput Poll(float x, float y, bool jump = false) {
        // The values are captured by copy, as the script stays installed after Poll returns.
        // PollInput is then called directly, without a tick, and a withheld input reads as an
        // all-zero one.
        a.scripts[0] = [=] { return Stick{x, y, jump}; };
        return a.c.In(0, [&] { return in()->PollInput().value_or(Orvane::Player::PlayerInput{}); });
    }
};

} // namespace

// The threshold is 0.1 and applies to each component, with 0.1 itself already outside the zone.
// Thus (0.09, -0.09) becomes zero, while (0.5, 0.05) keeps its small y because x has left the
// zone.
TEST_F(Sampling, TheDeadZoneKeepsTheWholeMoveOnceOneComponentLeavesIt) {
    struct Case {
        float x, y, wantX, wantY;
    } cases[] = {
        {0.09f, -0.09f, 0, 0}, {0.1f, 0, 0.1f, 0}, {0.5f, 0.05f, 0.5f, 0.05f}, {0, -0.1f, 0, -0.1f}, {-0.099f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        Orvane::Player::PlayerInput got = Poll(c.x, c.y);
        EXPECT_FLOAT_EQ(got.MoveDirection.x, c.wantX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(got.MoveDirection.y, c.wantY) << c.x << "," << c.y;
        EXPECT_FALSE(got.Sprint() || got.Exit()) << "nothing sets those bits";
    }
}

TEST_F(Sampling, AHeldJumpActivatesOnceAndAMovementLockStillSendsButtons) {
    // Setting an empty input together with its previous one gives the edge checks a known
    // baseline, so the first held poll counts as a fresh press.
    a.c.In(0, [&] { in()->SetFixedInput(Orvane::Player::PlayerInput{}, true); });
    Poll(0, 0, true);
    EXPECT_TRUE(in()->WasActivated(Orvane::Player::PlayerInputAction::Jump));
    Poll(0, 0, true);
    EXPECT_FALSE(in()->WasActivated(Orvane::Player::PlayerInputAction::Jump)) << "held across two polls";
    Poll(0, 0, false);
    EXPECT_TRUE(in()->WasDeactivated(Orvane::Player::PlayerInputAction::Jump));

    Orvane::Player::PlayerInput scripted;
    scripted.SetJump(true);
    a.c.In(0, [&] { in()->SetFixedInput(scripted, true); });
    EXPECT_FALSE(in()->WasActivated(Orvane::Player::PlayerInputAction::Jump)) << "a scripted input with its previous shows no edge";

    a.c.In(0, [&] { in()->LockMovementForSeconds(1); });
    Orvane::Player::PlayerInput locked = Poll(1, 0, true);
    EXPECT_FLOAT_EQ(locked.MoveDirection.x, 0);
    EXPECT_TRUE(locked.Jump());
}

TEST_F(Sampling, AMissingInputRepeatsForAQuarterSecondThenBecomesZero) {
    a.scripts[0] = [] { return Stick{0, 1, true}; };
    a.c.Step(5);
    // The devices stop answering: no input reaches the ticks.
    a.c.In(0, [&] { a.c.Runner(0)->RemoveCallbacks(in()); });
    // A quarter second is 15 ticks. After 12 missed ticks the last input still holds, and 6 more
    // make 18, or 0.3 s, which is past the limit.
    a.c.Step(12); // 0.2 s of ticks
    EXPECT_FLOAT_EQ(in()->FixedInput().MoveDirection.y, 1) << "repeated, buttons included";
    EXPECT_TRUE(in()->FixedInput().Jump());
    a.c.Step(6); // past 0.25 s
    EXPECT_FLOAT_EQ(in()->FixedInput().MoveDirection.y, 0);
    EXPECT_FALSE(in()->FixedInput().Jump());
    EXPECT_GE(in()->TotalMissedInputs(), 18);

    // The next real input counts again from zero.
    a.c.In(0, [&] { a.c.Runner(0)->AddCallbacks(in()); });
    a.c.Step(2);
    EXPECT_FLOAT_EQ(in()->FixedInput().MoveDirection.y, 1);
    a.c.In(0, [&] { a.c.Runner(0)->RemoveCallbacks(in()); });
    // These 6 misses last 0.1 s. Had the count gone on from the earlier 18, the input would be
    // zero here.
    a.c.Step(6);
    EXPECT_FLOAT_EQ(in()->FixedInput().MoveDirection.y, 1) << "the repeat window started again";
}

TEST_F(Sampling, TheIgnoreWindowSendsNothingAndIsToppedUpToOneSecondFromItsBudget) {
    a.scripts[0] = [] { return Stick{0, 1, true}; };
    a.c.Step(3);
    a.c.In(0, [&] { in()->StartPostAppFocussedInputCooldown(); });
    EXPECT_FLOAT_EQ(in()->ignoreInputCooldownLeft(), 2.0f);
    EXPECT_FALSE(a.c.In(0, [&] { return in()->PollInput().has_value(); })) << "no input while the window is open";
    a.c.Step(1);
    EXPECT_FLOAT_EQ(in()->FixedInput().MoveDirection.y, 0) << "zero at once, nothing repeated";

    // Only the first case tops up: with 12 ticks due, 0.4 s is raised to 1.0 s and the missing 0.6
    // s comes out of the budget of 5. With 9 ticks nothing happens, and 1.5 s is already above one
    // second.
    struct Case {
        float left;
        int ticks;
        float wantWindow, wantBudget;
    } cases[] = {{0.4f, 12, 1.0f, 4.4f}, {0.4f, 9, 0.4f, 5.0f}, {1.5f, 12, 1.5f, 5.0f}};
    for (const Case& c : cases) {
        // Starting the window again also refills the budget: the second case expects the full 5.0
        // after the first one left 4.4.
        a.c.In(0, [&] { in()->StartPostAppFocussedInputCooldown(); });
        // Run the window down to the case's time left with frames of 1/60 s.
        while (in()->ignoreInputCooldownLeft() > c.left + 0.01f) a.c.Step();
        float before = in()->ignoreInputCooldownLeft();
        a.c.In(0, [&] { in()->BeforeAllTicks(false, c.ticks); });
        float extension = in()->ignoreInputCooldownLeft() - before;
        // Whole frames reach the case's time only approximately, so a window that is not topped up
        // is compared with the value just measured.
        float want = c.wantWindow == c.left ? before : c.wantWindow;
        EXPECT_NEAR(in()->ignoreInputCooldownLeft(), want, 1e-4f) << c.left << "/" << c.ticks;
        EXPECT_NEAR(in()->extensionBudgetLeft() + extension, 5.0f, 1e-4f);
        EXPECT_NEAR(in()->extensionBudgetLeft(), c.wantBudget, 0.02f) << c.left << "/" << c.ticks;
    }
}
