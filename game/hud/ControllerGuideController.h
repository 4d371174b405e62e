#pragma once
// The one-line input prompt at the bottom of the HUD: which button does what, drawn with the
// glyphs of the device shown. The prompt comes from what the local player is doing, first
// match wins: carried by another ape, working at a station, the emote wheel open, holding a
// plain item with a usable tool in the belt (the tool's), holding an item, a tool in the
// belt. While carried the break-free prompt is dimmed and counts 3 s down before it works.
// A second label shows the short icon text of the tool in the belt. The guide re-evaluates
// on each change it hears of, not every frame, and follows a new ape after a respawn.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "engine/ui/TextComponent.h"
#include "game/input/InputManager.h"

namespace Orvane::Interactable {
class Interactable;
} // namespace Orvane::Interactable
namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core
namespace Orvane::Pickupable {
class Pickupable;
}
namespace Orvane::Core {
class ControllerGuidePromptSo;
} // namespace Orvane::Core

namespace Orvane::Hud {

class ControllerGuideController : public engine::Behaviour {
    ENGINE_COMPONENT(ControllerGuideController)
public:
    using InputDeviceType = Input::InputManager::InputDeviceType;
    // The break-free countdown while carried, in seconds.
    static constexpr int kBlockedCountdownSeconds = 3;

    // ---- authored
    engine::Ref<engine::ui::InputIconsPromptLabel> controllerPromptLabel;
    engine::Ref<engine::ui::TextComponent> heldToolIconTextLabel;
    engine::Ref<Core::ControllerGuidePromptSo> grabbedPlayerControllerGuidePrompt;

    // ---- runtime
    InputDeviceType currentDeviceType = InputDeviceType::KeyboardAndMouse;
    engine::Ref<Interactable::Interactable> currentlyEnteredInteractable;
    engine::Ref<Pickupable::Pickupable> currentlyHeldPickupable, currentToolbeltPickupable;
    engine::Coroutine initializeCoroutine;
    bool isInitialized = false;
    engine::Coroutine countdownCoroutine;
    bool playerIsGrabbed = false;

    void OnDisplayedInputDeviceChanged(InputDeviceType newInputDevice);
    void OnPickupableChanged(Pickupable::Pickupable* pickupable);
    void OnPickupableToolbeltChanged(Pickupable::Pickupable* pickupableInToolbelt);
    void OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable);
    void OnEmoteWheelOpenedOrClosed(bool opened);
    void OnLocalPlayerStartBeingCarried();
    void OnLocalPlayerStopBeingCarried();

    // The prompt the guide would show now, by the order above; none when nothing applies.
    Core::ControllerGuidePromptSo* ChoosePrompt();
    void UpdateControllerGuide();
    void StartBlockedCountdown(int countdown);
    void StopBlockedCountdown();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CoInitialize();
    engine::Routine CoBlockedCountdown(int countdown);
    void StartInitialization();
    void UnsubscribeFromPlayer();
    void SetPromptAlpha(float alpha);

    bool subscribedToBus = false;
    engine::Ref<engine::Object> inputSource, handsSource, launcherSource;
};

} // namespace Orvane::Hud
