#pragma once
// A view that shows one popup at a time: title, body, an optional picture and up to
// three buttons. The primary button can stay disabled for a delay after the popup shows,
// its label counting the time down in tenths of seconds (scaled time; the countdown
// pauses while the popup is hidden or hiding). A popup without a delay always has an
// interactable primary button, also after one that was closed during its countdown.
//
// Texts that are not terms (passed through unchanged, such as a server's error text)
// are shown with rich-text parsing off, so outside markup shows as plain text.
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/uicommon/ViewUIController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::UICommon {

class UIPopupController : public KestrumGames::UI::Common::ViewUIController {
    ENGINE_COMPONENT(UIPopupController)
public:
    using Action = std::function<void()>;
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::TextComponent> TitleLabel, BodyLabel;
    engine::Ref<engine::ui::Image> InfoImage;
    engine::Ref<engine::ui::Button> PrimaryButton;
    engine::Ref<engine::ui::TextComponent> PrimaryButtonLabel;
    engine::Ref<engine::ui::Button> SecondaryButton;
    engine::Ref<engine::ui::TextComponent> SecondaryButtonLabel;
    engine::Ref<engine::ui::Button> CancelButton;
    engine::Ref<engine::ui::TextComponent> CancelButtonLabel;
    std::vector<engine::Ref<engine::GameObject>> InfoImageObjects, SecondaryButtonObjects, CancelButtonObjects;
    Action onPrimaryAction, onSecondaryAction, onCancelAction;
    float primaryButtonEnableDelay = 0.0f;
    std::string cachedPrimaryButtonLabel;

    // Whether title and body are terms (translated) rather than texts from outside; the
    // popup manager sets them before Initialize.
    bool titleIsTerm = true, bodyIsTerm = true;

    virtual void Initialize(const std::string& rawTitle, const std::string& title, const std::string& body,
                            std::shared_ptr<engine::render::Sprite> infoSprite, const std::string& primaryLabel,
                            Action onPrimary, float primaryDelay, bool showSecondary, const std::string& secondaryLabel,
                            Action onSecondary, bool showCancel, const std::string& cancelLabel, Action onCancel);
    void SetPrimaryInteractable(bool shouldBeInteractable);
    // The back action (Escape, a gamepad's east button): answers as the cancel button when it
    // is shown, else as the primary button when it is the only answer; a popup asking a
    // question without a cancel answer stays. Buttons that cannot be pressed are skipped.
    void Dismiss();
    void Methods(engine::MethodList& m) override;

    // A label's text, with rich text only for a term on a label authored with it.
    static void SetLabelText(engine::ui::TextComponent* label, const std::string& text, bool isTerm,
                             bool authoredRichText);

protected:
    void Awake() override;
    void Update() override;
    // Listens to the click of `button`: through its animated button when it has one.
    void ListenToClick(engine::ui::Button* button, engine::EventList<>::Listener onClick);

private:
    bool titleRichText = true, bodyRichText = true;
};

} // namespace Orvane::UICommon
