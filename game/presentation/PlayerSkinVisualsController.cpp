/*
 * Plays timed colour effects on the monkey and suit renderers by running gradients through an
 * intro, a loop and an outro. FixedUpdate hands the networked state to ActivateVisualState, which
 * ignores a repeat, or else ends what is running and lists a new entry. Each entry is stepped by
 * one coroutine at a time, which stores the evaluated colours in the entry and calls
 * refreshMaterials to show the front entry of activeStates. An entry stays listed through its
 * outro, so an old and a new state can overlap. Only the peer with state authority writes the
 * networked state.
 */
#include "game/presentation/PlayerSkinVisualsController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkedFields.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperties.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Presentation {

namespace {
using Controller = PlayerSkinVisualsController;
// The resting colours, written in Awake and whenever the list runs empty; the blocks keep their
// last values, so an effect is cleared only by overwriting it.
const engine::Color kNeutralOverride(0, 0, 0, 0);
const engine::Color kNeutralFresnel(0, 0, 0, 1);
} // namespace

void Controller::SkinVisualStateConfig::ValidateConfiguration() {
    // Negative durations are clamped first so that TotalDuration() sees none of them; a config
    // left with no length at all gets a loop of one second.
    introDuration = std::max(introDuration, 0.0f);
    loopDuration = std::max(loopDuration, 0.0f);
    outroDuration = std::max(outroDuration, 0.0f);
    if (TotalDuration() == 0.0f) loopDuration = 1.0f;
}

void Controller::SkinVisualStateConfig::Reflect(engine::FieldVisitor& v) {
    v("visualState", visualState);
    v("target", target);
    v("isLooping", isLooping);
    v("introDuration", introDuration);
    v("loopDuration", loopDuration);
    v("outroDuration", outroDuration);
    v("colorOverrideIntro", colorOverrideIntro);
    v("colorOverrideLoop", colorOverrideLoop);
    v("colorOverrideOutro", colorOverrideOutro);
    v("colorFresnelIntro", colorFresnelIntro);
    v("colorFresnelLoop", colorFresnelLoop);
    v("colorFresnelOutro", colorFresnelOutro);
}

void Controller::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("monkeyFuzzyMaterial", monkeyFuzzyMaterial);
    v("monkeyTargetRenderers", monkeyTargetRenderers);
    v("suitMaterial", suitMaterial);
    v("suitTargetRenderers", suitTargetRenderers);
    v("monkeyTargetSlots", monkeyTargetSlots);
    v("suitTargetSlots", suitTargetSlots);
    v("visualStateConfigs", visualStateConfigs);
    v("enableRuntimeTesting", enableRuntimeTesting);
    v("testStateName", testStateName);
    v("showDebugInfo", showDebugInfo);
}

int Controller::ColorOverrideProperty() {
    // Looked up on the first call and kept for all controllers.
    static const int id = engine::render::Shader::PropertyToID("_Color_Override");
    return id;
}

int Controller::ColorFresnelProperty() {
    static const int id = engine::render::Shader::PropertyToID("_Color_Fresnel");
    return id;
}

void Controller::Awake() { applyColours(kNeutralOverride, kNeutralFresnel, VisualTarget::Both); }

void Controller::FixedUpdate() {
    // Runs on every peer, which is how those without authority follow. A state activated locally
    // without authority lasts only until the next tick, when the networked value is applied again.
    if (Orvane::Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this))
        ActivateVisualState(CurrentVisualState.Get());
}

// ---- requests

void Controller::ActivateVisualState(SkinVisualState visualState) {
    if (visualState == cachedVisualState) {
        // Still wanted: a state on its way out comes back from where its outro stood.
        Active state = firstListed(visualState);
        if (state && state->currentPhase == AnimationPhase::Outro) {
            state->startTime = engine::Time::time();
            StartCoroutine(stateRoutine(state));
        }
        return;
    }
    // Must come before the new state is recorded, because it resets cachedVisualState and, with
    // authority, CurrentVisualState to None.
    DeactivateAllStates();
    const SkinVisualStateConfig* config = configOf(visualState);
    // A state without a config stops here, with the others already ending and the cache left at
    // None.
    if (!config) return;
    cachedVisualState = visualState;
    if (IsValid() && HasStateAuthority()) CurrentVisualState = visualState;
    auto state = std::make_shared<ActiveVisualState>();
    // Points into visualStateConfigs, so the elements of that list must not move while an entry is
    // alive.
    state->config = config;
    state->startTime = engine::Time::time();
    // Listed before its routine starts, since the routine quits as soon as listed() fails.
    activeStates.push_back(state);
    StartCoroutine(stateRoutine(state));
}

void Controller::DeactivateAllStates() {
    if (IsValid() && HasStateAuthority()) CurrentVisualState = SkinVisualState::None;
    cachedVisualState = SkinVisualState::None;
    // Copied: removing at once shortens the list.
    const std::vector<Active> states = activeStates;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        const Active& state = *it;
        // The copy may hold an entry that has left the list since it was taken.
        if (!listed(state)) continue;
        if (state->config->outroDuration > 0) {
            // One outro per fade: the owner asks every tick, and a second outro would fight the
            // first over the progress.
            if (state->currentPhase != AnimationPhase::Outro) startOutro(state);
        } else {
            std::erase(activeStates, state);
            // Shows the next listed entry, or the neutral colours, without waiting for a routine
            // to step.
            refreshMaterials();
        }
    }
}

void Controller::DeactivateVisualState(SkinVisualState visualState) {
    // Ends only the oldest entry of the state and leaves cachedVisualState alone, so asking for
    // the same state again during the fade turns that entry around instead of adding a second.
    Active state = firstListed(visualState);
    if (!state) return;
    if (state->config->outroDuration > 0) {
        startOutro(state);
    } else {
        std::erase(activeStates, state);
        refreshMaterials();
    }
}

// Also true during the outro, because the entry is listed until the fade is over.
bool Controller::IsStateActive(SkinVisualState visualState) const { return firstListed(visualState) != nullptr; }

void Controller::toggle(SkinVisualState state) {
    if (IsStateActive(state))
        DeactivateVisualState(state);
    else
        ActivateVisualState(state);
}

void Controller::TestClearAll() {
    DeactivateAllStates();
    if (showDebugInfo) engine::Debug::Log("Cleared all visual states", this);
}

// ---- the list

const Controller::SkinVisualStateConfig* Controller::configOf(SkinVisualState state) const {
    for (const auto& config : visualStateConfigs)
        if (config.visualState == state) return &config;
    return nullptr;
}

Controller::Active Controller::firstListed(SkinVisualState state) const {
    for (const Active& active : activeStates)
        if (active->config->visualState == state) return active;
    return nullptr;
}

bool Controller::listed(const Active& state) const {
    // Compares pointers, not states: two entries of the same visual state are told apart.
    return std::find(activeStates.begin(), activeStates.end(), state) != activeStates.end();
}

void Controller::startOutro(const Active& state) { StartCoroutine(outroRoutine(state)); }

// ---- colours

void Controller::evaluate(ActiveVisualState& state) {
    const SkinVisualStateConfig& c = *state.config;
    const engine::Gradient* colorOverride = &c.colorOverrideIntro;
    const engine::Gradient* colorFresnel = &c.colorFresnelIntro;
    if (state.currentPhase == AnimationPhase::Loop) {
        colorOverride = &c.colorOverrideLoop;
        colorFresnel = &c.colorFresnelLoop;
    } else if (state.currentPhase == AnimationPhase::Outro) {
        colorOverride = &c.colorOverrideOutro;
        colorFresnel = &c.colorFresnelOutro;
    }
    // Kept in the entry rather than applied, because an entry behind the front one also steps;
    // refreshMaterials decides whose colours reach the renderers.
    state.currentColorOverride = colorOverride->Evaluate(state.phaseProgress);
    state.currentColorFresnel = colorFresnel->Evaluate(state.phaseProgress);
}

void Controller::refreshMaterials() {
    // The oldest listed state shows: a state fading out keeps its colours until it is gone.
    if (activeStates.empty()) {
        // Both groups are reset, since the target of the entry that just left is no longer known
        // here.
        applyColours(kNeutralOverride, kNeutralFresnel, VisualTarget::Both);
        return;
    }
    const ActiveVisualState& first = *activeStates.front();
    applyColours(first.currentColorOverride, first.currentColorFresnel, first.config->target);
}

void Controller::applyColours(engine::Color colorOverride, engine::Color colorFresnel, VisualTarget target) {
    // Each group has its own block, so a state aimed at one leaves the other's colours as they
    // are. Both passes this test and the next.
    if (target != VisualTarget::SuitOnly) {
        monkeyBlock.SetColor(ColorOverrideProperty(), colorOverride);
        monkeyBlock.SetColor(ColorFresnelProperty(), colorFresnel);
        applyTo(monkeyBlock, monkeyTargetRenderers, monkeyTargetSlots);
    }
    if (target != VisualTarget::MonkeyOnly) {
        suitBlock.SetColor(ColorOverrideProperty(), colorOverride);
        suitBlock.SetColor(ColorFresnelProperty(), colorFresnel);
        applyTo(suitBlock, suitTargetRenderers, suitTargetSlots);
    }
}

void Controller::applyTo(engine::render::MaterialPropertyBlock& block,
                         const std::vector<engine::Ref<engine::render::Renderer>>& renderers,
                         const std::vector<int>& slots) {
    for (const auto& renderer : renderers) {
        if (!renderer.IsAlive()) continue;
        // No slots listed means the block covers the whole renderer; otherwise it is set only on
        // the listed material slots.
        if (slots.empty()) {
            renderer->SetPropertyBlock(block);
            continue;
        }
        for (int slot : slots) renderer->SetPropertyBlock(block, slot);
    }
}

// ---- phases
// A routine steps while the state is listed, in the routine's own phase, and the routine is the
// newest one started for the state: a reversal's superseded routine never steps again.

engine::Routine Controller::stateRoutine(Active state) {
    // Taking a new number retires the routine before it: if this one holds 1 and an outro takes 2,
    // this one finds 2 at its next step and quits. The routine's own shared pointer keeps the
    // entry alive even after it is unlisted.
    const int mine = ++state->routineToken;
    auto mineAnd = [&](AnimationPhase phase) {
        return state->routineToken == mine && state->currentPhase == phase && listed(state);
    };
    const SkinVisualStateConfig& c = *state->config;

    // Intro; coming back from an outro resumes at the mirrored point.
    const float intro = c.introDuration;
    // No time to play, so the end of the intro gradient is evaluated once, without a yield, and
    // the loop follows at once.
    if (intro <= 0) {
        state->currentPhase = AnimationPhase::Intro;
        state->phaseProgress = 1;
        evaluate(*state);
        refreshMaterials();
    } else {
        // Read before the phase is overwritten below. An outro at 0.3 resumes a 2 second intro at
        // 0.7, so elapsed starts at 1.4 and 0.6 seconds remain.
        const float start = state->currentPhase == AnimationPhase::Outro ? 1 - state->phaseProgress : 0.0f;
        state->phaseProgress = start;
        state->currentPhase = AnimationPhase::Intro;
        float elapsed = intro * start;
        while (elapsed < intro && mineAnd(AnimationPhase::Intro)) {
            state->phaseProgress = elapsed / intro;
            evaluate(*state);
            refreshMaterials();
            elapsed += engine::Time::deltaTime();
            co_yield nullptr;
        }
        if (state->routineToken != mine || !listed(state)) co_return;
        // The last step usually falls short of the full duration, so the end colour is written
        // explicitly.
        state->phaseProgress = 1;
        evaluate(*state);
        refreshMaterials();
    }
    if (!mineAnd(AnimationPhase::Intro)) co_return;

    // Loop; a looping state cycles it until it is ended.
    state->currentPhase = AnimationPhase::Loop;
    const float loop = c.loopDuration;
    float elapsed = 0;
    for (;;) {
        // A zero-length loop would divide by zero; it shows the end of the gradient instead, for
        // one frame or, when looping, on every frame.
        state->phaseProgress = loop == 0 ? 1.0f : elapsed / loop;
        evaluate(*state);
        refreshMaterials();
        elapsed += engine::Time::deltaTime();
        co_yield nullptr;
        // With a loop of 1 second and frames of 0.4, progress runs 0, 0.4, 0.8; then elapsed is
        // 1.2 and the cycle ends. A looping state starts again at 0 and drops the extra 0.2.
        if (elapsed < loop && mineAnd(AnimationPhase::Loop)) continue;
        if (c.isLooping && mineAnd(AnimationPhase::Loop)) {
            elapsed = 0;
            continue;
        }
        break;
    }
    // A looping state gets here only after something else ended it, so only a state that ran out
    // by itself starts its own outro.
    if (state->routineToken != mine || c.isLooping || state->currentPhase == AnimationPhase::Outro) co_return;
    state->phaseProgress = 0;
    startOutro(state);
}

engine::Routine Controller::outroRoutine(Active state) {
    // Taken before the early exit too, so the state's earlier routine stops in either case.
    const int mine = ++state->routineToken;
    const float outro = state->config->outroDuration;
    if (outro <= 0) {
        std::erase(activeStates, state);
        refreshMaterials();
        co_return;
    }
    // An outro that interrupts the intro starts at the mirrored point.
    const float start = state->currentPhase == AnimationPhase::Intro ? 1 - state->phaseProgress : 0.0f;
    state->phaseProgress = start;
    state->currentPhase = AnimationPhase::Outro;
    // An intro cut off at 0.25 gives a start of 0.75; with a 2 second outro elapsed begins at 1.5
    // and the fade takes the remaining 0.5 seconds.
    float elapsed = outro * start;
    auto steps = [&] { return state->routineToken == mine && state->currentPhase == AnimationPhase::Outro && listed(state); };
    while (elapsed < outro && steps()) {
        state->phaseProgress = elapsed / outro;
        evaluate(*state);
        refreshMaterials();
        elapsed += engine::Time::deltaTime();
        co_yield nullptr;
    }
    // If the state was asked for again during the fade, a newer stateRoutine now owns the entry,
    // and removing it here would cut that one off.
    if (!steps()) co_return;
    // This entry, not the newest of its state: a state asked for again while its old entry
    // fades keeps its new entry.
    std::erase(activeStates, state);
    refreshMaterials();
}

} // namespace Orvane::Presentation
