/*
 * Shows the control hint that fits what the local player is doing, in the wording and icons of the
 * input device in use. The event handlers store the new state and call UpdateControllerGuide,
 * which lets ChoosePrompt pick one prompt by priority and rewrites the label from scratch. While
 * the player is carried, a countdown coroutine also writes to that label. CoInitialize waits for
 * the input manager and the local player before it subscribes, and Update runs it again when that
 * player is gone. Bus and input subscriptions last until OnDestroy, while those on the player's
 * hands and the emote wheel are renewed for each player.
 */
#include "game/hud/ControllerGuideController.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/Format.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "game/mission/ItemDefinitions.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/EventBus.h"

#include <string>

using KestrumGames::Localization::LocalizationUtilities;
using Orvane::Input::InputManager;

namespace Orvane::Hud {

namespace {

::Player::PlayerController* GuideLocalPlayer() {
    // Null both before the player system exists and while there is no local player; CoInitialize
    // and Update treat the two alike.
    auto* players = PlayerSystem::Instance();
    return players ? players->GetLocalPlayer() : nullptr;
}

} // namespace

void ControllerGuideController::Reflect(engine::FieldVisitor& v) {
    v("controllerPromptLabel", controllerPromptLabel);
    v("heldToolIconTextLabel", heldToolIconTextLabel);
    v("grabbedPlayerControllerGuidePrompt", grabbedPlayerControllerGuidePrompt);
}

// ---- handlers

void ControllerGuideController::OnDisplayedInputDeviceChanged(InputDeviceType newInputDevice) {
    currentDeviceType = newInputDevice;
    UpdateControllerGuide();
}

void ControllerGuideController::OnPickupableChanged(Pickupable::Pickupable* pickupable) {
    currentlyHeldPickupable = pickupable;
    UpdateControllerGuide();
}

void ControllerGuideController::OnPickupableToolbeltChanged(Pickupable::Pickupable* pickupableInToolbelt) {
    currentToolbeltPickupable = pickupableInToolbelt;
    // The icon label is independent of the prompt: it follows the toolbelt even when another
    // prompt wins, and an empty belt or an item without a type clears it.
    if (auto* label = heldToolIconTextLabel.Get()) {
        auto* type = pickupableInToolbelt ? pickupableInToolbelt->Type.Get() : nullptr;
        label->SetText(type ? type->DisplayIconText() : std::string());
    }
    UpdateControllerGuide();
}

void ControllerGuideController::OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable) {
    // Null on leaving, and also for an interactable of another class; in both cases ChoosePrompt
    // moves on to the next candidate.
    currentlyEnteredInteractable = dynamic_cast<Interactable::Interactable*>(enteredInteractable);
    UpdateControllerGuide();
}

// The argument is ignored because ChoosePrompt asks the launcher itself whether the wheel is
// showing.
void ControllerGuideController::OnEmoteWheelOpenedOrClosed(bool) { UpdateControllerGuide(); }

void ControllerGuideController::OnLocalPlayerStartBeingCarried() {
    // Set before the refresh, since both the choice of prompt and the start of the countdown
    // depend on it.
    playerIsGrabbed = true;
    UpdateControllerGuide();
}

void ControllerGuideController::OnLocalPlayerStopBeingCarried() {
    playerIsGrabbed = false;
    UpdateControllerGuide();
}

// ---- the prompt

Core::ControllerGuidePromptSo* ControllerGuideController::ChoosePrompt() {
    // Returns ahead of StopBlockedCountdown, so being carried is the one state in which a running
    // countdown survives the choice; every other outcome ends it.
    if (playerIsGrabbed) return grabbedPlayerControllerGuidePrompt.Get();
    StopBlockedCountdown();
    // An entered station wins even when it has no guide: the null is returned as it is and the
    // label goes empty, without falling back to the held item.
    if (auto* station = currentlyEnteredInteractable.Get()) return station->ControllerGuide.Get();
    if (auto* launcher = EmoteWheelLauncher::Instance(); launcher && launcher->IsEmoteWheelShowing())
        return launcher->emoteWheelControllerGuide.Get();
    auto* held = currentlyHeldPickupable.Get();
    auto* belt = currentToolbeltPickupable.Get();
    // A usable item on the belt beats a held item that isn't usable: with a plain crate in hand
    // and a usable tool on the belt, the tool's guide shows. If both are usable, the held one
    // wins.
    if (held && !dynamic_cast<Interactable::UsablePickupable*>(held) && dynamic_cast<Interactable::UsablePickupable*>(belt))
        return belt->ControllerGuide.Get();
    if (held) return held->ControllerGuide.Get();
    if (belt) return belt->ControllerGuide.Get();
    return nullptr;
}

void ControllerGuideController::UpdateControllerGuide() {
    auto* label = controllerPromptLabel.Get();
    // Called before the label check because it also stops the countdown, which must happen even
    // when there is no label to write to.
    auto* prompt = ChoosePrompt();
    if (!label) return;
    const KestrumGames::Localization::LocalizedString* text = nullptr;
    std::shared_ptr<engine::ui::InputIconsGlyphData> glyphs;
    // Without a prompt the text stays null and the label is cleared below. Touchscreen sets no
    // glyphs, so the label keeps the glyph data it had.
    if (prompt) switch (currentDeviceType) {
        case InputDeviceType::Touchscreen: text = &prompt->touchscreenPromptLocString; break;
        case InputDeviceType::Gamepad:
            text = &prompt->gamepadPromptLocString;
            glyphs = prompt->gamepadIconsData;
            break;
        case InputDeviceType::KeyboardAndMouse:
            text = &prompt->kbmPromptLocString;
            glyphs = prompt->kbmIconsData;
            break;
        // Reached only when there is a prompt; with none, an unknown device type passes unnoticed.
        default:
            throw engine::ArgumentOutOfRangeException("currentDeviceType " +
                                                      std::to_string(static_cast<int>(currentDeviceType)));
        }
    if (!text || text->Key.empty()) {
        label->SetText({});
        if (auto* component = label->textComponent.Get()) component->SetText({});
    } else {
        label->SetText(LocalizationUtilities::Translate(*text));
    }
    if (glyphs) label->SetGlyphData(glyphs);
    // Must come last: the countdown remembers the label's text as its base. As the text was just
    // rewritten, a refresh while carried starts from the plain prompt and the suffixes don't pile
    // up.
    if (playerIsGrabbed) StartBlockedCountdown(kBlockedCountdownSeconds);
}

// Changes only the alpha and keeps the component's colour.
void ControllerGuideController::SetPromptAlpha(float alpha) {
    auto* label = controllerPromptLabel.Get();
    auto* component = label ? label->textComponent.Get() : nullptr;
    if (!component) return;
    engine::Color color = component->color();
    color.a = alpha;
    component->SetColor(color);
}

void ControllerGuideController::StartBlockedCountdown(int countdown) {
    // Two countdowns at once would overwrite each other's text, so the old one gives way and the
    // count begins anew.
    if (countdownCoroutine.IsRunning()) StopCoroutine(countdownCoroutine);
    countdownCoroutine = StartCoroutine(CoBlockedCountdown(countdown));
}

engine::Routine ControllerGuideController::CoBlockedCountdown(int countdown) {
    auto* label = controllerPromptLabel.Get();
    // Read once; each tick appends its suffix to this copy, not to the label's current text.
    const std::string remembered = label ? label->text() : std::string();
    SetPromptAlpha(0.5f);
    // A countdown of 3 shows (3s), (2s) and (1s) for a second each and ends after three seconds.
    // Zero or less skips straight to the final text.
    while (countdown > 0) {
        if (auto* l = controllerPromptLabel.Get()) l->SetText(remembered + engine::Format(" ({0}s)", countdown));
        --countdown;
        co_yield engine::WaitForSeconds(1.0f);
    }
    // The suffix stays, invisible, so the line keeps its width.
    if (auto* l = controllerPromptLabel.Get()) l->SetText(remembered + engine::Format("<alpha=#00> ({0}s)", 0));
    SetPromptAlpha(1.0f);
    countdownCoroutine = {};
}

void ControllerGuideController::StopBlockedCountdown() {
    if (!countdownCoroutine.IsRunning()) return;
    StopCoroutine(countdownCoroutine);
    countdownCoroutine = {};
    // A stopped coroutine doesn't reach its own restore, so the dimming is undone here. The suffix
    // remains in the text until UpdateControllerGuide, which calls this through ChoosePrompt,
    // rewrites the label.
    SetPromptAlpha(1.0f);
}

// ---- lifecycle

void ControllerGuideController::Start() {
    if (!subscribedToBus) {
        EventBus::Subscribe(BusEvent::LocalPlayerStartBeingCarried, {this, &ControllerGuideController::OnLocalPlayerStartBeingCarried});
        EventBus::Subscribe(BusEvent::LocalPlayerStopBeingCarried, {this, &ControllerGuideController::OnLocalPlayerStopBeingCarried});
        subscribedToBus = true;
    }
    StartInitialization();
}

void ControllerGuideController::OnEnable() {
    // Before Start has subscribed, initialisation is left to Start. Later this resumes one that
    // OnDisable cut off while it was still waiting.
    if (!isInitialized && !initializeCoroutine.IsRunning() && subscribedToBus) StartInitialization();
}

void ControllerGuideController::StartInitialization() {
    // Start, OnEnable and Update can all ask for initialisation; a run that is still waiting
    // serves them all.
    if (initializeCoroutine.IsRunning()) return;
    initializeCoroutine = StartCoroutine(CoInitialize());
}

// Clears the handles of the stopped coroutines so that OnEnable can start again. The event
// subscriptions and isInitialized stay as they are.
void ControllerGuideController::OnDisable() {
    StopAllCoroutines();
    countdownCoroutine = {};
    initializeCoroutine = {};
}

void ControllerGuideController::Update() {
    if (isInitialized && !GuideLocalPlayer()) {
        // The ape went (a respawn, a new room): follow the next one.
        isInitialized = false;
        UnsubscribeFromPlayer();
        StartInitialization();
    }
}

engine::Routine ControllerGuideController::CoInitialize() {
    if (isInitialized) co_return;
    while (!InputManager::Instance()) co_yield nullptr;
    auto* input = InputManager::Instance();
    // Removing before adding keeps a single registration, since this coroutine runs again for each
    // new player while the input manager may be the same.
    input->OnDisplayedInputDeviceTypeChanged -= {this, &ControllerGuideController::OnDisplayedInputDeviceChanged};
    input->OnDisplayedInputDeviceTypeChanged += {this, &ControllerGuideController::OnDisplayedInputDeviceChanged};
    inputSource = input;
    // The event reports only changes, so the device already in use has to be read here.
    currentDeviceType = InputManager::CurrentActualDeviceType();
    while (!GuideLocalPlayer()) co_yield nullptr;
    // Drops what is left from an earlier player before new handlers are added, so no event can
    // call them twice.
    UnsubscribeFromPlayer();
    if (auto* hands = Interactable::PlayerInteractController::Of(GuideLocalPlayer())) {
        hands->OnPickupableChanged += {this, &ControllerGuideController::OnPickupableChanged};
        hands->OnPickupableToolbeltChanged += {this, &ControllerGuideController::OnPickupableToolbeltChanged};
        hands->OnInteractableModeEnterOrExit += {this, &ControllerGuideController::OnInteractableModeEnterOrExit};
        // Remembers the object actually subscribed to; by the time of unsubscribing, the local
        // player may be gone or a different one.
        handsSource = hands;
    }
    if (auto* launcher = EmoteWheelLauncher::Instance()) {
        launcher->OnEmoteWheelOpenedOrClosed += {this, &ControllerGuideController::OnEmoteWheelOpenedOrClosed};
        launcherSource = launcher;
    }
    isInitialized = true;
    initializeCoroutine = {};
    // Draws the first prompt, as no event may come for the state the player is already in.
    UpdateControllerGuide();
}

// Works on the remembered sources, not on the current player. A source that is null fails its cast
// and is skipped, so a repeated call does nothing.
void ControllerGuideController::UnsubscribeFromPlayer() {
    if (auto* hands = dynamic_cast<Interactable::PlayerInteractController*>(handsSource.Get())) {
        hands->OnPickupableChanged -= {this, &ControllerGuideController::OnPickupableChanged};
        hands->OnPickupableToolbeltChanged -= {this, &ControllerGuideController::OnPickupableToolbeltChanged};
        hands->OnInteractableModeEnterOrExit -= {this, &ControllerGuideController::OnInteractableModeEnterOrExit};
    }
    if (auto* launcher = dynamic_cast<EmoteWheelLauncher*>(launcherSource.Get()))
        launcher->OnEmoteWheelOpenedOrClosed -= {this, &ControllerGuideController::OnEmoteWheelOpenedOrClosed};
    handsSource = nullptr;
    launcherSource = nullptr;
}

// The bus, the input manager and the player's components hold handlers bound to this object, and
// would call into a destroyed one if any were left registered.
void ControllerGuideController::OnDestroy() {
    UnsubscribeFromPlayer();
    if (subscribedToBus) {
        EventBus::Unsubscribe(BusEvent::LocalPlayerStartBeingCarried, {this, &ControllerGuideController::OnLocalPlayerStartBeingCarried});
        EventBus::Unsubscribe(BusEvent::LocalPlayerStopBeingCarried, {this, &ControllerGuideController::OnLocalPlayerStopBeingCarried});
        subscribedToBus = false;
    }
    if (auto* input = dynamic_cast<InputManager*>(inputSource.Get()))
        input->OnDisplayedInputDeviceTypeChanged -= {this, &ControllerGuideController::OnDisplayedInputDeviceChanged};
    inputSource = nullptr;
    if (initializeCoroutine.IsRunning()) StopCoroutine(initializeCoroutine);
    initializeCoroutine = {};
    isInitialized = false;
}

} // namespace Orvane::Hud
