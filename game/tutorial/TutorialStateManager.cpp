/*
 * Plays the tutorial as a chain of coroutines, one per state: each typically plays a sequence,
 * waits for the player and calls EnterState for the next. Start enters Init, and Complete leaves
 * the game. activeTaskId carries a task's id from the state that creates it to the one that waits
 * for it, while currentlyRunningSequence lets a skip clean up what is playing. Events that belong
 * partway into a sequence are queued with Delayed before it starts. Puppet 0 acts out the mishap,
 * and the remaining puppets only walk between marks.
 */
#include "game/tutorial/TutorialStateManager.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "game/core/MissionInterfaces.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/UsableItems.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/presentation/GameUtilities.h"
#include "game/session/FrontEndSeams.h"
#include "game/session/GameManager.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"
#include "game/stations/match/MatchStations.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/PuppetWaypointController.h"
#include "game/ui/HudPips.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/utilities/SessionLink.h"

namespace Orvane::Tutorial {

namespace {
constexpr const char* kManagerTag = "[TutorialStateManager] ";
struct Statics {
    engine::Ref<TutorialStateManager> instance;
};
Statics& S() { return engine::WorldStatic<Statics>(); }

// The scene fields hold plain behaviours, so the interface is found by a cast. Null comes back
// both for a dead reference and for a behaviour that is not a sequence.
Core::IShipCinematicSequence* SequenceOf(const engine::Ref<engine::Behaviour>& ref) {
    return dynamic_cast<Core::IShipCinematicSequence*>(ref.Get());
}
// Wraps around the list, so there may be fewer marks than puppets: with two marks, index 3 gives
// mark 1. The empty check also prevents a modulo by zero.
engine::Transform* At(const std::vector<engine::Ref<engine::Transform>>& list, size_t i) {
    return list.empty() ? nullptr : list[i % list.size()].Get();
}
} // namespace

TutorialStateManager* TutorialStateManager::Instance() { return S().instance.Get(); }

void TutorialStateManager::Reflect(engine::FieldVisitor& v) {
    v("gameScreen", gameScreen);
    v("completeScreen", completeScreen);
    v("fadeInSequence", fadeInSequence);
    v("drVegaIntroSequence", drVegaIntroSequence);
    v("strapInPromptSequence", strapInPromptSequence);
    v("launchSequenceSequence", launchSequenceSequence);
    v("throttleTaskSequence", throttleTaskSequence);
    v("planFlightSequence", planFlightSequence);
    v("reflexHammerSequence", reflexHammerSequence);
    v("reflexHammerBonk2Sequence", reflexHammerBonk2Sequence);
    v("wigglesExplodesSequence", wigglesExplodesSequence);
    v("medSpraySequence", medSpraySequence);
    v("postMedSpraySequence", postMedSpraySequence);
    v("welderSequence", welderSequence);
    v("patchHullSequence", patchHullSequence);
    v("seatForLandingSequence", seatForLandingSequence);
    v("landingSequence", landingSequence);
    v("completeSequence", completeSequence);
    v("throttleTaskConfig", throttleTaskConfig);
    v("planFlightTaskConfig", planFlightTaskConfig);
    v("reflexBonkTaskConfig", reflexBonkTaskConfig);
    v("patchHullTaskConfig", patchHullTaskConfig);
    v("reflexHammerPickup", reflexHammerPickup);
    v("medSprayPickup", medSprayPickup);
    v("welderPickupable", welderPickupable);
    v("readyChairInteractable", readyChairInteractable);
    v("thrusterInteractable", thrusterInteractable);
    v("planFlightInteractable", planFlightInteractable);
    v("checkReflexesInteractable", checkReflexesInteractable);
    v("patchHullInteractable", patchHullInteractable);
    v("dummyPlayerPuppets", dummyPlayerPuppets);
    v("dummyReflexCheckPositions", dummyReflexCheckPositions);
    v("offscreenPositions", offscreenPositions);
    v("wigglesWaypointController", wigglesWaypointController);
    v("wigglesExplodesWaypointController", wigglesExplodesWaypointController);
    v("CreateThrustersTaskDelay", CreateThrustersTaskDelay);
    v("CreatePlanFlightTaskDelay", CreatePlanFlightTaskDelay);
    v("WigglesRunDelay", WigglesRunDelay);
    v("WigglesDownDelay", WigglesDownDelay);
    v("WigglesPostMedSprayDelay", WigglesPostMedSprayDelay);
    v("enableDebugJumpToState", enableDebugJumpToState);
    v("debugJumpToState", debugJumpToState);
}

void TutorialStateManager::Methods(engine::MethodList& m) {
    CoroutineStateMachine::Methods(m);
    m("SkipToNextState", &TutorialStateManager::SkipToNextState);
    m("leaveReadyChair", &TutorialStateManager::leaveReadyChair);
}

// Each handler is named On plus its State value, as OnPlanFlight is for State::PlanFlight. Keep
// that pairing when adding a state, and add its line here.
void TutorialStateManager::DeclareStateMethods() {
    ORVANE_STATE_METHOD(TutorialStateManager, OnInit);
    ORVANE_STATE_METHOD(TutorialStateManager, OnFadeIn);
    ORVANE_STATE_METHOD(TutorialStateManager, OnDrVegaIntro);
    ORVANE_STATE_METHOD(TutorialStateManager, OnStrapInPrompt);
    ORVANE_STATE_METHOD(TutorialStateManager, OnLaunchSequence);
    ORVANE_STATE_METHOD(TutorialStateManager, OnThrottleTask);
    ORVANE_STATE_METHOD(TutorialStateManager, OnPlanFlight);
    ORVANE_STATE_METHOD(TutorialStateManager, OnReflexHammer);
    ORVANE_STATE_METHOD(TutorialStateManager, OnReflexBonk2);
    ORVANE_STATE_METHOD(TutorialStateManager, OnReflexWiggles);
    ORVANE_STATE_METHOD(TutorialStateManager, OnWigglesExplodes);
    ORVANE_STATE_METHOD(TutorialStateManager, OnMedSpray);
    ORVANE_STATE_METHOD(TutorialStateManager, OnSprayWiggles);
    ORVANE_STATE_METHOD(TutorialStateManager, OnWelder);
    ORVANE_STATE_METHOD(TutorialStateManager, OnPatchHull);
    ORVANE_STATE_METHOD(TutorialStateManager, OnSeatForLanding);
    ORVANE_STATE_METHOD(TutorialStateManager, OnLanding);
    ORVANE_STATE_METHOD(TutorialStateManager, OnComplete);
}

void TutorialStateManager::Awake() {
    CoroutineStateMachine::Awake();
    // The first living manager keeps the instance; a second one does not replace it.
    if (!S().instance.IsAlive()) S().instance = this;
    Session::TutorialSeam::Register(this);
    // The thruster console stands on the map as a prefab instance, which a scene reference
    // cannot name: without one set, the map's own is taken.
    if (!thrusterInteractable.IsAlive())
        thrusterInteractable = engine::FindObjectOfType<Stations::ThrustersTaskComponent>(true);
    if (auto* thrusters = thrusterInteractable.Get()) thrusters->DisableInteractWhenNotActive = true;
    if (auto* planFlight = planFlightInteractable.Get()) planFlight->DisableInteractWhenNotActive = true;
}

void TutorialStateManager::Start() { EnterState(State::Init); }

void TutorialStateManager::OnDestroy() {
    // Only the holder clears the instance, so destroying a duplicate leaves the first manager
    // reachable.
    if (S().instance.Get() == this) S().instance = nullptr;
    Session::TutorialSeam::Unregister(this);
}

// ---- operations

TutorialStateManager::State TutorialStateManager::GetNextState(State current) {
    // Follows the numeric order of the enum, so the order of the State values decides where a skip
    // leads. Complete and values out of range come back unchanged, which SkipToNextState reads as
    // the end.
    const auto value = static_cast<std::int32_t>(current);
    if (value < 0 || value >= static_cast<std::int32_t>(State::Complete)) return current;
    return static_cast<State>(value + 1);
}

bool TutorialStateManager::DebugControlsAllowed() const {
    return Utilities::SessionLink::RunMode() == Utilities::SessionLink::RunModeType::Debug;
}

void TutorialStateManager::SkipToNextState() {
    if (!DebugControlsAllowed()) {
        engine::Debug::LogWarning(std::string(kManagerTag) + "Skipping states is for debug runs only", this);
        return;
    }
    // Cleaned up before the next state is entered, so two sequences do not overlap. Only sequences
    // started through PerformSequenceWithTracking are known here; for those played by PerformPlain
    // the field is null and this step is passed over.
    if (auto* sequence = SequenceOf(currentlyRunningSequence)) {
        engine::Debug::Log(kManagerTag + std::string("Cleaning up running sequence: ") + currentlyRunningSequence->gameObject()->name(),
                           this);
        sequence->Cleanup();
        currentlyRunningSequence = nullptr;
    }
    const State current = CurrentState();
    const State next = GetNextState(current);
    if (next == current) {
        engine::Debug::Log(kManagerTag + engine::Format("Already at final state: {0}", engine::EnumName(current)), this);
        return;
    }
    engine::Debug::Log(kManagerTag + engine::Format("Skipping from {0} to {1}", engine::EnumName(current), engine::EnumName(next)),
                       this);
    EnterState(next);
}

void TutorialStateManager::leaveReadyChair() {
    if (auto* chair = readyChairInteractable.Get()) chair->EndInteract();
}

Core::IShipCinematicSequence* TutorialStateManager::CurrentlyRunningSequence() const {
    return SequenceOf(currentlyRunningSequence);
}

// Switches the whole Player map. OnStrapInPrompt turns it off and OnLaunchSequence turns it on
// again; OnLanding turns it off once more, and no later state restores it. Without input maps the
// call does nothing.
void TutorialStateManager::setInputEnabled(bool enabled) {
    auto* maps = Input::InputManager::Maps();
    if (!maps || !maps->Player.map) return;
    if (enabled)
        maps->Player.Enable();
    else
        maps->Player.Disable();
}

// Creates a task at one station and assigns nobody to it. The returned id is read back from the
// station after creation; 0 means that there is no task, and the waits rely on that meaning.
std::uint16_t TutorialStateManager::createEmergency(BaseTaskSO* config, Interactable* station) {
    auto* tasks = ::TaskSystem::Instance();
    if (!tasks || !config || !station) {
        engine::Debug::LogError(std::string(kManagerTag) + "Cannot create a task without the scheduler, its configuration or its station");
        return 0;
    }
    std::vector<::TaskSystem::Station*> stations{station};
    tasks->CreateNewTask(config, 99999, stations);
    return station->TaskId.Get();
}

// Works like createEmergency, but also assigns the local player. The assignment is left out when
// there is no local player or the new task's id is 0.
std::uint16_t TutorialStateManager::createTaskForPlayer(BaseTaskSO* config, Interactable* station) {
    auto* tasks = ::TaskSystem::Instance();
    if (!tasks || !config || !station) {
        engine::Debug::LogError(std::string(kManagerTag) + "Cannot create a task without the scheduler, its configuration or its station");
        return 0;
    }
    std::vector<::TaskSystem::Station*> stations{station};
    const TaskProgress created = tasks->CreateNewTask(config, 99999, stations);
    if (auto* local = ::Player::PlayerController::Local(); local && created.TaskId)
        tasks->AssignPlayerToTask(created.TaskId, local->PlayerRef.Get());
    return station->TaskId.Get();
}

// Nothing here ties the action to the state that queued it, so an action that is right in one
// state only must check CurrentState itself, as the one in OnThrottleTask does.
void TutorialStateManager::Delayed(std::function<void()> action, float delay) {
    if (auto* utilities = Presentation::GameUtilities::Inst()) {
        utilities->DelayedAction(std::move(action), gameObject(), delay);
        return;
    }
    engine::Debug::LogError(std::string(kManagerTag) + "No delayed-action utility in the scene; the action is dropped", this);
}

// An index past the end and a dead puppet both give null, so callers need a single check.
PlayerPuppetController* TutorialStateManager::Puppet(size_t index) const {
    return index < dummyPlayerPuppets.size() ? dummyPlayerPuppets[index].Get() : nullptr;
}

// Dead references and an empty list count as not downed, so waits built on this end when the
// puppets are gone.
bool TutorialStateManager::AnyPuppetDowned() const {
    for (const auto& puppet : dummyPlayerPuppets)
        if (puppet.IsAlive() && puppet->Downed()) return true;
    return false;
}

// Glow and pip are switched together, so each call with true needs a later one with false to take
// both away.
void TutorialStateManager::ShowChairPrompt(bool show) {
    auto* chair = readyChairInteractable.Get();
    if (!chair) return;
    chair->ForceGlow = show;
    if (show)
        UI::HudPipManager::AddTaskPip(chair);
    else
        UI::HudPipManager::RemoveTaskPip(chair);
}

// ---- waits

engine::Routine TutorialStateManager::PerformSequenceWithTracking(engine::Ref<engine::Behaviour> sequence) {
    // A missing sequence ends the routine at once, so a step without one goes straight on to its
    // next wait.
    Core::IShipCinematicSequence* played = SequenceOf(sequence);
    if (!played) co_return;
    // Recorded only for as long as the sequence plays. If the routine is dropped at the yield, the
    // reset below is not reached, and SkipToNextState clears the field in its place.
    currentlyRunningSequence = sequence;
    co_yield played->PerformSequence();
    currentlyRunningSequence = nullptr;
}

// Plays without recording the sequence, so CurrentlyRunningSequence does not report it. The states
// from Welder on use this form.
engine::Routine TutorialStateManager::PerformPlain(engine::Ref<engine::Behaviour> sequence) {
    if (Core::IShipCinematicSequence* played = SequenceOf(sequence)) co_yield played->PerformSequence();
}

// A chair that is unset or destroyed ends the wait, so the tutorial moves on and does not hang.
engine::Routine TutorialStateManager::waitForStrapIn() {
    while (readyChairInteractable.IsAlive() && !readyChairInteractable->IsInteracting()) co_yield nullptr;
}

// Polls until a delayed action has stored an id. The waiting state must set the field to 0 before
// queuing that action, or an old id would end the wait at once.
engine::Routine TutorialStateManager::waitForActiveTask() {
    while (activeTaskId == 0) co_yield nullptr;
}

// The item is checked again after every frame, since it may be destroyed during the wait. A
// missing item returns at once, before any pip is added.
engine::Routine TutorialStateManager::waitForPickupableHeld(engine::Ref<Pickupable> item) {
    if (!item.IsAlive()) co_return;
    UI::HudPipManager::AddTaskPip(item.Get());
    while (item.IsAlive() && !item->IsHeld()) co_yield nullptr;
    if (item.IsAlive()) UI::HudPipManager::RemoveTaskPip(item.Get());
}

// Ends when the station is gone, has no active task any more or has reached the goal for this id.
// taskId is a copy, so a later change of activeTaskId does not affect a wait in progress.
engine::Routine TutorialStateManager::waitForTaskComplete(engine::Ref<Interactable> station, std::uint16_t taskId) {
    while (station.IsAlive() && station->IsActiveTask() && !station->IsAtGoalState(taskId)) co_yield nullptr;
    // One more frame passes before the removal, even if the task was already finished on entry.
    co_yield nullptr;
    if (auto* tasks = ::TaskSystem::Instance()) tasks->MarkForRemoval(taskId, false);
}

// ---- the states

engine::Routine TutorialStateManager::OnInit() {
    for (size_t i = 0; i < dummyPlayerPuppets.size(); ++i) {
        auto* puppet = Puppet(i);
        engine::Transform* at = At(offscreenPositions, i);
        if (!puppet || !at) continue;
        // A valid avatar is moved through its own WarpTo; otherwise the puppet's transform is set
        // directly. Puppets without a mark were passed over above and stay where they are.
        if (auto* avatar = puppet->playerController.Get(); avatar && avatar->IsValid())
            avatar->WarpTo(at->position());
        else
            puppet->transform()->SetPosition(at->position());
    }
    while (!::Player::PlayerController::Local()) co_yield nullptr;
    if (auto* screen = gameScreen.Get()) screen->Show();
    // A scene saved with the flag on still plays from the beginning outside debug runs. On the
    // jump the FadeIn state is bypassed, so its sequence is cleaned up here without having played.
    if (enableDebugJumpToState && DebugControlsAllowed()) {
        engine::Debug::Log(kManagerTag + engine::Format("Debug override: Jumping from Init to {0}", engine::EnumName(debugJumpToState)),
                           this);
        if (auto* fade = SequenceOf(fadeInSequence)) fade->Cleanup();
        EnterState(debugJumpToState);
        // Without this return the routine would go on to enter FadeIn right after the chosen
        // state.
        co_return;
    }
    EnterState(State::FadeIn);
}

engine::Routine TutorialStateManager::OnFadeIn() {
    while (!::Player::PlayerController::Local()) co_yield nullptr;
    // The player is waited for above although OnInit does so too, because a skip out of Init can
    // bring this state on before a local player exists.
    co_yield PerformSequenceWithTracking(fadeInSequence);
    EnterState(State::DrVegaIntro);
}

engine::Routine TutorialStateManager::OnDrVegaIntro() {
    co_yield PerformSequenceWithTracking(drVegaIntroSequence);
    EnterState(State::StrapInPrompt);
}

engine::Routine TutorialStateManager::OnStrapInPrompt() {
    co_yield PerformSequenceWithTracking(strapInPromptSequence);
    // The prompt appears only after the sequence has ended and is taken down as soon as the player
    // sits. A player already in the chair passes the wait without delay.
    ShowChairPrompt(true);
    co_yield waitForStrapIn();
    ShowChairPrompt(false);
    // The input goes off before the state changes, so the launch begins with it disabled;
    // OnLaunchSequence turns it back on when its sequence is over.
    setInputEnabled(false);
    EnterState(State::LaunchSequence);
}

engine::Routine TutorialStateManager::OnLaunchSequence() {
    co_yield PerformSequenceWithTracking(launchSequenceSequence);
    setInputEnabled(true);
    leaveReadyChair();
    EnterState(State::ThrottleTask);
}

engine::Routine TutorialStateManager::OnThrottleTask() {
    // The step waits for its own task: the id of an earlier step never stands in for it.
    activeTaskId = 0;
    // Queued ahead of the sequence so that the delay runs alongside it, and the task can appear
    // while the sequence is still playing.
    Delayed([this] {
        // After a skip this action may still fire; the check keeps it from replacing the id that a
        // later state is waiting on.
        if (CurrentState() != State::ThrottleTask) return;
        activeTaskId = createTaskForPlayer(throttleTaskConfig.Get(), thrusterInteractable.Get());
    }, CreateThrustersTaskDelay);
    co_yield PerformSequenceWithTracking(throttleTaskSequence);
    // Has to come before the next wait, whose activeTaskId argument is read at the call. If the
    // sequence ends before the delay does, that argument would still be 0.
    co_yield waitForActiveTask();
    co_yield waitForTaskComplete(engine::Ref<Interactable>(thrusterInteractable.Get()), activeTaskId);
    EnterState(State::PlanFlight);
}

engine::Routine TutorialStateManager::OnPlanFlight() {
    // The same pattern as in OnThrottleTask: without the reset, the finished thruster task's id
    // would satisfy waitForActiveTask at once.
    activeTaskId = 0;
    Delayed([this] {
        if (CurrentState() != State::PlanFlight) return;
        activeTaskId = createTaskForPlayer(planFlightTaskConfig.Get(), planFlightInteractable.Get());
    }, CreatePlanFlightTaskDelay);
    co_yield PerformSequenceWithTracking(planFlightSequence);
    co_yield waitForActiveTask();
    co_yield waitForTaskComplete(engine::Ref<Interactable>(planFlightInteractable.Get()), activeTaskId);
    EnterState(State::ReflexHammer);
}

engine::Routine TutorialStateManager::OnReflexHammer() {
    // Starts at 1 because puppet 0 stays behind for the mishap; it is given its own check position
    // in OnSprayWiggles.
    for (size_t i = 1; i < dummyPlayerPuppets.size(); ++i)
        if (auto* puppet = Puppet(i)) puppet->SetTarget(At(dummyReflexCheckPositions, i));
    co_yield PerformSequenceWithTracking(reflexHammerSequence);
    // Created directly, so the id is set before the state ends. ReflexBonk2 and ReflexWiggles go
    // on using it and must not reset it.
    activeTaskId = createTaskForPlayer(reflexBonkTaskConfig.Get(), checkReflexesInteractable.Get());
    co_yield waitForPickupableHeld(engine::Ref<Pickupable>(reflexHammerPickup.Get()));
    EnterState(State::ReflexBonk2);
}

engine::Routine TutorialStateManager::OnReflexBonk2() {
    while (!checkReflexesInteractable.IsAlive() || checkReflexesInteractable->GetProgress(activeTaskId) < 2) co_yield nullptr;
    // The wait above ends at a progress of 2 on the hammer task. The task stays open, and
    // OnReflexWiggles waits for its completion.
    if (auto* wiggles = Puppet(0)) wiggles->SetForcedPanic(true);
    Delayed([this] {
        if (auto* route = wigglesWaypointController.Get()) route->StartWaypointNavigation();
    }, WigglesRunDelay);
    co_yield PerformSequenceWithTracking(reflexHammerBonk2Sequence);
    EnterState(State::ReflexWiggles);
}

engine::Routine TutorialStateManager::OnReflexWiggles() {
    co_yield waitForTaskComplete(checkReflexesInteractable, activeTaskId);
    // The next state starts a second route for the same puppet, so this one has to let go first,
    // or both would set its target.
    if (auto* route = wigglesWaypointController.Get()) route->StopWaypointNavigation();
    EnterState(State::WigglesExplodes);
}

engine::Routine TutorialStateManager::OnWigglesExplodes() {
    if (auto* hammer = reflexHammerPickup.Get()) hammer->DisableHitDetection(true);
    auto* route = wigglesExplodesWaypointController.Get();
    // The wait below ends when the route finishes by itself, so this route must not loop: a
    // looping one keeps IsRunning true until something else stops it.
    if (route) route->StartWaypointNavigation();
    while (wigglesExplodesWaypointController.IsAlive() && wigglesExplodesWaypointController->IsRunning()) co_yield nullptr;
    if (auto* explodes = wigglesExplodesWaypointController.Get()) explodes->StopWaypointNavigation();
    if (auto* wiggles = Puppet(0)) {
        // Comes after the route has stopped, because stopping hands back the earlier target and
        // the puppet would set off toward it again.
        wiggles->ClearTarget();
        wiggles->SetForcedPanic(false);
    }
    // The delay must run out before the sequence does. MedSpray and SprayWiggles wait only while a
    // puppet is downed, so entering them with the puppet still up would pass their waits straight
    // away.
    Delayed([this] {
        if (auto* wiggles = Puppet(0)) {
            wiggles->SetDowned(true);
            wiggles->ClearTarget();
        }
    }, WigglesDownDelay);
    co_yield PerformSequenceWithTracking(wigglesExplodesSequence);
    EnterState(State::MedSpray);
}

engine::Routine TutorialStateManager::OnMedSpray() {
    if (auto* spray = medSprayPickup.Get()) UI::HudPipManager::AddTaskPip(spray);
    while (medSprayPickup.IsAlive() && !medSprayPickup->IsHeld() && AnyPuppetDowned()) co_yield nullptr;
    // The pip is removed outside the loop because the wait has two ordinary ends: the spray is
    // picked up, or no puppet is downed any more.
    if (auto* spray = medSprayPickup.Get()) UI::HudPipManager::RemoveTaskPip(spray);
    co_yield PerformSequenceWithTracking(medSpraySequence);
    EnterState(State::SprayWiggles);
}

engine::Routine TutorialStateManager::OnSprayWiggles() {
    if (auto* wiggles = Puppet(0)) wiggles->ClearTarget();
    while (AnyPuppetDowned()) co_yield nullptr;
    // Cleared again after the recovery, so the puppet stands still until the delayed action sends
    // it to its mark.
    if (auto* wiggles = Puppet(0)) wiggles->ClearTarget();
    // This delay too has to end before the sequence, since OnWelder sends the same puppet
    // off-screen next and a late action would replace that target.
    Delayed([this] {
        if (auto* wiggles = Puppet(0)) wiggles->SetTarget(At(dummyReflexCheckPositions, 0));
    }, WigglesPostMedSprayDelay);
    co_yield PerformSequenceWithTracking(postMedSpraySequence);
    EnterState(State::Welder);
}

engine::Routine TutorialStateManager::OnWelder() {
    // Puppet 0 is included this time. The index picks the mark as it did in OnInit, so each puppet
    // walks back to where it was placed at the start.
    for (size_t i = 0; i < dummyPlayerPuppets.size(); ++i)
        if (auto* puppet = Puppet(i)) puppet->SetTarget(At(offscreenPositions, i));
    co_yield PerformPlain(welderSequence);
    co_yield waitForPickupableHeld(welderPickupable);
    EnterState(State::PatchHull);
}

engine::Routine TutorialStateManager::OnPatchHull() {
    // Created before the sequence and assigned to nobody, unlike the earlier tasks. The id is
    // stored at once, so no waitForActiveTask is needed.
    activeTaskId = createEmergency(patchHullTaskConfig.Get(), patchHullInteractable.Get());
    co_yield PerformPlain(patchHullSequence);
    co_yield waitForTaskComplete(patchHullInteractable, activeTaskId);
    EnterState(State::SeatForLanding);
}

engine::Routine TutorialStateManager::OnSeatForLanding() {
    co_yield PerformPlain(seatForLandingSequence);
    ShowChairPrompt(true);
    co_yield waitForStrapIn();
    ShowChairPrompt(false);
    // The input is still on here; OnLanding turns it off as its first step, so a skip into Landing
    // has the same effect.
    EnterState(State::Landing);
}

engine::Routine TutorialStateManager::OnLanding() {
    setInputEnabled(false);
    co_yield PerformPlain(landingSequence);
    EnterState(State::Complete);
}

engine::Routine TutorialStateManager::OnComplete() {
    if (auto* chair = readyChairInteractable.Get()) {
        // The player is still seated from the landing. The chair is released first and then
        // blocked, so it cannot be used again while the tutorial closes.
        chair->EndInteract();
        chair->ForceDisableInteract = true;
    }
    Input::CursorManager::ResetCursorState(Input::CursorStateLayer::Game);
    if (auto* screen = completeScreen.Get()) screen->Show();
    co_yield PerformPlain(completeSequence);
    engine::Debug::Log(std::string(kManagerTag) + "Tutorial complete, leaving to the menu", this);
    // Runs only once the closing sequence has ended. The player can leave sooner through
    // OnExitGameRequested, which uses the same leave source.
    if (auto* gm = Session::GameManager::Instance()) gm->LeaveGame(Session::GameManager::LeaveGameSource::Tutorial);
}

// ---- the complete view

void TutorialCompleteUIController::Reflect(engine::FieldVisitor& v) { (void)v; }

void TutorialCompleteUIController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnExitGameRequested", &TutorialCompleteUIController::OnExitGameRequested);
}

// Leaves at once and does not wait for the sequence that OnComplete is playing; without a game
// manager the request has no effect.
void TutorialCompleteUIController::OnExitGameRequested() {
    if (auto* gm = Session::GameManager::Instance()) gm->LeaveGame(Session::GameManager::LeaveGameSource::Tutorial);
}

} // namespace Orvane::Tutorial
