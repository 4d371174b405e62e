#pragma once
// One screw of a station's cover panel. It lives on a child of the station's network object,
// so whoever holds the station holds its screws. A used screw is tight or loose; an unused one
// counts as done whether the cover wants every screw tight or every screw loose.
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Ray.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"

#include <span>
#include <vector>

namespace engine::physics {
class Collider;
} // namespace engine::physics

namespace Orvane::Stations {

class CoverPanelScrewComponent : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(CoverPanelScrewComponent)
public:
    // How far the cursor ray reaches a screw.
    static constexpr float CursorRayDistance = 10.0f;

    engine::net::Networked<bool> IsScrewed{this, "IsScrewed", false, &CoverPanelScrewComponent::OnRenderState};
    engine::net::Networked<bool> IsUnused{this, "IsUnused", false, &CoverPanelScrewComponent::OnUnusedRenderState};

    // The shape the cursor ray is tested against.
    engine::Ref<engine::physics::Collider> screwCollider;
    engine::EventList<> OnScrewed, OnUnscrewed, OnUnused, OnNotUnused;

    using ScrewChangedCallback = engine::Event<CoverPanelScrewComponent*>::Handler;
    void SetScrewed(bool value) { IsScrewed = value; }
    void SetUnused(bool value) { IsUnused = value; }
    void AddScrewChangedCallback(ScrewChangedCallback callback) { isScrewChangedCallback += std::move(callback); }
    void RemoveScrewChangedCallback(const ScrewChangedCallback& callback) { isScrewChangedCallback -= callback; }

    // Every screw unused or tight / unused or loose (true for none).
    static bool AreAllScrewed(std::span<const engine::Ref<CoverPanelScrewComponent>> screws);
    static bool AreAllUnscrewed(std::span<const engine::Ref<CoverPanelScrewComponent>> screws);
    // The first screw in list order whose shape the ray hits within CursorRayDistance.
    static CoverPanelScrewComponent* FirstHit(std::span<const engine::Ref<CoverPanelScrewComponent>> screws,
                                              const engine::Ray& ray);

    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnRenderState();
    void OnUnusedRenderState();
    engine::Event<CoverPanelScrewComponent*> isScrewChangedCallback;
};

} // namespace Orvane::Stations
