/*
 * The modal is a small state machine around loginButtonState. SetLoginButtonState is where a state
 * turns into visible objects, and UpdateViewState, run every frame, derives the state from the
 * account and the QR behaviour. NoQr is the resting state: polling does not leave it, a click in
 * HandleClickOnQRLoginPlatform does. Once the account is verified, polling closes the view.
 */
#include "game/frontend/VelloraIdFirstLaunchModalUiController.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/TypeName.h"
#include "engine/log/Log.h"
#include "engine/platform/Browser.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/async/TaskExtensions.h"
#include "game/session/PlayerProgress.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/utilities/DebugHelper.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "vellora/user/VelloraUserManager.h"

namespace Orvane::UI {

using Vellora::Common::VelloraUserManager;
using Vellora::Telemetry::TelemetryManager;

namespace {
// Kept per world rather than per modal, so the entry point can be set before a modal is enabled.
struct ModalStatics {
    std::string entryPoint;
};

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* go = object.Get()) go->SetActive(shown);
}

void SendFlowStart(const char* method) {
    // The entry point is fixed to "modal" here; the view and dismissal events send s_EntryPoint
    // instead.
    TelemetryManager::AddEvent("identity.flow_start", {{"entry_point", "modal"}, {"method", method}});
}
} // namespace

// Returns a reference, so the same function serves for reading, setting and clearing.
std::string& VelloraIdFirstLaunchModalUiController::s_EntryPoint() {
    return engine::WorldStatic<ModalStatics>().entryPoint;
}

void VelloraIdFirstLaunchModalUiController::Reflect(engine::FieldVisitor& v) {
    v("qrPopupView", qrPopupView);
    v("thisView", thisView);
    v("groupNoQR", groupNoQR);
    v("groupYesQR", groupYesQR);
    v("actualQRCode", actualQRCode);
    v("blurredQRCode", blurredQRCode);
    v("overlaySpinner", overlaySpinner);
    v("overlayReload", overlayReload);
    v("labelQRHint", labelQRHint);
    v("qRCodeBehavior", qRCodeBehavior);
}

void VelloraIdFirstLaunchModalUiController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnSignInClicked", &VelloraIdFirstLaunchModalUiController::OnSignInClicked);
    m("HandleClickOnWebLoginPlatform", &VelloraIdFirstLaunchModalUiController::HandleClickOnWebLoginPlatform);
    m("HandleClickOnQRLoginPlatform", &VelloraIdFirstLaunchModalUiController::HandleClickOnQRLoginPlatform);
    m("OnDismissClicked", &VelloraIdFirstLaunchModalUiController::OnDismissClicked);
}

void VelloraIdFirstLaunchModalUiController::OnEnable() {
    // A reopened modal starts from the plain button, not from the QR state it was closed in.
    SetLoginButtonState(LoginButtonState::NoQr);
    VelloraUserManager::OnAccountStatusChangeEvent() += {this, &VelloraIdFirstLaunchModalUiController::OnAccountStatusChanged};
    UpdateViewState();
    TelemetryManager::AddEvent("identity.modal.view", {{"entry_point", s_EntryPoint()}});
}

void VelloraIdFirstLaunchModalUiController::OnDisable() {
    VelloraUserManager::OnAccountStatusChangeEvent() -= {this, &VelloraIdFirstLaunchModalUiController::OnAccountStatusChanged};
    TelemetryManager::AddEvent("identity.modal.dismissed", {{"entry_point", s_EntryPoint()}});
    // Cleared after the dismissal event, which still reads it, so the next opening does not
    // inherit this entry point. The event goes out on every disable, also when a completed sign-in
    // closed the view.
    s_EntryPoint().clear();
}

void VelloraIdFirstLaunchModalUiController::Update() { UpdateViewState(); }

void VelloraIdFirstLaunchModalUiController::SetLoginButtonState(LoginButtonState state) {
    loginButtonState = state;
    const bool noQr = state == LoginButtonState::NoQr;
    SetShown(groupNoQR, noQr);
    SetShown(groupYesQR, !noQr);
    // The overlays and codes keep their last state here; entering a QR state sets them all again.
    if (noQr) return;
    const bool loaded = state == LoginButtonState::QrLoaded;
    SetShown(overlayReload, state == LoginButtonState::QrPendingLoad);
    SetShown(overlaySpinner, state == LoginButtonState::QrLoading);
    // The blurred code stands in for the real one until that is loaded, so exactly one of the two
    // is switched on.
    SetShown(blurredQRCode, !loaded);
    SetShown(actualQRCode, loaded);
    if (auto* hint = labelQRHint.Get()) hint->gameObject()->SetActive(loaded);
}

void VelloraIdFirstLaunchModalUiController::UpdateViewState() {
    auto* account = VelloraUserManager::Find();
    if (account && account->IsVerified()) {
        DebugHelper::VobranPrint("-- Authenticated, hiding view first boot --");
        // This runs every frame, so without the check Pop would be called again on a view that is
        // already closing.
        if (auto* view = thisView.Get(); view && view->IsShowingOrShown()) view->Pop();
        return;
    }
    if (loginButtonState == LoginButtonState::NoQr) return;
    const bool onHold = account && account->IsVerificationOnHoldUntilUserAction();
    const bool busy = account && account->IsVerificationBusyOnRequestedState();
    auto* qr = qRCodeBehavior.Get();
    // The first matching case wins: hold, running request, image being generated, valid image. An
    // account on hold therefore gets QrPendingLoad even if an earlier image is still valid. When
    // none applies, the spinner stays.
    LoginButtonState target = LoginButtonState::QrLoading;
    const char* why = "Maybe unexpected. Qr is not loading an image and it also doesnt have a proper one, so keep spinner...";
    if (onHold) {
        target = LoginButtonState::QrPendingLoad;
        why = "Pending user action, set pending load...";
    } else if (busy) {
        why = "User clicked on request, or is retrieving, setting spinner...";
    } else if (qr && qr->IsQrImageBeingGenerated()) {
        why = "Qr is loading, setting spinner...";
    } else if (qr && qr->HasValidQrImage()) {
        target = LoginButtonState::QrLoaded;
        why = "Qr has a proper valid image, setting loaded state";
    }
    // Keeps the log line and the object switching to one per change instead of one per frame.
    if (target == loginButtonState) return;
    DebugHelper::VobranPrint(why);
    SetLoginButtonState(target);
}

bool VelloraIdFirstLaunchModalUiController::OpenVerificationUrl(const engine::Object* context) {
    auto* account = VelloraUserManager::Find();
    const std::string url = account ? account->VerificationUrl() : std::string();
    // With no account the link is empty and goes through the same check. The badge opens its link
    // through this method too, so a change here affects both.
    if (!Vellora::Common::VLApiUtility::IsPublisherLink(url)) {
        engine::Debug::LogWarning("The verification link is not on the publisher's hosts; not opened", context);
        return false;
    }
    // Callers report a started flow only on true, so the browser's own result is passed on.
    return engine::platform::Browser::OpenURL(url);
}

// Takes the browser path whatever loginButtonState is.
void VelloraIdFirstLaunchModalUiController::OnSignInClicked() { HandleClickOnWebLoginPlatform(); }

void VelloraIdFirstLaunchModalUiController::HandleClickOnWebLoginPlatform() {
    if (OpenVerificationUrl(this)) SendFlowStart("web");
}

void VelloraIdFirstLaunchModalUiController::HandleClickOnQRLoginPlatform() {
    switch (loginButtonState) {
    case LoginButtonState::QrLoaded:
        DebugHelper::VobranPrint("Handling click because it is loaded the qr already");
        // Reported as "web" although a QR code is showing, because the click opens the link in the
        // browser.
        if (OpenVerificationUrl(this)) SendFlowStart("web");
        return;
    case LoginButtonState::QrPendingLoad:
    case LoginButtonState::QrLoading:
        DebugHelper::VobranPrint("Ignoring click, state is " + engine::EnumName(loginButtonState) + "...");
        return;
    // The only state that goes on to the request below.
    case LoginButtonState::NoQr: break;
    }
    // Later clicks end in the cases above, so this is sent once each time the modal leaves NoQr.
    SendFlowStart("qr");
    auto* account = VelloraUserManager::Find();
    if (account && account->IsVerificationOnHoldUntilUserAction()) {
        DebugHelper::VobranPrint("Forcing create device auth");
        // Set before the request so the spinner shows at once; from the next frame on,
        // UpdateViewState decides the state from the account.
        SetLoginButtonState(LoginButtonState::QrLoading);
        KestrumGames::Async::Extensions::TaskExtensions::Forget(account->CreateDeviceAuth());
    } else {
        DebugHelper::VobranPrint("Switching to loading just in case...");
        // No request is made here: leaving NoQr is enough for UpdateViewState to move on to the
        // state that fits.
        SetLoginButtonState(LoginButtonState::QrLoading);
    }
}

void VelloraIdFirstLaunchModalUiController::OnDismissClicked() {
    if (auto* view = thisView.Get()) view->Pop();
    // Recorded only for a dismissal by click, even if the view is gone; a close after verification
    // does not set it.
    if (auto* progress = Session::PlayerProgressSystem::Instance()) progress->SetHasDismissedFirstVelloraIdModal(true);
}

void VelloraIdQrModalUiController::Reflect(engine::FieldVisitor& v) { v("qrCodeImage", qrCodeImage); }

} // namespace Orvane::UI
