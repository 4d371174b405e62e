// The upgrades bubble on the research screen's button: what it shows once it has popped, what
// the screen's entries make of it, and that the screen closing hides it.
#include "game/research/AvailableUpgradesUiBubble.h"
#include "game/session/PlayerProgress.h"
#include "game/utilities/EventBus.h"
#include "game/utilities/Static.h"
#include "tests/game/research/ResearchScreenKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace research_test;
using Orvane::Session::PlayerProgressSystem;

// Exercises the bubble through its text and the size of its rectangle, which is zero while hidden
// and the authored size while shown. The fixture provides a player's progress and a price list,
// and each test sets a balance and builds a bubble that reads them. One test lets the opening pop
// play out over frames, one calls the entry points directly, and one closes a research screen to
// see the bubble react to the event. Hiding leaves an "X" in the text, which the tests use to tell
// a hidden bubble from an untouched one.
const engine::Vector2 kAuthored{56, 40};

class AvailableUpgradesBubbleTest : public testkit::WorldFixture {
protected:
    AvailableUpgradesBubbleTest() {
        engine::GameObject::Create("Static")->AddComponent<Static>();
        progress = engine::GameObject::Create("Main")->AddComponent<PlayerProgressSystem>();
        // One level at 10 for the upgrades, 20 for each room and 30 to 70 for the destinations. A
        // new player can therefore buy 12 things with 10 and 14 with 30, the numbers expected
        // further down.
        config = GeneratedConfig({10}, {20, 20, 20, 20, 20, 20, 20}, {30, 40, 50, 60, 70});
    }

    // Made inactive and woken last, as a scene wakes it with its references set.
    AvailableUpgradesUiBubble* MakeBubble() {
        auto* go = engine::GameObject::Create("Bubble");
        go->SetActive(false);
        auto* rect = go->AddComponent<engine::ui::RectTransform>();
        // The size is set before the bubble wakes, as the bubble is given no other source for the
        // size it later returns to.
        rect->SetSizeDelta(kAuthored);
        auto* b = go->AddComponent<AvailableUpgradesUiBubble>();
        b->_BubbleRT = rect;
        b->_Text = UiPart<engine::ui::Text>("Text", go);
        b->_ResearchConfig = config;
        go->SetActive(true);
        return b;
    }
    // Frames until the pop routine has ended (a guard, not a timing).
    void WaitPopped(AvailableUpgradesUiBubble* b) {
        // One frame runs before IsPopping is first asked, so that a pop that has yet to start
        // isn't taken for one that is over.
        Frame(0.05f);
        // At most 400 frames of 0.05, or 20 seconds of game time, so a pop that never ends fails
        // the test and doesn't hang it.
        for (int i = 0; i < 400 && b->IsPopping(); ++i) Frame(0.05f);
        ASSERT_FALSE(b->IsPopping()) << "the pop never ended";
    }
    static engine::Vector2 Size(AvailableUpgradesUiBubble* b) { return b->_BubbleRT->sizeDelta(); }
    static std::string Text(AvailableUpgradesUiBubble* b) { return b->_Text->text(); }

    PlayerProgressSystem* progress = nullptr;
    Orvane::Progression::ResearchConfigSO* config = nullptr;
};

TEST_F(AvailableUpgradesBubbleTest, PopsUpWithAnExclamationOnlyWhenSomethingIsAffordable) {
    const ResearchProgressData all = EverythingBought();
    struct Case {
        const char* what;
        ResearchProgressData d;
        int balance;
        bool shown;
    } cases[] = {
        {"nothing affordable", {}, 9, false},
        {"a price met exactly", {}, 10, true},
        {"everything bought, whatever the balance", all, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        progress->research = c.d;
        // The progress is set before the bubble is made, because the bubble decides by itself
        // after waking whether to show.
        progress->researchBalance = c.balance;
        auto* b = MakeBubble();
        EXPECT_EQ(Size(b), engine::Vector2(0, 0)) << "hidden from the start";
        WaitPopped(b);
        EXPECT_EQ(Size(b), c.shown ? kAuthored : engine::Vector2(0, 0));
        // With nothing to buy the text stays empty. It isn't the "X" that HideBubble leaves, so
        // the opening path must not write one.
        EXPECT_EQ(Text(b), c.shown ? "!" : "");
        engine::Object::Destroy(b->gameObject());
        // A frame after Destroy lets the old bubble go before the next row makes its own.
        Frame(0.05f);
    }
}

TEST_F(AvailableUpgradesBubbleTest, TheScreensEntriesShowTheCountTheExclamationOrHideIt) {
    struct Case {
        const char* entry;
        std::function<void(AvailableUpgradesUiBubble*)> call;
        int balance;
        const char* text;
        bool shown;
    } cases[] = {
        {"CheckUpgradesCount with 12 to buy", [](auto* b) { EXPECT_TRUE(b->CheckUpgradesCount()); }, 10, "12", true},
        {"CheckUpgradesCount with none", [](auto* b) { EXPECT_FALSE(b->CheckUpgradesCount()); }, 0, "X", false},
        {"CheckUpgradesExclamation with 14", [](auto* b) { b->CheckUpgradesExclamation(); }, 30, "!", true},
        {"CheckUpgradesExclamation with none", [](auto* b) { b->CheckUpgradesExclamation(); }, 0, "X", false},
        {"SetUpgradesCount changes only the text", [](auto* b) { b->SetUpgradesCount(); }, 30, "14", false},
        {"ShowAvailableUpgrades shows the number given", [](auto* b) { b->ShowAvailableUpgrades(3); }, 0, "3", true},
    };
    // No frame runs in this test, so the pop can't advance and each entry must do its work within
    // the call.
    auto* b = MakeBubble();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Puts each row back to the text "X" and zero size, so nothing carries over from the row
        // before. That is also how the SetUpgradesCount row shows a new text on a bubble that is
        // still hidden.
        b->HideBubble();
        progress->researchBalance = c.balance;
        c.call(b);
        EXPECT_EQ(Text(b), c.text);
        EXPECT_EQ(Size(b), c.shown ? kAuthored : engine::Vector2(0, 0));
    }
}

TEST_F(AvailableUpgradesBubbleTest, TheResearchScreenClosingHidesItWhileItIsEnabled) {
    progress->researchBalance = 10;
    auto* b = MakeBubble();
    WaitPopped(b);
    ASSERT_EQ(Text(b), "!");
    Screen screen(config);
    Frame(0.05f);
    // Deactivating the screen's root is enough to make it announce its closing, and the bubble
    // reacts before any frame runs.
    screen.root->SetActive(false); // the screen closes
    EXPECT_EQ(Text(b), "X");
    EXPECT_EQ(Size(b), engine::Vector2(0, 0));

    // The text is put back to "!" first, so that an event still heard by the disabled bubble would
    // show as an "X".
    b->ShowExclamation();
    b->gameObject()->SetActive(false);
    EventBus::Raise(BusEvent::ResearchViewClosed);
    EXPECT_EQ(Text(b), "!") << "a disabled bubble no longer listens";
}

} // namespace
