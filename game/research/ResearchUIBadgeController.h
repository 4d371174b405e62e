#pragma once
// A badge that tells the player how many research purchases their own points allow right now:
// every affordable next level in the open areas, plus the next room and the next destination.
// It counts from the local saved progress, never the networked copy, at most every
// `updateInterval` seconds of game time, and touches its text and events only on a change.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"
#include "game/progression/ResearchConfigSO.h"

namespace Orvane::Research::UI {

// What the local player's own saved research and balance can buy right now; 0 without the
// configuration or the progress system. The badge and the upgrades bubble both show it.
int CountAffordableWithSavedProgress(const Progression::ResearchConfigSO* config);

class ResearchUIBadgeController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchUIBadgeController)
public:
    engine::Ref<Progression::ResearchConfigSO> researchConfig;
    engine::Ref<engine::ui::TextComponent> affordableCountText;
    engine::EventList<> onCanAfford, onCannotAfford;
    float updateInterval = 0.5f;
    float lastUpdateTime = 0;
    int lastAffordableCount = -1;

    // Counts again at once and raises the event even without a change.
    void ForceUpdate();
    // The count from the local saved progress; 0 without configuration or progress.
    int CountAffordable() const;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    void UpdateBadge();
};

} // namespace Orvane::Research::UI
