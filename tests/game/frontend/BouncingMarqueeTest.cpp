// The bouncing marquee: a label wider than its box goes to its far end and back at its
// speed with its pauses, again and again; one that fits (or nearly) rests.
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/BouncingMarquee.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Orvane::Frontend::BouncingMarquee;

class Marquee : public testkit::WorldFixture {
protected:
    // A 200-wide box whose label is `extra` wider.
    BouncingMarquee* Make(float extra) {
        auto* box = engine::ui::RectTransform::Create("Box");
        box->SetSizeDelta({200, 30});
        box->gameObject()->SetActive(false);
        label = engine::ui::RectTransform::Create("Label", box);
        label->SetAnchorMin({0, 0});
        label->SetAnchorMax({1, 1});
        label->SetPivot({0, 0.5f});
        label->SetSizeDelta({extra, 0});
        auto* marquee = box->gameObject()->AddComponent<BouncingMarquee>();
        marquee->textLabelRect = label;
        box->gameObject()->SetActive(true);
        return marquee;
    }
    float X() const { return label->anchoredPosition().x; }
    engine::ui::RectTransform* label = nullptr;
};

TEST_F(Marquee, AWideLabelGoesToItsEndAndBackWithItsPauses) {
    Make(100); // 50 px/s: 2 s each way, 0.1 s at each end, 0.1 s before the next lap
    // When the label arrives at and leaves each end, over two laps.
    std::vector<std::pair<float, float>> ends; // (time, x)
    float now = 0, last = 0;
    bool resting = true;
    for (int i = 0; i < 1000; ++i) {
        Frame(0.01f);
        now += 0.01f;
        const float x = X();
        const bool still = std::abs(x - last) < 1e-4f;
        if (still != resting) ends.emplace_back(now, x);
        resting = still;
        last = x;
        EXPECT_GE(x, -100.001f);
        EXPECT_LE(x, 0.001f);
    }
    ASSERT_GE(ends.size(), 6u);
    // ends: leave 0, reach -100, leave -100, reach 0, leave 0, ...
    EXPECT_NEAR(ends[1].first - ends[0].first, 2.0f, 0.05f) << "one way at 50 px/s";
    EXPECT_NEAR(ends[1].second, -100, 0.01f);
    EXPECT_GE(ends[2].first - ends[1].first, 0.1f) << "a pause at the far end";
    EXPECT_NEAR(ends[3].first - ends[2].first, 2.0f, 0.05f);
    EXPECT_NEAR(ends[3].second, 0, 0.01f);
    EXPECT_GE(ends[4].first - ends[3].first, 0.2f) << "a pause and the lap's delay";
    EXPECT_LT(ends[4].first - ends[3].first, 0.3f);
    EXPECT_EQ(label->anchoredPosition().y, 0) << "the label's height never moves";
}

TEST_F(Marquee, ALabelThatFitsRests) {
    for (float extra : {0.4f, -30.0f}) {
        Make(extra);
        Frames(200, 0.01f);
        EXPECT_EQ(X(), 0) << extra;
    }
}

} // namespace
