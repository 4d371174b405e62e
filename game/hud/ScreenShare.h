#pragma once
// Screens that one player operates for the whole crew. The overlay on such a screen tells its
// designer-bound logic whether the local player leads (the master client) or watches, writes
// a header naming the leader, and spawns this client's networked pointer. Each pointer
// follows its owner's cursor, finger or virtual cursor in the overlay's space, shows the
// owner's nickname (as plain text) and colour, plays a click animation on each new click,
// fades in when it moves and out after a while without movement. The leader does not see its
// own pointer; everybody else sees every pointer, their own included.
//
// A pointer's values are written only by the client that spawned it (its state authority).
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkSpawnOp.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "framework/localization/LocalizedString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PlayerNetworkData;
namespace engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class TextComponent;
} // namespace engine::ui
namespace engine::render {
class Animation;
}

class ScreenSharePointerUIController;

class ScreenShareOverlayUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenShareOverlayUIController)
public:
    std::uint8_t OverlayId = 0;
    KestrumGames::Localization::LocalizedString HeaderLocalizationKey;
    engine::Ref<engine::ui::TextComponent> HeaderText;
    // The content path of the pointer's networked template.
    std::string pointerPrefab;
    engine::Ref<engine::ui::RectTransform> RootContainer;
    engine::EventList<> isForLeader;
    engine::EventList<> isForCrew;
    bool wasLocalPlayerHost = false;
    void Reflect(engine::FieldVisitor& v) override;

    // The first active overlay of the loaded scenes with this id, or null.
    static ScreenShareOverlayUIController* GetOverlayById(std::uint8_t parentOverlayId);
    // Whether the local player is the master client now.
    static bool IsLocalPlayerHost();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void updateCrewState();
    std::optional<engine::net::NetworkSpawnOp> pendingSpawn;
};

class ScreenSharePointerNetworkObject : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(ScreenSharePointerNetworkObject)
public:
    engine::net::Networked<engine::Vector2> CursorPosition{this, "CursorPosition"};
    engine::net::Networked<std::uint8_t> ClickCount{this, "ClickCount", 0,
                                                   &ScreenSharePointerNetworkObject::onClickCountUpdated};
    engine::net::Networked<engine::net::PlayerRef> PlayerRef{this, "PlayerRef", {},
                                                             &ScreenSharePointerNetworkObject::updatePlayerData};
    engine::net::Networked<std::uint8_t> ParentOverlayId{this, "ParentOverlayId", 0,
                                                        &ScreenSharePointerNetworkObject::updateParent};

    // State authority only; elsewhere nothing.
    void SetParentOverlayId(std::uint8_t overlayId);
    engine::ui::RectTransform* RootContainer() const { return rootContainer.Get(); }
    // The owner's cursor over the screen, 0..1 on both axes, by the last input's device kind.
    static engine::Vector2 NormalizedCursorPosition();

    void Spawned() override;
    void FixedUpdateNetwork() override;

private:
    void updateParent();
    void updatePlayerData();
    void onClickCountUpdated();
    ScreenSharePointerUIController* ui();
    engine::Vector2 anchoredCursorPosition() const;

    engine::Ref<ScreenSharePointerUIController> uiController;
    bool uiLookedUp = false;
    engine::Ref<engine::ui::RectTransform> rootContainer;
    bool lastIsClicked = false;
};

class ScreenSharePointerUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenSharePointerUIController)
public:
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::TextComponent> playerNameText;
    std::vector<engine::Ref<engine::ui::Image>> colorImages;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::render::Animation> pointClickAnimation;
    engine::Ref<ScreenSharePointerNetworkObject> networkObject;
    float fadeInDuration = 0.25f;
    float idleTimeBeforeFadeOut = 3.0f;
    float fadeOutDuration = 0.5f;
    engine::Color playerColorFilter{1, 1, 1, 1};
    void Reflect(engine::FieldVisitor& v) override;

    void SetPlayerData(PlayerNetworkData* playerData);
    void TriggerClickAnimation();

    bool IsVisible() const { return isVisible; }
    float IdleTimer() const { return idleTimer; }

protected:
    void Awake() override;
    void Update() override;

private:
    void fadeIn();
    void fadeOut();
    bool hiddenFromLeader() const;
    engine::Routine fadeTo(float target, float duration);

    engine::Vector2 lastPosition;
    float idleTimer = 0;
    bool isVisible = false;
    engine::Coroutine fadeCoroutine;
};
