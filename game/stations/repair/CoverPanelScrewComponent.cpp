/*
 * Keeps a screw's two networked flags and turns their changes into events, and answers questions
 * about a whole list of screws. The setters write the flags, whose change callbacks run the render
 * methods here. The list queries are static and read the flags directly.
 */
#include "game/stations/repair/CoverPanelScrewComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"

#include <algorithm>

namespace Orvane::Stations {

bool CoverPanelScrewComponent::AreAllScrewed(std::span<const engine::Ref<CoverPanelScrewComponent>> screws) {
    // A dead reference counts as done here and in AreAllUnscrewed, so both are true for a list of
    // only dead or unused screws.
    return std::all_of(screws.begin(), screws.end(), [](const auto& s) {
        return !s.IsAlive() || s->IsUnused.Get() || s->IsScrewed.Get();
    });
}

bool CoverPanelScrewComponent::AreAllUnscrewed(std::span<const engine::Ref<CoverPanelScrewComponent>> screws) {
    return std::all_of(screws.begin(), screws.end(), [](const auto& s) {
        return !s.IsAlive() || s->IsUnused.Get() || !s->IsScrewed.Get();
    });
}

CoverPanelScrewComponent* CoverPanelScrewComponent::FirstHit(std::span<const engine::Ref<CoverPanelScrewComponent>> screws,
                                                             const engine::Ray& ray) {
    // List order decides, not distance: of two screws under the cursor, the earlier one wins even
    // if it lies farther away.
    for (const auto& s : screws) {
        if (!s.IsAlive() || !s->screwCollider.IsAlive()) continue;
        engine::physics::RaycastHit hit;
        if (s->screwCollider->Raycast(ray, hit, CursorRayDistance)) return s.Get();
    }
    return nullptr;
}

void CoverPanelScrewComponent::OnRenderState() {
    if (IsScrewed.Get()) OnScrewed.Invoke();
    else OnUnscrewed.Invoke();
    // Runs after the authored events. A change of IsUnused does not reach these callbacks.
    isScrewChangedCallback.Invoke(this);
}

void CoverPanelScrewComponent::OnUnusedRenderState() {
    if (IsUnused.Get()) OnUnused.Invoke();
    else OnNotUnused.Invoke();
}

void CoverPanelScrewComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("screwCollider", screwCollider);
    v("OnScrewed", OnScrewed);
    v("OnUnscrewed", OnUnscrewed);
    v("OnUnused", OnUnused);
    v("OnNotUnused", OnNotUnused);
}

} // namespace Orvane::Stations
