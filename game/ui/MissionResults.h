#pragma once
// The end-of-mission results screen, on every peer. When enabled it fills the mission's
// statistics, lists the local player's merits and the three multiplier bonuses, works out
// the new experience, level and research points and stores them in the saved progress at
// once, then plays the award sequence (each merit in turn while the research counter ticks
// up; a press skips to the end, losing nothing). It also shows the leader's or the
// crewmate's exit buttons, follows the shared summary view, and hints at affordable research.
// Each peer grants only its own player's progress; nothing here is sent over the network.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "game/mission/XpMerits.h"
#include "game/progression/PlayerLevelCurve.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

class MissionResultDetailListItemController;

namespace Orvane::Progression {
class ResearchConfigSO;
}

namespace Orvane {
namespace Research {
struct ResearchProgressData;
} // namespace Research
} // namespace Orvane

namespace Orvane::UI {

class XpMeritListItemUiController;

// What a mission's merits grant, from the saved level and experience.
struct MissionGrant {
    std::int32_t level = 1;
    std::int32_t xp = 0;
    std::int32_t research = 0;
    friend bool operator==(const MissionGrant&, const MissionGrant&) = default;
};

class MissionResultsUIController : public engine::Behaviour {
    ENGINE_COMPONENT(MissionResultsUIController)
public:
    // ---- authored
    engine::Ref<engine::GameObject> summaryCamera;
    engine::Ref<engine::ui::Image> fullScreenFadeInObject;
    float fullScreenFadeInSeconds = 0.5f;
    engine::Ref<engine::GameObject> researchView, difficultyView;
    engine::Ref<Progression::ResearchConfigSO> researchConfig;
    engine::Ref<Progression::PlayerLevelCurve> playerLevelCurve;
    engine::Color successColor{0, 1, 0, 1}, failureColor{1, 0, 0, 1}, endlessColor{0.5f, 0, 1, 1},
        blackColor{0, 0, 0, 1};
    std::vector<engine::Ref<engine::ui::Image>> progressBackgrounds;
    engine::Ref<engine::GameObject> successTxt, failureTxt, completeTxt, progressMissionModeRT, progressEndlessModeRT;
    engine::Ref<engine::ui::TextComponent> missionNameTxt, tasksCompleteText, emergencyCountText, downedCountText,
        ballsThrowCountText, bananasEatenCountText, poopsCreatedCountText, timesHitCountText, missionTimeText,
        missionTimeTxt, shipIntegrityText, shipIntegrityTxt, missionProgressText, distanceTraveledText;
    engine::Ref<engine::GameObject> downedCountRT, ballsThrowCountRT, bananasEatenCountRT, poopsCreatedCountRT,
        timesHitCountRT;
    engine::Ref<engine::GameObject> summaryNextButton, summaryPreviousButtonEvent;
    engine::EventList<> onCrewLeader, onCrewmate, onConnecting, onMissionSuccess, onMissionFailure, onMissionEndless,
        onAwardSequenceStart, onMeritShow, onMeritHide, onExitButtonsCrewShown, onExitButtonsLeaderShown;
    engine::Ref<engine::ui::TextComponent> meritDescriptionLabel, meritDescriptionTxt, researchPointsLabel,
        researchPointsTxt;
    engine::Color positiveDeltaColor{0, 1, 0, 1}, negativeDeltaColor{1, 0, 0, 1}, zeroDeltaColor{1, 1, 1, 1},
        bonusDeltaColor{1, 1, 0, 1};
    float secondsBeforeAwardSequence = 1, minimumSecondsToDisplayMerit = 1, secondsBetweenMerits = 0.25f,
          researchTickedUpPerSecond = 0.02f, maxResearchTickUpSeconds = 1;
    // Row templates (inactive scene objects) and where their copies go.
    engine::Ref<XpMeritListItemUiController> meritRowTemplate;
    engine::Ref<engine::Transform> meritListRoot;
    engine::Ref<MissionResultDetailListItemController> detailRowTemplate;
    engine::Ref<engine::GameObject> detailSeparatorTemplate;
    engine::Ref<engine::Transform> detailsListRoot;

    // ---- run-time
    bool hasEnteredAwardSequence = false;
    bool hasFinishedSummaryFlow = false;
    std::int32_t researchEarnedThisMission = 0;
    std::int32_t roomsUnlocked = 1;
    float roomXpMultiplier = 1;
    std::string missionName;
    float missionXpMultiplier = 1;
    std::int32_t numPlayers = 1;
    float playerXpMultiplier = 1;
    bool isCurrentLeader = false;
    bool isLeaving = false;
    // What this screen stored, once it has.
    std::optional<MissionGrant> storedGrant;

    // The new level, experience and research of the merits with the three multipliers: each
    // merit's gain is the ceiling of mission × xp × rooms × crew (single precision); the
    // experience and the research each stay at 0 or more. Levels rise while the experience
    // reaches the level's threshold, up to the curve's last level (where it keeps growing)
    // and never past a level whose threshold is 0 or less.
    static MissionGrant ComputeGrant(std::int32_t level, std::int32_t xp, const Progression::PlayerLevelCurve* curve,
                                     const std::vector<Mission::XpMeritResult>& merits, float missionMultiplier,
                                     float roomMultiplier, float playerMultiplier);
    // The banner's text of a merit ("title: +12", with " x{0}%: " for percent).
    static std::string BannerText(const Mission::XpMeritResult& merit);
    // How many research purchases the saved balance can afford right now (0 without a
    // configuration).
    static int CountAffordableUnlockables(const Progression::ResearchConfigSO* config, const Research::ResearchProgressData& research,
                                          std::int32_t balance);

    void OnNext();
    void OnPrevious();
    void OnExitGameRequested();
    void OnLeaveCrewPressed();
    void Reflect(engine::FieldVisitor& v) override;
    // The four button handlers, for the screen's buttons.
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FillPanel();
    // Steps 1-6 of the flow: rows and the grant, stored at once.
    void BuildRowsAndStore();
    engine::Routine SummaryFlow();
    engine::Routine TickResearch(float start, float target);
    engine::Routine ShowBonus(XpMeritListItemUiController* row, float start, float target);
    void FinishFlow();
    void ShowExitButtons();
    void ShowUpgradesHint();
    void HandleIsLeader(bool force);
    void FollowView();
    void SetResearchTexts(const std::string& text);

    std::vector<Mission::XpMeritResult> merits_;
    std::vector<XpMeritListItemUiController*> bonusRows_;
    engine::Coroutine flow_;
    bool flowRunning_ = false;
};

// Registers the results screen and the progress labels and rows.
void RegisterProgressUITypes();

} // namespace Orvane::UI
