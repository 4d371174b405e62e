#pragma once
// Text of the player's progress and of the results screen's rows: the saved level, the
// level/experience block with its bar, one row of the merit list (a merit line or one of the
// three multiplier bonuses), one row of the detail list, the button that folds that list,
// and an award row. The setters read the saved progress each time they are enabled and do
// not follow it while enabled. Every reference is optional: what is not set shows nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "framework/localization/LocalizedString.h"
#include "game/mission/XpMerits.h"

#include <string>
#include <vector>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::UI {

// The unit part of a merit line: ": ", or the quantity with its unit from a quantity of 2 on.
// `percentWithX`: the results banner's " x{0}%: " for percent (the rows use " {0}%: ").
// An unknown unit throws ArgumentOutOfRangeException.
std::string MeritUnitText(const Mission::XpMeritResult& merit, bool percentWithX);

// The three multiplier bonus rows a results row can show, each from its own template.
class MeritBonusRow {
public:
    KestrumGames::Localization::LocalizedString roomBonusDescriptionTemplate, missionBonusDescriptionTemplate,
        crewBonusDescriptionTemplate;

    void UpdateLabelForRoomBonus(int unlockedRoomCount, float multiplier);
    void UpdateLabelForMissionBonus(const std::string& missionName, float multiplier);
    void UpdateLabelForCrewBonus(int numPlayers, float multiplier);

protected:
    virtual ~MeritBonusRow() = default;
    void ReflectTemplates(engine::FieldVisitor& v);
    // `first` is the count or the name the template shows as {0}.
    virtual void ShowBonus(const KestrumGames::Localization::LocalizedString& templ, const std::string& first,
                           float multiplier) = 0;
};

class PlayerLevelLabelSetter : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerLevelLabelSetter)
public:
    KestrumGames::Localization::LocalizedString levelFormatString;
    engine::Ref<engine::ui::TextComponent> levelLabel;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
};

class PlayerXpInfoSetter : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerXpInfoSetter)
public:
    KestrumGames::Localization::LocalizedString currentLevelFormatString, currentXpFormatString, nextLevelFormatString;
    engine::Ref<engine::ui::TextComponent> currentLevelLabel, currentXpLabel, nextLevelLabel;
    engine::Ref<engine::ui::Image> xpBarImage;
    engine::EventList<> onPlayerReachedMaxLevel;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
};

// A bonus shows its template with the count or name as {0} and the multiplier as {1}.
class XpMeritListItemUiController : public engine::Behaviour, public MeritBonusRow {
    ENGINE_COMPONENT(XpMeritListItemUiController)
public:
    engine::Ref<engine::ui::TextComponent> meritDescriptionLabel;
    engine::Color regularTextColor{1, 1, 1, 1}, negativeTextColor{1, 0, 0, 1}, bonusTextColor{1, 1, 0, 1};

    engine::ui::TextComponent* MeritDescriptionLabel() const { return meritDescriptionLabel.Get(); }
    void UpdateLabelForMeritItem(const Mission::XpMeritResult& meritInfo);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void ShowBonus(const KestrumGames::Localization::LocalizedString& templ, const std::string& first,
                   float multiplier) override;
};

} // namespace Orvane::UI

// A bonus shows its template with the count or name as {0} and nothing as {1}, the
// multiplier with two decimals on the right.
class MissionResultDetailListItemController : public engine::Behaviour, public Orvane::UI::MeritBonusRow {
    ENGINE_COMPONENT(MissionResultDetailListItemController)
public:
    engine::Ref<engine::ui::TextComponent> DescriptionText, PointsText;
    engine::Color regularTextColor{1, 1, 1, 1}, negativeTextColor{1, 0, 0, 1}, bonusTextColor{1, 1, 0, 1};

    void UpdateLabelForMeritItem(const Orvane::Mission::XpMeritResult& meritInfo);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void ShowBonus(const KestrumGames::Localization::LocalizedString& templ, const std::string& first,
                   float multiplier) override;
};

class MissionResultsDetailButtonController : public engine::Behaviour {
    ENGINE_COMPONENT(MissionResultsDetailButtonController)
public:
    engine::Ref<engine::GameObject> detailListContainer;
    engine::Ref<engine::ui::TextComponent> buttonText;
    std::vector<engine::Ref<engine::ui::Image>> buttonBackgrounds;
    engine::Ref<engine::ui::Image> buttonBorder;
    engine::Color openedBackgroundColor, closedBackgroundColor, openedBorderColor, closedBorderColor, openedTextColor,
        closedTextColor;

    void OpenPanel(bool open);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override { OpenPanel(false); }
};

class AwardItemUIController : public engine::Behaviour {
    ENGINE_COMPONENT(AwardItemUIController)
public:
    engine::Ref<engine::ui::TextComponent> awardText, playerNameText;
    void SetAwardInfo(const std::string& award, const std::string& playerName);
    void Reflect(engine::FieldVisitor& v) override;
};
