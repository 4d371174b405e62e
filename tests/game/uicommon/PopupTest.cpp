/*
 * Drives the popup queue from request to hide and checks what the player would see. The fixture
 * builds one view group with three popup controllers, and MakeManager then adds the manager and
 * wakes the group. Requests go in through static functions, so they can come before the manager
 * exists. A press raises a button's click event, which starts a 0.2 s hide, and the tests then run
 * frames until the next request takes the screen. The cursor's popup layer is watched alongside,
 * since it has to stay on across the whole run of popups.
 */
#include "ViewFixture.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/UIPopupSurveyController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KestrumGames::UI::Common;
using namespace Orvane::UICommon;
using engine::GameObject;
using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Type = UIPopupManager::PopupType;

namespace {

class Popups : public uicommon_test::ViewFixture {
protected:
    Popups() {
        Orvane::Input::RegisterInputProcessors();
        engine::PlayerPrefs::UseInMemoryStore();
        GameObject::Create("Input")->AddComponent<Orvane::Input::InputManager>();
        cursor = GameObject::Create("Cursor")->AddComponent<CursorManager>();
        group = MakeGroup("Popups", true, 10);
        info = MakePopup<UIPopupController>("InfoPopup");
        confirm = MakePopup<UIPopupController>("ConfirmPopup");
        survey = MakePopup<UIPopupSurveyController>("SurveyPopup");
        // The three lists run in parallel: index i in each belongs to the same answer slot. Three
        // slots are also the limit that the survey test exceeds with four answers.
        for (int i = 0; i < 3; ++i) {
            auto* slot = Plain("Option" + std::to_string(i), survey->gameObject());
            survey->OptionObjects.emplace_back(slot);
            survey->OptionButtons.emplace_back(slot->AddComponent<engine::ui::Button>());
            survey->OptionLabels.emplace_back(slot->AddComponent<engine::ui::Text>());
        }
    }
    // A popup controller of the group, hiding over 0.2 s, with all three buttons.
    template <class T>
    T* MakePopup(const std::string& name) {
        auto* go = UIObject(name, group->gameObject());
        auto* popup = go->AddComponent<T>();
        popup->DefaultStateIsShown = false;
        // A hide animation is set but no show animation, so a popup counts as shown without
        // running a frame, while closing takes time and can be observed halfway.
        popup->HideAnimation = Preset(0.2f);
        popup->TitleLabel = Plain(name + "Title", go)->AddComponent<engine::ui::Text>();
        popup->BodyLabel = Plain(name + "Body", go)->AddComponent<engine::ui::Text>();
        // Starts with markup on, so that finding it off later proves that showing the popup turned
        // it off.
        popup->BodyLabel->SetRichText(true);
        // Takes the controller's fields by reference and fills them, with the button and its label
        // on the same child object.
        auto button = [&](const std::string& what, engine::Ref<engine::ui::Button>& b,
                          engine::Ref<engine::ui::TextComponent>& label) {
            auto* buttonGo = Plain(name + what, go);
            b = buttonGo->AddComponent<engine::ui::Button>();
            label = buttonGo->AddComponent<engine::ui::Text>();
        };
        button("Primary", popup->PrimaryButton, popup->PrimaryButtonLabel);
        button("Secondary", popup->SecondaryButton, popup->SecondaryButtonLabel);
        button("Cancel", popup->CancelButton, popup->CancelButtonLabel);
        group->Views.emplace_back(popup);
        return popup;
    }
    // The manager on the group's object, created last so its creation sees the queue.
    UIPopupManager* MakeManager(bool withSurvey = true) {
        // The group's object is still inactive here, so the controller map can be filled before
        // Activate wakes the manager and it takes up waiting requests. Info and Error share one
        // controller, which is why error texts are read from the info popup.
        popups = group->gameObject()->AddComponent<UIPopupManager>();
        popups->PopupControllers.Set(Type::Info, info);
        popups->PopupControllers.Set(Type::Error, info);
        popups->PopupControllers.Set(Type::Confirm, confirm);
        // Leaving the survey out gives a request type that has no controller to show it.
        if (withSurvey) popups->PopupControllers.Set(Type::Survey, survey);
        Activate(group);
        return popups;
    }
    bool LayerOn() const { return cursor->IsLayerActive(CursorStateLayer::Popup); }
    static std::string Title(UIPopupController* p) { return p->TitleLabel->text(); }
    // Raises the click event directly instead of sending pointer input, so a test can also press
    // while the popup is closing.
    static void Press(engine::Ref<engine::ui::Button>& b) { b->onClick.Invoke(); }
    // What a term key shows, with or without the game's terms loaded.
    static std::string Shown(const std::string& key) {
        // Expected texts go through the same lookup, so comparisons hold whether or not
        // translations are loaded.
        return KestrumGames::Localization::LocalizationUtilities::TryGetTranslation(key);
    }

    CursorManager* cursor = nullptr;
    Group* group = nullptr;
    UIPopupController* info = nullptr;
    UIPopupController* confirm = nullptr;
    UIPopupSurveyController* survey = nullptr;
    // Null until MakeManager has run.
    UIPopupManager* popups = nullptr;
};

TEST_F(Popups, QueuedPopupsShowOneAtATimeInOrderWithThePopupCursorLayer) {
    std::vector<std::string> ran;
    UIPopupManager::ShowInfoPopup("first", "", [&] { ran.push_back("first"); });
    UIPopupManager::ShowSimplePopup("second", "");
    MakeManager();
    EXPECT_TRUE(info->IsShown);
    EXPECT_EQ(Title(info), "first") << "requests made before the manager wait for it";
    EXPECT_TRUE(LayerOn());

    Press(info->PrimaryButton);
    // The action has run although no frame has passed: it belongs to the press, not to the end of
    // the hide.
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_TRUE(popups->IsClosing());
    UIPopupManager::ShowErrorPopup("third"); // queued while the first is still hiding
    EXPECT_EQ(Title(info), "first") << "a closing popup still counts as on screen";
    // Outlasts the 0.2 s hide, after which the next request takes over the same controller.
    Frames(20);
    EXPECT_EQ(Title(info), "second");
    EXPECT_TRUE(info->IsShown);

    Press(info->PrimaryButton);
    Frames(20);
    EXPECT_EQ(info->BodyLabel->text(), "third");
    EXPECT_TRUE(LayerOn());
    Press(info->PrimaryButton);
    EXPECT_TRUE(LayerOn()) << "on until the last popup has hidden";
    Frames(20);
    EXPECT_FALSE(info->IsShown);
    EXPECT_FALSE(LayerOn());
    EXPECT_TRUE(UIPopupManager::PopupQueue().empty());
}

TEST_F(Popups, APrimaryActionThatQueuesAPopupShowsItAfterTheHide) {
    MakeManager();
    // The follow-up is queued during the press, when "waiting" is already in line, so the order is
    // first, waiting, follow-up.
    UIPopupManager::ShowInfoPopup("first", "", [] { UIPopupManager::ShowSimplePopup("follow-up", ""); });
    UIPopupManager::ShowSimplePopup("waiting", "");
    Press(info->PrimaryButton);
    EXPECT_TRUE(info->IsHiding);
    Frames(20);
    EXPECT_EQ(Title(info), "waiting") << "requests keep their order";
    Press(info->PrimaryButton);
    // The popup that appears next must still be on screen afterwards, so the extra press may not
    // close it in advance or skip it.
    Press(info->PrimaryButton); // a second press while closing changes nothing
    Frames(20);
    EXPECT_EQ(Title(info), "follow-up");
    EXPECT_TRUE(info->IsShown);
}

TEST_F(Popups, TheConfirmCountdownShowsTenthsThenEnablesThePrimaryButton) {
    MakeManager();
    bool cancelled = false;
    UIPopupManager::ShowConfirmPopup("sure?", "", {}, [&] { cancelled = true; }, 5.0f);
    EXPECT_FALSE(confirm->PrimaryButton->interactable());
    // Ten frames of 0.25 s take 2.5 s off the 5 s delay, which leaves the label at 2.5. The next
    // ten bring it to zero, where the label returns to its normal text and the button is enabled.
    // Steps of 0.25 are exact in binary, so no rounding error builds up.
    Frames(10, 0.25f);
    EXPECT_EQ(confirm->PrimaryButtonLabel->text(), "2.5");
    EXPECT_FALSE(confirm->PrimaryButton->interactable());
    Frames(10, 0.25f);
    EXPECT_EQ(confirm->PrimaryButtonLabel->text(), Shown("Popup_GenericConfirm"));
    EXPECT_TRUE(confirm->PrimaryButton->interactable());
    EXPECT_EQ(confirm->CancelButtonLabel->text(), Shown("button_cancel_label"));

    UIPopupManager::ShowConfirmPopup("again", "", {}, {}, 5.0f);
    UIPopupManager::ShowQuestionPopup("no delay", "", "yes", {}, "no", {});
    Press(confirm->PrimaryButton);
    // These 5 s also cover the hide of the first popup. The countdown of "again" starts after that
    // hide, so it has not run out when cancel is pressed.
    Frames(20, 0.25f);
    ASSERT_EQ(Title(confirm), "again");
    Press(confirm->CancelButton); // works during the countdown
    Frames(2, 0.25f);
    EXPECT_EQ(Title(confirm), "no delay");
    EXPECT_TRUE(confirm->PrimaryButton->interactable()) << "no delay: usable at once";
    EXPECT_EQ(confirm->PrimaryButtonLabel->text(), "yes");
    // The flag belongs to the first popup, which was confirmed. Cancelling "again" on the same
    // controller must not run a callback left over from it.
    EXPECT_FALSE(cancelled);
}

TEST_F(Popups, ARequestWithoutAControllerIsDroppedAndTheQueueGoesOn) {
    MakeManager(false);
    UIPopupManager::PopupInfo orphan;
    orphan.Type = Type::Survey;
    orphan.Title = "orphan";
    // The error and the drop happen within this call, as no frame runs before the checks.
    UIPopupManager::QueuePopup(orphan);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Survey"));
    EXPECT_FALSE(LayerOn()) << "nothing left to show";
    EXPECT_FALSE(popups->IsAPopupShowing());

    UIPopupManager::ShowSimplePopup("next", "");
    EXPECT_EQ(Title(info), "next");
    EXPECT_TRUE(LayerOn());
}

TEST_F(Popups, TextsFromOutsideShowWithoutMarkup) {
    MakeManager();
    UIPopupManager::ShowErrorPopup("<color=red>server says no</color>");
    // The tags stay in the text as plain characters; they are shown, not stripped.
    EXPECT_EQ(info->BodyLabel->text(), "<color=red>server says no</color>");
    EXPECT_FALSE(info->BodyLabel->richText());
}

TEST_F(Popups, ASurveyShowsOneSlotPerAnswerAndAnAnswerAsksTheFollowUp) {
    MakeManager();
    UIPopupManager::PopupInfo question;
    question.Type = Type::Survey;
    question.Title = "survey_title";
    // Answers are separated by semicolons and empty pieces are skipped: "yes", "", "no", "" leaves
    // two answers, so the third slot is switched off.
    question.Body = "yes;;no;";
    UIPopupManager::QueuePopup(question);
    ASSERT_TRUE(survey->IsShown);
    EXPECT_EQ(survey->options, (std::vector<std::string>{"yes", "no"}));
    EXPECT_TRUE(survey->OptionObjects[0]->activeSelf());
    EXPECT_TRUE(survey->OptionObjects[1]->activeSelf());
    EXPECT_FALSE(survey->OptionObjects[2]->activeSelf());
    EXPECT_EQ(survey->OptionLabels[1]->text(), "no");
    EXPECT_EQ(survey->analyticsQuestion, "survey_title");

    // The second slot's click closes the survey, and the follow-up question then appears on the
    // confirm controller once the hide is over.
    survey->OptionButtons[1]->onClick.Invoke();
    Frames(20);
    EXPECT_FALSE(survey->IsShown);
    EXPECT_EQ(Title(confirm), Shown("survey_followup_title"));
    EXPECT_EQ(confirm->SecondaryButtonLabel->text(), Shown("button_close"));

    // Four answers for three slots: an error is logged, but the survey still appears with the
    // first three.
    question.Body = "a;b;c;d";
    Press(confirm->PrimaryButton);
    // Queued while the follow-up is closing, so the survey appears after that hide.
    UIPopupManager::QueuePopup(question);
    Frames(20);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Too many options for survey popup"));
    EXPECT_TRUE(survey->OptionObjects[2]->activeSelf()) << "the answers that fit are shown";
}

} // namespace
