/*
 * Drives one crew row from a single bound player. SetPlayer has to run first: it stores the player
 * and the vitals controller found on the player's object, then hooks the task and speaking events.
 * From then on Update polls vitals and ship arrival against remembered values, while tasks and
 * speech arrive as events. Both routes end in UpdateVisuals, which works the whole row out again
 * from the current state, so no caller has to say what changed.
 */
#include "game/hud/PlayerItemUIController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkRunner.h"
#include "game/audio/PlayerSpeakerController.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/ship/ShipSystem.h"
#include "game/ui/HudPips.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Hud {

namespace {

::Player::PlayerController* AvatarOf(const PlayerNetworkData* player) {
    // The avatar controller is looked up on the record's own game object, so callers must handle
    // null for a missing record as well as for a record without that component.
    return player ? player->gameObject()->GetComponent<::Player::PlayerController>() : nullptr;
}

// A missing manager, match machine or active state reads as not being in the pregame.
bool InPregame() {
    auto* gm = Session::GameManager::Instance();
    auto* match = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* state = match ? match->ActiveState() : nullptr;
    return state && dynamic_cast<Mission::PregameStateBehaviour*>(state) != nullptr;
}

void SetActiveIfSet(const engine::Ref<engine::GameObject>& object, bool active) {
    if (auto* go = object.Get()) go->SetActive(active);
}

} // namespace

// Visits the authored fields only; the player, the vitals controller and the state flags are
// filled in while the row runs.
void PlayerItemUIController::Reflect(engine::FieldVisitor& v) {
    v("playerNameText", playerNameText);
    v("colorAccents", colorAccents);
    v("objectAccentNormal", objectAccentNormal);
    v("objectAccentSpeaking", objectAccentSpeaking);
    v("playerColorFilter", playerColorFilter);
    v("objectWhileReady", objectWhileReady);
    v("objectWhileNotReady", objectWhileNotReady);
    v("objectWhileHealthy", objectWhileHealthy);
    v("objectWhileUnhealthy", objectWhileUnhealthy);
    v("objectWhileDowned", objectWhileDowned);
    v("objectWhileAssignedTask", objectWhileAssignedTask);
    v("containerStatusObjects", containerStatusObjects);
    v("onIsLocalPlayer", onIsLocalPlayer);
    v("onIsNotLocalPlayer", onIsNotLocalPlayer);
    v("onIsLeader", onIsLeader);
    v("onIsNotLeader", onIsNotLeader);
}

bool PlayerItemUIController::vitalsControllerIsReady() const {
    return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(vitalsController.Get());
}

bool PlayerItemUIController::IsPlayerDowned() const { return vitalsControllerIsReady() && vitalsController->Downed.Get(); }

// Temperature and oxygen are both measured as deviation from zero, and each must lie strictly
// within 0.01 of it. A temperature of 0.005 with oxygen at 0 is healthy; a temperature of 0.02 is
// not, whatever the oxygen says.
bool PlayerItemUIController::IsPlayerHealthy() const {
    if (!vitalsControllerIsReady()) return true;
    auto normal = [](float value) { return value > -0.01f && value < 0.01f; };
    return normal(vitalsController->Temperature.Get()) && normal(vitalsController->Oxygen.Get());
}

void PlayerItemUIController::SetPlayer(PlayerNetworkData* newPlayer) {
    player = newPlayer;
    auto* avatar = AvatarOf(newPlayer);
    vitalsController = avatar ? avatar->VitalsController.Get() : nullptr;
    isInPlayerSitPhase = InPregame();
    // These two need vitalsController to be set already. Seeding them with the current values
    // keeps the first Update from taking the starting state for a change.
    wasPlayerDowned = IsPlayerDowned();
    wasPlayerHealthy = IsPlayerHealthy();
    if (auto* tasks = TaskSystem::Instance()) {
        tasks->OnTasksChanged += {this, &PlayerItemUIController::OnTasksChanged};
        // Remembered so that OnDisable detaches from the very scheduler used here, even if
        // Instance() returns another one by then.
        taskSource = tasks;
        callbacksRegistered = true;
    }
    SubscribeSpeaking();
    UpdateVisuals();
}

void PlayerItemUIController::SubscribeSpeaking() {
    // Both SetPlayer and OnEnable come here, in either order; the flag keeps the handler from
    // being added twice.
    if (registeredPlayerEvents) return;
    Audio::PlayerEvents::OnPlayerIsSpeakingEvent() += {this, &PlayerItemUIController::OnPlayerIsSpeaking};
    registeredPlayerEvents = true;
}

void PlayerItemUIController::UnsubscribeSpeaking() {
    if (!registeredPlayerEvents) return;
    Audio::PlayerEvents::OnPlayerIsSpeakingEvent() -= {this, &PlayerItemUIController::OnPlayerIsSpeaking};
    registeredPlayerEvents = false;
}

void PlayerItemUIController::OnEnable() {
    // A row enabled before it has a player skips this, and SetPlayer subscribes it instead.
    if (player.IsSet()) SubscribeSpeaking();
}

void PlayerItemUIController::OnDisable() {
    // Has to precede the early return below, which would otherwise leave the speaking handler
    // attached on a row without a task subscription.
    UnsubscribeSpeaking();
    if (!callbacksRegistered) return;
    if (auto* tasks = taskSource.Get()) tasks->OnTasksChanged -= {this, &PlayerItemUIController::OnTasksChanged};
    taskSource = nullptr;
    callbacksRegistered = false;
}

void PlayerItemUIController::UpdateVisuals() {
    auto* data = player.Get();
    // A record that has left reads nothing; its row goes with the list's next rebuild.
    if (!data || !data->IsValid()) return;
    if (auto* label = playerNameText.Get()) label->SetPlainText(data->Nickname.Get().ToString());

    const bool downed = IsPlayerDowned();
    const bool healthy = IsPlayerHealthy();
    // The six status objects are exclusive, with downed first, then unwell, then the rest. A
    // healthy player in the sit phase who is ready turns on objectWhileReady alone; if the same
    // player goes down, fine becomes false and only objectWhileDowned stays on.
    const bool fine = !downed && healthy;
    const bool ready = data->IsReady.Get();
    SetActiveIfSet(objectWhileDowned, downed);
    SetActiveIfSet(objectWhileUnhealthy, !downed && !healthy);
    SetActiveIfSet(objectWhileReady, fine && isInPlayerSitPhase && ready);
    SetActiveIfSet(objectWhileNotReady, fine && isInPlayerSitPhase && !ready);
    SetActiveIfSet(objectWhileAssignedTask, fine && !isInPlayerSitPhase && isPlayerAssignedTask);
    SetActiveIfSet(objectWhileHealthy, fine && !isInPlayerSitPhase && !isPlayerAssignedTask);

    // One event of each pair is invoked on every refresh, not just when the answer changes, so
    // listeners must tolerate repeats.
    if (data == PlayerNetworkData::Local())
        onIsLocalPlayer.Invoke();
    else
        onIsNotLocalPlayer.Invoke();
    auto* avatar = AvatarOf(data);
    const bool leader = avatar && avatar->IsValid() && Managers::MasterClientTracker::IsPlayerMasterClient(avatar->PlayerRef.Get());
    if (leader)
        onIsLeader.Invoke();
    else
        onIsNotLeader.Invoke();

    SetActiveIfSet(objectAccentNormal, !isPlayerSpeaking);
    SetActiveIfSet(objectAccentSpeaking, isPlayerSpeaking);

    auto* players = PlayerSystem::Instance();
    auto* colors = players ? players->ColorMap.Get() : nullptr;
    // Without a colour map or a valid avatar the accents keep the colour they had.
    if (colors && avatar && avatar->IsValid()) {
        const engine::Color tint = UI::PlayerTint(playerColorFilter, colors->GetColor(avatar->ColorIndex.Get()));
        for (const auto& accent : colorAccents)
            if (auto* graphic = accent.Get()) graphic->SetColor(tint);
    }

    // Comes after the status switches because it reads the children's active flags. The child
    // named "bg" does not count, so a background alone does not keep the container shown.
    if (auto* container = containerStatusObjects.Get()) {
        bool any = false;
        auto* root = container->transform();
        for (int i = 0; i < root->childCount(); ++i) {
            auto* child = root->GetChild(i)->gameObject();
            if (child->name() != "bg" && child->activeSelf()) any = true;
        }
        container->gameObject()->SetActive(any);
    }
}

void PlayerItemUIController::Update() {
    auto* gm = Session::GameManager::Instance();
    // Nothing is polled while a valid game manager has a runner that is not running.
    if (gm && gm->IsValid())
        if (auto* runner = gm->Runner(); runner && !runner->IsRunning()) return;
    bool changed = false;
    // Arrival is latched: once the flag is set, the ship is no longer asked.
    if (!isInPlayerSitPhase)
        if (auto* ship = Ship::ShipSystem::Instance(); ship && ship->IsAtDestination()) {
            isInPlayerSitPhase = true;
            changed = true;
        }
    if (const bool downed = IsPlayerDowned(); downed != wasPlayerDowned) {
        wasPlayerDowned = downed;
        changed = true;
    }
    if (const bool healthy = IsPlayerHealthy(); healthy != wasPlayerHealthy) {
        wasPlayerHealthy = healthy;
        changed = true;
    }
    // Several changes in one frame cost a single refresh.
    if (changed) UpdateVisuals();
}

void PlayerItemUIController::OnTasksChanged() {
    auto* tasks = TaskSystem::Instance();
    auto* data = player.Get();
    // Validity is checked before Player() is read, and any missing piece counts as no task.
    isPlayerAssignedTask = tasks && data && data->IsValid() && tasks->DoesPlayerHaveMissionTask(data->Player());
    UpdateVisuals();
}

void PlayerItemUIController::OnPlayerIsSpeaking(PlayerNetworkData* playerData, bool isSpeaking) {
    // The event is shared by all rows, so each one picks out its own player. The null test also
    // stops a null speaker from matching a row whose player is gone.
    if (!playerData || playerData != player.Get()) return;
    isPlayerSpeaking = isSpeaking;
    UpdateVisuals();
}

} // namespace Orvane::Hud
