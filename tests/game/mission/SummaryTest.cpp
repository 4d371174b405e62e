// The end of a mission between peers: a win and a loss pass through the transition to the
// summary, the crew is posed on the map's places (wrapping when there are fewer places than
// players), every room's environment ends, and the summary hands out the awards; the
// transition waits for its fade to black, and the summary shows its screen on every peer.
#include "game/mission/Accolades.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "engine/ui/Image.h"
#include "framework/ui/UIAnimationAsset.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

using namespace Orvane;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using engine::net::PlayerRef;
using Screen = ::Player::PlayerController::SummaryScreenTypeEnum;

namespace {

// The constructor joins n peers, waits until peer 0 counts n active players, and then has peer 0
// set the play state, so a test body starts with every peer in state 1. The checks are EXPECT
// because gtest's ASSERT returns from the function, which a constructor does not allow. A failed
// setup is therefore reported while the test body still runs.
struct Ending : session_test::Peers {
    explicit Ending(int n) : Peers(n) {
        EXPECT_TRUE(HostAndJoin(n));
        EXPECT_TRUE(c.StepUntil(
            [&] { return In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == static_cast<size_t>(n); },
            600));
        // The state is set on peer 0 alone. The wait on AllIn(1) after it is what shows that the
        // other machines followed.
        In(0, [&] { Machine(0)->Server_SetState<PlayStateBehaviour>(); });
        EXPECT_TRUE(c.StepUntil([&] { return AllIn(1); }, 600));
    }
    GameStateMachine* Machine(int i) {
        return In(i, [] { return Orvane::Mission::MatchMachine(GameManager::Instance()); });
    }
    // Each peer is asked for its own machine's state, so this is a statement about all peers in
    // the same step. In these tests 1 is play, 2 the transition and 3 the summary.
    bool AllIn(int state) {
        for (int i = 0; i < c.Count(); ++i)
            if (In(i, [&] {
                    auto* s = Machine(i)->ActiveState();
                    // A machine without an active state reads as -1, which matches none of the ids
                    // asked for, so the callers' waits go on instead of dereferencing null.
                    return s ? s->StateId() : -1;
                }) != state)
                return false;
        return true;
    }
    // The player is looked up in two steps. Its PlayerRef is read on its own peer, and that value
    // is then resolved on the viewer, since each peer has its own player objects. The result is
    // dereferenced at once, so the viewer must already know the player.
    Screen ScreenOf(int viewer, int who) {
        PlayerRef p = In(who, [&] { return Net(who)->LocalPlayer(); });
        return In(viewer, [&] { return PlayerSystem::Instance()->GetPlayer(p)->SummaryScreenType.Get(); });
    }
};

struct EndCase {
    const char* name;
    bool win;
};

TEST(MissionEnd, AWinAndALossReachTheSummaryWithTheCrewPosedEverywhere) {
    for (const EndCase& c : {EndCase{"win", true}, EndCase{"loss", false}}) {
        SCOPED_TRACE(c.name);
        // Each outcome gets a fresh session, because the first one has already ended in the
        // summary.
        Ending m(3);
        std::vector<int> transitions(3, 0);
        // Each listener counts into its peer's slot. The index is captured by value because the
        // loop variable changes, and the vector has its full size beforehand so the slots stay
        // where they are.
        for (int i = 0; i < 3; ++i)
            m.In(i, [&] { m.Machine(i)->SummaryTransitionState->onEnterState.AddListener(engine::Unowned([&transitions, i] { ++transitions[static_cast<size_t>(i)]; })); });
        m.In(0, [&] {
            if (c.win)
                m.Manager(0)->MissionTimeReached();
            else
                m.Manager(0)->MissionFailed();
        });
        ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(3); }, 60 * 10)) << "every peer reaches the summary";
        // Exactly one entry per peer: a peer that skipped the transition would show 0, and one
        // that entered it twice would show 2.
        EXPECT_EQ(transitions, (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(m.In(0, [&] { return m.Machine(0)->SummaryState->OrderedPlayerList.size(); }), 3u);
        // Two win places and one loss place for three apes: the crew wraps around them.
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                // All nine pairs are checked, so a pose has to have reached the other peers as
                // well as its owner. One pair that is not ready makes the wait step again.
                for (int viewer = 0; viewer < 3; ++viewer)
                    for (int who = 0; who < 3; ++who) {
                        Screen s = m.ScreenOf(viewer, who);
                        // Any pose of the right outcome counts. Which ape gets which one depends
                        // on the wrapping, and that is not what this test pins down.
                        bool posed = c.win ? (s == Screen::Victory || s == Screen::VictoryAccolade || s == Screen::VictoryMVP)
                                           : (s == Screen::Defeat || s == Screen::Defeat_2 || s == Screen::Defeat_Final);
                        if (!posed) return false;
                    }
                return true;
            },
            600))
            << "every ape is posed for the outcome on every peer: " << static_cast<int>(m.ScreenOf(0, 0)) << " "
            << static_cast<int>(m.ScreenOf(0, 1)) << " " << static_cast<int>(m.ScreenOf(1, 2));
        // The summary asked for the awards: every active player has an entry.
        EXPECT_TRUE(m.c.StepUntil(
            [&] { return m.In(2, [] { return Accolades::AccoladeSystem::Instance()->PlayerAccolades.Count(); }) == 3; },
            600));
        EXPECT_TRUE(m.In(0, [&] { return m.Machine(0)->IsCrewWin(); }) == c.win);
    }
}

TEST(MissionEnd, TheTransitionWaitsForItsFadeToBlackAndTheSummaryShowsItsScreenEverywhere) {
    using KestrumGames::UI::Common::UIAnimationAsset;
    using KestrumGames::UI::Common::ViewUIController;
    using Orvane::UICommon::ViewUIReferenceAsset;
    Ending m(2);
    // The fade has to outlast the 60 steps taken once both peers are in the transition. With a
    // much shorter one, the checks for an unfinished fade would come too late.
    constexpr float kFadeSeconds = 2;
    std::vector<engine::ui::Image*> fades;
    std::vector<ViewUIReferenceAsset*> screens;
    for (int i = 0; i < 2; ++i)
        m.In(i, [&] {
            auto* fadeObject = engine::GameObject::Create("Fade");
            // The image starts inactive, so finding it active later shows that the transition
            // raised it.
            fadeObject->SetActive(false);
            auto* fade = fadeObject->AddComponent<engine::ui::Image>();
            auto* toBlack = engine::Asset::CreateInstance<UIAnimationAsset>();
            toBlack->animationType = UIAnimationAsset::AnimType::FadeIn;
            toBlack->duration = kFadeSeconds;
            auto* transition = m.Machine(i)->SummaryTransitionState.Get();
            transition->fullScreenFadeOutObject = fade;
            transition->fadeToBlackAnim = toBlack;
            fades.push_back(fade);

            auto* handle = engine::Asset::CreateInstance<ViewUIReferenceAsset>();
            auto* screenObject = engine::GameObject::Create("Summary");
            // The object stays inactive until the view has its handle and its hidden default, so
            // both are in place when it is activated.
            screenObject->SetActive(false);
            auto* view = screenObject->AddComponent<ViewUIController>();
            view->viewUIReferenceAsset = handle;
            view->DefaultStateIsShown = false;
            screenObject->SetActive(true);
            // The summary state and the view share this handle. The test keeps it too and reads
            // through it whether the screen is up.
            m.Machine(i)->SummaryState->summaryView = handle;
            screens.push_back(handle);
        });
    // This is the baseline: a screen that was already up would make the final check meaningless.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(m.In(i, [&] { return screens[static_cast<size_t>(i)]->IsShowingOrShown(); }));

    m.In(0, [&] { m.Manager(0)->MissionFailed(); });
    // State 2 is passed through, so the wait has to catch a step in which both peers are in it
    // together.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(2); }, 600));
    m.c.Step(60);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m.In(i, [&] { return fades[static_cast<size_t>(i)]->gameObject()->activeSelf(); })) << "the black image is up";
        EXPECT_FALSE(m.In(i, [&] { return m.Machine(i)->SummaryTransitionState->IsFadeFinished(); }));
    }
    EXPECT_FALSE(m.AllIn(3)) << "the summary waits for the fade";

    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(3); }, 60 * 10));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m.In(i, [&] { return m.Machine(i)->SummaryTransitionState->IsFadeFinished(); }));
        EXPECT_NEAR(m.In(i, [&] { return fades[static_cast<size_t>(i)]->color().a; }), 1.0f, 1e-3f) << "fully black";
        EXPECT_TRUE(m.In(i, [&] { return screens[static_cast<size_t>(i)]->IsShowingOrShown(); })) << "the summary screen";
    }
}

} // namespace
