/*
 * UpdateContent runs every frame and compares the account's state with cached values, so the
 * celebration plays on a change rather than continuously. Clicks take one of two paths, chosen by
 * canClickToChangeVisibility: they slide the badge, or they act on the sign-in according to the
 * account's state. A requested authorisation is not awaited; its progress shows through the same
 * polling.
 */
#include "game/frontend/VelloraIdBadgeUiController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/async/TaskExtensions.h"
#include "game/frontend/BackdropMotions.h"
#include "game/frontend/VelloraIdFirstLaunchModalUiController.h"
#include "game/utilities/DebugHelper.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/user/VelloraUserManager.h"

namespace Orvane::UI {

using Vellora::Common::VelloraUserManager;
using Vellora::Telemetry::TelemetryManager;

namespace {

void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// Alpha 1 (where the object has a canvas group), then shown or hidden.
void ShowWithFullAlpha(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (auto& object : objects) {
        auto* go = object.Get();
        if (!go) continue;
        // An alpha left low by an animation would keep the object invisible even when active.
        if (auto* group = go->GetComponent<engine::ui::CanvasGroup>()) group->SetAlpha(1);
        go->SetActive(shown);
    }
}

// Counts characters, not bytes: a UTF-8 continuation byte is part of the one before it.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    // The first byte is taken whatever it is, so malformed text still advances and the loop ends.
    // A two-byte letter such as C3 A9 becomes one entry, because A9 masked with C0 is 80.
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

void VelloraIdBadgeUiController::Reflect(engine::FieldVisitor& v) {
    v("groupContainerRect", groupContainerRect);
    v("velloraQRContainer", velloraQRContainer);
    v("mobileNoQRContainer", mobileNoQRContainer);
    v("velloraQRBehavior", velloraQRBehavior);
    v("actualQRCode", actualQRCode);
    v("blurredQRCode", blurredQRCode);
    v("objectsWhileLoggedIn", objectsWhileLoggedIn);
    v("objectsWhileLoggedOut", objectsWhileLoggedOut);
    v("username", username);
    v("telemetryEntryPointName", telemetryEntryPointName);
    v("initialVisibility", initialVisibility);
    v("canClickToChangeVisibility", canClickToChangeVisibility);
    v("rotatingSpinner", rotatingSpinner);
    v("reloadIndicator", reloadIndicator);
    v("animatorCelebrationController", animatorCelebrationController);
    v("DebugSwitchAnimationOnClick", DebugSwitchAnimationOnClick);
}

void VelloraIdBadgeUiController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnBadgeClicked", &VelloraIdBadgeUiController::OnBadgeClicked);
}

void VelloraIdBadgeUiController::Awake() {
    // Set before UpdateVisibility, which places the badge from currentVisibility.
    currentVisibility = initialVisibility;
    UpdateVisibility();
    UpdateContent();
    SetShown(blurredQRCode.Get(), true);
    SetShown(actualQRCode.Get(), false);
}

void VelloraIdBadgeUiController::OnEnable() {
    // OnDisable removes the same object and method pair, so the two must be changed together.
    VelloraUserManager::OnAccountStatusChangeEvent() += {this, &VelloraIdBadgeUiController::OnAccountStatusChanged};
    UpdateContent();
}

void VelloraIdBadgeUiController::OnDisable() {
    VelloraUserManager::OnAccountStatusChangeEvent() -= {this, &VelloraIdBadgeUiController::OnAccountStatusChanged};
}

void VelloraIdBadgeUiController::Update() { UpdateContent(); }

void VelloraIdBadgeUiController::UpdateVisibility() {
    auto* rect = groupContainerRect.Get();
    if (!rect) return;
    auto position = rect->anchoredPosition();
    // Only the height changes, at once and without a tween: 0 when expanded, 295 when compact.
    position.y = currentVisibility == Visibility::Expanded ? 0.0f : 295.0f;
    rect->SetAnchoredPosition(position);
}

void VelloraIdBadgeUiController::Celebrate(const char* method) {
    auto* celebration = animatorCelebrationController.Get();
    if (!celebration) return;
    std::string error;
    // The method is looked up by name, so a renamed or unlisted one shows up only as this warning
    // at run time.
    if (!engine::InvokeMethod(*celebration, method, error)) engine::Debug::LogWarning("[VelloraIdBadgeUiController] " + error, this);
}

void VelloraIdBadgeUiController::UpdateContent() {
    // Done once per component; later passes leave both containers alone.
    if (!cachedOveralPlatformVisibility) {
        cachedOveralPlatformVisibility = true;
        SetShown(mobileNoQRContainer.Get(), true);
        SetShown(velloraQRContainer.Get(), false);
    }
    auto* account = VelloraUserManager::Find();
    // A missing account manager counts as not verified.
    const bool verified = account && account->IsVerified();
    // The cache has three states, and an empty one makes the first pass always apply a look. Not
    // verified and then verified celebrates; verified on the very first pass only shows the
    // result.
    if (!cachedWasVerified || *cachedWasVerified != verified) {
        if (!cachedWasVerified && verified) {
            DebugHelper::VobranPrint("It was already verified on enable, skip animation");
            cachedWasVerified = true;
            ShowWithFullAlpha(objectsWhileLoggedIn, true);
            ShowWithFullAlpha(objectsWhileLoggedOut, false);
            // Leaves before the label is filled; the next pass finds the flag unchanged and goes
            // on to the address.
            return;
        }
        // Stored before the celebration starts, so the next frame sees no change and does not
        // start it again.
        cachedWasVerified = verified;
        if (verified && animatorCelebrationController) {
            // The two object lists are not switched on this path, unlike the one without a
            // celebration.
            Celebrate("PlayVerifiedCelebration");
        } else if (verified) {
            // Nothing to celebrate with: the verified look shows at once.
            ShowWithFullAlpha(objectsWhileLoggedIn, true);
            ShowWithFullAlpha(objectsWhileLoggedOut, false);
        } else {
            ShowWithFullAlpha(objectsWhileLoggedIn, false);
            ShowWithFullAlpha(objectsWhileLoggedOut, true);
        }
    }
    auto* spinner = rotatingSpinner.Get();
    if (verified) {
        const std::string& email = account->CurrentUser().email;
        // An empty address never counts as cached, so it reaches the label on each pass, as a
        // single space.
        if (!cachedUserName.empty() && cachedUserName == email) return;
        cachedUserName = email;
        if (auto* label = username.Get()) label->SetText(email.empty() ? " " : MaskEmail(email));
        if (spinner) spinner->gameObject()->SetActive(false);
        SetShown(reloadIndicator.Get(), false);
        return;
    }
    const bool onHold = account ? account->IsVerificationOnHoldUntilUserAction() : false;
    const bool busy = account ? account->IsVerificationBusyOnRequestedState() : false;
    // A running request wins over the hold, so the spinner and the reload sign are not shown
    // together. With neither, both are hidden.
    if (onHold && !busy) {
        if (spinner) spinner->gameObject()->SetActive(false);
        SetShown(reloadIndicator.Get(), true);
    } else {
        if (spinner) spinner->gameObject()->SetActive(busy);
        SetShown(reloadIndicator.Get(), false);
    }
}

void VelloraIdBadgeUiController::OnBadgeClicked() {
    DebugHelper::VobranPrint("OnBadgeClicked");
    if (canClickToChangeVisibility) {
        const bool expanding = currentVisibility == Visibility::Compact;
        currentVisibility = expanding ? Visibility::Expanded : Visibility::Compact;
        // The event is named after the state being entered, not the one being left.
        TelemetryManager::AddEvent(expanding ? "identity.badge.view" : "identity.badge.dismissed",
                                   {{"entry_point", telemetryEntryPointName}});
        UpdateVisibility();
        // A badge that can toggle does not start a sign-in from here.
        return;
    }
    DebugHelper::VobranPrint("Can not click badge to change visibility" + telemetryEntryPointName);
    auto* account = VelloraUserManager::Find();
    const bool onHold = account && account->IsVerificationOnHoldUntilUserAction();
    const bool busy = account && account->IsVerificationBusyOnRequestedState();
    // The order of these cases matters: a hold asks for a new authorisation only when none is
    // running, and the link is opened only after the busy and verified cases are ruled out.
    if (onHold && !busy) {
        DebugHelper::VobranPrint("Requesting new QR and verification URL...");
        // Nothing waits for the result; UpdateContent picks up the new state on a later frame.
        KestrumGames::Async::Extensions::TaskExtensions::Forget(account->CreateDeviceAuth());
    } else if (busy) {
        DebugHelper::VobranPrint("Busy getting QR and verification URL...");
    } else if (account && account->IsVerified()) {
        Celebrate("PlaySoundWhenAlreadyCelebrated");
    } else if (!account || account->VerificationUrl().empty()) {
        engine::Debug::LogWarning("Busy getting verification URL", this);
    } else if (VelloraIdFirstLaunchModalUiController::OpenVerificationUrl(this)) {
        // Counted only when the link was really handed to the browser.
        TelemetryManager::AddEvent("identity.flow_start", {{"entry_point", "badge"}, {"method", "web"}});
    }
}

// The number of bullets does not follow the length: "abc" gives "a•", while "abcd" and "abcdefgh"
// give "a••d" and "a••h". A single character comes back as it is.
std::string VelloraIdBadgeUiController::MaskPart(const std::string& part) {
    auto chars = Characters(part);
    if (chars.size() <= 1) return part;
    if (chars.size() <= 3) return chars.front() + "\u2022";
    return chars.front() + "\u2022\u2022" + chars.back();
}

std::string VelloraIdBadgeUiController::MaskEmail(const std::string& email) {
    if (email.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return email;
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size()) return email;
    const std::string local = email.substr(0, at);
    const std::string rest = email.substr(at + 1);
    // The last dot splits off the ending, so inner dots are masked with the name:
    // "mail.sub.example" becomes "m••b.example".
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return email;
    return MaskPart(local) + "@" + MaskPart(rest.substr(0, dot)) + rest.substr(dot);
}

} // namespace Orvane::UI
