/*
 * Checks touch input at two levels: the Touchscreen, which places queued touches in slots and
 * mirrors one as the primary touch, and the enhanced layer, which reports fingers going down,
 * moving and lifting. Events queued on the screen take effect at the next Update. While tracking
 * is enabled, the fixture's handlers append each report to lines and fingersSeen, and the tests
 * drain lines with Take. Enable and Disable are counted, so the tests pair them.
 */
#include "InputFixture.h"

#include "engine/input/EnhancedTouch.h"

using namespace engine;
using namespace engine::input;
using input_test::InputFixture;

namespace {

class TouchTest : public InputFixture {
public:
    TouchTest() {
        Touch::onFingerDown() += engine::Unowned([this](Finger* f) { Record("down", f); });
        Touch::onFingerMove() += engine::Unowned([this](Finger* f) { Record("move", f); });
        Touch::onFingerUp() += engine::Unowned([this](Finger* f) { Record("up", f); });
    }
    // Builds entries such as move0(20, 10): the event, the finger's index and its position without
    // decimals.
    void Record(const char* what, Finger* f) {
        fingersSeen.push_back(f);
        lines.push_back(std::string(what) + std::to_string(f->index()) + f->screenPosition().ToString("0"));
    }
    std::string Take() {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        lines.clear();
        return out;
    }
    std::shared_ptr<Touchscreen> screen = Add<Touchscreen>();
    std::vector<std::string> lines;
    std::vector<Finger*> fingersSeen;
};

TEST_F(TouchTest, TouchesTakeFreeSlotsAndThePrimaryFollowsTheFirstFinger) {
    screen->QueueTouchEvent(7, TouchPhase::Began, {10, 10});
    screen->QueueTouchEvent(9, TouchPhase::Began, {50, 50});
    Update();
    EXPECT_EQ(screen->touches()[0]->touchId().ReadValue(), 7);
    EXPECT_EQ(screen->touches()[1]->touchId().ReadValue(), 9);
    EXPECT_TRUE(screen->touches()[1]->press().isPressed());
    EXPECT_EQ(screen->primaryTouch().touchId().ReadValue(), 7);
    EXPECT_EQ(screen->position().ReadValue(), Vector2(10, 10));

    // Touch 7 ends and frees slot 0, while touch 9 keeps slot 1 and moves from x 50 to 60, a delta
    // of 10.
    screen->QueueTouchEvent(7, TouchPhase::Ended, {12, 10});
    screen->QueueTouchEvent(9, TouchPhase::Moved, {60, 50});
    Update();
    EXPECT_FALSE(screen->press().isPressed()); // the primary finger lifted
    EXPECT_EQ(screen->touches()[1]->delta().ReadValue(), Vector2(10, 0));
    // A new finger while another is still down takes the free slot but not the primary touch.
    screen->QueueTouchEvent(11, TouchPhase::Began, {5, 5});
    Update();
    EXPECT_EQ(screen->touches()[0]->touchId().ReadValue(), 11);
    // The primary keeps the id of the lifted touch 7, since touch 9 was still down when 11 began.
    EXPECT_EQ(screen->primaryTouch().touchId().ReadValue(), 7);
    EXPECT_EQ(screen->touches()[1]->delta().ReadValue(), Vector2(0, 0)); // deltas rest each update
}

TEST_F(TouchTest, UnknownAndSurplusTouchesAreDropped) {
    screen->QueueTouchEvent(3, TouchPhase::Moved, {1, 1});
    screen->QueueTouchEvent(3, TouchPhase::Ended, {1, 1});
    // Two touches more than there are slots; the first id, 100, ends up in slot 0, so the unknown
    // touch 3 above took none.
    for (int id = 0; id < Touchscreen::kMaxTouches + 2; ++id) screen->QueueTouchEvent(100 + id, TouchPhase::Began, {1, 1});
    Update();
    int down = 0;
    for (auto* t : screen->touches()) down += t->isInProgress() ? 1 : 0;
    EXPECT_EQ(down, Touchscreen::kMaxTouches);
    EXPECT_EQ(screen->touches()[0]->touchId().ReadValue(), 100);
}

TEST_F(TouchTest, FingersReportDownMoveAndUpWhileTrackingIsOn) {
    screen->QueueTouchEvent(1, TouchPhase::Began, {10, 10});
    Update();
    EXPECT_EQ(Take(), ""); // tracking is off

    EnhancedTouchSupport::Enable();
    EnhancedTouchSupport::Enable();
    // Two Enables and one Disable leave a count of one, so tracking stays on.
    EnhancedTouchSupport::Disable();
    EXPECT_TRUE(EnhancedTouchSupport::enabled());
    // Touch 1 went down before tracking was on, so its first report is a move and no down is made
    // up for it.
    screen->QueueTouchEvent(1, TouchPhase::Moved, {20, 10});
    screen->QueueTouchEvent(2, TouchPhase::Began, {30, 30});
    Update();
    Update(); // a delta resting at zero is no move
    screen->QueueTouchEvent(1, TouchPhase::Ended, {25, 10});
    Update();
    EXPECT_EQ(Take(), "move0(20, 10) down1(30, 30) up0(25, 10)");
    ASSERT_EQ(Touch::activeTouches().size(), 2u); // the one that ended this update is still listed
    Update();
    ASSERT_EQ(Touch::activeTouches().size(), 1u);
    EXPECT_EQ(Touch::activeTouches()[0].touchId, 2);
    // The reports were move0, down1 and up0, so entry 1 is the finger of slot 1, which is still
    // down.
    EXPECT_EQ(Touch::activeFingers(), std::vector<Finger*>{fingersSeen[1]});

    // The same finger object comes back for the same slot.
    screen->QueueTouchEvent(3, TouchPhase::Began, {1, 2});
    Update();
    EXPECT_EQ(fingersSeen.back(), fingersSeen[0]);
    EXPECT_EQ(fingersSeen.back()->currentTouch().startScreenPosition, Vector2(1, 2));

    EnhancedTouchSupport::Disable();
    EnhancedTouchSupport::Disable(); // one too many
    EXPECT_TRUE(log.Contains(LogType::Error, "switched off more often than on"));
    EXPECT_FALSE(EnhancedTouchSupport::enabled());
}

TEST_F(TouchTest, RemovingTheScreenLiftsItsFingers) {
    EnhancedTouchSupport::Enable();
    screen->QueueTouchEvent(1, TouchPhase::Began, {4, 4});
    Update();
    Finger* finger = fingersSeen.back();
    Take();
    input.RemoveDevice(*screen);
    // The lift is reported inside RemoveDevice, at the last known position, with no Update in
    // between.
    EXPECT_EQ(Take(), "up0(4, 4)");
    EXPECT_EQ(finger->screen(), nullptr);
    EXPECT_FALSE(finger->isActive());
    EXPECT_TRUE(Touch::fingers().empty());
    EnhancedTouchSupport::Disable();
}

TEST_F(TouchTest, TouchBindingsSeeEverySlot) {
    InputActionAsset asset("Test");
    auto& map = asset.AddActionMap("Map");
    auto& click = map.AddAction("Click", InputActionType::PassThrough, "<Touchscreen>/touch*/press");
    auto& point = map.AddAction("Point", InputActionType::PassThrough, "<Touchscreen>/touch*/position");
    map.Enable();
    screen->QueueTouchEvent(1, TouchPhase::Began, {10, 10});
    screen->QueueTouchEvent(2, TouchPhase::Began, {30, 40});
    Update();
    EXPECT_TRUE(click.IsPressed());
    // Both slots match the wildcard; the second touch was queued last, so its control is the
    // active one and gives the value.
    EXPECT_EQ(point.activeControl(), &screen->touches()[1]->position());
    EXPECT_EQ(point.ReadValue<Vector2>(), Vector2(30, 40));
}

} // namespace
