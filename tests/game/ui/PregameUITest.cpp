// The lobby's screens between peers: the overlay's room code, ready count and its pulse, the
// copy button through the platform's clipboard, and the formatting of codes and the timer.
#include "engine/platform/Clipboard.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextComponent.h"
#include "game/session/PlayerNetworkData.h"
#include "game/ui/PregameUI.h"
#include "game/uicommon/UIUtils.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the platform's clipboard was given; refuses when told to.
class RecordingClipboard : public engine::platform::ClipboardBackend {
public:
    // Tests read this directly to see what reached the platform, apart from what the copy call
    // reports.
    std::string held;
    bool refuse = false;
    std::string GetText() override { return held; }
    // A refusal leaves `held` as it was, so a failed copy can be told from one that wrote an empty
    // text.
    bool SetText(const std::string& text) override {
        if (refuse) return false;
        held = text;
        return true;
    }
};

// Puts the recorder in place of the platform's clipboard for one test. The destructor sets the
// backend to null, so a later test does not write into this recorder.
struct ClipboardSeam : ::testing::Test {
    std::shared_ptr<RecordingClipboard> board = std::make_shared<RecordingClipboard>();
    ClipboardSeam() { engine::platform::Clipboard::SetBackend(board); }
    ~ClipboardSeam() override { engine::platform::Clipboard::SetBackend(nullptr); }
};

TEST_F(ClipboardSeam, CopyPutsTheTextThroughThePlatformAndSaysWhetherThereWasAnyToCopy) {
    struct Case {
        std::optional<std::string> text;
        bool refuse;
        bool copied;
        std::string held;
    };
    // No text at all and an empty text both write an empty string over "before", yet report that
    // nothing was copied. Blank text is written as it is and also reports false. A real code
    // reports true, unless the clipboard refuses it, in which case the old content stays.
    for (const Case& c : {Case{std::nullopt, false, false, ""}, Case{"", false, false, ""}, Case{" \t ", false, false, " \t "},
                          Case{"K7PQ2X", false, true, "K7PQ2X"}, Case{"K7PQ2X", true, false, "before"}}) {
        // Set again for every case, so that an unchanged clipboard and one overwritten with an
        // empty text give different results.
        board->held = "before";
        board->refuse = c.refuse;
        EXPECT_EQ(Clipboard::Copy(c.text), c.copied) << c.text.value_or("<none>") << c.refuse;
        EXPECT_EQ(board->held, c.held);
        EXPECT_EQ(Clipboard::Paste(), c.held);
    }
}

TEST(LobbyFormatting, CodesAndTheLaunchTimer) {
    struct CodeCase {
        const char* in;
        const char* shown;
    };
    // Up to six characters stay whole, and with seven a hyphen follows the fourth. Other signs and
    // spaces are dropped first, so "K7-PQ 2X!AB" becomes K7PQ2XAB and then "K7PQ-2XAB". Ten
    // letters are cut to eight.
    for (const CodeCase& c : {CodeCase{"K7PQ2X", "K7PQ2X"}, CodeCase{"K7PQ2XA", "K7PQ-2XA"}, CodeCase{"K7-PQ 2X!AB", "K7PQ-2XAB"},
                              CodeCase{"ABCDEFGHIJ", "ABCD-EFGH"}, CodeCase{"", ""}})
        EXPECT_EQ(UIUtils::FormatCode(c.in), c.shown) << c.in;
    struct TimeCase {
        float seconds;
        const char* shown;
    };
    // Part seconds are dropped, not rounded: 59.7 shows as "0:59" and never as "1:00". Seconds are
    // padded to two digits, and a negative time shows as zero.
    for (const TimeCase& c : {TimeCase{59.7f, "0:59"}, TimeCase{65, "1:05"}, TimeCase{60, "1:00"}, TimeCase{0, "0:00"},
                              TimeCase{-1, "0:00"}})
        EXPECT_EQ(UIUtils::FormatMinutesSeconds(c.seconds), c.shown) << c.seconds;
}

// The overlay and the copy button on the host of a three-ape private lobby.
struct LobbyScreen : session_test::Peers {
    std::shared_ptr<RecordingClipboard> board = std::make_shared<RecordingClipboard>();
    PregameUIController* overlay = nullptr;
    CopyMissionCodeButton* copy = nullptr;
    engine::ui::TextComponent *code = nullptr, *ratio = nullptr;
    engine::ui::CanvasGroup* background = nullptr;
    engine::GameObject *prefix = nullptr, *timer = nullptr, *bubble = nullptr, *button = nullptr;
    int countdownStarts = 0;

    LobbyScreen() : Peers(3) {
        engine::platform::Clipboard::SetBackend(board);
        EXPECT_TRUE(HostAndJoin(3));
        // Joining is not enough: the ready ratio needs all three players in the host's registry
        // before its total can read 3.
        EXPECT_TRUE(c.StepUntil([&] { return Registered() == 3; }, 1200));
        In(0, [&] {
            auto text = [](const char* name) { return engine::GameObject::Create(name)->AddComponent<engine::ui::Text>(); };
            // Built inactive, so that the labels, groups and listener are all in place when
            // `SetActive(true)` below starts the controller.
            auto* go = engine::GameObject::Create("Lobby", false);
            overlay = go->AddComponent<PregameUIController>();
            overlay->roomCode = code = text("Code");
            overlay->playersReadyRatio = ratio = text("Ratio");
            overlay->playersReadyTitle = text("Title");
            overlay->playerReadyNotEnoughBackgroundGroup = background =
                engine::GameObject::Create("Background")->AddComponent<engine::ui::CanvasGroup>();
            // The prefix starts hidden and the timer starts visible, each the opposite of what a
            // private lobby should show. The later checks therefore pass only if the overlay has
            // switched both.
            overlay->roomCodePreffixContainer = prefix = engine::GameObject::Create("Prefix", false);
            overlay->CountdownTimer = timer = engine::GameObject::Create("Timer");
            overlay->CountdownTimerText = text("TimerText");
            overlay->onCountdownStarted.AddListener(engine::Unowned([this] { ++countdownStarts; }));
            go->SetActive(true);

            auto* b = engine::GameObject::Create("CopyButton");
            copy = b->AddComponent<CopyMissionCodeButton>();
            copy->_Bubble = bubble = engine::GameObject::Create("Bubble");
            copy->_CopyCodeButton = button = b;
        });
        c.Step(2);
    }
    // Runs before the recorder is released, so the platform has dropped this backend by then.
    ~LobbyScreen() { engine::platform::Clipboard::SetBackend(nullptr); }

    int Registered() {
        return In(0, [] {
            int n = 0;
            // Entries whose reference no longer resolves are not counted.
            for (auto& r : Orvane::Managers::PlayerRegistryManager::Instance()->Players) n += r.Get() != nullptr;
            return n;
        });
    }
    std::string Ratio() {
        return In(0, [&] { return ratio->text(); });
    }
    // Compares with the overlay's own colour field, so the test holds whatever shade is
    // configured.
    bool RatioIsRed() {
        return In(0, [&] { return ratio->color() == overlay->colorPlayerReadyCountRed; });
    }
    // Runs as peer `i`, because each peer marks its own local player; the host's ratio follows
    // once that has been replicated.
    void Ready(int i) {
        In(i, [] { PlayerNetworkData::Local()->SetReady(true); });
    }
};

TEST(LobbyScreen, ShowsTheCodeAndTheReadyCountAndCopiesTheRawCode) {
    LobbyScreen m;
    const std::string raw = m.Code(0);
    EXPECT_EQ(m.In(0, [&] { return m.code->text(); }), UIUtils::FormatCode(raw));
    EXPECT_TRUE(m.In(0, [&] { return m.prefix->activeSelf(); })) << "a private code has its label";
    EXPECT_FALSE(m.In(0, [&] { return m.timer->activeSelf(); })) << "no launch timer in a private lobby";

    EXPECT_EQ(m.Ratio(), "0/3");
    EXPECT_TRUE(m.RatioIsRed());
    EXPECT_TRUE(m.In(0, [&] { return m.overlay->IsPulsing(); }));
    m.Ready(0);
    m.Ready(1);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Ratio() == "2/3"; }, 600));
    EXPECT_TRUE(m.RatioIsRed());
    // The alpha moves up and down, so the test waits for a moment above 0.2 instead of reading it
    // once.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return m.background->alpha() > 0.2f; }); }, 600))
        << "the background pulses while somebody stands";
    // The last player completes the ratio, which must end the red colour and the pulse together.
    // The alpha has to return to exactly 0, not stay where the pulse left it.
    m.Ready(2);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Ratio() == "3/3"; }, 600));
    EXPECT_FALSE(m.RatioIsRed());
    EXPECT_FALSE(m.In(0, [&] { return m.overlay->IsPulsing(); }));
    EXPECT_FLOAT_EQ(m.In(0, [&] { return m.background->alpha(); }), 0.0f);

    m.In(0, [&] { m.copy->CopyRoomCodeToClipboard(); });
    // The screen may show the code with a hyphen, but what is pasted has to be the code as the
    // session knows it.
    EXPECT_EQ(m.board->held, raw) << "the raw code, not the shown one";
    EXPECT_TRUE(m.In(0, [&] { return m.bubble->activeSelf() && m.copy->IsBubbleShowing(); }));
    // The bubble hides itself after a while, so this waits for it rather than pressing anything.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return !m.bubble->activeSelf(); }); }, 600))
        << "the bubble goes after its time";
}

} // namespace
