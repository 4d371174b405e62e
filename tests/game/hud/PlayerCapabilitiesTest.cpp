/*
 * Records which events the HUD's capability enabler raises, and in what order, as the player's
 * hands, stations and emote answer change. The fixture builds a player, items, a console and an
 * inactive HUD object, and each listened event appends its short name to one shared trace. A test
 * changes some state, steps a frame and compares the joined trace with an exact string, so a
 * missing, extra or reordered event fails. Reading the trace empties it. Each test activates the
 * HUD object itself, and its order relative to spawning the player is part of what is tested.
 */
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/hud/PlayerCapabilitiesBasedEnabler.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "tests/support/LocalSession.h"
#include "tests/support/game/ReadOnlyConsole.h"
#include "tests/support/WorldFixture.h"

#include <memory>

using namespace engine;
using Orvane::Input::PlayerCapabilitiesBasedEnabler;

namespace {

// Something the hands can always aim at.
class AlwaysPickable : public engine::Behaviour, public Orvane::Interactable::IPlayerTargetable {
public:
    bool HasUIAttachPosition() const override { return true; }
    engine::Vector3 GetUIAttachPosition() const override { return {}; }
    // Accepts whichever hands ask, so looking at the target is enough to raise Interact+.
    bool IsPickable(Orvane::Interactable::PlayerInteractController*) override { return true; }
    bool AllowPickingInsideCollider(Orvane::Interactable::PlayerInteractController*) override { return false; }
    void SetLookingHighlight(bool) override {}
    void SetInterestHighlight(bool) override {}
    bool IsValid() const override { return true; }
    bool IsForAssist() const override { return false; }
    std::string GetAssistText() const override { return {}; }
};

// The animator's emote test, set by hand: the enabler only relays it.
class EmoteSwitch : public Orvane::Player::PlayerAnimatorController {
    ENGINE_COMPONENT(EmoteSwitch)
public:
    // Starts true, which is why Emote+ arrives once the local player exists; the last row of the
    // step table turns it off to get Emote-.
    bool emoteOk = true;
    bool isEmoteOk() const override { return emoteOk; }
};

// A local player with hands, an animator and two stations, spawned in a single-player
// session; every event of the enabler is written to the trace by its name.
class PlayerCapabilitiesTest : public testkit::WorldFixture {
protected:
    PlayerCapabilitiesTest() {
        session = std::make_unique<testkit::LocalSession>();
        playerGo = GameObject::Create("Player");
        playerGo->AddComponent<engine::net::NetworkObject>();
        player = playerGo->AddComponent<Orvane::PlayerController>();
        hands = playerGo->AddComponent<Orvane::Interactable::PlayerInteractController>();
        animator = playerGo->AddComponent<EmoteSwitch>();
        // The references between player, hands and animator are set by hand here, since the
        // components are added one by one in code.
        player->interactController = hands;
        player->animatorController = animator;
        auto* itemsGo = GameObject::Create("Items");
        crate = itemsGo->AddComponent<Orvane::Pickupable::Pickupable>();
        // The three items separate the cases: holding the crate raises only Drop+, the wrench adds
        // Item+, and the blaster raises AimItem+ through its aiming flag.
        wrench = itemsGo->AddComponent<Orvane::Interactable::UsablePickupable>();
        blaster = GameObject::Create("Blaster")->AddComponent<Orvane::Interactable::UsablePickupable>();
        blaster->AllowAimingOnUse = true;
        console = GameObject::Create("Console")->AddComponent<testkit::ReadOnlyConsole>();
        // With these two settings, entering the console raises Camera- and TaskEmote+, while
        // Emote- stays out of the trace.
        console->AllowCameraLook = false;
        console->AllowEmote = true;
        // This second player is never spawned; it only stands in as the one being carried.
        other = GameObject::Create("Other")->AddComponent<Orvane::PlayerController>();

        auto* go = GameObject::Create("Hud");
        // The object is switched off before the enabler is added, so the listeners below are in
        // place before it is first enabled. Otherwise the events raised on enabling would be
        // missing from the trace.
        go->SetActive(false);
        enabler = go->AddComponent<PlayerCapabilitiesBasedEnabler>();
        auto& e = *enabler;
        std::pair<EventList<>*, const char*> events[] = {
            {&e.OnJumpActionAvailable, "Jump+"},       {&e.OnJumpActionUnavailable, "Jump-"},
            {&e.OnInteractActionAvailable, "Interact+"}, {&e.OnInteractActionUnavailable, "Interact-"},
            {&e.OnDropActionAvailable, "Drop+"},       {&e.OnDropActionUnavailable, "Drop-"},
            {&e.OnLeaveActionAvailable, "Leave+"},     {&e.OnLeaveActionUnavailable, "Leave-"},
            {&e.OnEmoteActionAvailable, "Emote+"},     {&e.OnEmoteActionUnavailable, "Emote-"},
            {&e.OnTaskEmoteActionAvailable, "TaskEmote+"}, {&e.OnTaskEmoteActionUnavailable, "TaskEmote-"},
            {&e.OnTalkActionAvailable, "Talk+"},       {&e.OnTalkActionUnavailable, "Talk-"},
            {&e.OnItemActionAvailable, "Item+"},       {&e.OnItemWithAimingActionAvailable, "AimItem+"},
            {&e.OnItemActionUnavailable, "Item-"},     {&e.OnEnterTaskMode, "Enter"},
            {&e.OnExitTaskMode, "Exit"},               {&e.OnCameraControlAvailable, "Camera+"},
            {&e.OnCameraControlUnvailable, "Camera-"}, {&e.OnPlayerMoveAvailable, "Move+"},
            {&e.OnPlayerMoveUnavailable, "Move-"},
        };
        // Each listener keeps its own copy of the name, and all of them append to the same list,
        // which preserves the order across different events.
        for (auto [event, name] : events) event->AddListener(engine::Unowned([this, n = std::string(name)] { seen.push_back(n); }));
    }

    // The events since the last call, joined.
    std::string Seen() {
        std::string out;
        for (auto& s : seen) out += (out.empty() ? "" : " ") + s;
        // Clearing here makes each call cover only what happened since the previous one; some
        // tests call it just to discard earlier events.
        seen.clear();
        return out;
    }
    void SpawnLocalPlayer() {
        auto* systemGo = GameObject::Create("PlayerSystem");
        systemGo->AddComponent<engine::net::NetworkObject>();
        system = systemGo->AddComponent<Orvane::PlayerSystem>();
        session->Spawn(systemGo);
        // The avatar registers when it is enabled with the registry present, and becomes
        // the local player when it spawns.
        playerGo->SetActive(false);
        // The constructor created the player active, before any registry existed, so it has to be
        // switched off and on again to be enabled a second time.
        playerGo->SetActive(true);
        session->Spawn(playerGo);
    }

    std::unique_ptr<testkit::LocalSession> session;
    GameObject* playerGo = nullptr;
    Orvane::PlayerController* player = nullptr;
    Orvane::PlayerController* other = nullptr;
    Orvane::Interactable::PlayerInteractController* hands = nullptr;
    EmoteSwitch* animator = nullptr;
    Orvane::Pickupable::Pickupable* crate = nullptr;
    Orvane::Interactable::UsablePickupable* wrench = nullptr;
    Orvane::Interactable::UsablePickupable* blaster = nullptr;
    testkit::ReadOnlyConsole* console = nullptr;
    Orvane::PlayerSystem* system = nullptr;
    PlayerCapabilitiesBasedEnabler* enabler = nullptr;
    std::vector<std::string> seen;
};

TEST_F(PlayerCapabilitiesTest, BeforeTheLocalPlayerOnlyTheFixedEventsAreRaised) {
    enabler->gameObject()->SetActive(true);
    // Jump+ is expected twice: once in the opening events and once in the group that follows Exit,
    // the same group that leaving a station raises.
    EXPECT_EQ(Seen(), "Jump+ Interact- Talk+ Exit Jump+ Move+ TaskEmote- Camera+");
    Frames(3);
    EXPECT_EQ(Seen(), "");
    EXPECT_FALSE(enabler->CallbacksRegistered());
    hands->OnPickupableChanged.Invoke(crate); // not listened to yet
    Frame();
    EXPECT_EQ(Seen(), "");
}

TEST_F(PlayerCapabilitiesTest, HandsAndStationsDriveTheAvailabilities) {
    enabler->gameObject()->SetActive(true);
    Seen();
    SpawnLocalPlayer();
    Frame();
    EXPECT_TRUE(enabler->CallbacksRegistered());
    // The fixed events were discarded above, so this is only what registering with the spawned
    // player adds.
    EXPECT_EQ(Seen(), "Emote+");

    struct Step {
        std::function<void()> act;
        const char* expected;
    };
    // The rows form a chain, each starting from the state the last one left, and only changes are
    // reported. After the crate's Drop+, the blaster adds just AimItem+ because dropping is
    // already available. Leaving the console brings Drop+ and Item+ back because the wrench is
    // still in hand. The Leave- row only sets a field and invokes no event, so the enabler has to
    // notice it by itself. That field stays false, so the later return to the console raises no
    // Leave+.
    const Step steps[] = {
        {[&] { hands->OnPickupableChanged.Invoke(crate); }, "Drop+"},
        {[&] { hands->OnPickupableChanged.Invoke(blaster); }, "AimItem+"}, // not Item+ as well
        {[&] { hands->OnPickupableChanged.Invoke(wrench); }, "Item+"},
        {[&] { hands->OnInteractableModeEnterOrExit.Invoke(console); },
         "Enter Jump- Move- TaskEmote+ Camera- Drop- Item- Leave+"},
        {[&] { console->isExitable = false; }, "Leave-"},
        {[&] { hands->OnInteractableModeEnterOrExit.Invoke(nullptr); }, "Exit Jump+ Move+ TaskEmote- Camera+ Drop+ Item+"},
        {[&] { hands->OnPickupableChanged.Invoke(nullptr); }, "Drop- Item-"},
        {[&] { hands->OnHeldPlayerChanged.Invoke(other); }, "Drop+"}, // carrying a player, empty hands
        {[&] { hands->OnHeldPlayerChanged.Invoke(nullptr); hands->OnPickupableToolbeltChanged.Invoke(wrench); }, "Item+"},
        {[&] { hands->SetCurrentLookingAtTargetable(GameObject::Create("Target")->AddComponent<AlwaysPickable>()); },
         "Interact+"},
        {[&] { hands->SetUsingInteractable(console, false); },
         "Enter Jump- Move- TaskEmote+ Camera- Interact- Drop- Item-"},
        {[&] { animator->emoteOk = false; }, "Emote-"},
    };
    // A frame passes between each change and its check. In the row that puts the carried player
    // down and fills the toolbelt, both changes fall before that frame and only Item+ shows; Drop-
    // comes two rows later, on entering the console.
    for (const auto& step : steps) {
        step.act();
        Frame();
        EXPECT_EQ(Seen(), step.expected);
    }
}

TEST_F(PlayerCapabilitiesTest, ReEnablingReportsOnlyChangesAndStopsListeningWhileDisabled) {
    // Here the player exists before the enabler is first enabled, the reverse of the order in the
    // test above.
    SpawnLocalPlayer();
    enabler->gameObject()->SetActive(true);
    hands->OnPickupableChanged.Invoke(crate);
    Frame();
    Seen();
    enabler->gameObject()->SetActive(false);
    EXPECT_FALSE(enabler->CallbacksRegistered());
    hands->OnPickupableChanged.Invoke(nullptr); // missed while disabled
    enabler->gameObject()->SetActive(true);
    // Talk+ is absent this time because talking was already available, and no Drop- shows that the
    // missed change is not caught up on enabling.
    EXPECT_EQ(Seen(), "Jump+ Interact- Exit Jump+ Move+ TaskEmote- Camera+");
    // Sending the same empty hands again now yields Drop-, so the enabler still held dropping as
    // available from the crate.
    hands->OnPickupableChanged.Invoke(nullptr);
    Frame();
    EXPECT_EQ(Seen(), "Drop-");
}

} // namespace
