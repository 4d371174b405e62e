/*
 * Turns task state into looks. TaskStageResult keeps no state and only forwards a flag to one of
 * two event lists. TaskHighlighter swaps the station's material and particle colour through the
 * shared Highlight, and ClearHighlight puts back the material that Awake stored.
 */
#include "game/interactable/TaskHighlighting.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/effects/ParticleSystem.h"

namespace Orvane::Interactable {

void TaskStageResult::Initialize(bool isShown) { (isShown ? OnShow : OnHide).Invoke(); }

// Nothing is remembered between calls, so the same result given twice raises its event twice.
void TaskStageResult::SetResult(bool isCompleted) { (isCompleted ? OnCompleted : OnNotCompleted).Invoke(); }

void TaskStageResult::Reflect(engine::FieldVisitor& v) {
    v("OnShow", OnShow);
    v("OnHide", OnHide);
    v("OnCompleted", OnCompleted);
    v("OnNotCompleted", OnNotCompleted);
}

void TaskStageResult::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Initialize", &TaskStageResult::Initialize);
    m("SetResult", &TaskStageResult::SetResult);
}

void TaskHighlighter::Awake() {
    // Has to run before a highlight replaces the material, or the highlight itself would be kept
    // as the original.
    if (auto* r = meshRenderer.Get()) originalMaterial = r->sharedMaterial();
}

void TaskHighlighter::Highlight(const std::shared_ptr<engine::render::Material>& material, engine::Color a, engine::Color b) {
    // ClearHighlight deactivates this object, so it must be active again before a look can show.
    gameObject()->SetActive(true);
    // Without a configured material the renderer keeps the one it has.
    if (auto* r = meshRenderer.Get(); r && material) r->SetMaterial(material);
    if (auto* p = highlightParticles.Get()) {
        p->main.startColor.mode = engine::render::ParticleSystemGradientMode::Color;
        // One draw picks a single colour on the line from a to b: with the default player colours,
        // 0.25 gives (0, 0.25, 1, 1).
        p->main.startColor.color = engine::Color::Lerp(a, b, engine::Random::value());
        // A system that is already playing is not restarted; it just takes the new start colour.
        if (!p->isPlaying()) p->Play();
    }
}

void TaskHighlighter::SetHighlightForPlayerTask() { Highlight(playerTaskMaterial, playerTaskColor1, playerTaskColor2); }

void TaskHighlighter::SetHighlightForOtherPlayerTask() {
    Highlight(otherPlayerTaskMaterial, otherPlayerTaskColor1, otherPlayerTaskColor2);
}

void TaskHighlighter::ClearHighlight() {
    // With no material stored there is nothing to restore, and the current one stays.
    if (auto* r = meshRenderer.Get(); r && originalMaterial) r->SetMaterial(originalMaterial);
    if (auto* p = highlightParticles.Get(); p && p->isPlaying()) p->Stop();
    gameObject()->SetActive(false);
}

void TaskHighlighter::Reflect(engine::FieldVisitor& v) {
    v("highlightParticles", highlightParticles);
    v("meshRenderer", meshRenderer);
    v("playerTaskMaterial", playerTaskMaterial);
    v("otherPlayerTaskMaterial", otherPlayerTaskMaterial);
    v("playerTaskColor1", playerTaskColor1);
    v("playerTaskColor2", playerTaskColor2);
    v("otherPlayerTaskColor1", otherPlayerTaskColor1);
    v("otherPlayerTaskColor2", otherPlayerTaskColor2);
}

void TaskHighlighter::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetHighlightForPlayerTask", &TaskHighlighter::SetHighlightForPlayerTask);
    m("SetHighlightForOtherPlayerTask", &TaskHighlighter::SetHighlightForOtherPlayerTask);
    m("ClearHighlight", &TaskHighlighter::ClearHighlight);
}

} // namespace Orvane::Interactable
