/*
 * Turns one body text into a set of answer buttons and answers a click with a follow-up question.
 * Awake wires the buttons once, by slot number; Initialize runs the base popup setup, cuts the
 * body into answers and fills the slots. The slot objects, buttons and labels are parallel lists,
 * so one index means the same slot in all three.
 */
#include "game/uicommon/UIPopupSurveyController.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/uicommon/UIPopupManager.h"

namespace Orvane::UICommon {

void UIPopupSurveyController::Reflect(engine::FieldVisitor& v) {
    UIPopupController::Reflect(v);
    v("OptionObjects", OptionObjects);
    v("OptionButtons", OptionButtons);
    v("OptionLabels", OptionLabels);
}

void UIPopupSurveyController::Awake() {
    UIPopupController::Awake();
    // A missing label still gets an entry, so this list keeps the same indexes as OptionLabels.
    for (const auto& label : OptionLabels) optionRichText.push_back(!label || label->richText());
    for (size_t i = 0; i < OptionButtons.size(); ++i) {
        int index = static_cast<int>(i);
        ListenToClick(OptionButtons[i].Get(), {this, [this, index] { OnOptionClick(index); }});
    }
}

void UIPopupSurveyController::Initialize(const std::string& rawTitle, const std::string& title,
                                         const std::string& body, std::shared_ptr<engine::render::Sprite> infoSprite,
                                         const std::string& primaryLabel, Action onPrimary, float primaryDelay,
                                         bool showSecondary, const std::string& secondaryLabel, Action onSecondary,
                                         bool showCancel, const std::string& cancelLabel, Action onCancel) {
    UIPopupController::Initialize(rawTitle, title, body, std::move(infoSprite), primaryLabel, std::move(onPrimary),
                                  primaryDelay, showSecondary, secondaryLabel, std::move(onSecondary), showCancel,
                                  cancelLabel, std::move(onCancel));
    analyticsQuestion = rawTitle;
    options.clear();
    // "yes;;no" gives "yes" and "no": the piece between the semicolons starts and ends at 4 and is
    // skipped. The last piece runs to the end of the body, and an empty body gives no options.
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find(';', start);
        if (end == std::string::npos) end = body.size();
        if (end > start) options.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    // All slots go off first, so a popup filled again with fewer answers shows none of the earlier
    // ones.
    for (const auto& slot : OptionObjects)
        if (slot) slot->SetActive(false);
    for (size_t i = 0; i < options.size(); ++i) {
        // The shortest of the three lists sets the limit: with four slots and five answers, four
        // show and the fifth is logged.
        if (i >= OptionObjects.size() || i >= OptionButtons.size() || i >= OptionLabels.size()) {
            engine::Debug::LogError("Too many options for survey popup", this);
            return;
        }
        if (OptionObjects[i]) OptionObjects[i]->SetActive(true);
        auto text = KestrumGames::Localization::LocalizationUtilities::TryGetTranslation(options[i]);
        SetLabelText(OptionLabels[i].Get(), text, text != options[i], i < optionRichText.size() && optionRichText[i]);
    }
}

void UIPopupSurveyController::OnOptionClick(int) {
    // Queued before the survey closes, so that ShowNextPopup finds it waiting, behind any requests
    // made earlier.
    KestrumGames::UI::Common::UIPopupManager::ShowQuestionPopup("survey_followup_title", "survey_followup_body", "button_give_feedback", {},
                                      "button_close", {});
    if (auto* manager = KestrumGames::UI::Common::UIPopupManager::Inst()) manager->ShowNextPopup();
}

} // namespace Orvane::UICommon
