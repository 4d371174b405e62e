/*
 * Stores the group settings and combines them for an object by walking up its ancestors. Each
 * setter reports a change to the subtree only when the value really differs, and the static
 * queries recompute their answer on every call, so nothing is cached here.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"

namespace engine::ui {

void CanvasGroup::SetAlpha(float value) {
    // Clamped before the comparison, so setting 1.5 on a group already at 1 sends no notification.
    value = Mathf::Clamp01(value);
    if (value == alpha_) return;
    alpha_ = value;
    Changed();
}

void CanvasGroup::SetInteractable(bool value) {
    if (value == interactable_) return;
    interactable_ = value;
    Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
    if (value == blocksRaycasts_) return;
    blocksRaycasts_ = value;
    Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (value == ignoreParentGroups_) return;
    ignoreParentGroups_ = value;
    Changed();
}

void CanvasGroup::Changed() {
    if (gameObject()) SendCanvasGroupChanged(gameObject());
}

namespace {

// Visits the enabled groups from `go` upwards until one ignores its parents; stops
// early when `visit` answers false.
template <class Fn>
void WalkGroups(const GameObject* go, Fn visit) {
    for (; go; go = go->parentObject()) {
        bool stop = false;
        for (auto* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!visit(*g)) return;
            // Only noted here, so the remaining groups on the same object are still visited; the
            // group that ignores its parents counts itself.
            if (g->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}

} // namespace

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
    bool allowed = true;
    // The assignment is also the return value: the first group that forbids interaction ends the
    // walk with false.
    WalkGroups(go, [&](const CanvasGroup& g) { return allowed = g.interactable(); });
    return allowed;
}

bool CanvasGroup::GroupsAllowRaycasts(const GameObject* go) {
    bool allowed = true;
    WalkGroups(go, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
    return allowed;
}

float CanvasGroup::InheritedAlpha(const GameObject* go) {
    float alpha = 1.0f;
    WalkGroups(go, [&](const CanvasGroup& g) {
        // Groups of 0.5 and 0.8 on the way up give 0.4.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

} // namespace engine::ui
