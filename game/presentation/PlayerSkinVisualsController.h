#pragma once
// The ape's bodily condition shown on its fur and suit: two shader colours ("_Color_Override"
// and "_Color_Fresnel") played from gradients through an intro, a loop and an outro. The owner
// decides the condition and records it; every peer re-applies the recorded one each fixed step.
#include "engine/core/Gradient.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Renderer;
}

namespace Orvane::Presentation {

class PlayerSkinVisualsController : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(PlayerSkinVisualsController)
public:
    enum class SkinVisualState : std::int32_t {
        None = 0, Hot = 1, Cold = 2, Frozen = 3, Sick = 4, Shock = 5, Dead = 6, TemporarySick = 7
    };
    enum class AnimationPhase : std::int32_t { Intro = 0, Loop = 1, Outro = 2 };
    enum class VisualTarget : std::int32_t { Both = 0, MonkeyOnly = 1, SuitOnly = 2 };

    struct SkinVisualStateConfig {
        SkinVisualState visualState = SkinVisualState::None;
        VisualTarget target = VisualTarget::Both;
        bool isLooping = false;
        float introDuration = 0.5f;
        float loopDuration = 1.0f;
        float outroDuration = 0.5f;
        engine::Gradient colorOverrideIntro, colorOverrideLoop, colorOverrideOutro;
        engine::Gradient colorFresnelIntro, colorFresnelLoop, colorFresnelOutro;

        float TotalDuration() const { return introDuration + loopDuration + outroDuration; }
        // Negative durations become 0; a config left with no time at all loops for a second.
        void ValidateConfiguration();
        void Reflect(engine::FieldVisitor& v);
    };

    struct ActiveVisualState {
        const SkinVisualStateConfig* config = nullptr;
        float startTime = 0.0f;
        AnimationPhase currentPhase = AnimationPhase::Intro;
        float phaseProgress = 0.0f;
        engine::Color currentColorOverride;
        engine::Color currentColorFresnel;
        // Bumped by each routine started for the state; only the newest one steps.
        int routineToken = 0;
    };

    // Editor references of the two skins; the colours go through the renderers below.
    std::shared_ptr<engine::render::Material> monkeyFuzzyMaterial;
    std::vector<engine::Ref<engine::render::Renderer>> monkeyTargetRenderers;
    std::shared_ptr<engine::render::Material> suitMaterial;
    std::vector<engine::Ref<engine::render::Renderer>> suitTargetRenderers;
    // Where fur and suit share one renderer: the material slots of each group (empty: the
    // override covers every slot of the group's renderers).
    std::vector<int> monkeyTargetSlots;
    std::vector<int> suitTargetSlots;
    std::vector<SkinVisualStateConfig> visualStateConfigs;
    bool enableRuntimeTesting = true;
    std::string testStateName = "Sick";
    bool showDebugInfo = true;

    engine::net::Networked<SkinVisualState> CurrentVisualState{this, "CurrentVisualState", SkinVisualState::None};

    static int ColorOverrideProperty();
    static int ColorFresnelProperty();

    void ActivateVisualState(SkinVisualState visualState);
    void DeactivateAllStates();
    void DeactivateVisualState(SkinVisualState visualState);
    bool IsStateActive(SkinVisualState visualState) const;

    void ToggleSickState() { toggle(SkinVisualState::Sick); }
    void ToggleTempSickState() { toggle(SkinVisualState::TemporarySick); }
    void ToggleColdState() { toggle(SkinVisualState::Cold); }
    void ToggleFrozenState() { toggle(SkinVisualState::Frozen); }
    void ToggleHotState() { toggle(SkinVisualState::Hot); }
    void ToggleBurningState() { toggle(SkinVisualState::Shock); }
    void ToggleDeadState() { toggle(SkinVisualState::Dead); }
    void TestClearAll();

    // The state this peer last activated (None while only outros run).
    SkinVisualState ShownState() const { return cachedVisualState; }
    // Showing or fading, oldest first.
    const std::vector<std::shared_ptr<ActiveVisualState>>& ActiveStates() const { return activeStates; }
    // What each group last received.
    const engine::render::MaterialPropertyBlock& MonkeyOverrides() const { return monkeyBlock; }
    const engine::render::MaterialPropertyBlock& SuitOverrides() const { return suitBlock; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    using Active = std::shared_ptr<ActiveVisualState>;
    void toggle(SkinVisualState state);
    const SkinVisualStateConfig* configOf(SkinVisualState state) const;
    Active firstListed(SkinVisualState state) const;
    bool listed(const Active& state) const;
    void remove(SkinVisualState state);
    void startOutro(const Active& state);
    static void evaluate(ActiveVisualState& state);
    void refreshMaterials();
    void applyColours(engine::Color colorOverride, engine::Color colorFresnel, VisualTarget target);
    void applyTo(engine::render::MaterialPropertyBlock& block,
                 const std::vector<engine::Ref<engine::render::Renderer>>& renderers, const std::vector<int>& slots);

    engine::Routine stateRoutine(Active state);
    engine::Routine outroRoutine(Active state);

    std::vector<Active> activeStates;
    engine::render::MaterialPropertyBlock monkeyBlock;
    engine::render::MaterialPropertyBlock suitBlock;
    SkinVisualState cachedVisualState = SkinVisualState::None;
};

} // namespace Orvane::Presentation
