/*
 * Ends a mission in two network states: a passage that plays a cinematic and a fade, then the
 * summary itself. The outcome lives in the summary's networked crewWin, which the passage reads
 * through the match's state machine, so it has to be written before the passage is entered.
 * Rendering entry starts a coroutine that runs to the end of the fade, after which a client other
 * than the shared-mode master stops. The master records the players in OrderedPlayerList, moves
 * the crew and switches the machine to the summary. The summary's own coroutine then walks that
 * list to pose the crew, return input and start their summaries.
 */
#include "game/mission/SummaryStates.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "engine/ui/Image.h"
#include "framework/tweens/Sequence.h"
#include "framework/tweens/TweenManager.h"
#include "framework/ui/UIAnimationBaseAsset.h"
#include "game/core/IInteractable.h"
#include "game/core/MissionInterfaces.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/mission/Accolades.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/InteractablesManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "engine/core/Methods.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

#include <exception>
#include <string>

namespace Orvane::Mission {

using engine::net::PlayerRef;

namespace {

// Null without a game manager, a match machine or a summary state, so callers test the result
// before using it.
SummaryStateBehaviour* Summary() {
    auto* gm = Session::GameManager::Instance();
    GameStateMachine* machine = gm ? MatchMachine(gm) : nullptr;
    return machine ? machine->SummaryState.Get() : nullptr;
}

// A summary that is absent or not yet valid counts as a loss. IsValid is tested before the
// networked value is read.
bool CrewWin() {
    SummaryStateBehaviour* summary = Summary();
    return summary && summary->IsValid() && summary->crewWin.Get();
}

// The ape of a player, found through its record in the registry.
Core::IMissionCrewMember* CrewMemberOf(PlayerRef player) {
    auto* registry = Managers::PlayerRegistryManager::Instance();
    if (!registry) return nullptr;
    // The search ends at the first record of that player. The result is null both for a player
    // without a record and for a record without a crew member component, so callers skip such
    // players.
    for (const auto& ref : registry->Players)
        if (PlayerNetworkData* data = ref.Get(); data && data->Player() == player)
            return data->GetComponent<Core::IMissionCrewMember>();
    return nullptr;
}

// Without a local record the player counts as not ready, which after a win selects the dead
// cinematic instead of the seated one.
bool LocalIsReady() {
    PlayerNetworkData* local = PlayerNetworkData::Local();
    return local && local->IsReady.Get();
}

} // namespace

// ---- the passage to the summary

void SummaryStateTransitionBehaviour::Reflect(engine::FieldVisitor& v) {
    v("victorySeatedSequence", victorySeatedSequence);
    v("victoryDeadSequence", victoryDeadSequence);
    v("defeatSequence", defeatSequence);
    v("pauseMenuGroup", pauseMenuGroup);
    v("preFadeOutCamera", preFadeOutCamera);
    v("fullScreenFadeOutObject", fullScreenFadeOutObject);
    v("fadeToBlackAnim", fadeToBlackAnim);
    v("waitSecondsAfterFadeOut", waitSecondsAfterFadeOut);
    v("waitSecondsAfterSpawns", waitSecondsAfterSpawns);
    v("floatVelocity", floatVelocity);
    v("minRotationVelocity", minRotationVelocity);
    v("maxRotationVelocity", maxRotationVelocity);
    v("outOfBoundsJailSpawnPoint", outOfBoundsJailSpawnPoint);
    v("onEnterState", onEnterState);
}

void SummaryStateTransitionBehaviour::ResetAllInteractables() {
    auto* manager = Interactable::InteractablesManager::Instance();
    if (!manager) return;
    // The manager's list is collected before it is walked. Entries without a behaviour, or with a
    // disabled one, are left as they are.
    manager->CollectInteractables();
    for (Core::IInteractable* interactable : manager->AllInteractables()) {
        engine::net::NetworkBehaviour* behaviour = interactable ? interactable->InteractableBehaviour() : nullptr;
        if (behaviour && behaviour->isActiveAndEnabled()) interactable->Reset();
    }
}

void SummaryStateTransitionBehaviour::OnEnterState() {
    // After a loss nobody is downed here. The outcome is taken at the moment of entry, so a later
    // change of crewWin does not bring the downing back.
    if (!CrewWin()) return;
    // Whoever is not seated at the landing is downed.
    auto* registry = Managers::PlayerRegistryManager::Instance();
    if (!registry) return;
    for (const auto& ref : registry->Players)
        if (PlayerNetworkData* data = ref.Get())
            if (auto* ape = data->GetComponent<Core::IMissionCrewMember>()) ape->DownIfNotSeated();
}

void SummaryStateTransitionBehaviour::OnEnterStateRender() {
    engine::Debug::Log("SummaryStateTransitionBehaviour.OnEnterStateRender()", this);
    if (auto* group = pauseMenuGroup.Get()) group->HideAllViews();
    // The Player controls are switched off after a win alone; a loss leaves them on. The map is
    // tested too, because the controls object can exist without one.
    if (CrewWin())
        if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Disable();
    onEnterState.Invoke();
    // The coroutine resets this handle at both of its ends, so a set handle means the passage has
    // not run to its end.
    SummaryTransitionCoroutine = StartCoroutine(PerformTransition());
}

// PerformTransition enables this camera just before the fade, and it stays on through the waits
// and the spawns until the state is left.
void SummaryStateTransitionBehaviour::OnExitStateRender() {
    if (auto* camera = preFadeOutCamera.Get()) camera->SetEnabled(false);
}

// The fields hold plain behaviours, so the cast gives null both for an empty field and for a
// behaviour that does not implement the interface; callers then skip the cinematic. A loss takes
// the defeat sequence, a win with the local player ready the seated one, and a win without it the
// dead one.
Core::IShipCinematicSequence* SummaryStateTransitionBehaviour::chosenSequence() const {
    if (!CrewWin()) return dynamic_cast<Core::IShipCinematicSequence*>(defeatSequence.Get());
    return dynamic_cast<Core::IShipCinematicSequence*>(LocalIsReady() ? victorySeatedSequence.Get() : victoryDeadSequence.Get());
}

engine::Routine SummaryStateTransitionBehaviour::PerformTransition() {
    using Input::CursorManager;
    engine::Debug::Log("SummaryStateTransitionBehaviour.PerformTransition() invoked!", this);
    CursorManager::SetCursorState(Input::CursorStateLayer::Game, Input::MouseCursorState::HiddenAndConfinedToWindow,
                                  Input::VirtualCursorState::Disabled);
    // Read once before the first yield; the takeoff calls and the placing of the crew further down
    // all go by this copy.
    const bool won = CrewWin();
    if (won)
        if (auto* local = Core::IMissionCrewMember::Local()) local->TakeoffStart();
    if (Core::IShipCinematicSequence* sequence = chosenSequence()) co_yield sequence->PerformSequence();
    // The local member is looked up again instead of being kept from before the cinematic, since
    // it may have gone while the coroutine was suspended.
    if (won)
        if (auto* local = Core::IMissionCrewMember::Local()) local->TakeoffStart();
    if (auto* camera = preFadeOutCamera.Get()) camera->SetEnabled(true);
    // These raw pointers are used up to the first yield of the fade. The waiting loop asks the
    // reference again on every pass, because the image can be destroyed between frames.
    engine::ui::Image* fade = fullScreenFadeOutObject.Get();
    KestrumGames::UI::Common::UIAnimationBaseAsset* fadeAnim = fadeToBlackAnim.Get();
    if (fade && fadeAnim) {
        // Cleared before Play, so that a completion reported during Play or Complete is not
        // overwritten.
        fadeFinished = false;
        fade->gameObject()->SetActive(true);
        // The callback holds a reference, not a bare this, because the sequence can outlive the
        // behaviour; it then finds null and does nothing.
        engine::Ref<SummaryStateTransitionBehaviour> self(this);
        FadeToBlackSequence = fadeAnim->Play(fade->rectTransform(), [self] {
            if (auto* me = self.Get()) me->fadeFinished = true;
        });
        // A world without a tween manager would never advance the fade: it ends at once.
        if (FadeToBlackSequence && !KestrumGames::Tweens::TweenManager::Inst()) {
            engine::Debug::LogWarning("No tween manager runs the fade to black; it is completed at once", this);
            FadeToBlackSequence->Complete();
        }
        // Frame by frame: the image or its sequence may go (or be completed) on the way.
        while (!fadeFinished && FadeToBlackSequence && fullScreenFadeOutObject.Get()) co_yield nullptr;
        // The loop also ends when the sequence is dropped or the image is gone, cases in which the
        // callback may not have run. Setting the flag here makes IsFadeFinished true for those as
        // well.
        fadeFinished = true;
    }
    // Comes after the fade, so that with a fade set up the cinematic is taken down behind the
    // black image.
    if (Core::IShipCinematicSequence* sequence = chosenSequence()) sequence->Cleanup();

    if (Core::IMissionEnvironment* environment = Core::IMissionEnvironment::Current()) {
        // A failure here is logged and swallowed; otherwise the exception would leave the
        // coroutine and the master client would not reach the move to the summary.
        try {
            environment->EndAllEnvironmentalEffects();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Failed to end all environmental effects: ") + e.what(), this);
        }
    }
    auto* local = Core::IMissionCrewMember::Local();
    // The same message covers a missing local member and a member that reports failure. Neither
    // stops the passage.
    if (!local || !local->DisableCameraEffects())
        engine::Debug::LogError("Could not obtain Camera or CameraPenaltyController to disable effects!", this);
    if (waitSecondsAfterFadeOut > 0) co_yield engine::WaitForSeconds(waitSecondsAfterFadeOut);

    // Asked after the waits, so the client that is master at this moment does the rest. Other
    // clients, or one without a runner, release the cursor layer and finish here.
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !runner->IsSharedModeMasterClient()) {
        SummaryTransitionCoroutine = {};
        CursorManager::SetLayerActive(Input::CursorStateLayer::Game, false);
        co_return;
    }
    SummaryStateBehaviour* summary = Summary();
    // Emptied first, so players of an earlier summary do not remain ahead of the new ones and
    // shift the places.
    if (summary) summary->OrderedPlayerList.clear();
    auto* gm = Session::GameManager::Instance();
    Session::MapData* map = gm ? gm->GetCurrentMapData() : nullptr;
    // One random start shared by the crew gives the members consecutive, distinct numbers: with a
    // base of 417 the first three get 417, 418 and 419.
    const int base = engine::Random::Range(0, 1000);
    const std::vector<PlayerRef> players = runner->ActivePlayers();
    for (size_t i = 0; i < players.size(); ++i) {
        Core::IMissionCrewMember* ape = CrewMemberOf(players[i]);
        if (ape) {
            // A win sends the whole crew to the one jail point, out of sight until the summary
            // poses them. A loss gives each member the map place of its index at once, with its
            // own random rotation speed. Without a map or jail point the member stays where it is.
            if (won) {
                if (auto* jail = outOfBoundsJailSpawnPoint.Get()) ape->WarpTo(jail->position());
            } else if (map) {
                int point = static_cast<int>(i);
                ape->WarpToSummaryScreen(map->GetSpawnPosition(point), map->GetSpawnRotation(point), false, base + point,
                                         floatVelocity, engine::Random::Range(minRotationVelocity, maxRotationVelocity));
            }
        }
        // Players without a crew member are listed too, which keeps the position in the list equal
        // to the index used for the places.
        if (summary) summary->OrderedPlayerList.push_back(players[i]);
    }
    ResetAllInteractables();

    if (waitSecondsAfterSpawns > 0) co_yield engine::WaitForSeconds(waitSecondsAfterSpawns);
    // The game manager is fetched anew after the wait. The change of state starts the summary,
    // whose flow depends on the list filled above.
    if (auto* manager = Session::GameManager::Instance())
        if (GameStateMachine* machine = MatchMachine(manager)) machine->Server_SetState<SummaryStateBehaviour>();
    SummaryTransitionCoroutine = {};
    CursorManager::SetLayerActive(Input::CursorStateLayer::Game, false);
}

// ---- the summary

void SummaryStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("summaryView", summaryView);
    v("onVictory", onVictory);
    v("onDefeat", onDefeat);
    v("secondsBetweenSpawnsAndInputEnabled", secondsBetweenSpawnsAndInputEnabled);
}

// The handle is kept so that leaving the state can stop the flow.
void SummaryStateBehaviour::OnEnterState() {
    engine::Debug::Log("SummaryStateBehaviour.OnEnterState()", this);
    masterSummaryFlowCoroutine = StartCoroutine(DriveSummaryFlow_MasterClient());
}

// Leaving during the flow's wait must stop it, or it would still give back input and start the
// summaries in a later state.
void SummaryStateBehaviour::OnExitState() {
    engine::Debug::Log("SummaryStateBehaviour.OnExitState()", this);
    if (masterSummaryFlowCoroutine.IsRunning()) StopCoroutine(masterSummaryFlowCoroutine);
    masterSummaryFlowCoroutine = {};
}

void SummaryStateBehaviour::Methods(engine::MethodList& m) {
    StateBehaviour::Methods(m);
    // The summary's research button and the research screen's close button.
    m("HandleNextLegacy", &SummaryStateBehaviour::HandleNextLegacy);
    m("HandlePreviousLegacy", &SummaryStateBehaviour::HandlePreviousLegacy);
}

// Goes straight to playing again whatever ViewState holds, and reports true even without a game
// manager.
bool SummaryStateBehaviour::HandleNext() {
    if (auto* gm = Session::GameManager::Instance()) gm->PlayAgain();
    return true;
}

// True is returned for the last step alone, when playing again is requested; the earlier steps and
// a refused call return false.
bool SummaryStateBehaviour::HandleNextLegacy() {
    if (!IsValid() || !HasStateAuthority()) return false;
    switch (ViewState.Get()) {
    case SummaryViewState::Intro:
        ViewState = SummaryViewState::Research;
        // Input is taken on leaving Intro and given back by HandlePreviousLegacy on returning to
        // it. Moves between Research and Difficulty leave it alone, so the two calls stay paired.
        SetCrewInputEnabled(false);
        return false;
    case SummaryViewState::Research:
        ViewState = SummaryViewState::Difficulty;
        return false;
    case SummaryViewState::Difficulty:
        if (auto* gm = Session::GameManager::Instance()) gm->PlayAgain();
        return true;
    }
    return false;
}

void SummaryStateBehaviour::HandlePreviousLegacy() {
    if (!IsValid() || !HasStateAuthority()) return;
    switch (ViewState.Get()) {
    case SummaryViewState::Difficulty:
        ViewState = SummaryViewState::Research;
        break;
    case SummaryViewState::Research:
        ViewState = SummaryViewState::Intro;
        SetCrewInputEnabled(true);
        break;
    case SummaryViewState::Intro:
        break;
    }
}

// Works from the list the transition filled; with an empty list nobody's input changes.
void SummaryStateBehaviour::SetCrewInputEnabled(bool enabled) {
    for (PlayerRef player : OrderedPlayerList)
        if (Core::IMissionCrewMember* ape = CrewMemberOf(player)) ape->SetPlayerInputEnabled(enabled);
}

void SummaryStateBehaviour::OnEnterStateRender() {
    (crewWin.Get() ? onVictory : onDefeat).Invoke();
    if (auto* view = summaryView.Get()) view->Show();
}

engine::Routine SummaryStateBehaviour::DriveSummaryFlow_MasterClient() {
    engine::Debug::Log("SummaryStateTransitionBehaviour.DriveSummaryFlow_MasterClient() invoked!", this);
    // Accolades are assigned before the wait, so the request is already out when the players'
    // summaries start.
    if (auto* awards = Accolades::AccoladeSystem::Instance(); awards && awards->IsValid()) awards->Rpc_AssignAccolades();
    // After a loss the crew already stands on its places. After a win it is fetched from the jail
    // to the win map, using the same list index as place; without a win map nobody is moved.
    if (crewWin.Get()) {
        auto* gm = Session::GameManager::Instance();
        Session::MapData* map = gm ? gm->winMapData.Get() : nullptr;
        const int base = engine::Random::Range(0, 1000);
        for (size_t i = 0; i < OrderedPlayerList.size() && map; ++i)
            if (Core::IMissionCrewMember* ape = CrewMemberOf(OrderedPlayerList[i])) {
                int point = static_cast<int>(i);
                // Unlike the transition's call, this passes true, no float velocity and a fixed 1
                // in place of the random rotation speed.
                ape->WarpToSummaryScreen(map->GetSpawnPosition(point), map->GetSpawnRotation(point), true, base + point, 0, 1);
            }
    }
    if (secondsBetweenSpawnsAndInputEnabled > 0) co_yield engine::WaitForSeconds(secondsBetweenSpawnsAndInputEnabled);
    // Runs for a win and a loss alike. Members are looked up again after the wait, and input is
    // enabled before the member's summary starts.
    for (PlayerRef player : OrderedPlayerList)
        if (Core::IMissionCrewMember* ape = CrewMemberOf(player)) {
            ape->SetPlayerInputEnabled(true);
            ape->StartSummary();
        }
}

} // namespace Orvane::Mission
