/*
 * Scrolls two panels, each 500 wide, inside one strip and checks their anchored positions after
 * fixed numbers of frames. The fixture places them end to end at x = 0 and 500 and sets a speed of
 * 100, so the expected numbers follow from elapsed time alone. The second test sets the time scale
 * to zero and expects no movement.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/AnimatedHorizontalTicker.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using KestrumGames::Tweens::AnimatedHorizontalTicker;
using engine::ui::RectTransform;

namespace {

class Ticker : public testkit::WorldFixture {
protected:
    Ticker() {
        strip = RectTransform::Create("Strip");
        first = Panel("First", 0);
        second = Panel("Second", 500);
        ticker = strip->gameObject()->AddComponent<AnimatedHorizontalTicker>();
        ticker->rectTransform = first;
        ticker->rectTransform2 = second;
        ticker->speed = 100;
    }
    // Anchors and pivot are all (0, 0), so the anchored x is the distance from the strip's corner
    // to the panel's left edge.
    RectTransform* Panel(const char* name, float x) {
        auto* panel = RectTransform::Create(name, strip);
        panel->SetAnchorMin({0, 0});
        panel->SetAnchorMax({0, 0});
        panel->SetPivot({0, 0});
        panel->SetSizeDelta({500, 40});
        panel->SetAnchoredPosition({x, 7});
        return panel;
    }
    RectTransform* strip = nullptr;
    RectTransform* first = nullptr;
    RectTransform* second = nullptr;
    AnimatedHorizontalTicker* ticker = nullptr;
};

} // namespace

TEST_F(Ticker, PanelsScrollLeftAndWrapBehindEachOther) {
    // 10 frames × 0.25 s × 100 = 250 to the left.
    Frames(10, 0.25f);
    EXPECT_FLOAT_EQ(first->anchoredPosition().x, -250.0f);
    EXPECT_FLOAT_EQ(second->anchoredPosition().x, 250.0f);
    Frames(10, 0.25f); // 5 s: the first reaches -500 and goes right behind the second
    EXPECT_FLOAT_EQ(first->anchoredPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(first->anchoredPosition().y, 7.0f);
    EXPECT_FLOAT_EQ(second->anchoredPosition().x, 0.0f);
    // Another 5 s: the first moves from 500 to 0, the second from 0 to -500 and back to 500.
    Frames(20, 0.25f); // and the second in its turn
    EXPECT_FLOAT_EQ(first->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(second->anchoredPosition().x, 500.0f);
}

TEST_F(Ticker, AFrozenClockStopsIt) {
    engine::Time::SetTimeScale(0.0f);
    Frames(8, 0.25f);
    EXPECT_FLOAT_EQ(first->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(second->anchoredPosition().x, 500.0f);
}
