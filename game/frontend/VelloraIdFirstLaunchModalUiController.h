#pragma once
// The first-launch modal: opened by the publisher services root in the main menu while the
// account is not verified, it offers the sign-in link (or the QR code), follows the account
// and the QR image every frame, reports its telemetry and closes itself once the account is
// verified; a dismissal is kept with the player's progress.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui
namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon
namespace Vellora::Common {
class VelloraQRCodeBehavior;
}

namespace Orvane::UI {

class VelloraIdFirstLaunchModalUiController : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraIdFirstLaunchModalUiController)
public:
    enum class LoginButtonState { NoQr = 0, QrPendingLoad = 1, QrLoading = 2, QrLoaded = 3 };
    static constexpr bool IsWebLoginPlatform = true;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    // Where the modal was opened from (per world); set before it is pushed, empty once it closes.
    static std::string& s_EntryPoint();

    engine::Ref<UICommon::ViewUIReferenceAsset> qrPopupView, thisView;
    engine::Ref<engine::GameObject> groupNoQR, groupYesQR, actualQRCode, blurredQRCode, overlaySpinner, overlayReload;
    engine::Ref<engine::ui::TextComponent> labelQRHint;
    engine::Ref<Vellora::Common::VelloraQRCodeBehavior> qRCodeBehavior;
    LoginButtonState loginButtonState = LoginButtonState::NoQr;

    void OnSignInClicked();
    void HandleClickOnWebLoginPlatform();
    void HandleClickOnQRLoginPlatform();
    void OnDismissClicked();
    void SetLoginButtonState(LoginButtonState state);
    void UpdateViewState();

    // Opens the account's verification link when it is one of the publisher's; false (with a
    // warning) otherwise.
    static bool OpenVerificationUrl(const engine::Object* context);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnAccountStatusChanged() {}
};

// Holds the QR image of the QR pop-up; no behaviour of its own.
class VelloraIdQrModalUiController : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraIdQrModalUiController)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::ui::Image> qrCodeImage;
};

} // namespace Orvane::UI
