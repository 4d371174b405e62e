#pragma once
// A popup that shows its body as a list of answer buttons (answers separated by ";",
// empty ones dropped). Picking an answer queues a follow-up question and closes it.
#include "game/uicommon/UIPopupController.h"

#include <string>
#include <vector>

namespace Orvane::UICommon {

class UIPopupSurveyController : public UIPopupController {
    ENGINE_COMPONENT(UIPopupSurveyController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::GameObject>> OptionObjects;
    std::vector<engine::Ref<engine::ui::Button>> OptionButtons;
    std::vector<engine::Ref<engine::ui::TextComponent>> OptionLabels;
    std::string analyticsQuestion;
    std::vector<std::string> options;

    void Initialize(const std::string& rawTitle, const std::string& title, const std::string& body,
                    std::shared_ptr<engine::render::Sprite> infoSprite, const std::string& primaryLabel,
                    Action onPrimary, float primaryDelay, bool showSecondary, const std::string& secondaryLabel,
                    Action onSecondary, bool showCancel, const std::string& cancelLabel, Action onCancel) override;
    void OnOptionClick(int ndx);

protected:
    void Awake() override;

private:
    std::vector<bool> optionRichText;
};

} // namespace Orvane::UICommon
