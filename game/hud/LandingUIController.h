#pragma once
// The landing countdown once the ship has reached its destination: the remaining landing
// time with one decimal, and a number from 5 down to 0 with an event per number. It only
// reads the mission's networked state.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"

#include <cstdint>

namespace Orvane::Hud {

class LandingUIController : public engine::Behaviour {
    ENGINE_COMPONENT(LandingUIController)
public:
    engine::Ref<engine::ui::TextComponent> landingTimeRemaining, countdownValueText;
    engine::EventList<> onCountdownCleanup, onCountdownStarted, onCountdown5, onCountdown4, onCountdown3,
        onCountdown2, onCountdown1, onCountdown0;

    bool countdownStarted = false;
    std::int32_t lastCountdownValue = -1;

    bool IsCountdownStarted() const { return countdownStarted; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;
};

} // namespace Orvane::Hud
