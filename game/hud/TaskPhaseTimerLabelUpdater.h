#pragma once
// The label that counts the current task phase down (or a lull, at most 999 s), and says more
// tasks are coming once the rest between task phases has begun; from then on it keeps that.
// Outside the Play state it says "All done!".
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"

#include <string>

namespace Orvane::Hud {

class TaskPhaseTimerLabelUpdater : public engine::Behaviour {
    ENGINE_COMPONENT(TaskPhaseTimerLabelUpdater)
public:
    static constexpr float kMaxLullSeconds = 999.0f;

    engine::Ref<engine::ui::TextComponent> timerLabel;
    bool hasEnteredRestPhase = false;

    // The label's text for this frame; sets hasEnteredRestPhase when the rest phase runs.
    std::string PhaseText();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Orvane::Hud
