// The HUD of the shipped map in a launched mission: the ship panel bound to the real ship,
// and help requests on three peers through the real RPCs (a request in another's name is
// refused), with their markers and log lines on every peer.
#include "engine/core/GameObject.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/ActionLogUIController.h"
#include "game/hud/HelpRequests.h"
#include "game/hud/LandingUIController.h"
#include "game/hud/NotificationUIController.h"
#include "game/hud/ShipStatusUIController.h"
#include "game/ui/HudPips.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/ship/ShipSystem.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvane::Hud::ActionLogUIController;
using Orvane::Hud::HelpRequestComponent;
using Orvane::Hud::HelpRequestManager;
using Orvane::Hud::ShipStatusUIController;
using Orvane::Ship::ShipSystem;

// Launches a mission with `n` peers for the tests below: it hosts and joins, waits until the host
// counts them all as active players, then sets the play state on the host. The tests act inside
// one peer's world through `In(i, ...)`, step the frames, and read the HUD on the peer in
// question. gtest's ASSERT macros can't be used in a constructor, so a wait that runs out is
// recorded as a failure and the test body still runs.
struct Mission : session_test::Peers {
    explicit Mission(int n) : Peers(n) {
        EXPECT_TRUE(HostAndJoin(n));
        // Joining takes frames, so the host's player list is polled before the mission is
        // launched.
        EXPECT_TRUE(c.StepUntil([&] { return In(0, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) == size_t(n); }, 600));
        In(0, [&] { Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
        EXPECT_TRUE(c.StepUntil([&] { return AllIn(1); }, 600));
        c.Step(5);
    }
    template <class T>
    T* Find(int i) {
        // The search runs with peer i's world current and so returns that peer's own object; null
        // means it found none.
        return In(i, [] { return engine::FindObjectOfType<T>(true); });
    }
    std::vector<std::string> LogTexts(int i) {
        // The texts are copied out as strings, so callers can compare them outside the peer's
        // world. No log gives an empty list and an entry whose controller is gone is skipped,
        // which lets a test poll this before the HUD is ready.
        return In(i, [&] {
            std::vector<std::string> texts;
            if (auto* log = ActionLogUIController::Instance())
                for (const auto& e : log->activeEntries)
                    if (auto* c = e.controller.Get()) texts.push_back(c->textComponent->text());
            return texts;
        });
    }
    int Markers(int i) {
        // Counts the copies in peer i's world, so a marker spawned on the host shows up here only
        // once it has reached that peer.
        return In(i, [] { return int(engine::FindObjectsOfType<HelpRequestComponent>().size()); });
    }
};

// The ship is changed on peer 0 and the panel is read on peer 1, so the values have to cross the
// network first. That is why most changes are followed by a bounded wait and not by an immediate
// check.
TEST(HudMission, TheShipPanelFollowsTheRealShipsHullClockAndTravelOnAClient) {
    Mission m(2);
    ShipStatusUIController* panel = m.Find<ShipStatusUIController>(1);
    ASSERT_NE(panel, nullptr) << "the map's HUD has the ship panel";
    std::vector<std::string> events;
    m.In(1, [&] {
        // The cooldowns count from the world's start; none here, so the first hit may count.
        panel->largeDamageEventCooldown = 0;
        panel->onStartTakingDamage.AddListener(engine::Unowned([&] { events.push_back("start"); }));
        panel->onStopTakingDamage.AddListener(engine::Unowned([&] { events.push_back("stop"); }));
        panel->onShipIntegrityBelowUrgentThreshold.AddListener(engine::Unowned([&] { events.push_back("urgent"); }));
        panel->onShipIntegrityFine.AddListener(engine::Unowned([&] { events.push_back("fine"); }));
        panel->onLargeShipDamage.AddListener(engine::Unowned([&] { events.push_back("large"); }));
    });
    auto integrity = [&] { return m.In(1, [&] { return panel->shipIntegrityText->text(); }); };
    ASSERT_TRUE(m.c.StepUntil([&] { return integrity() == "100.0%"; }, 300));
    EXPECT_EQ(m.In(1, [&] { return panel->destinationText->text(); }), "Moon");
    // 20 frames are more than the 15 unchanged ones after which the panel reports that damage has
    // stopped. The full list is compared, so a "fine" event at full health would fail here too.
    m.c.Step(20);
    EXPECT_EQ(events, std::vector<std::string>{"stop"}) << "quiet after 15 unchanged frames";

    // Damage is taken as a share of the starting health, so the test doesn't depend on the ship's
    // configured size: losing 95% leaves 5%, shown with a leading zero as "05.0%".
    const float start = m.In(0, [] { return float(ShipSystem::Instance()->ShipHealth.Get()); });
    m.In(0, [&] { ShipSystem::Instance()->DamageShip(start * 0.95f); });
    ASSERT_TRUE(m.c.StepUntil([&] { return integrity() == "05.0%"; }, 300));
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "start", "urgent", "large"}))
        << "from above the bad threshold straight below the urgent one: the urgent event only";
    // The fill shows the part that is lost, not the part that is left: 5% integrity gives 0.95.
    EXPECT_NEAR(m.In(1, [&] { return panel->shipIntegrityFill->fillAmount(); }), 0.95f, 1e-3f);
    // Repairing by the full starting health on top of the remaining 5% overshoots, and the readout
    // must still stop at 100.0%.
    m.In(0, [&] { ShipSystem::Instance()->RepairShip(start); });
    ASSERT_TRUE(m.c.StepUntil([&] { return integrity() == "100.0%"; }, 300));
    // Just the latest event is compared here, because the recovery may add other events before it.
    EXPECT_EQ(events.back(), "fine");

    // The clock and the travel line follow the mission.
    m.c.Step(120);
    EXPECT_NE(m.In(1, [&] { return panel->misionTimeText->text(); }), "00:00");
    m.In(0, [&] { ShipSystem::Instance()->MoveShip(3000); });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(1, [&] { return panel->travelLineFillImage->fillAmount(); }) > 0.4f; }, 300));
    // The clock drops fractions and has no hours: 3599.9 s is 59 minutes and 59 whole seconds, and
    // 3600 s wraps back to "00:00".
    EXPECT_EQ(ShipStatusUIController::MissionClockText(3599.9f), "59:59");
    EXPECT_EQ(ShipStatusUIController::MissionClockText(3600), "00:00");
    EXPECT_EQ(ShipStatusUIController::IntegrityText(62.5f), "62.5%");
}

// A request goes from a peer to the host by RPC, the host accepts or refuses it, and an accepted
// one spawns a marker that feeds the room's pips and the log on all three peers. The order of the
// requests matters: the refused one comes first, so that its effects would show in the counts and
// cooldowns checked next.
TEST(HudMission, AHelpRequestIsMadeInTheSendersOwnNameRateLimitedAndShownOnEveryPeer) {
    Mission m(3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(m.Find<HelpRequestManager>(i), nullptr) << "the map has the help requests";
    const auto player = [&](int i) { return m.In(i, [&] { return m.Net(i)->LocalPlayer(); }); };
    // Each asks from the room they stand in, as the emote wheel does.
    const auto ask = [&](int from, engine::net::PlayerRef who) {
        // `from` is the peer that sends the call and `who` the player it claims to be; they differ
        // only in the refused case. The room is sent as its index in the task manifest, taken from
        // the marker prefab.
        m.In(from, [&] {
            auto* manifest = HelpRequestManager::Instance()->helpRequestPrefab->GetComponent<HelpRequestComponent>()->taskManifestSo.Get();
            HelpRequestManager::Instance()->Rpc_NotifyPlayerHasRequestedHelp(
                who, manifest->GetRoomIndex(PlayerSystem::localPlayerCurrentRoom()));
        });
    };
    // The help pips a peer shows, by the names on them.
    const auto helpPips = [&](int i) {
        // The displayed elements also hold other kinds of pip, so the cast picks out the help
        // pips. A pip without a label yields "?", which makes a failed comparison readable.
        return m.In(i, [] {
            std::vector<std::string> names;
            if (auto* pips = Orvane::UI::HudPipManager::Instance())
                for (const auto& shown : pips->displayedHudElements)
                    if (auto* help = dynamic_cast<Orvane::UI::HelpHudPipUiElement*>(shown.Get()))
                        names.push_back(help->playerNameLabel ? help->playerNameLabel->text() : "?");
            return names;
        });
    };

    // Peer 2 asks in peer 1's name: refused, nothing spawns, peer 1's cooldown is untouched.
    ask(2, player(1));
    // That nothing happens can't be polled for, so a fixed 30 frames give the call time to arrive
    // before the count is checked.
    m.c.Step(30);
    EXPECT_EQ(m.Markers(0), 0);
    // A cooldown entry here would let one player block another's requests, and the genuine request
    // below would then spawn no marker.
    EXPECT_FALSE(m.In(0, [&] { return HelpRequestManager::Instance()->HelpRequestCooldowns.ContainsKey(player(1)); }));

    ask(1, player(1));
    ASSERT_TRUE(m.c.StepUntil([&] { return m.Markers(0) == 1 && m.Markers(1) == 1 && m.Markers(2) == 1; }, 300));
    // The nickname is read on the requester's own peer and then compared with what the marker says
    // on all three.
    const std::string name = m.In(1, [] { return PlayerNetworkData::Local()->Nickname.Get().Value(); });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* marker = m.Find<HelpRequestComponent>(i);
        EXPECT_EQ(m.In(i, [&] { return marker->PlayerName(); }), name);
        // The requester's room: the marker is in that room's pips.
        EXPECT_TRUE(m.In(i, [&] {
            // The check follows the marker to its room and then looks for that marker among the
            // room's pips. A room that isn't resolved yet counts as a failure.
            auto* pips = Orvane::UI::HudPipManager::Instance();
            auto* room = marker->PipRoomSO();
            if (!pips || !room) return false;
            for (auto* thing : pips->TaskPipsIn(room))
                if (thing == marker) return true;
            return false;
        }));
        ASSERT_TRUE(m.c.StepUntil(
            [&] {
                for (const auto& t : m.LogTexts(i))
                    if (t == name + " needs help") return true;
                return false;
            },
            300))
            << "the log line on every peer";
    }
    // The requester stands in the marker's room: its help pip, from the marker's template
    // file, carries the requester's name.
    ASSERT_TRUE(m.c.StepUntil([&] { return helpPips(1) == std::vector<std::string>{name}; }, 300))
        << ::testing::PrintToString(helpPips(1));
    // Within the cooldown a second request only calls out; another player is accepted at once.
    ask(1, player(1));
    // The cooldown is kept per player, so peer 2 isn't held back by peer 1's. Two markers are
    // expected in all: peer 1's first and this one; a third would mean that the repeated request
    // had spawned.
    ask(2, player(2));
    m.c.Step(30);
    EXPECT_EQ(m.Markers(0), 2);
    EXPECT_TRUE(m.In(0, [&] { return HelpRequestManager::Instance()->HelpRequestCooldowns.ContainsKey(player(2)); }));
}

// The ape is downed on its owner's peer, and both peers must hear of it. The banner's wording
// depends on who reads it, while the log line is the same on both and has no exclamation mark.
TEST(HudMission, AnApeGoingDownIsLoggedEverywhereAndBannedForItsOwnPlayerAndTheOthers) {
    Mission m(2);
    const std::string name = m.In(1, [] { return PlayerNetworkData::Local()->Nickname.Get().Value(); });
    m.In(1, [&] { ::Player::PlayerController::Local()->VitalsController->SetDowned(true); });
    auto banner = [&](int i) {
        return m.In(i, [] {
            auto* b = Orvane::Hud::NotificationUIController::Instance();
            // An empty string stands for no banner or nothing on show, so the wait below can poll
            // from the first frame.
            return b && b->currentNotification.IsValid ? b->currentNotification.Text : std::string();
        });
    };
    ASSERT_TRUE(m.c.StepUntil([&] { return banner(0) == name + " is down!"; }, 300));
    // Read without a further wait: once the news has reached peer 0, the peer it came from must
    // already show its own text.
    EXPECT_EQ(banner(1), "You are down! Wait for another monkey to revive you!");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m.c.StepUntil(
            [&] {
                for (const auto& t : m.LogTexts(i))
                    if (t == name + " is down") return true;
                return false;
            },
            300));
    }
}

// Moving the ship past its destination starts the landing countdown, which from then on keeps the
// banner empty.
TEST(HudMission, AtTheDestinationTheLogAnnouncesTheLandingAndTheCountdownNamesItsLastSecondsOverASilentBanner) {
    Mission m(1);
    auto* landing = m.Find<Orvane::Hud::LandingUIController>(0);
    ASSERT_NE(landing, nullptr) << "the map's HUD has the landing countdown";
    std::vector<int> numbers;
    m.In(0, [&] {
        // `n` is captured by value because it ends with the call to `hear`, while the listener
        // fires many frames later.
        auto hear = [&](engine::EventList<>& list, int n) {
            list.AddListener(engine::Unowned([&numbers, n] { numbers.push_back(n); }));
        };
        hear(landing->onCountdown5, 5);
        hear(landing->onCountdown4, 4);
        hear(landing->onCountdown3, 3);
        hear(landing->onCountdown2, 2);
        hear(landing->onCountdown1, 1);
        hear(landing->onCountdown0, 0);
        // A distance far beyond the trip, so that one move is enough to arrive.
        ShipSystem::Instance()->MoveShip(1e6f);
    });
    ASSERT_TRUE(m.c.StepUntil([&] { return m.In(0, [&] { return landing->IsCountdownStarted(); }); }, 300));
    EXPECT_TRUE(m.c.StepUntil(
        [&] {
            for (const auto& t : m.LogTexts(0))
                if (t == "Approaching the destination") return true;
            return false;
        },
        300));
    m.In(0, [] {
        // The notification is marked valid, so its absence two frames later is down to the
        // countdown and not to a malformed entry.
        Orvane::Hud::NotificationUIController::QueueNotification({nullptr, "ignored", Orvane::Hud::NotificationUIController::NotificationPriority::PlayerDown, true});
    });
    m.c.Step(2);
    EXPECT_FALSE(m.In(0, [] { return Orvane::Hud::NotificationUIController::Instance()->currentNotification.IsValid; }));
    EXPECT_NE(m.In(0, [&] { return landing->landingTimeRemaining->text(); }).find("s"), std::string::npos);
    // The bound is 2400 frames, because the countdown runs in full. Comparing the whole list then
    // proves that the numbers come in order and once each.
    ASSERT_TRUE(m.c.StepUntil([&] { return !numbers.empty() && numbers.back() == 0; }, 60 * 40));
    EXPECT_EQ(numbers, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

} // namespace
