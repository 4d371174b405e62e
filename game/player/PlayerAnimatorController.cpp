/*
 * Derives an ape's animation from its PlayerController and keeps ragdoll, tail and carried body in
 * step with it. Three clocks share the member state. The network tick writes the animator
 * parameters, on the state authority and in forward ticks only, using the walk speed that the
 * frame step smoothed. The frame step switches the ragdoll by a delay that the physics step counts
 * down or re-arms. The physics step also moves the body between its own ape and the carrier. Most
 * helpers return early or give neutral values when a reference is gone, so an ape that is half set
 * up or unloading is skipped.
 */
#include "game/player/PlayerAnimatorController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/animation/NetworkAnimator.h"
#include "engine/render/animation/SoftBone.h"
#include "engine/render/rig/RagdollUtility.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/PlayerNetworkData.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/presentation/GameUtilities.h"
#include "game/presentation/PlayerSkinVisualsController.h"
#include "game/presentation/PlayerVisuals.h"
#include "game/utilities/NetworkExtensions.h"

#include <cmath>
#include <limits>

namespace Orvane::Player {

namespace {

using Hands = Core::IPlayerHands;
using Action = Core::IPlayerHands::InteractActionType;
using Stun = ::Player::PlayerController::StunTypeEnum;

// The parameters' hashes, computed once.
struct Params {
    // Each string is the parameter's name in the animator, and the field is spelled like it. The
    // value type isn't recorded here, so a use must pick the matching setter: Downed takes
    // SetBool, DeadType SetFloat, EmoteType SetInteger and ActionEatTrigger a trigger.
    int Downed = engine::render::Animator::StringToHash("Downed");
    int Speed = engine::render::Animator::StringToHash("Speed");
    int Jump = engine::render::Animator::StringToHash("Jump");
    int Grounded = engine::render::Animator::StringToHash("Grounded");
    int Climbing = engine::render::Animator::StringToHash("Climbing");
    int OverheadClimbing = engine::render::Animator::StringToHash("OverheadClimbing");
    int MotionSpeed = engine::render::Animator::StringToHash("MotionSpeed");
    int MotionH = engine::render::Animator::StringToHash("MotionH");
    int MotionV = engine::render::Animator::StringToHash("MotionV");
    int Interact = engine::render::Animator::StringToHash("Interact");
    int Mantle = engine::render::Animator::StringToHash("Mantle");
    int Backflip = engine::render::Animator::StringToHash("Backflip");
    int Frontflip = engine::render::Animator::StringToHash("Frontflip");
    int Crawling = engine::render::Animator::StringToHash("Crawling");
    int WallSlide = engine::render::Animator::StringToHash("WallSlide");
    int ActionFlip = engine::render::Animator::StringToHash("ActionFlip");
    int ActionSwing = engine::render::Animator::StringToHash("ActionSwing");
    int ActionSpray = engine::render::Animator::StringToHash("ActionSpray");
    int ActionEat = engine::render::Animator::StringToHash("ActionEat");
    int ActionSitType = engine::render::Animator::StringToHash("ActionSitType");
    int ActionPoopTrigger = engine::render::Animator::StringToHash("ActionPoopTrigger");
    int StunBonk = engine::render::Animator::StringToHash("StunBonk");
    int StunShock = engine::render::Animator::StringToHash("StunShock");
    int StunSleep = engine::render::Animator::StringToHash("StunSleep");
    int StunExplosion = engine::render::Animator::StringToHash("StunExplosion");
    int LocomotionType = engine::render::Animator::StringToHash("LocomotionType");
    int FidgetType = engine::render::Animator::StringToHash("FidgetType");
    int SummaryScreenType = engine::render::Animator::StringToHash("SummaryScreenType");
    int DeadType = engine::render::Animator::StringToHash("DeadType");
    int EmoteType = engine::render::Animator::StringToHash("EmoteType");
    int ActionEatTrigger = engine::render::Animator::StringToHash("ActionEatTrigger");
    int ActionPushTrigger = engine::render::Animator::StringToHash("ActionPushTrigger");
    int Carrying = engine::render::Animator::StringToHash("Carrying");
};
// The function-local static is built at the first call, not at program start, and C++ guarantees
// that this happens once even with several threads.
const Params& P() {
    static const Params params;
    return params;
}

// One test serves all five seat actions because tickParameters passes the action's own number on
// as ActionSitType, and that number tells the poses apart.
bool isSeatAction(Action a) {
    return a == Action::Sit || a == Action::SitPanicGeneric || a == Action::SitPanic1 || a == Action::SitPanic2 ||
           a == Action::SitPanic3;
}

// Null while there is no game manager, so callers test the result before reading a state from it.
const Mission::GameStateMachine* machine() {
    auto* gm = Session::GameManager::Instance();
    return gm ? Mission::MatchMachine(gm) : nullptr;
}

} // namespace

// Covers the authored fields only. Runtime state such as speed, ragdollDelay or the two task flags
// isn't visited and starts from the header's initialisers or from Awake.
void PlayerAnimatorController::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("SkinVisualsController", SkinVisualsController);
    v("tailController", tailController);
    v("monkeyRoot", monkeyRoot);
    v("netAnim", netAnim);
    v("pc", pc);
    v("tailDynamicBone", tailDynamicBone);
    v("ragdollUtility", ragdollUtility);
    v("rootRigidbody", rootRigidbody);
    v("yOffset", yOffset);
    v("movementTransitionTime", movementTransitionTime);
    v("fidgetCooldownMin", fidgetCooldownMin);
    v("fidgetCooldownMax", fidgetCooldownMax);
    v("figitCount", figitCount);
    v("ragdollSummaryTransitionDelaySeconds", ragdollSummaryTransitionDelaySeconds);
    v("ragdollDelaySeconds", ragdollDelaySeconds);
    v("ragdollRootLerpSpeed", ragdollRootLerpSpeed);
    v("carryOffset", carryOffset);
    v("carryRotationOffset", carryRotationOffset);
    v("bathroomTaskConfig", bathroomTaskConfig);
    v("bedTaskConfig", bedTaskConfig);
    v("poopAnimTime", poopAnimTime);
    v("sleepAnimTime", sleepAnimTime);
    v("ragdollStillTime", ragdollStillTime);
    v("hotTemperatureThreshold", hotTemperatureThreshold);
    v("coldTemperatureThreshold", coldTemperatureThreshold);
    v("highOxygenThreshold", highOxygenThreshold);
    v("lowOxygenThreshold", lowOxygenThreshold);
}

// Prefers the animator wired into the network animator and falls back to one on the same object.
// Without a network animator the result is null even if an animator exists, so callers check it.
engine::render::Animator* PlayerAnimatorController::AnimatorComponent() const {
    engine::render::NetworkAnimator* n = netAnim.Get();
    if (!n) return nullptr;
    if (engine::render::Animator* a = n->animator.Get()) return a;
    return n->GetComponent<engine::render::Animator>();
}

// The member speed is a factor that runs between 0 and 1, not metres per second: at 0.5 with a
// RealSpeed of 6 the result is 3. Without a motor the result is 0.
float PlayerAnimatorController::Speed() const {
    const ::Player::PlayerController* p = pc.Get();
    float realSpeed = p && p->CharacterMotor.IsAlive() ? p->CharacterMotor->Data().RealSpeed : 0.0f;
    return speed * realSpeed;
}

// The y component is ignored, and the sign of z comes back in the result's y. Local (0.3, 0, -0.8)
// gives (0, -1); a tie such as (0.5, 0, 0.5) goes to x and gives (1, 0).
engine::Vector2 PlayerAnimatorController::DominantDirection(engine::Vector3 v) {
    // The zero vector doubles as "no direction yet": tickParameters keeps asking on later ticks
    // until a side comes back.
    if (std::abs(v.x) < 0.01f && std::abs(v.z) < 0.01f) return {};
    auto sign = [](float f) { return f < 0 ? -1.0f : 1.0f; };
    if (std::abs(v.x) >= std::abs(v.z)) return {sign(v.x), 0};
    return {0, sign(v.z)};
}

// The velocity is turned into monkeyRoot's frame, so the side is relative to the visible body and
// not to the world. A missing motor or body gives zero, the same answer as standing still.
engine::Vector2 PlayerAnimatorController::directionFromDynamicVelocity() const {
    const ::Player::PlayerController* p = pc.Get();
    if (!p || !p->CharacterMotor.IsAlive() || !monkeyRoot.IsAlive()) return {};
    return DominantDirection(monkeyRoot->InverseTransformDirection(p->CharacterMotor->Data().DynamicVelocity));
}

// ---- creation and spawn

void PlayerAnimatorController::Awake() {
    // Cleared first so that a repeated run can't list a body twice. The entries are checked again
    // at each use, since a body may be gone by then.
    ragdollRigidbodies.clear();
    if (monkeyRoot.IsAlive())
        for (engine::physics::Rigidbody* body : monkeyRoot->GetComponentsInChildren<engine::physics::Rigidbody>(true))
            ragdollRigidbodies.emplace_back(body);
    restartFidgetTimer();
    // Starts full, so the first ragdoll gets the whole settling time before its bodies are frozen.
    ragdollStillDelayTimeRemaining = ragdollStillTime;
}

void PlayerAnimatorController::Spawned() { restartFidgetTimer(); }

// FidgetType 0 means no fidget. Besides creation and spawn, this runs when a fidget ends and when
// the ape starts or stops moving, so the next fidget waits for a new random cooldown, 2 to 4 s by
// default.
void PlayerAnimatorController::restartFidgetTimer() {
    if (auto* a = AnimatorComponent()) a->SetFloat(P().FidgetType, 0.0f);
    nextFidgetTriggerTimer = engine::Random::Range(fidgetCooldownMin, fidgetCooldownMax);
}

// ---- match phase

bool PlayerAnimatorController::inSummaryState() const {
    // States are compared by address. The test that active isn't null matters: without it, a
    // machine with no active state would match an unset SummaryState.
    const Mission::GameStateMachine* m = machine();
    const engine::netfsm::StateBehaviour* active = m ? m->ActiveState() : nullptr;
    return active && active == m->SummaryState.Get();
}

bool PlayerAnimatorController::inSummaryTransition() const {
    const Mission::GameStateMachine* m = machine();
    const engine::netfsm::StateBehaviour* active = m ? m->ActiveState() : nullptr;
    return active && active == m->SummaryTransitionState.Get();
}

bool PlayerAnimatorController::inWonSummaryTransition() const {
    const Mission::GameStateMachine* m = machine();
    // The order matters: inSummaryTransition is true only if the machine exists, so m is
    // dereferenced only when it isn't null.
    return inSummaryTransition() && m->IsCrewWin();
}

bool PlayerAnimatorController::lostMissionSummary() const {
    const Mission::GameStateMachine* m = machine();
    return inSummaryState() && !m->IsCrewWin();
}

// ---- owner calls

bool PlayerAnimatorController::isEmoteOk() const {
    // Used twice: PlayEmote refuses by it and tickParameters ends a running emote by it, so a
    // condition added here also cuts emotes short. Move input isn't part of it; both callers test
    // that themselves.
    const ::Player::PlayerController* p = pc.Get();
    if (!p || !p->IsValid()) return false;
    bool grounded = p->CharacterMotor.IsAlive() && p->CharacterMotor->Data().IsGrounded;
    // The networked flag is read only from valid network data. Without such data the ape counts as
    // not ready, which doesn't block the emote.
    bool ready = p->NetworkData.IsAlive() && p->NetworkData->IsValid() && p->NetworkData->IsReady.Get();
    return !p->IsStunned() && !p->IsDowned() && p->MovementEnabled() && grounded && !p->IsClimbing() &&
           !p->IsOverheadClimbing() && !p->IsBeingCarried() && !ready && !p->IsInteracting() &&
           p->SummaryScreenType.Get() == ::Player::PlayerController::SummaryScreenTypeEnum::None;
}

void PlayerAnimatorController::PlayEmote(EmoteTypes emote) {
    const ::Player::PlayerController* p = pc.Get();
    engine::render::Animator* a = AnimatorComponent();
    if (emote == EmoteTypes::None || !a || !p || !isEmoteOk() || p->MoveInput() != engine::Vector2{}) return;
    const int value = static_cast<int>(emote);
    // With no emote running the number is set at once. Otherwise it passes through 0: Dance1
    // running and Salute asked gives 1, then 0, then 7 half a second later.
    if (a->GetInteger(P().EmoteType) == 0) {
        a->SetInteger(P().EmoteType, value);
        return;
    }
    a->SetInteger(P().EmoteType, 0);
    // The animator may be destroyed during the half second, so the delayed action holds a Ref and
    // tests it. It doesn't ask isEmoteOk again; if emotes are disallowed by then, the next
    // tickParameters sets the number back to 0.
    engine::Ref<engine::render::Animator> target(a);
    auto later = [target, value] {
        if (auto* animator = target.Get()) animator->SetInteger(P().EmoteType, value);
    };
    if (auto* utilities = Presentation::GameUtilities::Inst())
        utilities->DelayedAction(later, gameObject(), 0.5f);
    else
        StartCoroutine([](auto action) -> engine::Routine {
            // The action comes in as a parameter because a coroutine copies its parameters into
            // its frame. A capture would live in the temporary lambda object, which is gone before
            // the wait ends.
            co_yield engine::WaitForSeconds(0.5f);
            action();
        }(later));
}

void PlayerAnimatorController::SetTaskActive(BaseTaskSO* taskConfig, TaskActiveState state) {
    ::Player::PlayerController* p = pc.Get();
    if (!taskConfig || !p) return;
    // The ending runs only on a direct step from Started to Inactive. Completed or Cancelled
    // clears the flag first, so an Inactive after them plays nothing.
    if (bathroomTaskConfig.IsAlive() && bathroomTaskConfig->IsRelatedTask(taskConfig)) {
        if (state == TaskActiveState::Inactive && bathroomTaskActive) {
            p->NotifyStunned(0.1f, Stun::Standard);
            setTrigger(P().ActionPoopTrigger, false);
            p->NotifyMovementFreezeWithNoStun(poopAnimTime);
        }
        // Updated after the test above, which needs the flag's previous value.
        bathroomTaskActive = state == TaskActiveState::Started;
    } else if (bedTaskConfig.IsAlive() && bedTaskConfig->IsRelatedTask(taskConfig)) {
        // No trigger is sent here: the Sleep stun itself shows the pose, because tickParameters
        // sets StunSleep from StunType.
        if (state == TaskActiveState::Inactive && bedTaskActive) {
            p->NotifyStunned(0.1f, Stun::Standard);
            p->NotifyStunned(sleepAnimTime, Stun::Sleep);
        }
        bedTaskActive = state == TaskActiveState::Started;
    }
}

// A valid network animator takes the trigger so that other peers get it too. Otherwise the trigger
// goes to the local animator and shows on this peer alone.
void PlayerAnimatorController::setTrigger(int hash, bool passThroughOnInputAuthority) {
    if (auto* n = netAnim.Get(); n && n->IsValid()) {
        n->SetTrigger(hash, passThroughOnInputAuthority);
    } else if (auto* a = AnimatorComponent()) {
        a->SetTrigger(hash);
    }
}

void PlayerAnimatorController::NotifyConsumableUsed(ConsumableSO*) { NotifyEat(); }
void PlayerAnimatorController::NotifyEat() { setTrigger(P().ActionEatTrigger, true); }
void PlayerAnimatorController::NotifyPush() { setTrigger(P().ActionPushTrigger, true); }

void PlayerAnimatorController::ForceAnimationBonkWithoutAuthority() {
    if (auto* a = AnimatorComponent()) a->SetBool(P().StunBonk, true);
}

void PlayerAnimatorController::OnFidgetAnimationEnd() { restartFidgetTimer(); }

void PlayerAnimatorController::OnFidgetAnimationCanStart() {
    // The timer runs below zero in Update and stays there until restartFidgetTimer, so an event
    // that comes during the cooldown is simply dropped and a later one succeeds.
    if (nextFidgetTriggerTimer >= 0) return;
    // The bounds passed are 1 and one past figitCount: 1 and 5 for a count of 4. A count of zero
    // or less is raised to 1, which keeps the bounds in order, 1 and 2.
    if (auto* a = AnimatorComponent())
        a->SetFloat(P().FidgetType, static_cast<float>(engine::Random::Range(1, std::max(figitCount, 1) + 1)));
}

// ---- the owner's tick

void PlayerAnimatorController::FixedUpdateNetwork() {
    engine::net::NetworkRunner* runner = Runner();
    // Resimulated ticks are skipped. The latched stun and downed directions are plain members that
    // aren't rolled back, so replaying old ticks could latch a direction from past data.
    if (!HasStateAuthority() || !runner || !runner->IsForward()) return;
    tickParameters();
}

int PlayerAnimatorController::locomotionType() const {
    const ::Player::PlayerController* p = pc.Get();
    const PlayerVitalsController* vitals = p->VitalsController.Get();
    const PlayerPenaltyController* penalties = p->PenaltyController.Get();
    Hands* hands = p->InteractController();
    Action action = hands ? hands->CurrentInteractActionType() : Action::None;
    // Without valid vitals both readings become 0, which lies between the default thresholds, so
    // none of the four heat and oxygen styles applies.
    bool vitalsValid = vitals && vitals->IsValid();
    float temperature = vitalsValid ? vitals->Temperature.Get() : 0.0f;
    float oxygen = vitalsValid ? vitals->Oxygen.Get() : 0.0f;
    // An ape in the plain Sit action is left out and falls through to the tests below.
    if (inSummaryTransition() && action != Action::Sit) return 9;
    if (bathroomTaskActive) return 3;
    if (vitals && vitals->TempSick) return 11;
    if (vitalsValid && vitals->Sick.Get()) return 1;
    if (penalties && penalties->IsValid() && penalties->IsSpeedEffectActive()) return 2;
    // The comparisons are strict: with the default threshold a temperature of exactly 0.666 is not
    // yet hot.
    if (temperature > hotTemperatureThreshold) return 5;
    if (temperature < coldTemperatureThreshold) return 6;
    if (oxygen < lowOxygenThreshold) return 7;
    if (oxygen > highOxygenThreshold) return 8;
    if (p->IsPanic()) return 4;
    return 0;
}

// The priority differs from locomotionType: cold beats sick, and sick beats hot. The skin also
// reacts earlier, at 0.333 either way: at temperature 0.5 it is Hot while the default walk style
// is still unchanged. A downed ape at -0.5 shows Cold, not Dead. Like locomotionType, this relies
// on the caller's check of pc.
void PlayerAnimatorController::updateSkinState() {
    Presentation::PlayerSkinVisualsController* skin = SkinVisualsController.Get();
    const ::Player::PlayerController* p = pc.Get();
    if (!skin) return;
    const PlayerVitalsController* vitals = p->VitalsController.Get();
    bool vitalsValid = vitals && vitals->IsValid();
    float temperature = vitalsValid ? vitals->Temperature.Get() : 0.0f;
    if (lostMissionSummary())
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Frozen);
    else if (p->StunType.Get() == Stun::Shock)
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Shock);
    else if (temperature < -0.333f)
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Cold);
    else if (vitalsValid && vitals->Sick.Get())
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Sick);
    else if (vitals && vitals->TempSick)
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::TemporarySick);
    else if (temperature > 0.333f)
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Hot);
    else if (p->IsDowned())
        skin->ActivateVisualState(Presentation::PlayerSkinVisualsController::SkinVisualState::Dead);
    else
        skin->DeactivateAllStates();
}

// Step order matters. The pose step may set MotionH and MotionV for an explosion stun, and the
// motion step must come later: it leaves them alone for a stunned ape but overwrites them for a
// downed one.
void PlayerAnimatorController::tickParameters() {
    ::Player::PlayerController* p = pc.Get();
    engine::render::Animator* a = AnimatorComponent();
    // This guard also covers locomotionType and updateSkinState, which dereference pc without a
    // check.
    if (!p || !p->IsValid() || !a) return;
    const Params& h = P();
    const auto S = static_cast<int>(p->SummaryScreenType.Get());
    Hands* hands = p->InteractController();
    const Action A = hands ? hands->CurrentInteractActionType() : Action::None;
    engine::kcc::CharacterController* motor = p->CharacterMotor.Get();
    // A wall slide counts as grounded for the animator even while the motor says airborne.
    const bool grounded = (motor && motor->Data().IsGrounded) || p->IsWallSliding();
    const engine::Vector2 move = p->MoveInput();
    const bool noMove = move == engine::Vector2{};
    const bool downed = p->IsDowned();
    const bool stunned = p->IsStunned();
    const Stun stun = p->StunType.Get();
    auto clearStuns = [&] {
        a->SetBool(h.StunBonk, false);
        a->SetBool(h.StunShock, false);
        a->SetBool(h.StunSleep, false);
        a->SetBool(h.StunExplosion, false);
    };

    // 1. The pose.
    if ((S >= 4 || (S != 0 && grounded)) && A == Action::None && noMove) {
        // Each branch but the stunned one clears the latched direction, so the next explosion
        // takes a new one. This branch is tested first, so a summary pose wins over a stun.
        stunVector = {};
        if (S >= 4) {
            a->SetEnabled(true);
            a->SetBool(h.StunBonk, false);
            a->SetBool(h.StunShock, false);
            a->SetBool(h.StunSleep, false);
            a->SetFloat(h.ActionSitType, 0);
            a->SetBool(h.Interact, false);
            a->SetFloat(h.SummaryScreenType, static_cast<float>(S));
        } else if (!downed) {
            a->SetFloat(h.SummaryScreenType, static_cast<float>(S));
        }
    } else if (stunned) {
        // The summary and seat values go back to 0 so that no earlier pose competes with the stun.
        a->SetFloat(h.SummaryScreenType, 0);
        a->SetFloat(h.ActionSitType, 0);
        a->SetBool(h.Interact, false);
        // At most one of the four flags ends up true. Stun::Standard matches none of them;
        // validRagdollState accepts it, so the ragdoll can show it instead.
        a->SetBool(h.StunBonk, stun == Stun::Bonk);
        a->SetBool(h.StunShock, stun == Stun::Shock);
        a->SetBool(h.StunSleep, stun == Stun::Sleep);
        a->SetBool(h.StunExplosion, stun == Stun::Explosion);
        if (stun == Stun::Explosion) {
            // Latched on the first tick that yields a direction and then held, so the animation
            // keeps its side while the velocity changes.
            if (stunVector == engine::Vector2{}) stunVector = directionFromDynamicVelocity();
            a->SetFloat(h.MotionH, stunVector.x);
            a->SetFloat(h.MotionV, stunVector.y);
        }
    } else if (isSeatAction(A)) {
        stunVector = {};
        a->SetFloat(h.SummaryScreenType, 0);
        clearStuns();
        a->SetBool(h.Interact, false);
        // The enum's number is passed as a float and selects the seat pose, so renumbering these
        // actions would change the poses.
        a->SetFloat(h.ActionSitType, static_cast<float>(static_cast<int>(A)));
    } else {
        stunVector = {};
        a->SetFloat(h.SummaryScreenType, 0);
        clearStuns();
        a->SetFloat(h.ActionSitType, 0);
        a->SetBool(h.Interact, p->IsInteracting());
    }

    // 2. Speed and the basic flags.
    a->SetFloat(h.MotionSpeed, speed);
    a->SetBool(h.Grounded, grounded);
    a->SetBool(h.Jump, p->IsJumping());
    a->SetBool(h.Downed, downed);
    // Written only while downed, so the last value stays in place once the ape is up again.
    if (downed) a->SetFloat(h.DeadType, inSummaryState() || inWonSummaryTransition() ? 1.0f : 0.0f);

    // 3. Movement states and hand actions.
    a->SetBool(h.Mantle, p->IsMantling());
    a->SetBool(h.Backflip, p->IsBackflipping());
    a->SetBool(h.Frontflip, p->IsFrontflipping());
    a->SetBool(h.Crawling, p->IsCrawling());
    a->SetBool(h.WallSlide, p->IsWallSliding());
    // The four action flags compare one value, so no two of them can be true in the same tick.
    a->SetBool(h.ActionFlip, A == Action::Flip);
    a->SetBool(h.ActionSwing, A == Action::Swing);
    a->SetBool(h.ActionSpray, A == Action::Spray);
    a->SetBool(h.ActionEat, A == Action::Eat);
    a->SetBool(h.Climbing, p->IsClimbing());
    a->SetBool(h.OverheadClimbing, p->IsOverheadClimbing());
    // The arms hold up what the ape carries on its back: an item or another ape.
    a->SetBool(h.Carrying, hands && (hands->HeldPlayer() || hands->IsHoldingPickupable()));

    // 4. Motion in the body's frame.
    if (downed) {
        // Held like stunVector: the side comes from the first tick with measurable motion and
        // stays until an ape that is neither downed nor stunned clears it below.
        if (downedVector == engine::Vector2{}) downedVector = directionFromDynamicVelocity();
        a->SetFloat(h.MotionH, downedVector.x);
        a->SetFloat(h.MotionV, downedVector.y);
    } else if (p->IsClimbing() && !stunned) {
        // On a climb the raw input is used as it is: its x drives MotionH and its y MotionV, with
        // no turn into the body's frame.
        downedVector = {};
        a->SetFloat(h.MotionH, move.x);
        a->SetFloat(h.MotionV, move.y);
    } else if (!stunned) {
        downedVector = {};
        // Walking uses KinematicVelocity, while the stun and downed directions use
        // DynamicVelocity. The value isn't normalised, so MotionH and MotionV grow with the real
        // velocity.
        engine::Vector3 local = motor && monkeyRoot.IsAlive()
                                    ? monkeyRoot->InverseTransformDirection(motor->Data().KinematicVelocity)
                                    : engine::Vector3{};
        a->SetFloat(h.MotionH, local.x);
        a->SetFloat(h.MotionV, local.z);
    }

    // 5.-7.
    a->SetFloat(h.Speed, 1.0f);
    a->SetFloat(h.LocomotionType, static_cast<float>(locomotionType()));
    updateSkinState();

    // 8. An emote ends when it is no longer allowed.
    if (!isEmoteOk() || !noMove) a->SetInteger(h.EmoteType, 0);
}

// ---- every peer

bool PlayerAnimatorController::validRagdollState() const {
    // Bonk, Shock and Sleep stuns don't qualify; they have animator flags of their own. A carried
    // ape qualifies whatever its stun. The delay isn't considered here, so Update and FixedUpdate
    // can react before the ragdoll comes on.
    const ::Player::PlayerController* p = pc.Get();
    if (!p || !p->IsValid()) return false;
    Stun stun = p->StunType.Get();
    return (stun == Stun::Explosion || stun == Stun::Standard || p->IsBeingCarried()) &&
           static_cast<int>(p->SummaryScreenType.Get()) < 4 && !p->IsWarping();
}

bool PlayerAnimatorController::shouldRagdoll() const {
    if (!validRagdollState() || ragdollDelay > 0) return false;
    // A carried ape stays a ragdoll even in the summary; others don't, nor in the transition after
    // a win. Using pc unchecked is fine here because validRagdollState has just tested it.
    return pc->IsBeingCarried() || !(inSummaryState() || inWonSummaryTransition());
}

void PlayerAnimatorController::setRagdollEnabled(bool enabled) {
    // ragdollEnabled starts as true without SetRagdoll having run, so the first call must go
    // through whatever its value. After that, only changes reach the ragdoll.
    if (initialRagdollDone && enabled == ragdollEnabled) return;
    initialRagdollDone = true;
    ragdollEnabled = enabled;
    if (auto* ragdoll = ragdollUtility.Get()) ragdoll->SetRagdoll(enabled);
}

void PlayerAnimatorController::Update() {
    ::Player::PlayerController* p = pc.Get();
    if (!p || !p->IsValid()) return;
    float dt = engine::Time::deltaTime();
    nextFidgetTriggerTimer -= dt;

    // Tail curl while at a station.
    bool interacting = p->IsInteracting();
    if (interacting != tailSoftBoneEnabled) {
        tailSoftBoneEnabled = interacting;
        if (auto* tail = tailDynamicBone.Get())
            tail->SetGravity(interacting ? engine::Vector3{0, -0.25f, 0} : engine::Vector3::zero);
    }

    // Runs before the floor step below, which reads ragdollEnabled and so sees this frame's value.
    setRagdollEnabled(shouldRagdoll());

    if (auto* tail = tailController.Get()) {
        engine::render::Animator* a = AnimatorComponent();
        // The seat is read back from the animator, not from the hands, so the test also works on
        // peers that don't run tickParameters and receive the parameter through the network
        // animator.
        bool seated = a && a->GetFloat(P().ActionSitType) > 0;
        Presentation::TailController::AvatarState state;
        state.valid = Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(p);
        state.interacting = interacting;
        state.overheadClimbing = p->IsOverheadClimbing();
        state.frozen = p->SummaryScreenType.Get() > ::Player::PlayerController::SummaryScreenTypeEnum::VictoryMVP;
        tail->SetAvatarState(state);
        // Tests validRagdollState rather than ragdollEnabled, so the tail animation is already off
        // while the ragdoll delay is still running.
        tail->SetTailAnimationEnabled(!(p->IsDowned() || seated || validRagdollState()));
    }

    // A ragdoll on the floor is held up a moment, then frozen.
    bool grounded = p->CharacterMotor.IsAlive() && p->CharacterMotor->Data().IsGrounded;
    if (ragdollEnabled && !p->IsBeingCarried() && grounded && monkeyRoot.IsAlive()) {
        ragdollStillDelayTimeRemaining -= dt;
        // The root's height stands for the floor. With the root at 2.0 and a body's centre of mass
        // at 1.9, below is 0.1 and the body is raised by 0.1; kinematic bodies aren't moved.
        float floorY = monkeyRoot->position().y;
        for (auto& ref : ragdollRigidbodies) {
            engine::physics::Rigidbody* body = ref.Get();
            if (!body) continue;
            if (ragdollStillDelayTimeRemaining > 0) {
                float below = floorY - body->worldCenterOfMass().y;
                if (!body->isKinematic() && below > 0)
                    body->transform()->SetPosition(body->transform()->position() + engine::Vector3{0, below, 0});
            } else {
                body->SetIsKinematic(true);
            }
        }
    } else {
        // Refilled whenever a condition fails, so the ragdoll must stay grounded and uncarried for
        // the whole ragdollStillTime without a break before it freezes.
        ragdollStillDelayTimeRemaining = ragdollStillTime;
    }

    // Walk speed.
    bool moving = p->MoveInput() != engine::Vector2{} && p->MovementEnabled() && !p->IsStunned();
    float inf = std::numeric_limits<float>::infinity();
    if (moving) {
        // speedVelocity is kept between frames and shared by both directions, so a change from
        // walking to stopping continues smoothly. The infinite limit means no cap on the rate of
        // change.
        speed = engine::Mathf::SmoothDamp(speed, 1.0f, speedVelocity, movementTransitionTime, inf, dt);
        // SmoothDamp closes in on its target ever more slowly, so the last 0.05 is skipped at
        // either end and speed becomes exactly 1 or 0.
        if (speed > 0.95f) speed = 1.0f;
    } else {
        speed = engine::Mathf::SmoothDamp(speed, 0.0f, speedVelocity, movementTransitionTime, inf, dt);
        if (speed < 0.05f) speed = 0.0f;
    }
    if (moving != wasLastMoving) {
        wasLastMoving = moving;
        restartFidgetTimer();
    }
}

void PlayerAnimatorController::FixedUpdate() {
    ::Player::PlayerController* p = pc.Get();
    if (!p || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(p)) return;
    if (validRagdollState())
        ragdollDelay -= engine::Time::fixedDeltaTime();
    else if (inSummaryState())
        ragdollDelay = 0.1f;
    else if (inWonSummaryTransition())
        ragdollDelay = ragdollSummaryTransitionDelaySeconds;
    else
        ragdollDelay = ragdollDelaySeconds;
    // The ragdoll comes on only after its delay in a valid state: the bodies' motion for the
    // hand-over is recorded only then, not every step for every ape.
    if (auto* ragdoll = ragdollUtility.Get()) ragdoll->SetHandOverRecording(validRagdollState());

    if (ragdollEnabled && !p->IsBeingCarried())
        if (engine::physics::Rigidbody* root = rootRigidbody.Get()) {
            engine::Transform* t = root->transform();
            engine::Vector3 local = t->localPosition();
            if (local.y > yOffset) {
                // The factor applies per physics step and isn't scaled by time. With the defaults
                // a local height of 1.0 becomes 0.6005, then about 0.401, while x and z are halved
                // towards 0.
                t->SetLocalPosition(engine::Vector3::Lerp(local, {0, yOffset, 0}, engine::Mathf::Clamp01(ragdollRootLerpSpeed)));
            } else {
                root->SetVelocity(engine::Vector3::zero);
                root->SetAngularVelocity(engine::Vector3::zero);
            }
        }
    applyCarryParenting();
}

void PlayerAnimatorController::LateUpdate() {
    ::Player::PlayerController* p = pc.Get();
    // A carried root is held at its parent's origin every frame. The pull-back in FixedUpdate
    // leaves out carried apes, so the two don't fight over the root.
    if (!p || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(p) || !p->IsBeingCarried()) return;
    if (engine::physics::Rigidbody* root = rootRigidbody.Get())
        root->transform()->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
}

void PlayerAnimatorController::resetRagdollTransforms() {
    if (auto* ragdoll = ragdollUtility.Get()) ragdoll->ResetTransforms();
}

void PlayerAnimatorController::applyCarryParenting() {
    ::Player::PlayerController* p = pc.Get();
    engine::Transform* body = monkeyRoot.Get();
    if (!p || !body) return;
    engine::Transform* tracking = p->CarryTrackingTransform();
    // Both conditions are needed: an ape marked as carried but without a tracking point is treated
    // as not carried, and its body returns to its own player.
    if (p->IsBeingCarried() && tracking) {
        if (!beingCarried) {
            beingCarried = true;
            // The false argument drops the old world pose, and the authored offset is set right
            // after. This happens once, on the change, so altering carryOffset during a carry has
            // no effect until the next one.
            body->SetParent(tracking, false);
            body->SetLocalPositionAndRotation(carryOffset, engine::Quaternion::Euler(carryRotationOffset));
            resetRagdollTransforms();
        }
        return;
    }
    if (beingCarried) {
        beingCarried = false;
        body->SetParent(p->transform(), false);
        resetRagdollTransforms();
    }
    // Repeated on each call while not carried, which brings the body back to its own player's
    // origin if anything has moved it.
    body->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
}

// May be called at any time between physics steps: beingCarried guards the parenting, so a second
// call with the same carry state doesn't reparent or reset the ragdoll again.
void PlayerAnimatorController::ForceUpdateCarryingVisuals() { applyCarryParenting(); }

void PlayerAnimatorController::DisableLimbColliders() {
    // Nothing in this class turns the collisions or colliders back on. A body without a collider
    // is still made kinematic.
    for (auto& ref : ragdollRigidbodies) {
        engine::physics::Rigidbody* body = ref.Get();
        if (!body) continue;
        body->SetIsKinematic(true);
        body->SetDetectCollisions(false);
        if (auto* collider = body->GetComponent<engine::physics::Collider>()) collider->SetEnabled(false);
    }
}

} // namespace Orvane::Player
