/*
 * Queues popup requests and shows them one at a time, each on the controller registered for its
 * type. The static Show functions build a PopupInfo and pass it to QueuePopup, which starts it at
 * once if a manager exists and is idle. A button press runs the caller's action and then
 * ShowNextPopup, which hides the current popup and, once that has completed, shows the next in the
 * queue. When the queue runs dry, the view group is hidden and the popup cursor layer switched
 * off.
 */
#include "game/uicommon/UIPopupManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/input/CursorManager.h"

namespace KestrumGames::UI::Common {

namespace {

// The queue lives outside the manager, so requests made before one exists wait here until Awake
// shows them.
struct PopupStatics {
    engine::Ref<UIPopupManager> inst;
    std::deque<UIPopupManager::PopupInfo> queue;
};
PopupStatics& Statics() { return engine::WorldStatic<PopupStatics>(); }

// The text to show, and whether it was a term (rather than a text passed through).
std::pair<std::string, bool> Translate(const std::string& keyOrText) {
    auto text = Localization::LocalizationUtilities::TryGetTranslation(keyOrText);
    // Compared before text is moved from in the return. A term whose translation equals its key
    // also counts as plain text and is shown with rich text off.
    bool isTerm = text != keyOrText;
    return {std::move(text), isTerm};
}

void SetPopupCursor(bool active) {
    Orvane::Input::CursorManager::SetLayerActive(Orvane::Input::CursorStateLayer::Popup, active);
}

} // namespace

void UIPopupManager::Reflect(engine::FieldVisitor& v) { v("PopupControllers", PopupControllers); }

UIPopupManager* UIPopupManager::Inst() { return Statics().inst.Get(); }
std::deque<UIPopupManager::PopupInfo>& UIPopupManager::PopupQueue() { return Statics().queue; }

void UIPopupManager::ShowInfoPopup(const std::string& title, const std::string& body, Action onConfirm) {
    PopupInfo info;
    info.Type = PopupType::Info;
    info.Title = title;
    info.Body = body;
    info.PrimaryButtonLabel = "Popup_GenericConfirm";
    info.OnPrimaryButtonClicked = std::move(onConfirm);
    info.SecondaryButtonLabel = "Popup_GenericHelp";
    info.OnSecondaryButtonClicked = [] { engine::Debug::LogWarning("Help button doesn't do anything yet!"); };
    QueuePopup(std::move(info));
}

// The empty action is allowed: ButtonAction skips it, and the button then just closes the popup.
void UIPopupManager::ShowErrorPopup(const std::string& body) { ShowErrorPopup(body, {}); }

void UIPopupManager::ShowErrorPopup(const std::string& body, Action onConfirm) {
    PopupInfo info;
    info.Type = PopupType::Error;
    info.Title = "Popup_GenericError";
    info.Body = body;
    info.PrimaryButtonLabel = "Popup_GenericConfirm";
    info.OnPrimaryButtonClicked = std::move(onConfirm);
    info.SecondaryButtonLabel = "Popup_GenericHelp";
    info.OnSecondaryButtonClicked = [] {};
    QueuePopup(std::move(info));
}

void UIPopupManager::ShowSimplePopup(const std::string& header, const std::string& body) {
    PopupInfo info;
    // Uses the Error type, and so the same controller as the error popups, but with the caller's
    // own header.
    info.Type = PopupType::Error;
    info.Title = header;
    info.Body = body;
    info.PrimaryButtonLabel = "Popup_GenericConfirm";
    QueuePopup(std::move(info));
}

void UIPopupManager::ShowQuestionPopup(const std::string& title, const std::string& body,
                                       const std::string& primaryLabel, Action onPrimary,
                                       const std::string& secondaryLabel, Action onSecondary) {
    PopupInfo info;
    info.Type = PopupType::Confirm;
    info.Title = title;
    info.Body = body;
    info.PrimaryButtonLabel = primaryLabel;
    info.OnPrimaryButtonClicked = std::move(onPrimary);
    // No cancel button is requested here, so with the secondary button pressable the back action
    // does not close the question and the player has to choose.
    info.IsSecondaryButtonShown = true;
    info.SecondaryButtonLabel = secondaryLabel;
    info.OnSecondaryButtonClicked = std::move(onSecondary);
    QueuePopup(std::move(info));
}

void UIPopupManager::ShowConfirmPopup(const std::string& title, const std::string& body, Action onConfirm,
                                      Action onCancel, float confirmButtonDelay) {
    PopupInfo info;
    info.Type = PopupType::Confirm;
    info.Title = title;
    info.Body = body;
    info.PrimaryButtonLabel = "Popup_GenericConfirm";
    info.OnPrimaryButtonClicked = std::move(onConfirm);
    // Becomes the primaryDelay of Initialize: a value of 3 keeps the confirm button disabled for
    // three seconds of scaled time, and 0 enables it at once.
    info.PrimaryButtonDisableTime = confirmButtonDelay;
    info.IsCancelButtonShown = true;
    info.CancelButtonLabel = "button_cancel_label";
    info.OnCancelButtonClicked = std::move(onCancel);
    QueuePopup(std::move(info));
}

// Stored first in every case; with no manager, a popup showing or one closing, it stays queued and
// is picked up by a later ShowQueuedPopup, in order of arrival.
void UIPopupManager::QueuePopup(PopupInfo popupInfo) {
    PopupQueue().push_back(std::move(popupInfo));
    auto* manager = Inst();
    if (manager && !manager->IsAPopupShowing() && !manager->isClosing) manager->ShowNextPopup();
}

void UIPopupManager::Awake() {
    popupViewGroup = gameObject()->GetComponent<Orvane::UICommon::ViewGroupUIController>();
    // A second manager leaves the first one registered and does not touch the queue.
    if (Inst()) {
        engine::Debug::LogWarning("Multiple UIPopupSystem in the game. There should only be one UIPopupSystem", this);
        return;
    }
    Statics().inst = this;
    ShowNextPopup();
}

void UIPopupManager::OnDestroy() {
    auto& statics = Statics();
    // A surplus manager being destroyed must not clear the reference to the registered one. The
    // queue is kept, so pending popups pass to the next manager that registers.
    if (statics.inst.UncheckedPtr() == this) statics.inst = nullptr;
}

void UIPopupManager::ShowNextPopup() {
    // The popup being closed shows the next one once it has hidden.
    if (isClosing) return;
    if (auto* current = currentlyShownPopup.Get()) {
        currentlyShownPopup = nullptr;
        // Set before HideAsync, so that a completion which runs immediately still ends with the
        // flag false. While it is set, a second button press returns at the top and cannot skip a
        // queued popup.
        isClosing = true;
        // The completion may arrive after this manager was destroyed; the reference lets the
        // callback notice that, where a captured this would dangle.
        engine::Ref<UIPopupManager> self(this);
        current->HideAsync(false).OnCompleted([self] {
            if (!self) return;
            self->isClosing = false;
            self->ShowQueuedPopup();
        });
        return;
    }
    ShowQueuedPopup();
}

// Wraps the caller's action so that each of the three buttons also closes the popup, even when the
// action is empty.
UIPopupManager::Action UIPopupManager::ButtonAction(Action own) {
    engine::Ref<UIPopupManager> self(this);
    return [self, own = std::move(own)] {
        // Runs before the popup is closed, so a popup queued by the action is already waiting when
        // ShowNextPopup goes on. The action may also destroy the manager, hence the check after
        // it.
        if (own) own();
        if (self) self->ShowNextPopup();
    };
}

void UIPopupManager::ShowQueuedPopup() {
    auto& queue = PopupQueue();
    // Loops so that an entry without a controller does not block those behind it: with an Error
    // lacking one and then an Info that has one, the Error is logged and dropped and the Info
    // shown in the same call.
    while (!queue.empty()) {
        PopupInfo info = std::move(queue.front());
        queue.pop_front();
        SetPopupCursor(true);
        engine::Ref<Orvane::UICommon::UIPopupController> controller;
        if (!PopupControllers.TryGetValue(info.Type, controller) || !controller) {
            engine::Debug::LogError("No popup controller for the popup type <b>" + engine::EnumName(info.Type) +
                                        "</b>; the popup is dropped",
                                    this);
            continue;
        }
        currentlyShownPopup = controller;
        auto [title, titleIsTerm] = Translate(info.Title);
        auto [body, bodyIsTerm] = Translate(info.Body);
        // Both flags must be set before Initialize, which reads them when it writes the title and
        // body.
        controller->titleIsTerm = titleIsTerm;
        controller->bodyIsTerm = bodyIsTerm;
        controller->Initialize(info.Title, title, body, info.InfoImage, Translate(info.PrimaryButtonLabel).first,
                               ButtonAction(std::move(info.OnPrimaryButtonClicked)), info.PrimaryButtonDisableTime,
                               info.IsSecondaryButtonShown, Translate(info.SecondaryButtonLabel).first,
                               ButtonAction(std::move(info.OnSecondaryButtonClicked)), info.IsCancelButtonShown,
                               Translate(info.CancelButtonLabel).first,
                               ButtonAction(std::move(info.OnCancelButtonClicked)));
        controller->Show();
        return;
    }
    // Reached when nothing is left to show, also after the last entries were dropped, so the
    // cursor layer switched on in the loop is switched off again.
    if (popupViewGroup) popupViewGroup->HideAllViews();
    SetPopupCursor(false);
}

} // namespace KestrumGames::UI::Common
