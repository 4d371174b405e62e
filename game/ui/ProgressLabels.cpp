/*
 * Turns saved progress, merit results and award data into label text, label colours and the fill
 * of one bar. Localized templates go through FormatTemplate, and SetText and SetColor then write
 * to a label, passing over a reference that resolves to nothing. The two kinds of results row
 * share one path for bonuses: the public methods of MeritBonusRow turn a count or name into a
 * string and call the virtual ShowBonus, where the rows differ. Nothing here follows later
 * changes, so a label keeps what was last written until the next call or enable.
 */
#include "game/ui/ProgressLabels.h"

#include "engine/base/Exceptions.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/session/PlayerProgress.h"
#include "game/progression/PlayerLevelCurve.h"

#include <cstdlib>

using KestrumGames::Localization::LocalizationUtilities;
using KestrumGames::Localization::LocalizedString;

namespace {

// A translated template with its arguments; the template itself when it does not fit them
// (a content slip shows the raw text rather than nothing).
template <class... Args>
std::string FormatTemplate(const LocalizedString& templ, const Args&... args) {
    // Kept in a local because it serves twice, as the pattern and as the fallback. A translation
    // of "Level {0}" with the argument 7 gives "Level 7".
    const std::string text = LocalizationUtilities::Translate(templ);
    return engine::TryFormat(text, args...).value_or(text);
}

// An unset label makes this a no-op, so callers need no test of their own.
void SetText(const engine::Ref<engine::ui::TextComponent>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

void SetColor(const engine::Ref<engine::ui::TextComponent>& label, engine::Color color) {
    if (auto* l = label.Get()) l->SetColor(color);
}

} // namespace

namespace Orvane::UI {

std::string MeritUnitText(const Mission::XpMeritResult& merit, bool percentWithX) {
    using U = Mission::XpMeritCountDisplayedUnitType;
    // A quantity of 3 gives " x3: ", " 3s: " or " 3%: " (" x3%: " with percentWithX), while 1, 0
    // and negative quantities give the bare ": ". Each result ends in a colon and a space, so an
    // amount can be appended directly.
    switch (merit.UnitType) {
    case U::None: return ": ";
    case U::Multiplier: return merit.Quantity < 2 ? ": " : engine::Format(" x{0}: ", merit.Quantity);
    case U::Seconds: return merit.Quantity < 2 ? ": " : engine::Format(" {0}s: ", merit.Quantity);
    case U::Percent:
        return merit.Quantity < 2 ? ": " : engine::Format(percentWithX ? " x{0}%: " : " {0}%: ", merit.Quantity);
    }
    // Reached when the value matches none of the cases above. A new unit type needs its own case,
    // or every merit that carries it ends up here.
    throw engine::ArgumentOutOfRangeException("UnitType " + std::to_string(static_cast<int>(merit.UnitType)));
}

void PlayerLevelLabelSetter::Reflect(engine::FieldVisitor& v) {
    v("levelFormatString", levelFormatString);
    v("levelLabel", levelLabel);
}

void PlayerLevelLabelSetter::OnEnable() {
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    // Without a progress system the label shows level 1.
    const int level = progress ? progress->GetPlayerLevel() : 1;
    SetText(levelLabel, FormatTemplate(levelFormatString, level));
}

void PlayerXpInfoSetter::Reflect(engine::FieldVisitor& v) {
    v("currentLevelFormatString", currentLevelFormatString);
    v("currentXpFormatString", currentXpFormatString);
    v("nextLevelFormatString", nextLevelFormatString);
    v("currentLevelLabel", currentLevelLabel);
    v("currentXpLabel", currentXpLabel);
    v("nextLevelLabel", nextLevelLabel);
    v("xpBarImage", xpBarImage);
    v("onPlayerReachedMaxLevel", onPlayerReachedMaxLevel);
}

void PlayerXpInfoSetter::OnEnable() {
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    const int level = progress ? progress->GetPlayerLevel() : 1;
    // The fallback of -1 cannot equal the fallback level of 1, so a missing progress system takes
    // the ordinary branch and not the maximum-level one.
    const int maxLevel = progress ? progress->GetMaxPlayerLevel() : -1;
    const int xp = progress ? progress->GetPlayerXP() : 0;
    SetText(currentLevelLabel, FormatTemplate(currentLevelFormatString, level));
    if (level == maxLevel) {
        // Both labels are cleared because they may still hold text from an earlier enable at a
        // lower level. The return below keeps the ordinary branch from filling them again.
        SetText(currentXpLabel, "");
        SetText(nextLevelLabel, "");
        if (auto* bar = xpBarImage.Get()) bar->SetFillAmount(1);
        // Raised on every enable at the maximum level, not once when it is reached, so listeners
        // must tolerate repeated calls.
        onPlayerReachedMaxLevel.Invoke();
        return;
    }
    SetText(currentXpLabel, FormatTemplate(currentXpFormatString, xp));
    SetText(nextLevelLabel, FormatTemplate(nextLevelFormatString, level + 1));
    if (auto* bar = xpBarImage.Get()) {
        const int toNext = progress ? progress->GetCurrentPlayerLevelInfo().XpToNext : 0;
        // Without a curve there is no next threshold: an empty bar rather than a division by 0.
        bar->SetFillAmount(toNext > 0 ? static_cast<float>(xp) / static_cast<float>(toNext) : 0.0f);
    }
}

void XpMeritListItemUiController::Reflect(engine::FieldVisitor& v) {
    v("meritDescriptionLabel", meritDescriptionLabel);
    v("regularTextColor", regularTextColor);
    v("negativeTextColor", negativeTextColor);
    v("bonusTextColor", bonusTextColor);
    ReflectTemplates(v);
}

void XpMeritListItemUiController::UpdateLabelForMeritItem(const Mission::XpMeritResult& meritInfo) {
    // Leaves before any text is built, so without a label an unknown unit type does not throw
    // either.
    if (!meritDescriptionLabel) return;
    const std::string unit = MeritUnitText(meritInfo, false);
    // The sign and the magnitude are formatted apart so that the sprite can stand between them:
    // -50 becomes "-", the sprite, then "50". Widening to 64 bits before abs keeps the most
    // negative 32-bit value from overflowing. Zero shows as "+0" in the regular colour.
    const std::string xp = engine::Format("{0}<sprite=\"tool_sprite_sheet\" name=\"research\">{1}\n",
                                          meritInfo.XpEarned < 0 ? "-" : "+", std::abs(std::int64_t(meritInfo.XpEarned)));
    // Titles are translated content; the rich text carries the sprite.
    SetText(meritDescriptionLabel, meritInfo.MeritTitle + unit + xp);
    SetColor(meritDescriptionLabel, meritInfo.XpEarned < 0 ? negativeTextColor : regularTextColor);
}

void XpMeritListItemUiController::ShowBonus(const LocalizedString& templ, const std::string& first, float multiplier) {
    if (!meritDescriptionLabel) return;
    // The multiplier is passed as a number, so how it is printed is up to the {1} placeholder in
    // the template.
    SetText(meritDescriptionLabel, FormatTemplate(templ, first, multiplier));
    SetColor(meritDescriptionLabel, bonusTextColor);
}

// Each row class calls this from its own Reflect. This base is not a Behaviour, so without that
// call the visitor would never see the templates.
void MeritBonusRow::ReflectTemplates(engine::FieldVisitor& v) {
    v("roomBonusDescriptionTemplate", roomBonusDescriptionTemplate);
    v("missionBonusDescriptionTemplate", missionBonusDescriptionTemplate);
    v("crewBonusDescriptionTemplate", crewBonusDescriptionTemplate);
}

void MeritBonusRow::UpdateLabelForRoomBonus(int unlockedRoomCount, float multiplier) {
    // Counts become text here so that they and mission names fit the same ShowBonus parameter; 5
    // arrives as "5".
    ShowBonus(roomBonusDescriptionTemplate, std::to_string(unlockedRoomCount), multiplier);
}
void MeritBonusRow::UpdateLabelForMissionBonus(const std::string& missionName, float multiplier) {
    ShowBonus(missionBonusDescriptionTemplate, missionName, multiplier);
}
void MeritBonusRow::UpdateLabelForCrewBonus(int numPlayers, float multiplier) {
    ShowBonus(crewBonusDescriptionTemplate, std::to_string(numPlayers), multiplier);
}

} // namespace Orvane::UI

void MissionResultDetailListItemController::Reflect(engine::FieldVisitor& v) {
    v("DescriptionText", DescriptionText);
    v("PointsText", PointsText);
    v("regularTextColor", regularTextColor);
    v("negativeTextColor", negativeTextColor);
    v("bonusTextColor", bonusTextColor);
    ReflectTemplates(v);
}

void MissionResultDetailListItemController::UpdateLabelForMeritItem(const Orvane::Mission::XpMeritResult& meritInfo) {
    // The two labels are written independently, with no early return, so a row that has just one
    // of them still fills that one.
    SetText(DescriptionText, meritInfo.MeritTitle + Orvane::UI::MeritUnitText(meritInfo, false));
    SetText(PointsText, engine::Format("{0}{1}\n", meritInfo.XpEarned < 0 ? "-" : "+",
                                       std::abs(std::int64_t(meritInfo.XpEarned))));
    // One colour is chosen for both labels so that the title and its points always match.
    const engine::Color color = meritInfo.XpEarned < 0 ? negativeTextColor : regularTextColor;
    SetColor(DescriptionText, color);
    SetColor(PointsText, color);
}

void MissionResultDetailListItemController::ShowBonus(const LocalizedString& templ, const std::string& first,
                                                      float multiplier) {
    // The empty second argument is needed: a template that mentions {1} would otherwise not fit
    // its arguments, and FormatTemplate would show the raw text.
    SetText(DescriptionText, FormatTemplate(templ, first, std::string()));
    // Two fixed decimals, so 1.5 reads "x1.50".
    SetText(PointsText, "x" + engine::Format("{0:F2}", multiplier));
    SetColor(DescriptionText, bonusTextColor);
    SetColor(PointsText, bonusTextColor);
}

void MissionResultsDetailButtonController::Reflect(engine::FieldVisitor& v) {
    v("detailListContainer", detailListContainer);
    v("buttonText", buttonText);
    v("buttonBackgrounds", buttonBackgrounds);
    v("buttonBorder", buttonBorder);
    v("openedBackgroundColor", openedBackgroundColor);
    v("closedBackgroundColor", closedBackgroundColor);
    v("openedBorderColor", openedBorderColor);
    v("closedBorderColor", closedBorderColor);
    v("openedTextColor", openedTextColor);
    v("closedTextColor", closedTextColor);
}

// Everything here follows the one argument, and the open state is not stored, so a caller that
// toggles the panel must keep track of it. Start calls this with false, which gives the button its
// closed look and text from the beginning.
void MissionResultsDetailButtonController::OpenPanel(bool open) {
    if (auto* list = detailListContainer.Get()) list->SetActive(open);
    // Each entry is tested separately, so an empty slot does not stop the remaining backgrounds
    // from being coloured.
    for (const auto& background : buttonBackgrounds)
        if (auto* image = background.Get()) image->SetColor(open ? openedBackgroundColor : closedBackgroundColor);
    if (auto* border = buttonBorder.Get()) border->SetColor(open ? openedBorderColor : closedBorderColor);
    SetColor(buttonText, open ? openedTextColor : closedTextColor);
    // The arrow is added in code, and only when open. The translation is looked up on each call,
    // so a change of language shows at the next call.
    SetText(buttonText, open ? "▼ " + LocalizationUtilities::Translate("summary_view_closedetails")
                             : LocalizationUtilities::Translate("summary_view_opendetails"));
}

void AwardItemUIController::Reflect(engine::FieldVisitor& v) {
    v("awardText", awardText);
    v("playerNameText", playerNameText);
}

void AwardItemUIController::SetAwardInfo(const std::string& award, const std::string& playerName) {
    // Award text goes through the ordinary setter, which leaves rich text markup in effect, unlike
    // the name below.
    SetText(awardText, award);
    // A player's own name: shown as typed, markup and all.
    if (auto* name = playerNameText.Get()) name->SetPlainText(playerName);
}
