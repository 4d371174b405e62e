#include "game/ui/MissionResults.h"

#include "engine/base/Exceptions.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "framework/tweens/Sequence.h"
#include "game/core/MissionInterfaces.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerProgress.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/SummaryStates.h"
#include "game/mission/TaskSystem.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/ui/ProgressLabels.h"
#include "game/uicommon/UIPopupManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace Orvane::UI {

namespace {

constexpr double kAstronomicalUnit = 149597870;

void SetText(const engine::Ref<engine::ui::TextComponent>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    // FollowView calls this every frame, so the object is touched only when its own active flag
    // really differs.
    if (auto* o = object.Get(); o && o->activeSelf() != active) o->SetActive(active);
}
void SetColor(const engine::Ref<engine::ui::TextComponent>& label, engine::Color color) {
    if (auto* l = label.Get()) l->SetColor(color);
}

// Negative values become 0 and values above the 32-bit maximum stop there, so callers add in 64
// bits first and narrow here.
std::int32_t ClampedInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

// The summary state while it is spawned; its networked view cannot be read before or after.
Mission::SummaryStateBehaviour* SummaryState() {
    const Session::GameManager* gm = Session::GameManager::Instance();
    const Mission::GameStateMachine* sm = gm ? Mission::MatchMachine(gm) : nullptr;
    Mission::SummaryStateBehaviour* summary = sm ? sm->SummaryState.Get() : nullptr;
    return summary && summary->IsValid() ? summary : nullptr;
}

Mission::SummaryStateTransitionBehaviour* TransitionState() {
    const Session::GameManager* gm = Session::GameManager::Instance();
    const Mission::GameStateMachine* sm = gm ? Mission::MatchMachine(gm) : nullptr;
    Mission::SummaryStateTransitionBehaviour* transition = sm ? sm->SummaryTransitionState.Get() : nullptr;
    return transition && transition->IsValid() ? transition : nullptr;
}

bool EndlessMission() {
    const Session::GameManager* gm = Session::GameManager::Instance();
    const Mission::GameStateMachine* sm = gm ? Mission::MatchMachine(gm) : nullptr;
    const Mission::PlayStateBehaviour* play = sm ? sm->PlayState.Get() : nullptr;
    return play && play->IsEndlessMode;
}

bool SkipPressed() {
    auto* maps = Input::InputManager::Maps();
    if (!maps) return false;
    // A press is reported only in the frame it happens, so this has to be polled once per frame,
    // as Update does; actions that are not set are passed over.
    for (const engine::input::InputAction* a : {maps->UI.ButtonSouth, maps->UI.ButtonSelect, maps->UI.Click})
        if (a && a->WasPressedThisFrame()) return true;
    return false;
}

// The room of an upgrade by its name's prefix; -1 for the ship-wide and cockpit upgrades,
// which are always on sale.
int RoomOfUpgrade(const std::string& name) {
    // The position in this list is used as an index into ResearchProgressData::Rooms(), so both
    // must keep the same order, and the loop bound of 7 must follow the length. A name beginning
    // with cargo gives 2.
    static const char* prefixes[] = {"kitchen", "medical", "cargo", "quarters", "botany", "mechanical", "engine"};
    for (int i = 0; i < 7; ++i)
        if (name.rfind(prefixes[i], 0) == 0) return i;
    return -1;
}

} // namespace

MissionGrant MissionResultsUIController::ComputeGrant(std::int32_t level, std::int32_t xp, const Progression::PlayerLevelCurve* curve,
                                                      const std::vector<Mission::XpMeritResult>& merits,
                                                      float missionMultiplier, float roomMultiplier,
                                                      float playerMultiplier) {
    MissionGrant g{level, xp, 0};
    const int maxLevel = curve ? curve->GetMaxPlayerLevel() : -1;
    Progression::PlayerLevelInfo info = curve ? curve->GetInfoForLevel(level) : Progression::PlayerLevelInfo{};
    for (const auto& merit : merits) {
        const float product = missionMultiplier * static_cast<float>(merit.XpEarned) * roomMultiplier * playerMultiplier;
        const auto gain = static_cast<std::int64_t>(std::clamp<double>(
            std::ceil(product), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        g.xp = ClampedInt(std::int64_t(g.xp) + gain);
        g.research = ClampedInt(std::int64_t(g.research) + gain);
        // A threshold of 0 or less would never be left: the level stays there.
        while (g.level != maxLevel && info.XpToNext > 0 && g.xp >= info.XpToNext) {
            g.xp -= info.XpToNext;
            ++g.level;
            info = curve ? curve->GetInfoForLevel(g.level) : Progression::PlayerLevelInfo{};
        }
    }
    return g;
}

std::string MissionResultsUIController::BannerText(const Mission::XpMeritResult& merit) {
    return merit.MeritTitle + MeritUnitText(merit, true) +
           engine::Format("{0}{1}", merit.XpEarned >= 0 ? "+" : "", merit.XpEarned);
}

int MissionResultsUIController::CountAffordableUnlockables(const Progression::ResearchConfigSO* config,
                                                           const Research::ResearchProgressData& research,
                                                           std::int32_t balance) {
    if (!config) return 0;
    int count = 0;
    const auto& rooms = Research::ResearchProgressData::Rooms();
    const auto& upgrades = Research::ResearchProgressData::Upgrades();
    const auto& costs = Progression::ResearchConfigSO::UpgradeCosts();
    for (size_t i = 0; i < upgrades.size(); ++i) {
        const int room = RoomOfUpgrade(upgrades[i].name);
        if (room >= 0 && !(research.*(rooms[static_cast<size_t>(room)].member))) continue;
        const auto& list = config->*costs[i];
        const size_t n = research.*(upgrades[i].member);
        if (n < list.size() && list[n] <= balance) ++count;
    }
    const auto& unlocks = Progression::ResearchConfigSO::RoomUnlockCosts();
    for (size_t r = 0; r < rooms.size(); ++r) {
        if (research.*(rooms[r].member)) continue;
        const auto& list = config->*unlocks[r];
        if (!list.empty() && list[0] <= balance) ++count;
        break; // only the first locked room is on sale
    }
    const int n = research.difficultyUnlockedCount;
    const bool open = n == 0 || ((n == 1 || n == 2) && research.medicalUnlocked) ||
                      ((n == 3 || n == 4) && research.quartersUnlocked);
    if (open && n < 5 && config->difficultyCosts.size() > static_cast<size_t>(n) &&
        config->difficultyCosts[static_cast<size_t>(n)] <= balance)
        ++count;
    return count;
}

void MissionResultsUIController::OnEnable() {
    hasEnteredAwardSequence = hasFinishedSummaryFlow = false;
    isLeaving = false;
    storedGrant.reset();
    FillPanel();
    HandleIsLeader(true);
    SetActive(summaryCamera, true);
    if (Core::IMissionCrewMember* ape = Core::IMissionCrewMember::Local()) ape->SetCameraBasedCullingEnabled(false);
    BuildRowsAndStore();
    flowRunning_ = true;
    flow_ = StartCoroutine(SummaryFlow());
}

void MissionResultsUIController::OnDisable() {
    SetActive(summaryCamera, false);
    if (Core::IMissionCrewMember* ape = Core::IMissionCrewMember::Local()) ape->SetCameraBasedCullingEnabled(true);
    flowRunning_ = false;
}

void MissionResultsUIController::FillPanel() {
    SetText(meritDescriptionTxt, "");
    const Core::IMissionShip* ship = Core::IMissionShip::Current();
    const ::TaskSystem* tasks = ::TaskSystem::Instance();
    const Mission::LocalPlayerStatsTracker* stats = Mission::LocalPlayerStatsTracker::Instance();
    const Session::GameManager* gm = Session::GameManager::Instance();
    if (ship) {
        const int seconds = static_cast<int>(ship->GetTotalTravelTime());
        const std::string time = engine::Format("{0:00}:{1:00}", (seconds / 60) % 60, seconds % 60);
        SetText(missionTimeText, time);
        SetText(missionTimeTxt, time);
        const std::string integrity = engine::Format("{0:0.0}%", ship->GetShipHealthPercent() * 100);
        SetText(shipIntegrityText, integrity);
        SetText(shipIntegrityTxt, integrity);
        SetText(missionProgressText,
                engine::Format("{0:0.0}% to Destination", ship->GetDistanceToDestinationPercent() * 100));
    }
    if (tasks) {
        const int done = tasks->NumMissionTasksCompleted() + tasks->NumEmergentTasksCompleted();
        const int total = std::max(1, tasks->NumMissionTasksAssigned() + tasks->NumEmergentTasksCompleted());
        SetText(tasksCompleteText, engine::Format("{0}/{1}", done, total));
        SetText(emergencyCountText,
                engine::Format("{0}/{1}",
                               tasks->NumEmergenciesCompleted() + tasks->NumRepairsCompleted() +
                                   tasks->NumEmergentTasksCompleted(),
                               tasks->NumEmergenciesAssigned() + tasks->NumRepairsAssigned() +
                                   tasks->NumEmergentTasksAssigned()));
    }
    if (stats) {
        SetText(downedCountText, std::to_string(stats->TimesDowned));
        SetActive(downedCountRT, stats->TimesDowned != 0);
        std::int64_t hits = 0;
        for (const auto& [tool, n] : stats->TimesHitBySpecificTool) hits += n;
        SetText(timesHitCountText, std::to_string(hits));
        SetActive(timesHitCountRT, hits > 0);
    }
    const auto* statsSystem = Accolades::NetworkPlayerStatsSystem::Instance();
    const engine::net::NetworkRunner* runner = gm ? gm->Runner() : nullptr;
    Accolades::PlayerStatsInfo mine;
    if (statsSystem && runner && statsSystem->PlayerStatsInfos.TryGet(runner->LocalPlayer(), mine)) {
        auto show = [](const engine::Ref<engine::ui::TextComponent>& text, const engine::Ref<engine::GameObject>& rt,
                       int value) {
            SetText(text, std::to_string(value));
            SetActive(rt, value != 0);
        };
        show(bananasEatenCountText, bananasEatenCountRT, mine.BananasEaten);
        show(ballsThrowCountText, ballsThrowCountRT, mine.BallsThrown);
        show(poopsCreatedCountText, poopsCreatedCountRT, mine.PoopsCreated);
    }
    if (gm) {
        SetText(missionNameTxt, gm->GetDifficultyName());
        SetColor(missionNameTxt, gm->GetDifficultyNameColor());
    }
    // Outcome styling.
    const bool endless = EndlessMission();
    const Mission::SummaryStateBehaviour* summary = SummaryState();
    const bool win = summary && summary->crewWin;
    const engine::Color color = endless ? endlessColor : win ? successColor : failureColor;
    for (const auto& bg : progressBackgrounds)
        if (auto* image = bg.Get()) image->SetColor(color);
    SetColor(missionTimeTxt, color);
    SetColor(shipIntegrityTxt, color);
    SetActive(progressMissionModeRT, !endless);
    SetActive(progressEndlessModeRT, endless);
    SetActive(successTxt, !endless && win);
    SetActive(completeTxt, endless);
    SetActive(failureTxt, !endless && !win);
    if (endless) {
        const double distance = ship ? std::nearbyint(ship->GetDistanceTraveled()) : 0;
        SetText(distanceTraveledText,
                engine::Format("{0:N3}", static_cast<float>(distance) / static_cast<float>(kAstronomicalUnit)));
        onMissionSuccess.Invoke();
        onMissionEndless.Invoke();
    } else if (win) {
        onMissionSuccess.Invoke();
    } else {
        onMissionFailure.Invoke();
    }
}

void MissionResultsUIController::BuildRowsAndStore() {
    if (auto* root = detailsListRoot.Get())
        for (int i = root->childCount() - 1; i >= 0; --i) engine::Object::Destroy(root->GetChild(i)->gameObject());
    Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    const int level = progress ? progress->GetPlayerLevel() : 1;
    const int xp = progress ? progress->GetPlayerXP() : 0;
    const Mission::XpSystem* xpSystem = Mission::XpSystem::Instance();
    merits_ = xpSystem ? xpSystem->GetItemizedXpForPlayer(PlayerNetworkData::Local()) : std::vector<Mission::XpMeritResult>{};
    const Session::GameManager* gm = Session::GameManager::Instance();
    const auto* registry = Managers::PlayerRegistryManager::Instance();
    numPlayers = registry ? static_cast<int>(registry->Players.size()) : 1;
    if (gm) {
        playerXpMultiplier = gm->GetPlayerXpMultiplier();
        missionName = gm->GetDifficultyName();
        missionXpMultiplier = gm->GetDifficultyXpMultiplier();
        roomsUnlocked = gm->GetRoomsUnlocked();
        roomXpMultiplier = gm->GetRoomXpMultiplier();
    }
    for (size_t i = 0; i < merits_.size(); ++i) {
        const auto& m = merits_[i];
        engine::Debug::Log(engine::Format("Merit {0}/{1}: ", i + 1, merits_.size()) + "Title: '" + m.MeritTitle + "', " +
                           engine::Format("XP Earned: {0}", m.XpEarned));
        if (auto* t = meritRowTemplate.Get())
            if (auto* row = engine::Instantiate(t, meritListRoot.Get())) {
                row->gameObject()->SetActive(true);
                row->UpdateLabelForMeritItem(m);
            }
        if (auto* t = detailRowTemplate.Get())
            if (auto* row = engine::Instantiate(t, detailsListRoot.Get())) {
                row->gameObject()->SetActive(true);
                row->UpdateLabelForMeritItem(m);
            }
    }
    const MissionGrant grant = ComputeGrant(level, xp, playerLevelCurve.Get(), merits_, missionXpMultiplier,
                                            roomXpMultiplier, playerXpMultiplier);
    researchEarnedThisMission = grant.research;
    if (auto* t = detailRowTemplate.Get())
        if (auto* header = engine::Instantiate(t, detailsListRoot.Get())) {
            header->gameObject()->SetActive(true);
            if (auto* d = header->DescriptionText.Get()) {
                d->SetText(KestrumGames::Localization::LocalizationUtilities::Translate("summary_view_multipliers"));
                d->SetColor(successColor);
            }
            if (auto* p = header->PointsText.Get()) p->SetColor(engine::Color{0, 0, 0, 0});
        }
    if (auto* sep = detailSeparatorTemplate.Get())
        if (auto* copy = engine::Instantiate(sep, detailsListRoot.Get())) copy->SetActive(true);
    bonusRows_.clear();
    for (int bonus = 0; bonus < 3; ++bonus) {
        XpMeritListItemUiController* row = nullptr;
        if (auto* t = meritRowTemplate.Get()) row = engine::Instantiate(t, meritListRoot.Get());
        MissionResultDetailListItemController* detail = nullptr;
        if (auto* t = detailRowTemplate.Get()) detail = engine::Instantiate(t, detailsListRoot.Get());
        if (row) row->gameObject()->SetActive(true);
        if (detail) detail->gameObject()->SetActive(true);
        for (MeritBonusRow* r : {static_cast<MeritBonusRow*>(row), static_cast<MeritBonusRow*>(detail)}) {
            if (!r) continue;
            if (bonus == 0) r->UpdateLabelForRoomBonus(roomsUnlocked, roomXpMultiplier);
            if (bonus == 1) r->UpdateLabelForMissionBonus(missionName, missionXpMultiplier);
            if (bonus == 2) r->UpdateLabelForCrewBonus(numPlayers, playerXpMultiplier);
        }
        bonusRows_.push_back(row);
    }
    // Stored before anything is shown: leaving or skipping later loses nothing.
    if (progress) {
        const Core::IMissionShip* ship = Core::IMissionShip::Current();
        const double distance = ship ? std::nearbyint(ship->GetDistanceTraveled()) : 0;
        progress->UpdateEndlessDistance(static_cast<std::int64_t>(distance));
        progress->AddResearch(researchEarnedThisMission);
        progress->SetPlayerXpAndLevel(grant.level, grant.xp);
    }
    storedGrant = grant;
}

void MissionResultsUIController::SetResearchTexts(const std::string& text) {
    SetText(researchPointsLabel, text);
    SetText(researchPointsTxt, text);
}

engine::Routine MissionResultsUIController::TickResearch(float start, float target) {
    // The duration grows with the distance, the field acting as seconds per point: at 0.01, going
    // from 100 to 400 takes 3 seconds, unless the maximum is lower.
    const float duration = std::min(maxResearchTickUpSeconds, researchTickedUpPerSecond * std::abs(target - start));
    const float begin = engine::Time::unscaledTime();
    while (engine::Time::unscaledTime() < begin + duration) {
        const float t = duration > 0 ? (engine::Time::unscaledTime() - begin) / duration : 1;
        SetResearchTexts(engine::Format("{0:N0}", start + (target - start) * t));
        co_yield nullptr;
    }
    // The last pass of the loop can stop short of the end, so the exact target is written once
    // more.
    SetResearchTexts(engine::Format("{0:N0}", target));
}

// Plays one multiplier step: the banner text is taken from the bonus row's own label, and the
// number ticks from the total before the multiplier to the total after it. Without a row the
// banner is empty, but the tick still runs.
engine::Routine MissionResultsUIController::ShowBonus(XpMeritListItemUiController* row, float start, float target) {
    const float begin = engine::Time::unscaledTime();
    onMeritShow.Invoke();
    const std::string text = row && row->MeritDescriptionLabel() ? row->MeritDescriptionLabel()->text() : std::string();
    SetText(meritDescriptionLabel, text);
    SetText(meritDescriptionTxt, text);
    SetColor(meritDescriptionLabel, bonusDeltaColor);
    SetColor(researchPointsLabel, bonusDeltaColor);
    co_yield TickResearch(start, target);
    // The tick counts towards the minimum display time: with a minimum of 2 seconds and a tick of
    // 0.5, 1.5 remain. A tick longer than the minimum adds no wait.
    const float rest = minimumSecondsToDisplayMerit - (engine::Time::unscaledTime() - begin);
    if (rest > 0) co_yield engine::WaitForSecondsRealtime(rest);
    onMeritHide.Invoke();
    if (secondsBetweenMerits > 0) co_yield engine::WaitForSeconds(secondsBetweenMerits);
}

engine::Routine MissionResultsUIController::SummaryFlow() {
    SetResearchTexts("0");
    co_yield engine::WaitForSeconds(0.1f);
    // The passage's black screen gives way to this one.
    if (Mission::SummaryStateTransitionBehaviour* passage = TransitionState()) {
        if (passage->SummaryTransitionCoroutine.IsRunning()) passage->StopCoroutine(passage->SummaryTransitionCoroutine);
        passage->SummaryTransitionCoroutine = {};
        if (passage->FadeToBlackSequence) passage->FadeToBlackSequence->Complete();
        if (auto* black = passage->fullScreenFadeOutObject.Get()) black->gameObject()->SetActive(false);
    }
    if (auto* fade = fullScreenFadeInObject.Get()) {
        fade->gameObject()->SetActive(true);
        engine::Color c = fade->color();
        const float begin = engine::Time::unscaledTime();
        while (engine::Time::unscaledTime() < begin + fullScreenFadeInSeconds) {
            c.a = 1 - (engine::Time::unscaledTime() - begin) / fullScreenFadeInSeconds;
            fade->SetColor(c);
            co_yield nullptr;
        }
        c.a = 1;
        fade->SetColor(c);
        fade->gameObject()->SetActive(false);
    }
    if (secondsBeforeAwardSequence > 0) co_yield engine::WaitForSeconds(secondsBeforeAwardSequence);
    onAwardSequenceStart.Invoke();
    hasEnteredAwardSequence = true;
    float leading = 0, trailing = 0;
    for (const auto& merit : merits_) {
        const float begin = engine::Time::unscaledTime();
        const std::string banner = BannerText(merit);
        SetText(meritDescriptionLabel, banner);
        SetText(meritDescriptionTxt, banner);
        onMeritShow.Invoke();
        const engine::Color color = merit.XpEarned > 0 ? positiveDeltaColor
                                    : merit.XpEarned == 0 ? zeroDeltaColor
                                                          : negativeDeltaColor;
        SetColor(meritDescriptionLabel, color);
        SetColor(researchPointsLabel, color);
        leading = std::max(leading + static_cast<float>(merit.XpEarned), 0.0f);
        co_yield TickResearch(trailing, leading);
        trailing = leading;
        const float rest = minimumSecondsToDisplayMerit - (engine::Time::unscaledTime() - begin);
        if (rest > 0) co_yield engine::WaitForSecondsRealtime(rest);
        onMeritHide.Invoke();
        if (secondsBetweenMerits > 0) co_yield engine::WaitForSeconds(secondsBetweenMerits);
    }
    const float multipliers[] = {roomXpMultiplier, missionXpMultiplier, playerXpMultiplier};
    for (int i = 0; i < 3; ++i) {
        leading *= multipliers[i];
        co_yield ShowBonus(i < static_cast<int>(bonusRows_.size()) ? bonusRows_[static_cast<size_t>(i)] : nullptr,
                           trailing, leading);
        trailing = leading;
    }
    onMeritHide.Invoke();
    flowRunning_ = false;
    ShowExitButtons();
    hasFinishedSummaryFlow = true;
    ShowUpgradesHint();
}

// Jumps to the end state of SummaryFlow: the coroutine is stopped so that it cannot overwrite the
// labels, and the computed research total is shown instead of the running one. The finished flag
// is set before the hint because ShowUpgradesHint checks it.
void MissionResultsUIController::FinishFlow() {
    hasFinishedSummaryFlow = true;
    if (flowRunning_) StopCoroutine(flow_);
    flowRunning_ = false;
    SetResearchTexts(engine::Format("{0:N0}", researchEarnedThisMission));
    onMeritHide.Invoke();
    ShowExitButtons();
    ShowUpgradesHint();
}

void MissionResultsUIController::ShowExitButtons() {
    (isCurrentLeader ? onExitButtonsLeaderShown : onExitButtonsCrewShown).Invoke();
}

void MissionResultsUIController::ShowUpgradesHint() {
    if (!hasFinishedSummaryFlow) {
        engine::Debug::LogWarning("Summary flow not finished!");
        return;
    }
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    const int count = progress ? CountAffordableUnlockables(researchConfig.Get(), progress->GetResearchProgress(),
                                                            progress->GetPlayerResearch())
                               : 0;
    if (count <= 0) return;
    if (auto* text = meritDescriptionTxt.Get()) {
        text->SetText("Upgrades Available in RESEARCH");
        engine::Color c = text->color();
        c.a = 1;
        text->SetColor(c);
    }
}

void MissionResultsUIController::HandleIsLeader(bool force) {
    if (!Managers::MasterClientTracker::IsValid() || isLeaving) return;
    const Session::GameManager* gm = Session::GameManager::Instance();
    const engine::net::NetworkRunner* runner = gm ? gm->Runner() : nullptr;
    if (!runner) return;
    const bool leader = Managers::MasterClientTracker::IsPlayerMasterClient(runner->LocalPlayer());
    if (leader == isCurrentLeader && !force) return;
    isCurrentLeader = leader;
    (leader ? onCrewLeader : onCrewmate).Invoke();
    SetActive(summaryNextButton, leader);
    SetActive(summaryPreviousButtonEvent, false);
    ShowExitButtons();
}

void MissionResultsUIController::FollowView() {
    if (isLeaving) return;
    const Session::GameManager* gm = Session::GameManager::Instance();
    if (gm && gm->HasRoomTransitionStarted()) {
        isLeaving = true;
        SetActive(difficultyView, false);
        SetActive(researchView, false);
        onConnecting.Invoke();
        return;
    }
    const Mission::SummaryStateBehaviour* summary = SummaryState();
    if (!summary) return;
    const Mission::SummaryViewState view = summary->ViewState;
    SetActive(difficultyView, view == Mission::SummaryViewState::Difficulty);
    SetActive(researchView, view == Mission::SummaryViewState::Research);
}

void MissionResultsUIController::Update() {
    // A skip counts only between the start of the awards and the end of the flow, so later presses
    // of the same buttons do not run FinishFlow again.
    if (flowRunning_ && hasEnteredAwardSequence && !hasFinishedSummaryFlow && SkipPressed()) FinishFlow();
    HandleIsLeader(false);
    FollowView();
}

void MissionResultsUIController::OnNext() {
    Mission::SummaryStateBehaviour* summary = SummaryState();
    if (!summary) return;
    if (summary->HandleNext()) {
        SetActive(difficultyView, false);
        SetActive(researchView, false);
        onConnecting.Invoke();
        isLeaving = true;
    } else if (summary->ViewState.Get() != Mission::SummaryViewState::Intro) {
        SetActive(summaryPreviousButtonEvent, true);
    }
}

void MissionResultsUIController::OnPrevious() {
    Mission::SummaryStateBehaviour* summary = SummaryState();
    if (!summary) return;
    summary->HandlePrevious();
    if (summary->ViewState.Get() != Mission::SummaryViewState::Intro) SetActive(summaryPreviousButtonEvent, true);
}

void MissionResultsUIController::OnExitGameRequested() {
    KestrumGames::UI::Common::UIPopupManager::ShowConfirmPopup(
        "summary_exit_popup_title", "summary_exit_popup_body",
        [] {
            if (Session::GameManager* gm = Session::GameManager::Instance()) gm->LeaveGame(Session::GameManager::LeaveGameSource::GameSummary);
        },
        {}, 0);
}

void MissionResultsUIController::OnLeaveCrewPressed() {
    engine::Debug::Log("Pressed Leave crew");
    OnExitGameRequested();
}

// Hands the configurable fields to the visitor under their string keys. Working state such as
// merits_, bonusRows_ and storedGrant is not listed, as OnEnable resets or rebuilds it.
void MissionResultsUIController::Reflect(engine::FieldVisitor& v) {
    v("summaryCamera", summaryCamera);
    v("fullScreenFadeInObject", fullScreenFadeInObject);
    v("fullScreenFadeInSeconds", fullScreenFadeInSeconds);
    v("researchView", researchView);
    v("difficultyView", difficultyView);
    v("researchConfig", researchConfig);
    v("playerLevelCurve", playerLevelCurve);
    v("successColor", successColor);
    v("failureColor", failureColor);
    v("endlessColor", endlessColor);
    v("blackColor", blackColor);
    v("progressBackgrounds", progressBackgrounds);
    v("successTxt", successTxt);
    v("failureTxt", failureTxt);
    v("completeTxt", completeTxt);
    v("progressMissionModeRT", progressMissionModeRT);
    v("progressEndlessModeRT", progressEndlessModeRT);
    v("missionNameTxt", missionNameTxt);
    v("tasksCompleteText", tasksCompleteText);
    v("emergencyCountText", emergencyCountText);
    v("downedCountText", downedCountText);
    v("ballsThrowCountText", ballsThrowCountText);
    v("bananasEatenCountText", bananasEatenCountText);
    v("poopsCreatedCountText", poopsCreatedCountText);
    v("timesHitCountText", timesHitCountText);
    v("missionTimeText", missionTimeText);
    v("missionTimeTxt", missionTimeTxt);
    v("shipIntegrityText", shipIntegrityText);
    v("shipIntegrityTxt", shipIntegrityTxt);
    v("missionProgressText", missionProgressText);
    v("distanceTraveledText", distanceTraveledText);
    v("downedCountRT", downedCountRT);
    v("ballsThrowCountRT", ballsThrowCountRT);
    v("bananasEatenCountRT", bananasEatenCountRT);
    v("poopsCreatedCountRT", poopsCreatedCountRT);
    v("timesHitCountRT", timesHitCountRT);
    v("summaryNextButton", summaryNextButton);
    v("summaryPreviousButtonEvent", summaryPreviousButtonEvent);
    v("onCrewLeader", onCrewLeader);
    v("onCrewmate", onCrewmate);
    v("onConnecting", onConnecting);
    v("onMissionSuccess", onMissionSuccess);
    v("onMissionFailure", onMissionFailure);
    v("onMissionEndless", onMissionEndless);
    v("onAwardSequenceStart", onAwardSequenceStart);
    v("onMeritShow", onMeritShow);
    v("onMeritHide", onMeritHide);
    v("onExitButtonsCrewShown", onExitButtonsCrewShown);
    v("onExitButtonsLeaderShown", onExitButtonsLeaderShown);
    v("meritDescriptionLabel", meritDescriptionLabel);
    v("meritDescriptionTxt", meritDescriptionTxt);
    v("researchPointsLabel", researchPointsLabel);
    v("researchPointsTxt", researchPointsTxt);
    v("positiveDeltaColor", positiveDeltaColor);
    v("negativeDeltaColor", negativeDeltaColor);
    v("zeroDeltaColor", zeroDeltaColor);
    v("bonusDeltaColor", bonusDeltaColor);
    v("secondsBeforeAwardSequence", secondsBeforeAwardSequence);
    v("minimumSecondsToDisplayMerit", minimumSecondsToDisplayMerit);
    v("secondsBetweenMerits", secondsBetweenMerits);
    v("researchTickedUpPerSecond", researchTickedUpPerSecond);
    v("maxResearchTickUpSeconds", maxResearchTickUpSeconds);
    v("meritRowTemplate", meritRowTemplate);
    v("meritListRoot", meritListRoot);
    v("detailRowTemplate", detailRowTemplate);
    v("detailSeparatorTemplate", detailSeparatorTemplate);
    v("detailsListRoot", detailsListRoot);
}

// Makes the button handlers reachable by name, after those of the base class; a renamed or new
// handler has to be entered here to be found by its string.
void MissionResultsUIController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnNext", &MissionResultsUIController::OnNext);
    m("OnPrevious", &MissionResultsUIController::OnPrevious);
    m("OnExitGameRequested", &MissionResultsUIController::OnExitGameRequested);
    m("OnLeaveCrewPressed", &MissionResultsUIController::OnLeaveCrewPressed);
}

// May be called repeatedly: the flag lets the registrations run once, and other threads calling
// meanwhile wait until they are done. If one throws, the flag stays unset and the next call tries
// again.
void RegisterProgressUITypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<PlayerLevelLabelSetter>();
        engine::RegisterComponent<PlayerXpInfoSetter>();
        engine::RegisterComponent<XpMeritListItemUiController>();
        engine::RegisterComponent<::MissionResultDetailListItemController>();
        engine::RegisterComponent<::MissionResultsDetailButtonController>();
        engine::RegisterComponent<::AwardItemUIController>();
        engine::RegisterComponent<MissionResultsUIController>();
    });
}

} // namespace Orvane::UI
