/*
 * Turns stick, mouse or touch input into a selected emote and plays it when the wheel's object is
 * disabled. OnInputUpdate finds a direction from the centre, SelectByDirection maps it to a slot,
 * and Select updates the label, colours and selectedEmote. Closing is asked of EmoteWheelLauncher;
 * OnDisable then reads selectedEmote, so whatever is selected at that moment is what plays. Update
 * only turns the selector, easing between the two rotations stored at the last selection.
 */
#include "game/hud/EmoteWheelUIController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/EventListFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/hud/EmoteSo.h"
#include "game/hud/EmoteWheelLauncher.h"
#include "game/hud/HelpRequests.h"
#include "game/uicommon/ViewUIController.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerSystem.h"

#include <cmath>
#include <limits>
#include <string>

using KestrumGames::Localization::LocalizationUtilities;
using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Orvane::Input::InputManager;

namespace Orvane::Hud {

namespace {

// Brings an angle into one positive turn. fmod keeps the sign of its input, so −90 stays −90 and
// needs the added 360 to become 270.
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

} // namespace

void EmoteWheelUIController::Reflect(engine::FieldVisitor& v) {
    v("viewUIController", viewUIController);
    v("taskManifestSo", taskManifestSo);
    v("wheelBackgroundImage", wheelBackgroundImage);
    v("wheelSelectorImage", wheelSelectorImage);
    v("emoteNameLabel", emoteNameLabel);
    v("noneEmoteLocKey", noneEmoteLocKey);
    v("iconsSelectedColor", iconsSelectedColor);
    v("iconsUnselectedColor", iconsUnselectedColor);
    v("indexOfHelpOption", indexOfHelpOption);
    // Both name lists need kSlotCount entries: a larger count would leave null names at the end
    // for the loops below to pass on.
    static const char* const slotNames[kSlotCount] = {"imageSlot0", "imageSlot1", "imageSlot2", "imageSlot3",
                                                      "imageSlot4", "imageSlot5", "imageSlot6", "imageSlot7"};
    static const char* const emoteNames[kSlotCount] = {"emote0", "emote1", "emote2", "emote3",
                                                       "emote4", "emote5", "emote6", "emote7"};
    for (int i = 0; i < kSlotCount; ++i) v(slotNames[i], imageSlots[size_t(i)]);
    for (int i = 0; i < kSlotCount; ++i) v(emoteNames[i], emotes[size_t(i)]);
    v("selectorEasingTime", selectorEasingTime);
    v("stickInputDeadZone", stickInputDeadZone);
    v("innerWheelSizeAsScalarOfOuterWheel", innerWheelSizeAsScalarOfOuterWheel);
    v("onSelectionChanged", onSelectionChanged);
}

// ---- geometry

int EmoteWheelUIController::SlotForDirection(engine::Vector2 direction) {
    const float squared = direction.x * direction.x + direction.y * direction.y;
    // With x before y, atan2 measures clockwise from up: (1, 0) gives 90° and (−1, 0) gives −90°.
    const float angle =
        squared < std::numeric_limits<float>::denorm_min() ? 0.0f : std::atan2(direction.x, direction.y) * engine::Mathf::Rad2Deg;
    // Adding half a sector centres slot 0 on up. For (1, 0), 90 + 22.5 = 112.5, and 112.5 / 45
    // floors to slot 2. An angle of 350° becomes 372.5, wraps to 12.5 and lands in slot 0.
    const int slot = static_cast<int>(std::floor(WrapDegrees(WrapDegrees(angle) + 22.5f) / 45.0f));
    return slot % kSlotCount;
}

engine::Quaternion EmoteWheelUIController::SlotRotation(int slot) { return engine::Quaternion::Euler(0, 0, -45.0f * float(slot)); }

engine::Quaternion EmoteWheelUIController::EasedRotation(engine::Quaternion previous, engine::Quaternion target, float elapsed,
                                                         float easingTime) {
    // Also catches an easing time of zero, which would otherwise be divided by below.
    if (!(elapsed < easingTime)) return target;
    const float t = engine::Mathf::Clamp01(elapsed / easingTime);
    // Fast at first, then slowing: 0.25 s into a 0.5 s ease, t is 0.5 and the turn is 1 − 0.25 =
    // 75% done.
    return engine::Quaternion::Lerp(previous, target, 1.0f - (1.0f - t) * (1.0f - t));
}

EmoteSo* EmoteWheelUIController::GetEmoteForIndex(int index) const {
    return index >= 0 && index < kSlotCount ? emotes[size_t(index)].Get() : nullptr;
}

// The lowest index wins if an emote fills several slots. A null emote matches the first empty
// slot, and gives −1 only when no slot is empty.
int EmoteWheelUIController::GetIndexForEmote(const EmoteSo* emote) const {
    for (int i = 0; i < kSlotCount; ++i)
        if (emotes[size_t(i)].Get() == emote) return i;
    return -1;
}

// ---- lifecycle

void EmoteWheelUIController::TryRegisterInputUpdate() {
    if (inputUpdateRegistered) return;
    auto* input = InputManager::Instance();
    if (!input) return;
    input->RegisterInputUpdateCallback({this, &EmoteWheelUIController::OnInputUpdate});
    inputUpdateRegistered = true;
}

void EmoteWheelUIController::Start() {
    TryRegisterInputUpdate();
    for (int i = 0; i < kSlotCount; ++i) {
        auto* image = imageSlots[size_t(i)].Get();
        if (!image) continue;
        auto* emote = emotes[size_t(i)].Get();
        // An empty slot gets a null sprite. The icons are read from the emotes here once, so a
        // later change to the array does not reach the images.
        image->SetSprite(emote ? emote->emoteWheelIcon : nullptr);
        image->SetColor(iconsUnselectedColor);
    }
}

void EmoteWheelUIController::OnDestroy() {
    if (!inputUpdateRegistered) return;
    if (auto* input = InputManager::Instance())
        input->UnregisterInputUpdateCallback({this, &EmoteWheelUIController::OnInputUpdate});
    inputUpdateRegistered = false;
}

void EmoteWheelUIController::OnEnable() {
    // Shown before its first start: the input is heard from this opening on.
    TryRegisterInputUpdate();
    openedHere = true;
    if (auto* maps = InputManager::Maps()) maps->Player.Disable();
    CursorManager::SetCursorState(CursorStateLayer::Game, Input::MouseCursorState::Regular, Input::VirtualCursorState::Hidden);
    const int lastSlot = GetIndexForEmote(lastUsedEmote.Get());
    // Has to be set before Select, which may snap the selector to it. With no last slot the target
    // is slot 0.
    targetSelectorRotation = SlotRotation(lastSlot < 0 ? 0 : lastSlot);
    // Touch starts with nothing selected, so closing without touching the ring plays nothing;
    // other devices start on the last emote used.
    if (InputManager::CurrentActualDeviceType() == InputManager::InputDeviceType::Touchscreen)
        Select(nullptr, -1);
    else
        Select(lastUsedEmote.Get(), lastSlot);
    const bool clicked = InputManager::Instance() && InputManager::IsUiCursorClicked();
    hasTouchBeenReleasedSinceViewShown = !clicked;
    // A press already down at opening is carried over, so lifting it counts as the release that
    // closes the wheel.
    wasUiCursorClicked = clicked;
}

void EmoteWheelUIController::OnDisable() {
    // Only a wheel that opened closes with an emote (not a view torn down with its scene).
    if (!openedHere) return;
    openedHere = false;
    CursorManager::ResetCursorState(CursorStateLayer::Game);
    if (auto* maps = InputManager::Maps()) maps->Player.Enable();
    EmoteSo* chosen = selectedEmote.Get();
    PlayEmote(chosen);
    // The null test comes first because GetIndexForEmote would match a null emote to an empty
    // slot, which could be the help index.
    if (chosen && GetIndexForEmote(chosen) == indexOfHelpOption) SendHelpRequest();
}

void EmoteWheelUIController::SendHelpRequest() {
    auto* manager = HelpRequestManager::Instance();
    auto* players = PlayerSystem::Instance();
    auto* local = players ? players->GetLocalPlayer() : nullptr;
    if (!manager || !local) return;
    auto* manifest = taskManifestSo.Get();
    const std::uint16_t room =
        manifest ? manifest->GetRoomIndex(PlayerSystem::localPlayerCurrentRoom()) : HelpRequestComponent::NoRoom;
    manager->Rpc_NotifyPlayerHasRequestedHelp(local->PlayerRef.Get(), room);
}

void EmoteWheelUIController::PlayEmote(EmoteSo* emote) {
    if (!emote) return;
    // Remembered before the player is looked up, so the next opening starts on this emote even if
    // there was no animator to play it.
    lastUsedEmote = emote;
    auto* local = ::Player::PlayerController::Local();
    auto* animator = local ? local->AnimatorController() : nullptr;
    if (!animator) return;
    animator->PlayEmote(emote->emoteAnimation);
    if (emote->playMonkeyTalkVocalization) local->PlayTalkVocalization();
    if (auto* input = local->Input.Get()) input->LockMovementForSeconds(emote->movementLockSeconds);
}

// ---- selection

void EmoteWheelUIController::Select(EmoteSo* emote, int slot) {
    auto* selector = wheelSelectorImage.Get();
    if (emote) {
        // The selector was hidden while nothing was selected, so it appears directly at the target
        // instead of turning from an old position.
        if (!selectedEmote.Get() && selector) {
            selector->gameObject()->SetActive(true);
            selector->transform()->SetLocalRotation(targetSelectorRotation);
        }
        if (auto* label = emoteNameLabel.Get()) label->SetText(LocalizationUtilities::Translate(emote->emoteNameKey));
    } else {
        if (selector) selector->gameObject()->SetActive(false);
        if (auto* label = emoteNameLabel.Get()) label->SetText(LocalizationUtilities::Translate(noneEmoteLocKey));
    }
    selectedEmote = emote;
    for (auto& image : imageSlots)
        if (auto* i = image.Get()) i->SetColor(iconsUnselectedColor);
    // A slot of −1 leaves all the icons in the unselected colour.
    if (slot >= 0 && slot < kSlotCount)
        if (auto* i = imageSlots[size_t(slot)].Get()) i->SetColor(iconsSelectedColor);
    onSelectionChanged.Invoke();
}

void EmoteWheelUIController::SelectByDirection(engine::Vector2 direction) {
    const int slot = SlotForDirection(direction);
    EmoteSo* emote = GetEmoteForIndex(slot);
    // Staying on the same emote must not go further: restarting the clock on each update would
    // keep the selector from finishing its turn.
    if (emote && emote == selectedEmote.Get()) return;
    targetSelectorRotation = SlotRotation(slot);
    auto* selector = wheelSelectorImage.Get();
    // Read before Select replaces selectedEmote. A change in mid-turn goes on from the selector's
    // present rotation; with nothing selected, both rotations are equal and Update shows no turn.
    previousSelectorRotation =
        selectedEmote.Get() && selector ? selector->transform()->localRotation() : targetSelectorRotation;
    Select(emote, slot);
    unscaledTimeAtLastEmoteSelection = engine::Time::unscaledTime();
}

void EmoteWheelUIController::OnInputUpdate() {
    // The callback stays registered until OnDestroy, so it also arrives while the wheel is closed.
    if (!isActiveAndEnabled() || !InputManager::Instance()) return;
    auto* maps = InputManager::Maps();
    const bool clicked = InputManager::IsUiCursorClicked();
    if (!clicked) hasTouchBeenReleasedSinceViewShown = true;
    // A touch that opened the wheel selects nothing until it is lifted.
    if (!clicked || hasTouchBeenReleasedSinceViewShown) {
        const auto device = InputManager::CurrentActualDeviceType();
        if (device == InputManager::InputDeviceType::Gamepad) {
            const engine::Vector2 stick =
                maps && maps->EmoteWheel.StickDirection ? maps->EmoteWheel.StickDirection->ReadValue<engine::Vector2>()
                                                        : engine::Vector2{};
            // Compares squares to avoid a root: with a dead zone of 0.5 the limit is 0.25, so
            // (0.3, 0.3) at 0.18 is ignored and (0.4, 0.4) at 0.32 selects. A stick back at rest
            // keeps the last selection.
            if (stick.sqrMagnitude() > stickInputDeadZone * stickInputDeadZone) SelectByDirection(stick);
        } else if (device == InputManager::InputDeviceType::KeyboardAndMouse || clicked) {
            if (auto* background = wheelBackgroundImage.Get()) {
                const auto* rect = engine::ui::RectTransform::Of(background->transform());
                const auto corners = rect->GetWorldCorners();
                const engine::Vector2 centre = engine::ui::RectTransformUtility::WorldToScreenPoint(nullptr, background->transform()->position());
                const engine::Vector2 bottomLeft = engine::ui::RectTransformUtility::WorldToScreenPoint(nullptr, corners[0]);
                const engine::Vector2 topRight = engine::ui::RectTransformUtility::WorldToScreenPoint(nullptr, corners[2]);
                // Half the background's width on screen, taken from opposite corners so that it
                // follows the canvas scale.
                const float outer = (topRight.x - bottomLeft.x) * 0.5f;
                const float inner = innerWheelSizeAsScalarOfOuterWheel * outer;
                const engine::Vector2 offset = InputManager::CursorPosition() - centre;
                const float distance = offset.sqrMagnitude();
                const bool touch = device == InputManager::InputDeviceType::Touchscreen;
                // The distance is squared, so the radii are too. With radii of 100 and 200, a
                // mouse 250 from the centre still selects, while a finger there does not. Inside
                // the inner circle the selection stays as it was.
                if (touch ? (inner * inner < distance && distance < outer * outer) : distance > inner * inner)
                    SelectByDirection(offset);
            }
        }
    }
    auto* launcher = EmoteWheelLauncher::Instance();
    // Acts on the change from down to up, after this update's selection has been made, so the
    // emote that plays is the latest one. A release takes precedence over Cancel in the same
    // update.
    if (wasUiCursorClicked && !clicked) {
        if (launcher) launcher->RequestCloseEmoteWheel();
    } else if (maps && maps->EmoteWheel.Cancel && maps->EmoteWheel.Cancel->IsPressed()) {
        // Cleared before the close request, so OnDisable finds no emote to play and sends no help
        // request.
        Select(nullptr, -1);
        if (launcher) launcher->RequestCloseEmoteWheel();
    }
    wasUiCursorClicked = clicked;
}

void EmoteWheelUIController::Update() {
    auto* selector = wheelSelectorImage.Get();
    if (!selector) return;
    // Unscaled time keeps the selector turning while game time is slowed or stopped. Before the
    // first selection the stored time lies far in the past, so the target is shown at once.
    selector->transform()->SetLocalRotation(EasedRotation(previousSelectorRotation, targetSelectorRotation,
        engine::Time::unscaledTime() - unscaledTimeAtLastEmoteSelection, selectorEasingTime));
}

} // namespace Orvane::Hud
