/*
 * Shows players' cursors on a shared screen through three cooperating types. The overlay spawns a
 * networked pointer and, when the spawn is done, gives it the overlay's id, by which the pointer
 * finds its parent container. The peer with state authority writes cursor position and click count
 * in the network tick. The on-screen controller reads that position each frame, moves the pointer
 * and fades it in or out. The overlay also switches cursor handling and header text between leader
 * and crew.
 */
#include "game/hud/ScreenShare.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Controls.h"
#include "engine/input/Touchscreen.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedFields.h"
#include "engine/render/Screen.h"
#include "engine/render/animation/Animation.h"
#include "engine/text/Format.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/player/PlayerColorMapSO.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <exception>

using Orvane::Input::CursorManager;
using Orvane::Input::CursorStateLayer;
using Orvane::Input::InputManager;
using Orvane::Managers::MasterClientTracker;
using Orvane::Managers::PlayerRegistryManager;

namespace {

// May return null when there is no registry, and the callers here allow for that.
PlayerNetworkData* playerData(engine::net::PlayerRef ref) {
    auto* registry = PlayerRegistryManager::Instance();
    return registry ? registry->GetPlayerData(ref) : nullptr;
}

} // namespace

// ---- overlay

void ScreenShareOverlayUIController::Reflect(engine::FieldVisitor& v) {
    v("OverlayId", OverlayId);
    v("HeaderLocalizationKey", HeaderLocalizationKey);
    v("HeaderText", HeaderText);
    v("pointerPrefab", pointerPrefab);
    v("RootContainer", RootContainer);
    v("isForLeader", isForLeader);
    v("isForCrew", isForCrew);
}

// Searches the overlays present now and takes the first enabled one with this id, so ids should be
// unique among overlays enabled together.
ScreenShareOverlayUIController* ScreenShareOverlayUIController::GetOverlayById(std::uint8_t parentOverlayId) {
    for (auto* overlay : engine::FindObjectsOfType<ScreenShareOverlayUIController>())
        if (overlay->isActiveAndEnabled() && overlay->OverlayId == parentOverlayId) return overlay;
    return nullptr;
}

bool ScreenShareOverlayUIController::IsLocalPlayerHost() {
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    // Without a valid local avatar the answer is false, so the overlay treats this peer as crew
    // until the avatar exists; Update picks up the switch.
    return local && local->IsValid() && MasterClientTracker::IsPlayerMasterClient(local->PlayerRef.Get());
}

void ScreenShareOverlayUIController::Start() {
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    engine::net::NetworkRunner* runner = local ? local->Runner() : nullptr;
    if (!runner) return;
    engine::net::NetworkPrefabId id = engine::net::NetworkPrefabTable::IdOf(pointerPrefab);
    if (!engine::net::NetworkPrefabTable::Contains(id)) {
        engine::Debug::LogError("ScreenShareOverlayUIController: no networked pointer template \"" + pointerPrefab + "\"", this);
        return;
    }
    // The spawn may finish in a later frame, so the handle is kept and Update polls it.
    pendingSpawn = runner->SpawnAsync(id);
}

void ScreenShareOverlayUIController::OnEnable() { updateCrewState(); }

// Undoes the cursor state that updateCrewState sets for crew, which would otherwise outlast the
// overlay.
void ScreenShareOverlayUIController::OnDisable() { CursorManager::ResetCursorState(CursorStateLayer::Base); }

void ScreenShareOverlayUIController::Update() {
    if (pendingSpawn && pendingSpawn->IsDone()) {
        if (engine::net::NetworkObject* object = pendingSpawn->IsSpawned() ? pendingSpawn->Object() : nullptr)
            if (auto* pointer = object->GetComponent<ScreenSharePointerNetworkObject>()) pointer->SetParentOverlayId(OverlayId);
        // Dropped after success and failure alike, so the result is handled once.
        pendingSpawn.reset();
    }
    bool host = IsLocalPlayerHost();
    if (host != wasLocalPlayerHost) {
        wasLocalPlayerHost = host;
        updateCrewState();
    }
}

void ScreenShareOverlayUIController::updateCrewState() {
    bool host = IsLocalPlayerHost();
    // Stored here as well as in Update, so a call from OnEnable does not make the next Update
    // repeat the same switch.
    wasLocalPlayerHost = host;
    if (host) {
        isForLeader.Invoke();
        CursorManager::ResetCursorState(CursorStateLayer::Base);
    } else {
        isForCrew.Invoke();
        CursorManager::SetCursorState(CursorStateLayer::Base, Orvane::Input::MouseCursorState::Regular,
                                      Orvane::Input::VirtualCursorState::Visible);
    }
    if (auto* header = HeaderText.Get()) {
        // With no master client known, the header keeps its previous text.
        if (auto master = MasterClientTracker::GetMasterClientPlayerRef()) {
            PlayerNetworkData* data = playerData(*master);
            // A leader whose record is not found gives an empty name, and the header is still
            // written.
            std::string nickname = data ? data->Nickname.Get().Value() : std::string();
            std::string format = KestrumGames::Localization::LocalizationUtilities::Translate(HeaderLocalizationKey);
            std::string text;
            try {
                text = engine::Format(format, nickname);
            } catch (const std::exception&) {
                text = format; // a broken translation shows as it is
            }
            // The leader's name is the player's own text: shown as it is, never as markup.
            header->SetRichText(false);
            header->SetText(text);
        }
    }
    engine::Debug::Log(std::string("ScreenShareOverlayUIController: Input blocking ") + (host ? "disabled" : "enabled") +
                           " - Local player is " + (host ? "host" : "not host"),
                       this);
}

// ---- pointer, networked

void ScreenSharePointerNetworkObject::SetParentOverlayId(std::uint8_t overlayId) {
    // The id is networked state, so only the peer with authority may write it; validity is tested
    // first.
    if (!IsValid() || !HasStateAuthority()) return;
    ParentOverlayId = overlayId;
    updateParent();
}

ScreenSharePointerUIController* ScreenSharePointerNetworkObject::ui() {
    // The flag remembers a failed search too, so an object without the controller is searched once
    // and not on every call.
    if (!uiLookedUp) {
        uiLookedUp = true;
        uiController = GetComponent<ScreenSharePointerUIController>();
    }
    return uiController.Get();
}

void ScreenSharePointerNetworkObject::Spawned() {
    // The authority stamps its own player on the pointer before the lookup below uses PlayerRef to
    // find name and colour.
    if (IsValid() && HasStateAuthority()) PlayerRef = Runner()->LocalPlayer();
    updateParent();
    if (!uiLookedUp)
        if (auto* controller = ui()) controller->SetPlayerData(playerData(PlayerRef.Get()));
}

void ScreenSharePointerNetworkObject::updateParent() {
    ScreenShareOverlayUIController* overlay = ScreenShareOverlayUIController::GetOverlayById(ParentOverlayId.Get());
    // If no overlay matches, the container is cleared, the pointer keeps its present parent and
    // its cursor position reads as zero.
    rootContainer = overlay ? overlay->RootContainer.Get() : nullptr;
    if (engine::ui::RectTransform* root = rootContainer.Get()) {
        engine::Transform* own = transform();
        own->SetParent(root->transform(), true);
        // Set after parenting so the pointer has unit scale relative to its new container,
        // whatever scale it had before.
        own->SetLocalScale(engine::Vector3::one);
    }
}

void ScreenSharePointerNetworkObject::updatePlayerData() {
    if (auto* controller = ui()) controller->SetPlayerData(playerData(PlayerRef.Get()));
}

void ScreenSharePointerNetworkObject::onClickCountUpdated() {
    if (auto* controller = ui()) controller->TriggerClickAnimation();
}

// Returns the cursor as fractions of the screen for the device in use, or zero when there are no
// input maps or no usable source.
engine::Vector2 ScreenSharePointerNetworkObject::NormalizedCursorPosition() {
    if (!InputManager::Maps()) return {};
    const float w = static_cast<float>(engine::render::Screen::width());
    const float h = static_cast<float>(engine::render::Screen::height());
    // At 1920 by 1080, pixel (960, 270) becomes (0.5, 0.25). A zero width or height gives 0 on
    // that axis instead of a division by zero.
    auto byScreen = [&](engine::Vector2 p) {
        return engine::Vector2{w > 0 ? p.x / w : 0.0f, h > 0 ? p.y / h : 0.0f};
    };
    switch (InputManager::CurrentActualDeviceType()) {
    case InputManager::InputDeviceType::KeyboardAndMouse: return InputManager::NormalizedCursorPosition();
    case InputManager::InputDeviceType::Gamepad:
        return byScreen(CursorManager::IsUsingVirtualCursor() ? CursorManager::VirtualCursorPosition()
                                                              : CursorManager::CachedCursorPosition());
    case InputManager::InputDeviceType::Touchscreen:
        // The first touch in progress wins; with no finger down the result falls back to zero.
        if (auto* screen = engine::input::Touchscreen::current())
            for (auto* touch : screen->touches())
                if (touch->isInProgress()) return byScreen(touch->position().ReadValue());
        return {};
    }
    return {};
}

// Turns the fractions back into pixels and then into the container's local space, so that peers
// with different resolutions share a position relative to the container. At 1920 by 1080, (0.5,
// 0.25) is pixel (960, 270) before the conversion. A missing container or a failed conversion
// gives zero.
engine::Vector2 ScreenSharePointerNetworkObject::anchoredCursorPosition() const {
    const engine::ui::RectTransform* root = rootContainer.Get();
    if (!root) return {};
    engine::Vector2 n = NormalizedCursorPosition();
    engine::Vector2 screenPoint{n.x * static_cast<float>(engine::render::Screen::width()),
                                n.y * static_cast<float>(engine::render::Screen::height())};
    engine::Vector2 local;
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(root, screenPoint, nullptr, local)) return {};
    return local;
}

void ScreenSharePointerNetworkObject::FixedUpdateNetwork() {
    // Other peers only read these values; sampling their own input here would mix up the cursors.
    if (!HasStateAuthority()) return;
    CursorPosition = anchoredCursorPosition();
    bool clicked = InputManager::Maps() && InputManager::IsUiCursorClicked();
    // Counts only the change from released to pressed, so a button held for ten ticks adds one.
    // The count wraps from 255 to 0, which still differs from the value before, so it serves as a
    // change signal and not as a total.
    if (clicked && !lastIsClicked) ClickCount = static_cast<std::uint8_t>(ClickCount.Get() + 1);
    lastIsClicked = clicked;
}

// ---- pointer, on screen

void ScreenSharePointerUIController::Reflect(engine::FieldVisitor& v) {
    v("rectTransform", rectTransform);
    v("playerNameText", playerNameText);
    v("colorImages", colorImages);
    v("canvasGroup", canvasGroup);
    v("pointClickAnimation", pointClickAnimation);
    v("networkObject", networkObject);
    v("fadeInDuration", fadeInDuration);
    v("idleTimeBeforeFadeOut", idleTimeBeforeFadeOut);
    v("fadeOutDuration", fadeOutDuration);
    v("playerColorFilter", playerColorFilter);
}

void ScreenSharePointerUIController::Awake() {
    // References set by hand win; the search on the same object only fills gaps.
    if (!networkObject.IsSet()) networkObject = GetComponent<ScreenSharePointerNetworkObject>();
    if (!rectTransform.IsSet()) rectTransform = GetComponent<engine::ui::RectTransform>();
    // Starts transparent, so the pointer appears with its first movement or click.
    if (auto* group = canvasGroup.Get()) group->SetAlpha(0);
    idleTimer = 0;
    lastPosition = {};
}

void ScreenSharePointerUIController::Update() {
    ScreenSharePointerNetworkObject* net = networkObject.Get();
    if (!net || !net->IsValid()) return;
    engine::Vector2 p = net->CursorPosition.Get();
    // Compared with the last accepted position, not the last frame's, so slow drift adds up: steps
    // of 0.0004 in one direction pass the threshold on the third frame, at 0.0012.
    if (engine::Vector2::Distance(p, lastPosition) > 0.001f) {
        lastPosition = p;
        if (!isVisible) fadeIn();
        idleTimer = 0;
        if (auto* rect = rectTransform.Get()) rect->SetAnchoredPosition(lastPosition);
        return;
    }
    idleTimer += engine::Time::deltaTime();
    // The isVisible test keeps a pointer that is already hidden from starting a new fade each
    // frame while the timer goes on growing.
    if (idleTimer >= idleTimeBeforeFadeOut && isVisible) fadeOut();
}

void ScreenSharePointerUIController::TriggerClickAnimation() {
    // A click counts as activity even if the cursor has not moved, so it shows the pointer and
    // restarts the idle time.
    if (!isVisible) fadeIn();
    idleTimer = 0;
    // A click during a running animation does not restart it.
    if (auto* animation = pointClickAnimation.Get(); animation && !animation->isPlaying()) animation->Play();
}

// True only on the peer with authority over the game manager, and there only for its own pointer.
// Other players' pointers remain visible to it, and its own pointer is not held back on their
// screens.
bool ScreenSharePointerUIController::hiddenFromLeader() const {
    auto* gm = Orvane::Session::GameManager::Instance();
    const ScreenSharePointerNetworkObject* net = networkObject.Get();
    bool master = gm && gm->IsValid() && gm->HasStateAuthority();
    bool own = net && net->IsValid() && net->Runner() && net->PlayerRef.Get() == net->Runner()->LocalPlayer();
    return master && own;
}

void ScreenSharePointerUIController::fadeIn() {
    // Returns before isVisible or the alpha is touched, so the state stays as it was.
    if (hiddenFromLeader()) return;
    idleTimer = 0;
    // Two fades running together would both write the alpha, so the old one is stopped first.
    if (fadeCoroutine) StopCoroutine(fadeCoroutine);
    isVisible = true;
    fadeCoroutine = StartCoroutine(fadeTo(1.0f, fadeInDuration));
}

void ScreenSharePointerUIController::fadeOut() {
    if (hiddenFromLeader()) return;
    if (fadeCoroutine) StopCoroutine(fadeCoroutine);
    isVisible = false;
    fadeCoroutine = StartCoroutine(fadeTo(0.0f, fadeOutDuration));
}

engine::Routine ScreenSharePointerUIController::fadeTo(float target, float duration) {
    engine::ui::CanvasGroup* group = canvasGroup.Get();
    if (!group) co_return;
    // Starting from the current alpha lets a fade that interrupts another go on without a jump.
    // From 0.4 towards 1 over 0.5 s, the alpha at 0.25 s is 0.4 + 0.6 * 0.5 = 0.7.
    float start = group->alpha();
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Time::deltaTime();
        group->SetAlpha(start + (target - start) * engine::Mathf::Clamp01(elapsed / duration));
        co_yield nullptr;
    }
    // Lands exactly on the target, and is the only write when the duration is zero, since the loop
    // and its division are then skipped.
    group->SetAlpha(target);
    fadeCoroutine = {};
}

void ScreenSharePointerUIController::SetPlayerData(PlayerNetworkData* data) {
    // Without a record, the name and colours already shown stay.
    if (!data) return;
    if (auto* label = playerNameText.Get()) {
        // A nickname is the player's own text: never markup on the others' screens.
        label->SetRichText(false);
        label->SetText(data->Nickname.Get().Value());
    }
    if (colorImages.empty()) return;
    auto* system = PlayerSystem::Instance();
    ::Player::PlayerController* avatar = system ? system->GetPlayer(data->Player()) : nullptr;
    // The name is already set by now, so a missing avatar holds back only the colour. A non-null
    // avatar implies a non-null system, which makes the second test valid.
    if (!avatar || !system->ColorMap.IsAlive()) return;
    float hueShift = system->ColorMap->GetColor(avatar->ColorIndex.Get());
    float h, s, v;
    engine::Color::RGBToHSV(playerColorFilter, h, s, v);
    // The hue comes from the player and is scaled from degrees to 0..1, so 180 becomes 0.5;
    // saturation and brightness come from playerColorFilter, whose own hue is dropped.
    engine::Color tint = engine::Color::HSVToRGB(hueShift / 360.0f, s, v, true);
    for (auto& image : colorImages)
        if (image.IsAlive()) image->SetColor(tint);
}
