#pragma once
// The account badge of the main menu: it slides between a compact and an expanded position,
// shows the masked e-mail address of a verified account, a spinner while a device
// authorisation is being requested and a reload sign when a new one is needed, and
// celebrates the moment the account becomes verified. A badge that cannot toggle starts the
// sign-in (or replays the short celebration) when clicked. The e-mail is only shown masked
// and never logged.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
class RectTransform;
class TextComponent;
} // namespace engine::ui
namespace Vellora::Common {
class VelloraQRCodeBehavior;
}

namespace Orvane::Frontend {
class UIRotatingSpinner;
}

namespace Orvane::UI {

class VelloraIdBadgeUiController : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraIdBadgeUiController)
public:
    enum class Visibility { Compact = 0, Expanded = 1 };
    static constexpr bool IsWebLoginPlatform = true;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<engine::ui::RectTransform> groupContainerRect;
    engine::Ref<engine::GameObject> velloraQRContainer, mobileNoQRContainer;
    engine::Ref<Vellora::Common::VelloraQRCodeBehavior> velloraQRBehavior;
    engine::Ref<engine::GameObject> actualQRCode, blurredQRCode;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileLoggedIn, objectsWhileLoggedOut;
    engine::Ref<engine::ui::TextComponent> username;
    std::string telemetryEntryPointName;
    Visibility currentVisibility = Visibility::Compact;
    Visibility initialVisibility = Visibility::Compact;
    bool canClickToChangeVisibility = true;
    engine::Ref<Frontend::UIRotatingSpinner> rotatingSpinner;
    engine::Ref<engine::GameObject> reloadIndicator;
    // The celebration's component; it is driven through its listed methods
    // ("PlayVerifiedCelebration", "PlaySoundWhenAlreadyCelebrated").
    engine::Ref<engine::Behaviour> animatorCelebrationController;
    bool DebugSwitchAnimationOnClick = false;
    std::optional<bool> cachedWasVerified;
    std::string cachedUserName;
    bool cachedOveralPlatformVisibility = false;

    void OnBadgeClicked();

    static std::string MaskEmail(const std::string& email);
    static std::string MaskPart(const std::string& part);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void UpdateVisibility();
    void UpdateContent();
    void OnAccountStatusChanged() {}
    void Celebrate(const char* method);
};

} // namespace Orvane::UI
