// The lobby and the mission's own stations between peers on the content's map: ready chairs,
// the launch (with and without a take-off cinematic), the public countdown with its seat
// calls and forced seating, the inactivity kick, the lull console, the map's timeline
// take-off, the landing countdown on the way to the summary, and the mission consoles.
#include "engine/core/Routine.h"
#include "engine/net/NetworkObject.h"
#include "game/core/MissionInterfaces.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/stations/cinematics/ShipCinematics.h"
#include "game/stations/match/MatchStations.h"
#include "game/ui/PregameUI.h"
#include "game/ui/DifficultySelectUI.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "framework/localization/LocalizationUtilities.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/MissionSettings.h"
#include "game/player/GravityManipulator.h"
#include "game/player/PlayerAnimatorController.h"
#include "engine/render/animation/Animator.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Orvane;
using namespace Orvane::Interactable;
using namespace Orvane::Session;
using namespace Orvane::Mission;
using namespace Orvane::Core;
using Orvane::Interactable::InteractableMissionLullComponent;
using Orvane::Interactable::ReadyChair;
using Orvane::Interactable::InteractFailureType;
using Orvane::Interactable::InteractableSettingsMenuComponent;
using Orvane::Interactable::MissionSelectConsoleScreenController;
using Orvane::Networking::FSM::LandingCountdownSceneController;
using Orvane::Stations::TimelineSequence;
using engine::LogType;
using engine::net::PlayerRef;

namespace {

// Step limits count frames, not seconds. Tests that keep the default cluster options multiply by
// this constant, and those that use SlowFrames by the one below.
constexpr int kFramesPerSecond = 60;
// A slow machine's frames: several network ticks run in each.
constexpr int kSlowFramesPerSecond = 15;
// A frame of 1/15 s lets a minute of countdown pass in 900 steps instead of 3600. Limits in a test
// built on these options must use kSlowFramesPerSecond.
testkit::ClusterOptions SlowFrames() {
    testkit::ClusterOptions options;
    options.frame = 1.0f / kSlowFramesPerSecond;
    return options;
}

// A take-off cinematic that plays until the test lets it finish.
class HeldTakeoff : public engine::Behaviour, public IShipCinematicSequence {
    ENGINE_COMPONENT(HeldTakeoff)
public:
    // Set by the test inside the peer that owns the component. The routine looks at it each time
    // it is resumed, so the sequence ends at the first resume after the change.
    bool release = false;
    // Lets a test see that the launch cleaned up the sequence after it ended.
    bool cleanedUp = false;
    engine::Routine PerformSequence() override {
        while (!release) co_yield nullptr;
    }
    void Cleanup() override { cleanedUp = true; }
};

// A session of n peers that have all joined and know one another. The helpers take a peer index
// and run inside that peer through In, so each reads that peer's own copy of the match. Peer 0 is
// the host and master.
struct Lobby : session_test::Peers {
    // How often each peer's lobby has raised TakeYourSeats, indexed by peer.
    std::vector<int> seatCalls;

    // Returns once each peer has its local player and sees n registered players. The visibility is
    // set before the seat calls are counted, and both follow the wait because they need a running
    // lobby. The callbacks capture `this`, so a Lobby must not move afterwards.
    explicit Lobby(int n, bool isPublic = false, testkit::ClusterOptions options = {}) : Peers(n, std::move(options)), seatCalls(static_cast<size_t>(n), 0) {
        EXPECT_TRUE(HostAndJoin(n));
        EXPECT_TRUE(c.StepUntil(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (In(i, [&] { return !::Player::PlayerController::Local() || Registered(i) != n; })) return false;
                return true;
            },
            1200));
        if (isPublic) In(0, [] { GameSessionRunner::SetSessionVisibility(true); });
        for (int i = 0; i < n; ++i)
            In(i, [&] { Pregame(i)->TakeYourSeats.Add(engine::Unowned([this, i] { ++seatCalls[static_cast<size_t>(i)]; })); });
        c.Step(3);
    }

    GameStateMachine* Machine(int i) { return In(i, [] { return Orvane::Mission::MatchMachine(GameManager::Instance()); }); }
    PregameStateBehaviour* Pregame(int i) { return In(i, [&] { return Machine(i)->PregameState.Get(); }); }
    // Gives -1 while no state is active. In these tests 0 is the lobby, 1 is play and 3 is the
    // summary.
    int Active(int i) {
        return In(i, [&] {
            auto* s = Machine(i)->ActiveState();
            return s ? s->StateId() : -1;
        });
    }
    bool AllIn(int state) {
        for (int i = 0; i < c.Count(); ++i)
            if (Active(i) != state) return false;
        return true;
    }
    // Counts only entries that hold a player; empty references in the registry are skipped.
    int Registered(int i) {
        return In(i, [] {
            auto& players = Managers::PlayerRegistryManager::Instance()->Players;
            return static_cast<int>(std::count_if(players.begin(), players.end(), [](auto& r) { return r.Get() != nullptr; }));
        });
    }
    int ReadySeenBy(int i) {
        return In(i, [] { return PregameStateBehaviour::ReadyCount(); });
    }
    // The ready flags travel over the network, so peers can disagree for a while. Tests wait on
    // this instead of reading the count once.
    bool EveryPeerSeesReady(int count) {
        for (int i = 0; i < c.Count(); ++i)
            if (ReadySeenBy(i) != count) return false;
        return true;
    }
    PlayerRef Player(int i) {
        return In(i, [&] { return Net(i)->LocalPlayer(); });
    }
    // Looks the chair up in peer i's own list, so k must be below that list's size. The result is
    // null if the entry is some other kind of interactable.
    ReadyChair* Chair(int i, int k) {
        return In(i, [&] { return dynamic_cast<ReadyChair*>(Pregame(i)->readyChairs[static_cast<size_t>(k)].Get()); });
    }
    PlayerInteractController* Hands(int i) {
        return In(i, [] { return PlayerInteractController::Of(::Player::PlayerController::Local()); });
    }
    // Only starts the interaction. Whether the player got the chair shows later, through the ready
    // count or the chair's own state, so callers have to step before they check.
    void Sit(int i, int k) {
        In(i, [&] { Chair(i, k)->Interact(Hands(i)); });
    }
    template <class T>
    T* OnMap(int i, const char* object) {
        // Finds the object by name in peer i's scene. The result is null both when there is no
        // such object and when it lacks the component, so callers assert on it first.
        return In(i, [&] {
            auto* go = engine::GameObject::Find(object);
            return go ? go->GetComponent<T>() : nullptr;
        });
    }
    // Runs the condition inside each peer in turn and stops at the first one where it fails.
    bool Every(const std::function<bool(int)>& holds) {
        for (int i = 0; i < c.Count(); ++i)
            if (!In(i, [&] { return holds(i); })) return false;
        return true;
    }
};

TEST(MatchLobby, APrivateLobbyLaunchesWhenTheLastPlayerSitsAndNobodyStandsUpDuringTheTakeOff) {
    Lobby m(3);
    ASSERT_EQ(m.In(0, [&] { return m.Pregame(0)->readyChairs.size(); }), 4u) << "the map's four chairs";
    // Each peer gets its own held cinematic in place of the map's, which lets the test decide how
    // long the take-off lasts.
    std::vector<HeldTakeoff*> takeoff;
    for (int i = 0; i < 3; ++i)
        takeoff.push_back(m.In(i, [&] {
            auto* t = m.Pregame(i)->gameObject()->AddComponent<HeldTakeoff>();
            m.Pregame(i)->takeoffSequence = t;
            return t;
        }));

    EXPECT_TRUE(m.In(2, [&] { return m.Chair(2, 0)->IsGlowing(); })) << "a standing player is called to sit";
    m.Sit(0, 0);
    m.Sit(1, 1);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.EveryPeerSeesReady(2); }, 600));
    EXPECT_TRUE(m.In(2, [&] { return m.Chair(2, 1)->ShownSeatedPlayer() == m.Player(1); })) << "every peer shows the sitter";
    EXPECT_FALSE(m.In(0, [&] { return m.Chair(0, 0)->IsGlowing(); })) << "a seated player's chairs stop glowing";

    // Standing up before the take-off clears the ready flag; the chair refuses the same player
    // until its peer shows them standing.
    m.c.Step(kFramesPerSecond * 2);
    // Two of three players have been seated for two seconds, which must not be enough to leave the
    // lobby.
    EXPECT_TRUE(m.AllIn(0));
    EXPECT_FLOAT_EQ(m.In(0, [&] { return m.Pregame(0)->LaunchTime(); }), 60.0f) << "no countdown in a private lobby";
    ASSERT_TRUE(m.In(1, [&] { return m.Chair(1, 1)->IsExitable(); }));
    m.In(1, [&] { m.Chair(1, 1)->EndInteract(); });
    // Two separate things must arrive before the player sits down again: the lowered ready count
    // on the three peers, and the emptied chair on the player's own peer.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.EveryPeerSeesReady(1); }, 600));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return m.Chair(1, 1)->ShownSeatedPlayer().IsNone(); }); }, 600));
    m.Sit(1, 1);
    m.Sit(2, 2);

    // The last one sits: the session closes and every peer plays the take-off, seated for good.
    ASSERT_TRUE(m.c.StepUntil(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (!m.In(i, [&] { return m.Pregame(i)->IsPerformingTakeoffSequence(); })) return false;
            return true;
        },
        600));
    // The two flags are joined with or, so the expectation fails if the session is still open or
    // still listed.
    EXPECT_FALSE(m.In(0, [&] { return m.Net(0)->SessionInfo().IsOpen() || m.Net(0)->SessionInfo().IsVisible(); }));
    m.c.Step(kFramesPerSecond);
    EXPECT_TRUE(m.AllIn(0)) << "Play waits for the cinematic";
    // Player i sits in chair i, so one index serves for both. The chairs must hold their players
    // for as long as the cinematic runs.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.In(i, [&] { return m.Chair(i, i)->IsExitable(); })) << i;

    // Every peer waits for its own copy of the sequence, so each one has to be released.
    for (int i = 0; i < 3; ++i) m.In(i, [&] { takeoff[static_cast<size_t>(i)]->release = true; });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, 600));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m.In(i, [&] { return takeoff[static_cast<size_t>(i)]->cleanedUp; })) << i;
        EXPECT_TRUE(m.In(i, [&] { return m.Chair(i, i)->IsExitable(); })) << "in Play the chair lets go " << i;
        const auto* start = m.LastEvent(i, "mission.start");
        ASSERT_NE(start, nullptr) << i;
        // The whole property set is compared, so an extra or missing entry fails too. The party
        // size is sent as text, and each peer must report the same room code as the host.
        EXPECT_EQ(start->parameters, (Vellora::Telemetry::KeyProps{
                                         {"destination_id", "mission_moon"}, {"room_code", m.Code(0)}, {"party_size", "3"}}));
        EXPECT_NE(m.LastEvent(i, "party.start_mission_attempt"), nullptr) << i;
    }
}

// At fifteen frames a second: the run-out countdown holds until the launch, however many ticks a
// frame runs.
TEST(MatchLobby, APublicCountdownCallsTheCrewEveryTwentySecondsThenSeatsTheStandingOnesAndLaunches) {
    Lobby m(3, true, SlowFrames());
    // Only one player takes a seat, which leaves two for the countdown to seat by force.
    m.Sit(1, 0);
    // The launch time counts down and falls below zero when it has run out. Seventy seconds make
    // 1050 slow frames, enough for the full minute and some slack.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return m.Pregame(0)->LaunchTime() < 0; }); },
                              kSlowFramesPerSecond * 70));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, 600)) << "launched without a cinematic";
    EXPECT_TRUE(m.EveryPeerSeesReady(3));
    // The last free chairs of the list first, in registry order.
    EXPECT_EQ(m.In(1, [&] { return m.Chair(1, 3)->FocusPlayer.Get(); }), m.Player(0));
    // Seating runs from the end of the list: the first standing player gets chair 3, the next gets
    // chair 2. Player 1 has been in chair 0 from the start.
    EXPECT_EQ(m.In(1, [&] { return m.Chair(1, 2)->FocusPlayer.Get(); }), m.Player(2));
    // Four chairs and three players leave exactly this one empty.
    EXPECT_EQ(m.In(1, [&] { return m.Chair(1, 1)->FocusPlayer.Get(); }), PlayerRef::None());
    EXPECT_FALSE(m.In(0, [&] { return m.Net(0)->SessionInfo().IsOpen(); }));
    // At 60, 40 and 20 seconds left; none with less than five.
    EXPECT_EQ(m.seatCalls, (std::vector<int>{3, 3, 3}));
    // Two players stood for the whole minute without being sent away, because the shorter limit
    // applies only to a single player left standing.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.In(i, [&] { return m.Pregame(i)->InactivityKickTriggered(); })) << i;
}

TEST(MatchLobby, WithFewerFreeChairsThanStandingPlayersTheCountdownSeatsWhomItCanAndStillLaunches) {
    Lobby m(3, true, SlowFrames());
    // The master's seating knows one chair only.
    m.In(0, [&] { m.Pregame(0)->readyChairs.resize(1); });
    // Nobody sits down here, so the launch depends on the countdown alone. The limit is 1125 slow
    // frames, 15 seconds more than the countdown needs.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, kSlowFramesPerSecond * 75)) << "launched all the same";
    // Read through peer 1, whose chair list still has all its entries; only the master's was cut
    // to one.
    EXPECT_EQ(m.In(1, [&] { return m.Chair(1, 0)->FocusPlayer.Get(); }), m.Player(0)) << "the first standing player";
    // The launch does not wait for a full ready count: one seated player out of three is enough
    // once the countdown has run out.
    EXPECT_TRUE(m.EveryPeerSeesReady(1));
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "No free ready chair left for player"));
}

TEST(MatchLobby, TheOneStandingPlayerOfAPublicLobbyIsSentAwayAfterThirtySecondsWithoutInput) {
    Lobby m(3, true, SlowFrames());
    m.Sit(0, 0);
    m.Sit(1, 1);
    // The limit of 45 seconds lies well above the expected 30 and below the 60 of the countdown,
    // so a launch cannot be mistaken for the kick.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(2, [&] { return m.Pregame(2)->InactivityKickTriggered(); }); },
                              kSlowFramesPerSecond * 45));
    // The countdown started at 60, so about 30 seconds of idling leave about 30 on the master's
    // clock. The bounds allow for a few seconds of start-up and delay.
    float left = m.In(0, [&] { return m.Pregame(0)->LaunchTime(); });
    EXPECT_GT(left, 25.0f) << "after about 30 s, not the 120 s of a lobby where more stand";
    EXPECT_LT(left, 31.0f);
    // The two seated players are everyone now and launch.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Registered(0) == 2; }, 1200));
    // Asks peers 0 and 1 only. AllIn would also ask peer 2, which has left the session.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Active(0) == 1 && m.Active(1) == 1; }, 600));
    EXPECT_FALSE(m.In(0, [&] { return m.Pregame(0)->InactivityKickTriggered(); }));
}

// The lobby overlay on every peer: shown when the lobby begins, with the session's code, the
// mission and a ready count that follows the chairs; hidden once the take-off begins.
struct LobbyOverlay {
    Lobby& m;
    explicit LobbyOverlay(Lobby& lobby) : m(lobby) {}
    // The overlay is reached through its parent's transform, because the tests go on reading it
    // after it has been hidden. LobbyScreen itself must exist, as the result is not checked.
    engine::Transform* Root(int i) {
        return m.In(i, [&] { return engine::GameObject::Find("LobbyScreen")->transform()->Find("LobbyOverlay"); });
    }
    // Looks at the whole hierarchy, so the overlay also counts as hidden when one of its parents
    // is switched off.
    bool Shown(int i) {
        return m.In(i, [&] { return Root(i)->gameObject()->activeInHierarchy(); });
    }
    // The path starts at the overlay's root and may go through children, as in
    // "Countdown/CountdownText". It must lead to an object with a text component, since nothing
    // here checks for null.
    engine::ui::TextComponent* Text(int i, const char* path) {
        return m.In(i, [&] { return Root(i)->Find(path)->gameObject()->GetComponent<engine::ui::TextComponent>(); });
    }
    std::string Shows(int i, const char* path) {
        return m.In(i, [&] { return Text(i, path)->text(); });
    }
    PregameUIController* Controller(int i) {
        return m.In(i, [&] { return Root(i)->gameObject()->GetComponent<PregameUIController>(); });
    }
    // The ratio reads seated over registered players, such as "1/3". It must also be visible,
    // because a hidden overlay keeps its last text.
    bool EveryPeerShowsRatio(const std::string& ratio) {
        return m.Every([&](int i) { return Shown(i) && Shows(i, "ReadyRatio") == ratio; });
    }
};

TEST(MatchLobby, TheLobbyOverlayShowsTheCodeTheMissionAndTheReadyCountOnEveryPeerUntilTheTakeOff) {
    Lobby m(3);
    LobbyOverlay overlay(m);
    for (int i = 0; i < 3; ++i)
        m.In(i, [&] { m.Pregame(i)->takeoffSequence = m.Pregame(i)->gameObject()->AddComponent<HeldTakeoff>(); });

    // "0/3" on each peer shows that the overlay is up and has counted all three players before
    // anything else is read from it.
    ASSERT_TRUE(m.c.StepUntil([&] { return overlay.EveryPeerShowsRatio("0/3"); }, 600));
    const std::string code = m.Code(0);
    ASSERT_FALSE(code.empty());
    for (int i = 0; i < 3; ++i) {
        std::string shownCode = overlay.Shows(i, "RoomCode");
        // A code of seven or more characters is split after the fourth for reading: "ABCDEFG"
        // shows as "ABCD-EFG", while a six-character code stays whole.
        EXPECT_EQ(shownCode, code.size() >= 7 ? code.substr(0, 4) + "-" + code.substr(4) : code) << i;
        EXPECT_TRUE(m.In(i, [&] { return overlay.Root(i)->Find("RoomCodePrefix")->gameObject()->activeSelf(); }))
            << "a private lobby names its code " << i;
        EXPECT_EQ(overlay.Shows(i, "LobbyMissionName"), m.In(i, [&] { return m.Mission(i)->DisplayName(); })) << i;
        EXPECT_FALSE(m.In(i, [&] { return overlay.Root(i)->Find("Countdown")->gameObject()->activeSelf(); }))
            << "no launch timer in a private lobby " << i;
        EXPECT_TRUE(m.In(i, [&] { return overlay.Controller(i)->IsPulsing(); })) << "nobody is seated yet " << i;
    }

    m.Sit(1, 0);
    ASSERT_TRUE(m.c.StepUntil([&] { return overlay.EveryPeerShowsRatio("1/3"); }, 600)) << "a player sits";
    // Players take chairs out of order here; the count depends on how many sit, not on who sits
    // where.
    m.Sit(2, 1);
    ASSERT_TRUE(m.c.StepUntil([&] { return overlay.EveryPeerShowsRatio("2/3"); }, 600));
    // The count stays red while somebody is still missing, here at two of three.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.In(i, [&] { return overlay.Text(i, "ReadyRatio")->color(); }),
                  m.In(i, [&] { return overlay.Controller(i)->colorPlayerReadyCountRed; })) << i;

    // The last one sits: every peer counts everybody ready, the take-off begins and the overlay goes.
    m.Sit(0, 2);
    // The take-off has to be seen on every peer first, since it is what hides the overlay.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return m.Pregame(i)->IsPerformingTakeoffSequence(); }); }, 600));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return !overlay.Shown(i); }); }, 600));
    // The master launched on seeing everybody ready, so its overlay counted them all; another
    // peer may take off before the last flag reaches it.
    EXPECT_EQ(overlay.Shows(0, "ReadyRatio"), "3/3");
    // With everybody seated the colour changes from red to black. Text and colour are read from
    // the overlay after it was hidden, which leaves both in place.
    EXPECT_EQ(m.In(0, [&] { return overlay.Text(0, "ReadyRatio")->color(); }),
              m.In(0, [&] { return overlay.Controller(0)->colorPlayerReadyCountBlack; }));
    EXPECT_FALSE(m.In(0, [&] { return overlay.Controller(0)->IsPulsing(); }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.In(i, [&] { return overlay.Root(i)->Find("CopyCode")->gameObject()->activeSelf(); }))
            << "the take-off hides the copy button " << i;
    }
    // The held cinematics are not released in this test, so the peers must still be in the lobby
    // state.
    EXPECT_TRUE(m.AllIn(0));
}

TEST(MatchLobby, APublicLobbysOverlayShowsTheLabelAndTheLaunchTimer) {
    Lobby m(2, true);
    LobbyOverlay overlay(m);
    ASSERT_TRUE(m.c.StepUntil([&] { return overlay.EveryPeerShowsRatio("0/2"); }, 600));
    ASSERT_TRUE(m.c.StepUntil(
        [&] {
            // The timer object appears only in a public lobby, so this waits until both peers know
            // that the session is public.
            return m.Every([&](int i) { return overlay.Root(i)->Find("Countdown")->gameObject()->activeSelf(); });
        },
        600));
    for (int i = 0; i < 2; ++i) {
        // The expected label is translated on the same peer that shows it, so the check does not
        // depend on the wording of a language.
        EXPECT_EQ(overlay.Shows(i, "RoomCode"),
                  m.In(i, [] { return KestrumGames::Localization::LocalizationUtilities::Translate("multiplayer_roomcode_publiclobby"); }))
            << "the public label, not the code " << i;
        EXPECT_FALSE(m.In(i, [&] { return overlay.Root(i)->Find("RoomCodePrefix")->gameObject()->activeSelf(); })) << i;
    }
    // The countdown runs: a second later the timer shows less than the full minute.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return overlay.Shows(i, "Countdown/CountdownText") == "0:58"; }); },
                              kFramesPerSecond * 5));
}

// ---- the lull console

struct LullMission : Lobby {
    // Each peer's copy of the one console; the index is the peer, matching the two peers of this
    // lobby.
    InteractableMissionLullComponent* console[2] = {};
    // How often each peer has been told of a success or a failure, whoever used the console.
    int succeeded[2] = {}, failed[2] = {};

    LullMission() : Lobby(2) {
        for (int i = 0; i < 2; ++i)
            In(i, [&] {
                console[i] = dynamic_cast<InteractableMissionLullComponent*>(IMissionLullConsole::Current());
                // A fatal assertion leaves only this lambda, not the constructor. It still keeps
                // the two lines below from using a null console.
                ASSERT_NE(console[i], nullptr);
                console[i]->onInteractionSucceeded.AddListener(engine::Unowned([this, i] { ++succeeded[i]; }));
                console[i]->onInteractionFailed.AddListener(engine::Unowned([this, i] { ++failed[i]; }));
            });
    }
    PlayStateBehaviour* Play(int i) { return In(i, [&] { return Machine(i)->PlayState.Get(); }); }
    // Reads the master's copy, which is the first to know whether a lull was granted.
    bool Lull() { return In(0, [&] { return Play(0)->LullEnabled.Get(); }); }
    // True only if both peers agree on the value. While they differ it is false for either
    // argument, so asking for `false` is not the same as negating the question for `true`.
    bool AvailableEverywhere(bool value) {
        for (int i = 0; i < 2; ++i)
            if (In(i, [&] { return console[i]->IsAvailable.Get(); }) != value) return false;
        return true;
    }
    void Use(int i) {
        In(i, [&] { console[i]->Interact(Hands(i)); });
    }
};

TEST(MatchLull, TheConsoleGrantsOneLullPerMissionInPlayToItsUserOnly) {
    LullMission m;
    m.c.Step(10);
    EXPECT_TRUE(m.AvailableEverywhere(false)) << "not in the lobby";
    m.Use(0);
    // A refused use is announced to both peers, so the counter of the one that did nothing rises
    // as well.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.failed[0] == 1 && m.failed[1] == 1; }, 600));
    EXPECT_FALSE(m.Lull());

    m.Sit(0, 0);
    m.Sit(1, 1);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, 1200));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AvailableEverywhere(true); }, 600)) << "available once play begins";

    // Asking for a lull without holding the console, or naming somebody else, is refused.
    PlayerRef client = m.Player(1), master = m.Player(0);
    // Both requests come from peer 1. The first names the master as the user; the second names the
    // caller itself, who is not holding the console.
    m.In(1, [&] { m.Play(1)->RPC_RequestLullPhase(master, 5); });
    m.In(1, [&] { m.Play(1)->RPC_RequestLullPhase(client, 5); });
    m.c.Step(5);
    EXPECT_FALSE(m.Lull());
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "RPC_RequestLullPhase refused from player"));

    // A client's use: the lull runs fifteen seconds, the console is spent everywhere, and each
    // peer plays the success once.
    m.In(1, [&] { m.Chair(1, 1)->EndInteract(); });
    // The player has just left the chair and needs a few frames to be free before using the
    // console.
    m.c.Step(5);
    m.Use(1);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Lull(); }, 600));
    // The grant and this reading are a few ticks apart, so the remaining time is compared with a
    // tolerance of 0.2 seconds.
    float now = m.In(0, [&] { return m.Net(0)->SimulationTime(); });
    EXPECT_NEAR(m.In(0, [&] { return m.Play(0)->LullExpireSimulationTime.Get(); }) - now, 15.0f, 0.2f);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AvailableEverywhere(false) && m.succeeded[0] == 1; }, 600));
    // Leaves ten more frames for a second success notice to arrive; checking at once would miss
    // it.
    m.c.Step(10);
    EXPECT_EQ(m.succeeded[0], 1);
    EXPECT_EQ(m.succeeded[1], 1) << "the initiator plays it once, not again from its own notice";

    // Nobody makes it available again, and a second use fails.
    m.In(0, [&] { m.console[0]->RPC_ForceAvailabilityState(true); });
    // The master and the client both try, so being the master does not bring a spent console back.
    m.In(1, [&] { m.console[1]->RPC_ForceAvailabilityState(true); });
    m.c.Step(10);
    EXPECT_TRUE(m.AvailableEverywhere(false));
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "RPC_ForceAvailabilityState(true) refused"));
    // Player 0 has been seated since the launch and has to get up before using the console.
    m.In(0, [&] { m.Chair(0, 0)->EndInteract(); });
    m.c.Step(5);
    m.Use(0);
    // Two is the failure from the lobby plus this one, on each peer.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.failed[0] == 2 && m.failed[1] == 2; }, 600));
}

TEST(MatchCinematics, TheMapsTakeOffTimelineHoldsTheLaunchOnEveryPeerUntilItEnds) {
    Lobby m(3);
    std::vector<TimelineSequence*> takeoff;
    for (int i = 0; i < 3; ++i) {
        takeoff.push_back(m.OnMap<TimelineSequence>(i, "TakeOffCinematic"));
        ASSERT_NE(takeoff.back(), nullptr) << i;
        // The component found by name must be the one the lobby will play; otherwise the checks
        // below would watch the wrong timeline.
        ASSERT_EQ(m.In(i, [&] { return m.Pregame(i)->takeoffSequence.Get(); }), takeoff.back()) << i;
    }
    auto director = [&](int i) { return takeoff[static_cast<size_t>(i)]->timelineDirector.Get(); };
    // The parent of the timeline's objects is active only while the sequence plays, so it tells
    // whether the set is on show.
    auto setShown = [&](int i) { return takeoff[static_cast<size_t>(i)]->timelineObjectParent.Get()->activeSelf(); };
    EXPECT_TRUE(m.Every([&](int i) { return !setShown(i) && !director(i)->isPlaying(); })) << "idle in the lobby";

    for (int i = 0; i < 3; ++i) m.Sit(i, i);
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return m.Pregame(i)->IsPerformingTakeoffSequence(); }); }, 600));
    m.c.Step(kFramesPerSecond);
    EXPECT_TRUE(m.AllIn(0)) << "Play waits for the timeline";
    EXPECT_TRUE(m.Every([&](int i) { return setShown(i) && director(i)->isPlaying(); }));
    // Every peer's timeline moves its own ape.
    EXPECT_TRUE(m.Every([&](int i) {
        // The track's binding is compared with the animator of this peer's local player. The cast
        // to Object gives both sides the same base type, and the null checks make a missing track
        // or player fail the condition instead of crashing.
        engine::render::PlayableDirector* d = director(i);
        const engine::render::TrackAsset* track = d->playableAsset->FindTrack("MonkeyAnim");
        auto* bridge = ::Player::PlayerController::Local()->AnimatorController();
        return track && bridge && bridge->AnimatorComponent() &&
               d->GetGenericBinding(track) == static_cast<engine::Object*>(bridge->AnimatorComponent());
    }));

    // Nothing releases the timeline by hand: play must begin because it ended by itself, within
    // 1200 frames.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, kFramesPerSecond * 20)) << "the timeline ends and the launch goes on";
    EXPECT_TRUE(m.Every([&](int i) { return !setShown(i) && !director(i)->isPlaying(); })) << "cleaned up on every peer";
}

TEST(MatchCinematics, TheLandingCountdownRunsOnEveryPeerAndTheWinReachesTheSummaryAtRest) {
    Lobby m(3);
    std::vector<LandingCountdownSceneController*> countdown;
    for (int i = 0; i < 3; ++i) {
        countdown.push_back(m.OnMap<LandingCountdownSceneController>(i, "LandingCountdown"));
        ASSERT_NE(countdown.back(), nullptr) << i;
    }
    auto at = [&](int i) { return countdown[static_cast<size_t>(i)]; };
    // The master goes straight to play without seating anybody, since only the landing matters
    // here. The short landing is set first so that it is in place before play begins.
    m.In(0, [&] {
        GameSessionRunner::Instance()->DebugFastWin = true; // a landing of 3 s
        m.Machine(0)->Server_SetState<PlayStateBehaviour>();
    });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, 600));
    EXPECT_TRUE(m.Every([&](int i) { return !at(i)->IsCountdownActive(); }));

    // One huge move brings the ship to its destination, so the landing begins without flying the
    // whole way.
    m.In(0, [&] { IMissionShip::Current()->MoveShip(1e9f); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return at(i)->IsCountdownActive(); }); }, 600))
        << "the landing starts the countdown on every peer";
    // A peer may hear of the landing a little late, so it can have less than the full three
    // seconds left, but more than one.
    EXPECT_TRUE(m.Every([&](int i) { return at(i)->GetRemainingTime() <= 3.0f && at(i)->GetRemainingTime() > 1.0f; }))
        << "it runs for what is left of the landing timer";
    // About a third of a three-second landing has passed by now. The thresholds lie well below
    // that so that a peer that started late still meets them.
    m.c.Step(kFramesPerSecond);
    EXPECT_TRUE(m.Every([&](int i) {
        return at(i)->GetNormalizedProgress() > 0.2f && at(i)->GetDynamicForceValue().x > 0.5f &&
               at(i)->gravityManipulator.Get()->gravityMultiplier > 1.2f;
    })) << "a second in, the push and the gravity have risen";

    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(3); }, kFramesPerSecond * 20)) << "the win reaches the summary";
    EXPECT_TRUE(m.In(0, [&] { return m.Machine(0)->IsCrewWin(); }));
    // The push must be exactly zero and the gravity factor exactly 1, because a leftover of either
    // would carry on into the summary.
    EXPECT_TRUE(m.Every([&](int i) {
        return !at(i)->IsCountdownActive() && at(i)->GetDynamicForceValue() == engine::Vector3{0, 0, 0} &&
               at(i)->gravityManipulator.Get()->gravityMultiplier == 1.0f;
    })) << "every peer's countdown is back at rest";
}

TEST(MissionConsoles, OnlyTheMasterOpensTheSettingsInTheLobbyAndEveryScreenShowsItsChoice) {
    Lobby m(2);
    auto* console0 = m.OnMap<InteractableSettingsMenuComponent>(0, "SettingsConsole");
    auto* console1 = m.OnMap<InteractableSettingsMenuComponent>(1, "SettingsConsole");
    ASSERT_NE(console0, nullptr);
    ASSERT_NE(console1, nullptr);
    // CanInteract needs somewhere to put its reason for refusing; this test checks only the yes or
    // no.
    InteractFailureType why{};
    EXPECT_TRUE(m.In(0, [&] { return console0->CanInteract(m.Hands(0), why); })) << "the master client in the lobby";
    EXPECT_FALSE(m.In(1, [&] { return console1->CanInteract(m.Hands(1), why); })) << "not another peer";

    // Returns the shown index and the label together, both read from peer i's own screen.
    auto shown = [&](int i) {
        return m.In(i, [&] {
            auto* screen = m.OnMap<MissionSelectConsoleScreenController>(i, "MissionScreen");
            return std::make_pair(screen->ShownMissionIndex(), screen->missionNameLabel.Get()->text());
        });
    };
    auto picture = [&](int i) {
        return m.In(i, [&] { return m.OnMap<MissionSelectConsoleScreenController>(i, "MissionScreen")->missionIconImage.Get()->sprite(); });
    };
    MissionSettingsSO* mars = m.Mission(0, "missions/Mars.mission.json");
    const std::string marsName = m.In(0, [&] { return mars->DisplayName(); });
    // Makes sure the client's screen does not show Mars already, otherwise the wait below would
    // prove nothing.
    ASSERT_NE(shown(1).second, marsName);
    m.In(0, [&] { m.Manager(0)->SetNetworkedMissionSettingsImmediately(mars); });
    // The screen's index counts from one, so 2 is Mars, the same number as kMars further down.
    ASSERT_TRUE(m.c.StepUntil([&] { return shown(0).first == 2 && shown(1).first == 2; }, 600))
        << "the master's choice reaches every peer's screen";
    EXPECT_EQ(shown(0).second, marsName);
    EXPECT_EQ(shown(1).second, marsName);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(picture(i), nullptr) << i;
        // Each peer's picture is compared with the mission asset loaded by that same peer.
        EXPECT_EQ(picture(i), m.In(i, [&] { return m.Mission(i, "missions/Mars.mission.json")->DestinationImage; }))
            << "the destination's picture " << i;
    }

    m.In(0, [&] { m.Machine(0)->Server_SetState<PlayStateBehaviour>(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.AllIn(1); }, 600));
    // The same console and player were accepted in the lobby, so the changed state is what refuses
    // them now.
    EXPECT_FALSE(m.In(0, [&] { return console0->CanInteract(m.Hands(0), why); })) << "no settings once the mission runs";
}


// ---- the settings console's screen

struct SettingsScreen : Lobby {
    SettingsScreen() : Lobby(2) {}
    InteractableSettingsMenuComponent* Console(int i) { return OnMap<InteractableSettingsMenuComponent>(i, "SettingsConsole"); }
    Orvane::UICommon::ViewUIReferenceAsset* View(int i) { return In(i, [&] { return Console(i)->View.Get(); }); }
    // Each peer has its copy of the screen; only the master client's opens.
    Orvane::UI::DifficultySelectUIController* Screen(int i) {
        // Searches below LobbyScreen with inactive children included, because the tests also use
        // screens that have not been opened.
        return In(i, [&] {
            return engine::GameObject::Find("LobbyScreen")->GetComponentInChildren<Orvane::UI::DifficultySelectUIController>(true);
        });
    }
    // Already true while the view is still opening, so Open can return before the view has fully
    // appeared.
    bool Showing(int i) {
        return In(i, [&] { return View(i)->IsShowingOrShown(); });
    }
    // The replicated choice counts from one, unlike the screen's own index, which counts from
    // zero.
    std::uint16_t CrewMission(int i) {
        return In(i, [&] { return Manager(i)->OneBasedMissionSettingsIndex.Get(); });
    }
    bool EveryPeerFlies(std::uint16_t oneBasedIndex) {
        return Every([&](int i) { return CrewMission(i) == oneBasedIndex; });
    }
    // Uses the console as the master's player would and waits for the view. A failed assertion
    // only returns from Open, so the calling test goes on with the failure recorded.
    void Open() {
        In(0, [&] { Console(0)->Interact(Hands(0)); });
        ASSERT_TRUE(c.StepUntil([&] { return Showing(0); }, 600));
    }
};

// One-based values as the crew receives them. The screen's presets run from 0 to 5, so Mars is 1
// there and 2 here, and the custom mission comes after the six presets.
constexpr std::uint16_t kMoon = 1, kMars = 2, kCustom = 7;

TEST(MissionConsoles, TheMastersSettingsScreenPicksTheCrewsMissionAndALockedOneFallsBackWhenItCloses) {
    SettingsScreen m;
    ASSERT_TRUE(m.EveryPeerFlies(kMoon));
    m.Open();
    EXPECT_FALSE(m.Showing(1)) << "nobody else's screen opens";

    // The next preset, Mars, reaches every peer, though research has not unlocked it yet.
    m.In(0, [&] { m.Screen(0)->AdjustDifficulty(1); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.EveryPeerFlies(kMars); }, 600));
    // The preference stores the screen's zero-based index, hence 1 for Mars. The default of -1
    // would show that nothing was written.
    EXPECT_EQ(m.In(0, [] { return engine::PlayerPrefs::GetInt("DifficultyIndex", -1); }), 1);
    EXPECT_EQ(m.In(0, [&] { return m.Screen(0)->difficultyLabel->text(); }),
              m.In(0, [&] { return m.Mission(0, "missions/Mars.mission.json")->DisplayName(); }));
    auto notice = [&] {
        return m.In(0, [&] { return m.Screen(0)->gameObject()->transform()->Find("RequiredResearch")->gameObject()->activeSelf(); });
    };
    EXPECT_TRUE(notice()) << "Mars needs research first";
    m.In(0, [&] { m.Screen(0)->AdjustDifficulty(-1); });
    // The notice gets one frame to follow the new selection.
    m.c.Step();
    EXPECT_FALSE(notice());
    // The selection stands at 0, so one more step down wraps round to 5, the last preset.
    m.In(0, [&] { m.Screen(0)->AdjustDifficulty(-1); });
    EXPECT_EQ(m.In(0, [&] { return m.Screen(0)->SelectedDifficultyIndex(); }), 5) << "below the first, the last";
    m.In(0, [&] { m.Screen(0)->AdjustDifficulty(1); });
    EXPECT_EQ(m.In(0, [&] { return m.Screen(0)->SelectedDifficultyIndex(); }), 0) << "past the last, the first";
    // Goes back to locked Mars, so that closing the screen has something to fall back from.
    m.In(0, [&] { m.Screen(0)->AdjustDifficulty(1); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.EveryPeerFlies(kMars); }, 600));

    // Closing the screen with its button: the locked preset falls back to the first, the use ends.
    m.In(0, [&] {
        // Invoking the click event runs the button's own handlers, which is the path a player's
        // click would take.
        auto* confirm = m.Screen(0)->buttonHostMission.Get();
        confirm->onClick.Invoke();
    });
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Showing(0) && m.EveryPeerFlies(kMoon); }, 600));
    // The console has to be released as well, apart from the view being hidden, or the master's
    // player would stay tied to it.
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return !m.Console(0)->IsInteracting(); }); }, 600));
    EXPECT_EQ(m.In(0, [&] { return m.Screen(0)->SelectedDifficultyIndex(); }), 0);
    // Selection and preference differ on purpose here: the screen now stands at 0 while the saved
    // index is still 1.
    EXPECT_EQ(m.In(0, [] { return engine::PlayerPrefs::GetInt("DifficultyIndex", -1); }), 1)
        << "the fallback leaves the stored choice";
}

TEST(MissionConsoles, ACustomisedMissionReachesTheCrewWithItsOptionsAndOutlivesTheScreen) {
    SettingsScreen m;
    m.Open();
    auto* screen = m.Screen(0);
    m.In(0, [&] {
        // Customising is switched on before the options are adjusted, so the changes belong to the
        // custom mission and not to a preset.
        screen->EnableCustomization();
        screen->AdjustTaskCount(1);      // Moon's normal count, one up
        screen->AdjustUrgentTaskInterval(-1);
        screen->AdjustUrgentTaskInterval(-1); // 1 -> 0 -> the last of three
        // Comes after the adjustments, so that the settings handed to the crew contain them all.
        screen->ChangeMatchSettings();
    });
    EXPECT_EQ(m.In(0, [&] { return screen->difficultyLabel->text(); }),
              m.In(0, [&] { return m.Mission(0, "missions/Custom.mission.json")->DisplayName(); }));
    // The task count went from 1 to 2, and the label must be the translated name of that third
    // choice.
    EXPECT_EQ(m.In(0, [&] { return screen->taskCountLabel->text(); }),
              m.In(0, [] { return KestrumGames::Localization::LocalizationUtilities::Translate("option_many"); }));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.EveryPeerFlies(kCustom); }, 600));
    for (int i = 0; i < 2; ++i) {
        // Read on each peer from the replicated data, so this covers what the client received as
        // well as what the master chose.
        Orvane::Session::MissionSettingsData options = m.In(i, [&] { return m.Manager(i)->NetworkedMissionSettingsData.Get(); });
        EXPECT_EQ(options.TaskCount, 2) << i;
        EXPECT_EQ(options.UrgentTaskInterval, 2) << i;
    }
    // The preferences keep the same indices as the network data, so the custom choices can be
    // loaded again later.
    EXPECT_EQ(m.In(0, [] { return engine::PlayerPrefs::GetInt("TaskCountIndex", -1); }), 2);
    EXPECT_EQ(m.In(0, [] { return engine::PlayerPrefs::GetInt("UrgentTaskIntervalIndex", -1); }), 2);

    // Hides the view directly, without the confirm button, so this way of closing must keep the
    // mission too.
    m.In(0, [&] { m.View(0)->Hide(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return !m.Showing(0); }, 600));
    // Ten further frames give a late fallback the chance to show itself before the mission is
    // checked.
    m.c.Step(10);
    EXPECT_TRUE(m.EveryPeerFlies(kCustom)) << "closing the screen keeps the customised mission";
    EXPECT_EQ(m.In(1, [&] { return m.Manager(1)->NetworkedMissionSettingsData.Get().TaskCount; }), 2);
}

TEST(MissionConsoles, OnlyTheMastersScreenChangesTheMissionOrTheLobbysVisibility) {
    SettingsScreen m;
    // A client's own copy of the screen, driven directly: it writes nothing the crew sees.
    m.In(1, [&] {
        auto* copy = m.Screen(1);
        copy->AdjustDifficulty(1);
        copy->ChangeMatchSettings();
        copy->SetSessionPublicConfirmed();
    });
    // Nothing is expected to happen, so there is no condition to wait for; thirty frames give a
    // wrongly accepted change time to spread.
    m.c.Step(30);
    EXPECT_TRUE(m.EveryPeerFlies(kMoon));
    // The client must not run ahead on its own either: its view of the mission still has to be the
    // one the session began with.
    EXPECT_EQ(m.In(1, [&] { return m.Manager(1)->GetMissionSettings()->RawSettings(); }), m.Mission(1))
        << "not even the client's own view of the mission";
    EXPECT_FALSE(m.In(0, [&] { return m.Net(0)->SessionInfo().IsVisible(); }));
    EXPECT_TRUE(m.c.log.Contains(LogType::Warning, "Only the game manager's authority changes the crew's mission"));

    // The master turns the lobby public, after a confirmation, and back.
    m.Open();
    auto visibility = [&] { return m.In(0, [&] { return m.Screen(0)->VisibilityContainer.Get(); }); };
    // The name is turned into a string before the comparison, because comparing two character
    // pointers would compare addresses. Anything other than "public" means the private button.
    auto interactable = [&](const char* which) {
        return m.In(0, [&] {
            auto* s = m.Screen(0);
            return (std::string(which) == "public" ? s->button_public : s->button_private)->interactable();
        });
    };
    // The visibility buttons are shown only for a room code of six characters. The expectation is
    // taken from the actual code, so the test holds for other lengths too.
    const bool roomCodeLength = m.Code(0).size() == 6;
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return visibility()->activeSelf() == roomCodeLength; }); }, 60));
    // The session is private at this point, so only the button that would change that can be
    // pressed.
    EXPECT_TRUE(interactable("public"));
    EXPECT_FALSE(interactable("private"));
    m.In(0, [&] { m.Screen(0)->SetSessionPublic(); });
    // The request must open exactly one popup on the master and leave the session as it is until
    // that is answered.
    ASSERT_EQ(m.popups[0].size(), 1u);
    EXPECT_EQ(m.popups[0][0].title,
              m.In(0, [] { return KestrumGames::Localization::LocalizationUtilities::Translate("multiplayer_popup_turnpublic_title"); }));
    m.c.Step(10);
    EXPECT_FALSE(m.In(0, [&] { return m.Net(0)->SessionInfo().IsVisible(); })) << "not before the confirmation";
    // Runs the popup's own callback, as pressing its confirm button would.
    m.In(0, [&] { m.popups[0][0].onConfirm(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return m.Net(i)->SessionInfo().IsVisible(); }); }, 600));
    ASSERT_TRUE(m.c.StepUntil([&] { return interactable("private") && !interactable("public"); }, 60));
    // Going back to private takes effect without a popup, so there is nothing to confirm here.
    m.In(0, [&] { m.Screen(0)->SetSessionPrivate(); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Every([&](int i) { return !m.Net(i)->SessionInfo().IsVisible(); }); }, 600));
}

TEST(MissionSettingsScreen, WrapIndexAndStoredChoicesStayInsideTheirLists) {
    struct Case {
        int current, delta, length, expected;
    };
    // Leaving the list lands on the opposite end and carries no remainder over: 0 - 1 in a list of
    // 3 gives 2, while 0 + 5 gives 0 and not 2. An empty list has no valid index and gives 255.
    for (const Case& k : {Case{0, -1, 3, 2}, Case{2, 1, 3, 0}, Case{1, 1, 3, 2}, Case{1, -1, 3, 0}, Case{0, 5, 3, 0},
                          Case{0, -1, 0, 255}})
        EXPECT_EQ(Orvane::UI::DifficultySelectUIController::WrapIndex(k.current, k.delta, k.length), k.expected)
            << k.current << " " << k.delta << " " << k.length;

    SettingsScreen m;
    // Stored values outside the six presets are clamped, not wrapped: 9 becomes 5 and -2 becomes
    // 0, while 3 is kept.
    for (const auto& [stored, loaded] : std::vector<std::pair<int, int>>{{9, 5}, {-2, 0}, {3, 3}}) {
        // The binding is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        m.In(0, [&, stored = stored] {
            engine::PlayerPrefs::SetInt("DifficultyIndex", stored);
            m.Screen(0)->LoadPreferences();
        });
        EXPECT_EQ(m.In(0, [&] { return m.Screen(0)->SelectedDifficultyIndex(); }), loaded) << stored;
    }
}

} // namespace
