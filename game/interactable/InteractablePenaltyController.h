#pragma once
// The timed effects held on one station: its lockout and broken states. While one is active
// the station refuses interaction; designer-bound events switch its look on every peer.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "game/mission/BasePenaltyController.h"

namespace engine::ui {
class Canvas;
}

namespace Orvane::Interactable {

class InteractablePenaltyController : public BasePenaltyController {
    ENGINE_COMPONENT(InteractablePenaltyController)
public:
    // The station's world-space penalty display; optional.
    engine::Ref<engine::ui::Canvas> Canvas;
    engine::EventList<> OnIsLockoutActive, OnIsLockoutInactive, OnIsBrokenActive, OnIsBrokenInactive;

    engine::net::Networked<bool> isLockoutActive{this, "isLockoutActive", false,
                                                 &InteractablePenaltyController::OnLockoutRenderState};
    engine::net::Networked<bool> isBrokenActive{this, "isBrokenActive", false,
                                                &InteractablePenaltyController::OnBrokenRenderState};

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAddPenaltyEffect(const PenaltyEffect& effect) override;
    void OnRemovePenaltyEffect(const PenaltyEffect& effect) override;

private:
    void OnLockoutRenderState();
    void OnBrokenRenderState();
};

} // namespace Orvane::Interactable
