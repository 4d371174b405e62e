/*
 * Counts affordable purchases from the local saved progress and shows the number. Update limits
 * how often UpdateBadge runs, and UpdateBadge uses lastAffordableCount to leave the text and
 * events alone while the number stays the same.
 */
#include "game/research/ResearchUIBadgeController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/session/PlayerProgress.h"
#include "game/progression/ResearchUpgradeTable.h"

namespace Orvane::Research::UI {

int CountAffordableWithSavedProgress(const Progression::ResearchConfigSO* config) {
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    if (!config || !progress) return 0;
    // Read once, so each price is tested against the whole balance: with 100 points, prices of 60
    // and 70 both pass.
    const std::int64_t balance = progress->GetPlayerResearch();
    return Progression::CountAffordableResearch(progress->GetResearchProgress(), *config,
                                   [balance](std::int64_t cost) { return balance >= cost; });
}

int ResearchUIBadgeController::CountAffordable() const { return CountAffordableWithSavedProgress(researchConfig.Get()); }

void ResearchUIBadgeController::UpdateBadge() {
    if (!researchConfig.IsAlive() || !Session::PlayerProgressSystem::Instance()) return;
    const int count = CountAffordable();
    if (count == lastAffordableCount) return;
    lastAffordableCount = count;
    if (affordableCountText.IsAlive()) affordableCountText->SetText(std::to_string(count));
    // Runs on every change of the count, so going from 2 to 3 raises onCanAfford again.
    if (count >= 1) onCanAfford.Invoke();
    else onCannotAfford.Invoke();
}

void ResearchUIBadgeController::ForceUpdate() {
    // No real count is -1, so the comparison in UpdateBadge cannot stop this update.
    lastAffordableCount = -1;
    UpdateBadge();
}

void ResearchUIBadgeController::Update() {
    const float now = engine::Time::time();
    if (now - lastUpdateTime < updateInterval) return;
    UpdateBadge();
    lastUpdateTime = now;
}

void ResearchUIBadgeController::Reflect(engine::FieldVisitor& v) {
    v("researchConfig", researchConfig);
    v("affordableCountText", affordableCountText);
    v("onCanAfford", onCanAfford);
    v("onCannotAfford", onCannotAfford);
    v("updateInterval", updateInterval);
}

} // namespace Orvane::Research::UI
