/*
 * Runs the surgery table as a staged operation against a falling heart rate: open the stitches,
 * take out the pieces, glue the stitches shut. Trigger contacts between tools and spots change the
 * spots' networked state, and the station's network tick reads those states to move the stage on.
 * Only the state authority writes stage, rate and spot states; OnStageChanged and the highlight
 * methods turn them into what a player sees. A rate of zero or less leads to Failure, a timed
 * alert and then HardReset, which starts again at Incision. Spawned must choose the configuration
 * before anything else works.
 */
#include "game/stations/surgery/SurgeryTask.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/text/Format.h"
#include "engine/ui/TextComponent.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/arcade/ArcadeCabinet.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvane::Stations {

void SurgeryTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("InitialBPM", InitialBPM);
    v("BPMImpactOnFault", BPMImpactOnFault);
    v("BPMDropPerSecond", BPMDropPerSecond);
    v("BPMFailureSideEffect", BPMFailureSideEffect);
}

using Stage = SurgeryTaskComponent::Stage;
using Tool = SurgeryToolMouseController::Tool;
using SpotState = SurgeryIncisionSpotComponent::SpotState;

namespace {
// The collider may sit on a child of the tool, so the search goes up through its parents. Null
// means that something other than a tool touched the spot, and the trigger handlers ignore it.
SurgeryToolMouseController* ControllerOf(engine::physics::Collider* other) {
    return other ? other->GetComponentInParent<SurgeryToolMouseController>(true) : nullptr;
}
} // namespace

// ---- station

void SurgeryTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("highlightMaterial", highlightMaterial);
    v("alertFlashSeconds", alertFlashSeconds);
    v("toolController", toolController);
    v("scalpelModel", scalpelModel);
    v("tweezersModel", tweezersModel);
    v("glueGunModel", glueGunModel);
    v("scalpelMeshRenderer", scalpelMeshRenderer);
    v("tweezersMeshRenderer", tweezersMeshRenderer);
    v("glueGunMeshRenderer", glueGunMeshRenderer);
    v("stitchesMeshRenderer", stitchesMeshRenderer);
    v("poppedStitchesMeshRenderer", poppedStitchesMeshRenderer);
    v("medicalTrayMeshRenderer", medicalTrayMeshRenderer);
    v("scalpelSlot", scalpelSlot);
    v("tweezersSlot", tweezersSlot);
    v("glueGunSlot", glueGunSlot);
    v("scapelSizeAnimationControllers", scapelSizeAnimationControllers);
    v("tweezersSizeAnimationControllers", tweezersSizeAnimationControllers);
    v("glueGunSizeAnimationControllers", glueGunSizeAnimationControllers);
    v("scapelSparklesController", scapelSparklesController);
    v("tweezersSparklesController", tweezersSparklesController);
    v("glueGunSparklesController", glueGunSparklesController);
    v("incisionSpots", incisionSpots);
    v("faultSpots", faultSpots);
    v("removalSpots", removalSpots);
    v("dish", dish);
    v("patientOpen", patientOpen);
    v("redAlertLight", redAlertLight);
    v("bpmText", bpmText);
}

// Keeps the rate within 0 to 255: 72.5 gives 72, 73.5 gives 74, -3.2 gives 0 and 300 gives 255. A
// remainder of 0.5 already rounds to 0, which the tick treats as a failed operation.
std::int16_t SurgeryTaskComponent::RoundBPM(float bpm) {
    // nearbyint rounds ties to even in the default rounding mode.
    const double r = std::nearbyint(static_cast<double>(bpm));
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(r)) return 0;
    return static_cast<std::int16_t>(std::clamp(r, 0.0, 255.0));
}

std::int32_t SurgeryTaskComponent::GetValue(std::uint16_t) { return CurrentStage.Get() == Stage::Complete ? 1 : 0; }

// config_ is set only for a usable configuration, so this one test keeps an inert table from being
// worked.
bool SurgeryTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) { return config_.IsAlive(); }

void SurgeryTaskComponent::Spawned() {
    Interactable::Spawned();
    SurgeryTaskSO* c = dynamic_cast<SurgeryTaskSO*>(GetTaskConfig());
    if (!c)
        engine::Debug::LogError("CONTENT BUG!!!!: SurgeryTaskComponent " + gameObject()->name() + " has no surgery configuration", this);
    else if (c->InitialBPM == 0)
        engine::Debug::LogError("CONTENT BUG!!!!: SurgeryTaskComponent " + gameObject()->name() + " has a surgery configuration ("
                                    + c->name() + ") with InitialBPM 0; the table stays inert",
                                this);
    // A starting rate of 0 is refused like a missing configuration: the first tick would fail the
    // operation, and each reset after the alert would lead straight to the next failure.
    config_ = c && c->InitialBPM > 0 ? c : nullptr;
    for (SurgeryToolSlot* slot : {scalpelSlot.Get(), tweezersSlot.Get(), glueGunSlot.Get()})
        if (slot) slot->ToolController = toolController.Get();
    HardReset();
    // Called directly so that the scene matches the stage from the start. Off the authority
    // HardReset leaves the networked stage as it is, so this may show an operation already under
    // way.
    OnStageChanged();
}

void SurgeryTaskComponent::OnEnable() {
    Interactable::OnEnable();
    // Guards against a second enable adding the same handlers twice; OnDisable clears the flag and
    // removes exactly what was added here.
    if (subscribed) return;
    subscribed = true;
    if (auto* c = toolController.Get()) {
        c->ToolPicked += {this, &SurgeryTaskComponent::OnToolPicked};
        c->ToolDropped += {this, &SurgeryTaskComponent::OnToolDropped};
    }
    for (const auto& spot : incisionSpots)
        if (auto* s = spot.Get()) {
            s->onPopped.AddListener({this, &SurgeryTaskComponent::OnStitchPopped});
            s->onGlued.AddListener({this, &SurgeryTaskComponent::OnGluedStitch});
        }
    for (const auto& spot : removalSpots)
        if (auto* s = spot.Get()) s->onRemoved.AddListener({this, &SurgeryTaskComponent::OnGutThrowed});
}

void SurgeryTaskComponent::OnDisable() {
    if (subscribed) {
        subscribed = false;
        if (auto* c = toolController.Get()) {
            c->ToolPicked -= {this, &SurgeryTaskComponent::OnToolPicked};
            c->ToolDropped -= {this, &SurgeryTaskComponent::OnToolDropped};
        }
        for (const auto& spot : incisionSpots)
            if (auto* s = spot.Get()) {
                s->onPopped.RemoveListener({this, &SurgeryTaskComponent::OnStitchPopped});
                s->onGlued.RemoveListener({this, &SurgeryTaskComponent::OnGluedStitch});
            }
        for (const auto& spot : removalSpots)
            if (auto* s = spot.Get()) s->onRemoved.RemoveListener({this, &SurgeryTaskComponent::OnGutThrowed});
    }
    Interactable::OnDisable();
}

// Runs on any peer, but the networked rate, stage, timer and goal are written by the authority
// alone. Elsewhere it puts back the tools, the pieces and the local decimal rate, and the readout
// shows whatever networked rate that peer holds.
void SurgeryTaskComponent::HardReset() {
    const bool authority = HasStateAuthority();
    const std::uint8_t initial = config_.IsAlive() ? config_->InitialBPM : 0;
    // Must come before RefreshReadout, which takes its text from the networked value.
    if (authority) BPMReadout = static_cast<std::int16_t>(initial);
    bpmDecimal = static_cast<float>(initial);
    RefreshReadout();
    if (authority) {
        CurrentStage = Stage::Incision;
        // Fail does nothing while an alert is running, so the old timer has to go before the table
        // can fail again.
        alertTimer = engine::net::TickTimer::None();
    }
    ReturnAllTools();
    for (const auto& spot : incisionSpots)
        if (auto* s = spot.Get()) s->Reset();
    for (const auto& spot : faultSpots)
        if (auto* s = spot.Get()) s->Reset(this);
    ResetRemovalSpots();
    if (authority) TaskGoalValue = 1;
}

void SurgeryTaskComponent::ResetRemovalSpots() {
    for (const auto& spot : removalSpots)
        if (auto* s = spot.Get()) s->Reset();
}

// Takes the configured impact off the rate at once. With an impact of 30, a rate of 100 becomes 70
// and a rate of 20 becomes -10; the negative value is kept and makes the next tick fail the
// operation.
void SurgeryTaskComponent::OnDamage() {
    SurgeryTaskSO* c = config_.Get();
    if (!c || !HasStateAuthority()) return;
    const int next = std::max<int>(BPMReadout.Get() - c->BPMImpactOnFault, std::numeric_limits<std::int16_t>::min());
    BPMReadout = static_cast<std::int16_t>(next);
    // The drain works on the decimal rate, so it must follow. Left at 80.4 after a hit took the
    // readout from 80 to 50, it would bring the readout back to 80 on the next drain.
    bpmDecimal = static_cast<float>(BPMReadout.Get());
}

void SurgeryTaskComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this) || !HasStateAuthority()) return;
    SurgeryTaskSO* c = config_.Get();
    if (!c) return;
    const engine::net::TickTimer alert = alertTimer;
    // The reset takes effect within this tick: stage and rate are read afterwards, so the code
    // below already sees Incision and the initial rate.
    if (alert.Expired(Runner())) HardReset();
    const Stage stage = CurrentStage.Get();
    // Opening the stitches costs no time; the rate starts to fall once the patient is open.
    if (BPMReadout.Get() > 0 && (stage == Stage::Extraction || stage == Stage::Closure)) {
        // The fraction has to be kept between ticks. At 2 per second and 0.02 seconds a tick, each
        // tick takes 0.04: from 100 the readout still says 100 after 12 ticks (99.52) and turns to
        // 99 on the 13th (99.48).
        bpmDecimal -= c->BPMDropPerSecond * Runner()->DeltaTime();
        const std::int16_t r = RoundBPM(bpmDecimal);
        if (r != BPMReadout.Get()) {
            BPMReadout = r;
            RefreshReadout();
        }
    }
    // Checked before the stages, so an operation whose rate runs out in the very tick its last
    // stitch is glued fails and does not complete. It catches fault hits as well as the drain.
    if (BPMReadout.Get() <= 0 && CurrentStage.Get() != Stage::Failure) {
        Fail();
        return;
    }
    // Dead references count as done and an empty list passes at once, so a table without removal
    // spots leaves Extraction after one tick instead of getting stuck. The switch moves on by at
    // most one stage per tick.
    auto all = [](const auto& spots, auto pred) {
        return std::all_of(spots.begin(), spots.end(), [&](const auto& s) { return !s.Get() || pred(*s.Get()); });
    };
    switch (CurrentStage.Get()) {
    case Stage::Incision:
        if (all(incisionSpots, [](SurgeryIncisionSpotComponent& s) { return !s.IsStitched(); })) CurrentStage = Stage::Extraction;
        break;
    case Stage::Extraction:
        if (all(removalSpots, [](SurgeryRemovalSpotComponent& s) { return s.IsRemoved(); })) CurrentStage = Stage::Closure;
        break;
    case Stage::Closure:
        if (all(incisionSpots, [](SurgeryIncisionSpotComponent& s) { return s.IsGlued(); })) {
            PutBack(Tool::GlueGun);
            for (const auto& spot : removalSpots)
                if (auto* s = spot.Get()) s->ResetNetworkedProperties();
            // Set before EndInteract so that GetValue already reports 1 while the interaction is
            // being closed.
            CurrentStage = Stage::Complete;
            if (IsInteracting()) EndInteract();
        }
        break;
    case Stage::Failure:
    case Stage::Complete: break;
    }
}

void SurgeryTaskComponent::Fail() {
    const engine::net::TickTimer alert = alertTimer;
    // Keeps the penalties and the alert to one round per failure.
    if (alert.IsRunning()) return;
    CurrentStage = Stage::Failure;
    // The length of the alert is also the wait before the table can be used afresh, since the tick
    // calls HardReset when this timer expires.
    alertTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), config_.IsAlive() ? alertFlashSeconds : 2.0f);
    if (SurgeryTaskSO* c = config_.Get())
        for (const auto& effect : c->BPMFailureSideEffect) HandleTaskPenalty(effect.Get(), {});
    if (IsInteracting()) EndInteract();
}

void SurgeryTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    HardReset();
}

void SurgeryTaskComponent::onReset() {
    Interactable::onReset();
    HardReset();
}

void SurgeryTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { HighlightCurrentTool(); }

void SurgeryTaskComponent::onInteractFinish() {
    // The tools go back before the highlights go off: OnToolDropped lights the current stage's
    // tool, and in the other order that light could stay on after the player has left.
    ReturnAllTools();
    UnhighlightAllTools();
}

// Brings guidance and scene objects in line with the stage. It writes no stage or rate itself, and
// repeating it for the same stage is harmless to the highlights because their setters skip a state
// they already have.
void SurgeryTaskComponent::OnStageChanged() {
    const Stage stage = CurrentStage.Get();
    switch (stage) {
    case Stage::Incision: firstStitchPopped = false; break;
    case Stage::Extraction:
        UnhighlightAllTools();
        SetToolHighlight(Tool::Tweezers, true);
        break;
    case Stage::Closure:
        UnhighlightAllTools();
        {
            // The tray is a single renderer, wrapped in a list so that it can share the group
            // highlight and its flag.
            std::vector<engine::Ref<engine::render::Renderer>> tray{medicalTrayMeshRenderer};
            SetGroupHighlight(tray, medicalTrayHighlighted, false);
        }
        SetToolHighlight(Tool::GlueGun, true);
        break;
    case Stage::Failure:
    case Stage::Complete: UnhighlightAllTools(); break;
    }
    auto show = [](engine::Ref<engine::GameObject>& go, bool on) {
        if (auto* g = go.Get()) g->SetActive(on);
    };
    // Closure has no branch here, so the patient stays open from Extraction until the operation
    // completes or restarts. Failure only adds the red light, which goes out when the reset
    // returns the stage to Incision.
    if (stage == Stage::Incision || stage == Stage::Complete) {
        ResetRemovalSpots();
        show(patientOpen, false);
        show(redAlertLight, false);
    } else if (stage == Stage::Extraction) {
        ResetRemovalSpots();
        show(patientOpen, true);
    } else if (stage == Stage::Failure) {
        show(redAlertLight, true);
    }
}

void SurgeryTaskComponent::RefreshReadout() {
    // A hit can leave the rate below zero; -10 is shown as 0.
    if (auto* text = bpmText.Get()) text->SetText(engine::Format("{0}", std::max<int>(0, BPMReadout.Get())));
}

// ---- tools and guidance

void SurgeryTaskComponent::PutBack(Tool tool) {
    SurgeryToolMouseController* c = toolController.Get();
    // Does nothing unless this very tool is held, which lets ReturnAllTools ask for all three
    // without knowing which one is out.
    if (!c || c->CurrentTool != tool) return;
    switch (tool) {
    case Tool::Scalpel: c->PutBack(tool, scalpelModel.Get(), scalpelSlot.Get() ? scalpelSlot->transform() : nullptr); break;
    case Tool::Tweezers: c->PutBack(tool, tweezersModel.Get(), tweezersSlot.Get() ? tweezersSlot->transform() : nullptr); break;
    case Tool::GlueGun: c->PutBack(tool, glueGunModel.Get(), glueGunSlot.Get() ? glueGunSlot->transform() : nullptr); break;
    case Tool::None: break;
    }
}

void SurgeryTaskComponent::ReturnAllTools() {
    PutBack(Tool::Scalpel);
    PutBack(Tool::Tweezers);
    PutBack(Tool::GlueGun);
}

// Picks the flag, renderer, pulses and sparkles belonging to the tool, then switches them
// together. None returns early, so the pointers to flag and pulses are set by the time they are
// used.
void SurgeryTaskComponent::SetToolHighlight(Tool tool, bool on) {
    bool* flag = nullptr;
    engine::render::Renderer* renderer = nullptr;
    std::vector<engine::Ref<SurgerySizeHighlightAnimation>>* pulses = nullptr;
    Vellora::ZRT::SparklesVfxController* sparkles = nullptr;
    switch (tool) {
    case Tool::Scalpel:
        flag = &scalpelHighlighted, renderer = scalpelMeshRenderer.Get(), pulses = &scapelSizeAnimationControllers;
        sparkles = scapelSparklesController.Get();
        break;
    case Tool::Tweezers:
        flag = &tweezersHighlighted, renderer = tweezersMeshRenderer.Get(), pulses = &tweezersSizeAnimationControllers;
        sparkles = tweezersSparklesController.Get();
        break;
    case Tool::GlueGun:
        flag = &glueHighlighted, renderer = glueGunMeshRenderer.Get(), pulses = &glueGunSizeAnimationControllers;
        sparkles = glueGunSparklesController.Get();
        break;
    case Tool::None: return;
    }
    // Adding and removing the material must stay paired. Without this test a second switch-on
    // would add the highlight again and restart the pulses.
    if (*flag == on) return;
    *flag = on;
    if (on)
        Arcade::AddHighlightMaterial(renderer, highlightMaterial);
    else
        Arcade::RemoveHighlightMaterial(renderer);
    for (const auto& p : *pulses)
        if (auto* a = p.Get()) {
            if (on)
                a->StartGrowAnimation();
            else
                a->StopGrowAnimation();
        }
    if (sparkles) {
        if (on)
            sparkles->StartSparkles();
        else
            sparkles->StopSparkles();
    }
}

// One flag stands for the whole group, so a caller must pass the same flag with the same renderers
// each time; with another flag the test would no longer match what is on the meshes.
void SurgeryTaskComponent::SetGroupHighlight(std::vector<engine::Ref<engine::render::Renderer>>& group, bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    for (const auto& r : group) {
        if (on)
            Arcade::AddHighlightMaterial(r.Get(), highlightMaterial);
        else
            Arcade::RemoveHighlightMaterial(r.Get());
    }
}

void SurgeryTaskComponent::UnhighlightAllTools() {
    SetToolHighlight(Tool::Scalpel, false);
    SetToolHighlight(Tool::Tweezers, false);
    SetToolHighlight(Tool::GlueGun, false);
}

// Leaves at most one tool lit, chosen by the stage alone. Failure and Complete light none.
void SurgeryTaskComponent::HighlightCurrentTool() {
    UnhighlightAllTools();
    switch (CurrentStage.Get()) {
    case Stage::Incision: SetToolHighlight(Tool::Scalpel, true); break;
    case Stage::Extraction: SetToolHighlight(Tool::Tweezers, true); break;
    case Stage::Closure: SetToolHighlight(Tool::GlueGun, true); break;
    case Stage::Failure:
    case Stage::Complete: break;
    default:
        engine::Debug::LogWarning(engine::Format("Stage {0} not implemented", static_cast<int>(CurrentStage.Get())), this);
    }
}

// Moves the hint from the tool to its target: the stitches for the scalpel, the tray for the
// tweezers, the popped stitches for the glue gun. The target is lit only in the stage where that
// tool is of use.
void SurgeryTaskComponent::OnToolPicked(Tool tool) {
    auto tray = std::vector<engine::Ref<engine::render::Renderer>>{medicalTrayMeshRenderer};
    const Stage stage = CurrentStage.Get();
    auto any = [&](auto pred) {
        return std::any_of(incisionSpots.begin(), incisionSpots.end(), [&](const auto& s) { return s.Get() && pred(*s.Get()); });
    };
    switch (tool) {
    case Tool::Scalpel:
        SetToolHighlight(tool, false);
        if (stage == Stage::Incision && any([](SurgeryIncisionSpotComponent& s) { return s.IsStitched(); })) {
            // Arms the hint again, so the next popped stitch puts it out even if an earlier one
            // already did so before the scalpel was laid down.
            firstStitchPopped = false;
            SetGroupHighlight(stitchesMeshRenderer, stitchesHighlighted, true);
        }
        break;
    case Tool::Tweezers:
        SetToolHighlight(tool, false);
        if (stage == Stage::Extraction) {
            firstGutThrowed = false;
            SetGroupHighlight(tray, medicalTrayHighlighted, true);
        }
        break;
    case Tool::GlueGun:
        SetToolHighlight(tool, false);
        if (stage == Stage::Closure && any([](SurgeryIncisionSpotComponent& s) { return !s.IsStitched(); })) {
            firstStitchedStitch = false;
            SetGroupHighlight(poppedStitchesMeshRenderer, poppedStitchesHighlighted, true);
        }
        break;
    default: engine::Debug::LogWarning(engine::Format("Case {0} not implemented", static_cast<int>(tool)), this);
    }
}

// Reverses the hint: the target goes dark and a tool is lit again. That is the tool of the current
// stage and not the one dropped, so laying down the scalpel during Extraction lights the tweezers.
void SurgeryTaskComponent::OnToolDropped(Tool tool) {
    auto tray = std::vector<engine::Ref<engine::render::Renderer>>{medicalTrayMeshRenderer};
    switch (tool) {
    case Tool::Scalpel:
        HighlightCurrentTool();
        SetGroupHighlight(stitchesMeshRenderer, stitchesHighlighted, false);
        break;
    case Tool::Tweezers:
        HighlightCurrentTool();
        SetGroupHighlight(tray, medicalTrayHighlighted, false);
        break;
    case Tool::GlueGun:
        HighlightCurrentTool();
        SetGroupHighlight(poppedStitchesMeshRenderer, poppedStitchesHighlighted, false);
        break;
    default: engine::Debug::LogWarning(engine::Format("Case {0} not implemented", static_cast<int>(tool)), this);
    }
}

// The first stitch shows that the player has understood, so the hint goes out then and later
// stitches change nothing until the scalpel is picked up again. OnGluedStitch and OnGutThrowed
// work the same way for their tools.
void SurgeryTaskComponent::OnStitchPopped() {
    if (firstStitchPopped) return;
    firstStitchPopped = true;
    SetGroupHighlight(stitchesMeshRenderer, stitchesHighlighted, false);
}

void SurgeryTaskComponent::OnGluedStitch() {
    if (firstStitchedStitch) return;
    firstStitchedStitch = true;
    SetGroupHighlight(poppedStitchesMeshRenderer, poppedStitchesHighlighted, false);
}

void SurgeryTaskComponent::OnGutThrowed() {
    if (firstGutThrowed) return;
    firstGutThrowed = true;
    auto tray = std::vector<engine::Ref<engine::render::Renderer>>{medicalTrayMeshRenderer};
    SetGroupHighlight(tray, medicalTrayHighlighted, false);
}

// ---- incision spots

void SurgeryIncisionSpotComponent::Reflect(engine::FieldVisitor& v) {
    v("surgeryTask", surgeryTask);
    v("onStitched", onStitched);
    v("onPopped", onPopped);
    v("onGlued", onGlued);
}

// Turns the networked state into events; the station listens to onPopped and onGlued to put out
// its hints, while the stage is decided by reading the states in the tick.
void SurgeryIncisionSpotComponent::OnStateChanged() {
    switch (state.Get()) {
    case SpotState::Stitched: onStitched.Invoke(); break;
    case SpotState::Popped: onPopped.Invoke(); break;
    case SpotState::Glued: onGlued.Invoke(); break;
    }
}

// The single gate for state writes: a call on a peer without authority is dropped without effect.
void SurgeryIncisionSpotComponent::setState(SpotState s) {
    if (HasStateAuthority()) state = s;
}

void SurgeryIncisionSpotComponent::Reset() {
    if (!HasStateAuthority()) return;
    ResetNetworkedProperties();
    setState(SpotState::Stitched);
}

void SurgeryIncisionSpotComponent::Spawned() {
    NetworkBehaviour::Spawned();
    setState(SpotState::Stitched);
}

// Allows just two steps, Stitched to Popped with the scalpel during Incision and Popped to Glued
// with the glue gun during Closure. A wrong tool, stage or state changes nothing, and a glued spot
// stays glued until Reset.
void SurgeryIncisionSpotComponent::OnTriggerEnter(engine::physics::Collider* other) {
    SurgeryToolMouseController* c = ControllerOf(other);
    SurgeryTaskComponent* task = surgeryTask.Get();
    // A tool just picked up may still be overlapping a spot, so contacts right after the pick-up
    // don't count.
    if (!c || !task || !task->config() || !HasStateAuthority() || c->IsRecentlyPickedUp()) return;
    const Stage stage = task->CurrentStage.Get();
    if (state.Get() == SpotState::Stitched && c->CurrentTool == Tool::Scalpel && stage == Stage::Incision)
        setState(SpotState::Popped);
    else if (state.Get() == SpotState::Popped && c->CurrentTool == Tool::GlueGun && stage == Stage::Closure)
        setState(SpotState::Glued);
}

// ---- fault spots

void SurgeryIncisionFaultComponent::Reflect(engine::FieldVisitor& v) {
    v("onDamaged", onDamaged);
    v("onHealed", onHealed);
}

void SurgeryIncisionFaultComponent::OnDamagedChanged() {
    if (isDamaged.Get())
        onDamaged.Invoke();
    else
        onHealed.Invoke();
}

void SurgeryIncisionFaultComponent::Reset(SurgeryTaskComponent* task) {
    // Stored before the authority test, so that a peer which gains authority later already knows
    // its station.
    taskComponent = task;
    if (!HasStateAuthority()) return;
    ResetNetworkedProperties();
    isDamaged = false;
}

void SurgeryIncisionFaultComponent::Spawned() {
    NetworkBehaviour::Spawned();
    if (HasStateAuthority()) isDamaged = false;
}

// Each spot costs the patient once until it is reset. With an impact of 20 and a rate of 90,
// touching two spots leaves 50, and touching the first again leaves it at 50. The stage plays no
// part here.
void SurgeryIncisionFaultComponent::OnTriggerEnter(engine::physics::Collider* other) {
    SurgeryToolMouseController* c = ControllerOf(other);
    SurgeryTaskComponent* task = taskComponent.Get();
    if (!c || !task || !task->config() || !HasStateAuthority()) return;
    if (c->CurrentTool != Tool::Scalpel || isDamaged.Get() || c->IsRecentlyPickedUp()) return;
    isDamaged = true;
    task->OnDamage();
}

// ---- removal spots and the dish

void SurgeryRemovalSpotComponent::Reflect(engine::FieldVisitor& v) {
    v("onRemoved", onRemoved);
    v("onPresent", onPresent);
}

// Remembers where the piece belongs before any tool can carry it off; Reset depends on both
// values.
void SurgeryRemovalSpotComponent::Awake() {
    ownerTransform = transform()->parent();
    initialPosition = transform()->position();
}

void SurgeryRemovalSpotComponent::OnRemovedChanged() {
    if (removed.Get())
        onRemoved.Invoke();
    else
        onPresent.Invoke();
}

// Null once the piece has been disposed of, so it can't be picked up a second time.
engine::Transform* SurgeryRemovalSpotComponent::PickUp() const { return removed.Get() ? nullptr : transform(); }

// The station's tick counts this flag: when it is set on all removal spots, Extraction gives way
// to Closure.
void SurgeryRemovalSpotComponent::MarkDisposed() {
    if (HasStateAuthority()) removed = true;
}

// The move home happens on any peer that calls it, while the networked flag is left to the
// authority.
void SurgeryRemovalSpotComponent::Reset() {
    if (HasStateAuthority()) ResetNetworkedProperties();
    transform()->SetParent(ownerTransform.Get(), true);
    // Set after the parent, so the piece ends up at its starting position whatever the change of
    // parent did to it.
    transform()->SetPosition(initialPosition);
    if (HasStateAuthority()) removed = false;
}

void SurgeryRemovalSpotComponent::Spawned() {
    NetworkBehaviour::Spawned();
    if (HasStateAuthority()) removed = false;
}

// Only reports the contact; whether the piece is taken is up to the tool controller. The dish
// hands over its contacts in the same way for the drop.
void SurgeryRemovalSpotComponent::OnTriggerEnter(engine::physics::Collider* other) {
    if (SurgeryToolMouseController* c = ControllerOf(other)) c->AttemptRemoval(this);
}

void SurgeryDishComponent::Reflect(engine::FieldVisitor& v) { v("task", task); }

void SurgeryDishComponent::OnTriggerEnter(engine::physics::Collider* other) {
    if (SurgeryToolMouseController* c = ControllerOf(other)) c->AttemptDrop(this);
}

} // namespace Orvane::Stations
