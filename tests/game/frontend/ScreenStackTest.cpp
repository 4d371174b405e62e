// The screen stack's sequences: modal screens keep the one beneath in sight, going back
// and closing walk the links, and a destroyed active screen steps back.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/UIScreen.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds screens on inactive objects, drives them through UIScreen's focus, back and close calls,
// and compares the focus events, the active screen and each object's visibility with what is
// expected. The listeners added in Screen write to `events`, so one vector holds the order across
// all screens of a test. The active screen is static state of UIScreen, so a test that builds
// several stacks has to empty it between them.
class ScreenStack : public testkit::WorldFixture {
protected:
    // A screen whose focus changes are written to `events` as "A+" and "A-".
    UIScreen* Screen(const std::string& name, bool modal = false) {
        auto* go = engine::ui::RectTransform::Create(name)->gameObject();
        // Waking is what lets a screen take the focus, so the object stays off until the modal
        // flag is set and the listeners are in place; otherwise a first A+ could go unrecorded.
        go->SetActive(false);
        go->AddComponent<engine::ui::CanvasGroup>();
        auto* screen = go->AddComponent<UIScreen>();
        screen->isModal = modal;
        // The name is captured by value, since the caller's string may be gone when the event
        // fires.
        screen->onFocused.AddListener(engine::Unowned([this, name] { events.push_back(name + "+"); }));
        screen->onDefocused.AddListener(engine::Unowned([this, name] { events.push_back(name + "-"); }));
        return screen;
    }
    static bool Shown(UIScreen* s) { return s->gameObject()->activeSelf(); }
    static bool Interactable(UIScreen* s) { return s->Group()->interactable(); }
    std::vector<std::string> events;
};

TEST_F(ScreenStack, TheFirstScreenToWakeTakesTheFocusAndAModalKeepsTheOneBeneathInSight) {
    auto* a = Screen("A");
    a->gameObject()->SetActive(true);
    EXPECT_EQ(UIScreen::activeScreen(), a);
    auto* m = Screen("M", true);
    UIScreen::Focus(m);
    EXPECT_EQ(UIScreen::activeScreen(), m);
    EXPECT_TRUE(Shown(a)) << "the screen beneath a modal stays visible";
    EXPECT_FALSE(Interactable(a));
    m->Back();
    EXPECT_EQ(UIScreen::activeScreen(), a);
    EXPECT_TRUE(Interactable(a));
    EXPECT_FALSE(Shown(m));
    // No A- appears when M opens over A, yet A+ comes again on the way back, after M-.
    EXPECT_EQ(events, (std::vector<std::string>{"A+", "M+", "M-", "A+"}));
    events.clear();
    // Focusing the screen that is already active raises A+ again without an A- before it.
    a->FocusScreen(a);
    EXPECT_EQ(events, std::vector<std::string>{"A+"});
    EXPECT_FALSE(a->previousScreen) << "focusing itself makes no link";
    a->Back();
    EXPECT_EQ(UIScreen::activeScreen(), a) << "back without a previous screen does nothing";
}

// A over B over C, then each way back: the order of the events and who is left.
TEST_F(ScreenStack, AStackOfThreeUnwindsByEachWayBack) {
    struct Case {
        const char* name;
        std::function<void(UIScreen* a, UIScreen* b, UIScreen* c)> unwind;
        std::vector<std::string> events;
        int active; // 0 none, 1 A, 2 B
        std::vector<bool> shown;
    };
    // Going back to the initial screen passes through B, hence B+ and B-; BackTo(a) skips B and
    // focuses A before C is defocused. Close leaves B active yet hidden, because the non-modal C
    // had hidden it when it took the focus.
    const std::vector<Case> cases = {
        {"back to the initial", [](UIScreen*, UIScreen*, UIScreen*) { UIScreen::BackToInitial(); },
         {"C-", "B+", "B-", "A+"}, 1, {true, false, false}},
        {"close all", [](UIScreen*, UIScreen*, UIScreen*) { UIScreen::CloseAll(); },
         {"C-", "B+", "B-", "A+", "A-"}, 0, {false, false, false}},
        {"close keeps B as it is", [](UIScreen*, UIScreen*, UIScreen* c) { c->Close(); }, {"C-"}, 2, {false, false, false}},
        {"back to A from C", [](UIScreen* a, UIScreen*, UIScreen* c) { c->BackTo(a); }, {"A+", "C-"}, 1, {true, false, false}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto* a = Screen(std::string("A"));
        a->gameObject()->SetActive(true);
        auto* b = Screen("B");
        auto* c = Screen("C");
        UIScreen::Focus(b);
        UIScreen::Focus(c);
        ASSERT_EQ(c->previousScreen.Get(), b);
        ASSERT_EQ(b->previousScreen.Get(), a);
        events.clear();
        k.unwind(a, b, c);
        EXPECT_EQ(events, k.events);
        UIScreen* expected[] = {nullptr, a, b};
        EXPECT_EQ(UIScreen::activeScreen(), expected[k.active]);
        EXPECT_EQ((std::vector<bool>{Shown(a), Shown(b), Shown(c)}), k.shown);
        EXPECT_FALSE(c->previousScreen);
        // A in the next case takes the focus by waking only if no screen is active, so the stack
        // is emptied before the objects go.
        UIScreen::CloseAll();
        for (auto* s : {a, b, c}) engine::Object::DestroyImmediate(s->gameObject());
    }
}

TEST_F(ScreenStack, DestroyingTheActiveScreenWarnsAndGoesBack) {
    auto* a = Screen("A");
    a->gameObject()->SetActive(true);
    auto* b = Screen("B");
    UIScreen::Focus(b);
    // Destroy waits for the frame, unlike DestroyImmediate, so the checks come after Frame().
    engine::Object::Destroy(b->gameObject());
    Frame();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Active UIScreen B is being destroyed"));
    EXPECT_EQ(UIScreen::activeScreen(), a);
    EXPECT_TRUE(Shown(a));
    auto* c = Screen("C");
    // C wakes while A holds the focus and so does not take it.
    c->gameObject()->SetActive(true);
    engine::Object::Destroy(c->gameObject());
    Frame();
    EXPECT_EQ(UIScreen::activeScreen(), a) << "destroying a screen that is not active changes nothing";
}

} // namespace
