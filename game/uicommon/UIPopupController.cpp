/*
 * Fills one reusable popup view and routes its buttons to the actions of the popup now shown.
 * Awake attaches the click listeners once, and each Initialize replaces the texts, visible objects
 * and stored actions that those listeners look up. Update runs the countdown that Initialize
 * starts for the primary button, and Dismiss calls the same stored actions as the buttons do.
 */
#include "game/uicommon/UIPopupController.h"

#include "engine/core/Methods.h"
#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/uicommon/AnimatedButtonController.h"

namespace Orvane::UICommon {

namespace {
// Empty references in the list are skipped, so an unassigned slot does no harm to the others.
void SetObjects(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& go : objects)
        if (go) go->SetActive(active);
}
} // namespace

void UIPopupController::Reflect(engine::FieldVisitor& v) {
    KestrumGames::UI::Common::ViewUIController::Reflect(v);
    v("TitleLabel", TitleLabel);
    v("BodyLabel", BodyLabel);
    v("InfoImage", InfoImage);
    v("PrimaryButton", PrimaryButton);
    v("PrimaryButtonLabel", PrimaryButtonLabel);
    v("SecondaryButton", SecondaryButton);
    v("SecondaryButtonLabel", SecondaryButtonLabel);
    v("CancelButton", CancelButton);
    v("CancelButtonLabel", CancelButtonLabel);
    v("InfoImageObjects", InfoImageObjects);
    v("SecondaryButtonObjects", SecondaryButtonObjects);
    v("CancelButtonObjects", CancelButtonObjects);
}

void UIPopupController::SetLabelText(engine::ui::TextComponent* label, const std::string& text, bool isTerm,
                                     bool authoredRichText) {
    if (!label) return;
    // Set on each call, in both directions, because the label is reused: a plain text switches
    // parsing off, and the next term must get the authored setting back.
    label->SetRichText(isTerm && authoredRichText);
    label->SetText(text);
}

void UIPopupController::ListenToClick(engine::ui::Button* button, engine::EventList<>::Listener onClick) {
    if (!button) return;
    // An animated button gets the listener on its own click event instead of the plain button's;
    // adding it to both could run the action twice for one press.
    if (auto* animated = button->gameObject()->GetComponent<KestrumGames::UI::Common::AnimatedButtonController>())
        animated->OnClickOverride.AddListener(onClick);
    else
        button->onClick.AddListener(std::move(onClick));
}

void UIPopupController::Awake() {
    KestrumGames::UI::Common::ViewUIController::Awake();
    // Read before the first Initialize, since SetLabelText overwrites the flag. Read after a plain
    // text had been shown, it would be false and later terms would lose their markup.
    if (TitleLabel) titleRichText = TitleLabel->richText();
    if (BodyLabel) bodyRichText = BodyLabel->richText();
    // The listener reads onPrimaryAction at the time of the click, so Initialize can swap the
    // action without adding another listener for each popup.
    ListenToClick(PrimaryButton.Get(), {this, [this] {
                      if (onPrimaryAction) onPrimaryAction();
                  }});
    ListenToClick(SecondaryButton.Get(), {this, [this] {
                      if (onSecondaryAction) onSecondaryAction();
                  }});
    ListenToClick(CancelButton.Get(), {this, [this] {
                      if (onCancelAction) onCancelAction();
                  }});
}

void UIPopupController::Initialize(const std::string&, const std::string& title, const std::string& body,
                                   std::shared_ptr<engine::render::Sprite> infoSprite, const std::string& primaryLabel,
                                   Action onPrimary, float primaryDelay, bool showSecondary,
                                   const std::string& secondaryLabel, Action onSecondary, bool showCancel,
                                   const std::string& cancelLabel, Action onCancel) {
    SetLabelText(TitleLabel.Get(), title, titleIsTerm, titleRichText);
    SetLabelText(BodyLabel.Get(), body, bodyIsTerm, bodyRichText);
    if (PrimaryButtonLabel) PrimaryButtonLabel->SetText(primaryLabel);
    if (SecondaryButtonLabel) SecondaryButtonLabel->SetText(secondaryLabel);
    if (CancelButtonLabel) CancelButtonLabel->SetText(cancelLabel);
    // Must be worked out before the move below, which leaves infoSprite null.
    bool hasPicture = infoSprite != nullptr;
    if (InfoImage) InfoImage->SetSprite(std::move(infoSprite));
    SetObjects(InfoImageObjects, hasPicture);
    SetObjects(SecondaryButtonObjects, showSecondary);
    SetObjects(CancelButtonObjects, showCancel);
    onPrimaryAction = std::move(onPrimary);
    onSecondaryAction = std::move(onSecondary);
    onCancelAction = std::move(onCancel);
    // Assigned for a delay of 0 as well, which ends a countdown left over from an earlier popup.
    primaryButtonEnableDelay = primaryDelay;
    if (primaryDelay > 0) {
        SetPrimaryInteractable(false);
        // Update writes the remaining time into the label, so the real text is kept here to be put
        // back at the end.
        cachedPrimaryButtonLabel = primaryLabel;
    } else {
        // A popup closed during its countdown must not leave the next one without a
        // usable primary button.
        SetPrimaryInteractable(true);
    }
}

// While the primary button is counting down, a popup with a pressable cancel button can still be
// dismissed, but one with only the primary button stays until the delay has passed.
void UIPopupController::Dismiss() {
    auto pressable = [](engine::ui::Button* button) {
        return button && button->IsActive() && button->IsInteractable();
    };
    if (pressable(CancelButton.Get())) {
        if (onCancelAction) onCancelAction();
        return;
    }
    if (pressable(SecondaryButton.Get()) || !pressable(PrimaryButton.Get())) return;
    if (onPrimaryAction) onPrimaryAction();
}

void UIPopupController::Methods(engine::MethodList& m) {
    KestrumGames::UI::Common::ViewUIController::Methods(m);
    m("Dismiss", &UIPopupController::Dismiss);
}

// Goes through the animated controller when there is one, the same choice as in ListenToClick, so
// that the component handling the clicks also gets the state.
void UIPopupController::SetPrimaryInteractable(bool shouldBeInteractable) {
    if (!PrimaryButton) return;
    if (auto* animated = PrimaryButton->gameObject()->GetComponent<KestrumGames::UI::Common::AnimatedButtonController>())
        animated->SetInteractable(shouldBeInteractable);
    else
        PrimaryButton->SetInteractable(shouldBeInteractable);
}

void UIPopupController::Update() {
    KestrumGames::UI::Common::ViewUIController::Update();
    // Once the delay has reached zero or below, this return keeps the button from being enabled
    // and the label from being rewritten on each later update.
    if (!IsShowingOrShown() || primaryButtonEnableDelay <= 0) return;
    primaryButtonEnableDelay -= engine::Time::deltaTime();
    // With a delay of 0.5 and frames of 0.2 s the label reads 0.3, then 0.1. The third update
    // brings the delay to about -0.1, and the block below replaces that text with the cached label
    // in the same update.
    if (PrimaryButtonLabel) PrimaryButtonLabel->SetText(engine::ToString(primaryButtonEnableDelay, "F1"));
    if (primaryButtonEnableDelay <= 0) {
        SetPrimaryInteractable(true);
        if (PrimaryButtonLabel) PrimaryButtonLabel->SetText(cachedPrimaryButtonLabel);
    }
}

} // namespace Orvane::UICommon
