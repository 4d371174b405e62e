#pragma once
// The HUD pip registry and its pip elements: per ship room, the things that currently want a
// pip, and the pip target point of each room. Things add and remove themselves through the
// static entry points, which do nothing while no manager lives (calls are not queued). Every
// change only marks the pips; the next frame rebuilds them once: one pip per thing in the
// local player's room, one room pip for every other room with things, and during the landing
// and in the lobby one guidance pip to the cockpit or the seats. The HUD canvas places them.
#include "engine/core/Behaviour.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Ref.h"
#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/PlayerRef.h"
#include "game/core/IHudPipable.h"
#include "game/core/RoomSO.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {
class Camera;
}
namespace engine::ui {
class Graphic;
class RectTransform;
class TextComponent;
} // namespace engine::ui

namespace Orvane::UI {

class HudPipUiElement;

// A thing whose pip stands for a player asking for help.
class IHudHelpRequestPip {
public:
    virtual ~IHudHelpRequestPip() = default;
    // Named apart from the marker's networked `Requester`, which it reads.
    virtual engine::net::PlayerRef RequestingPlayer() const = 0;
    // Shown as plain text, never as markup.
    virtual std::string PlayerName() const = 0;
    virtual float PlayerColorHueInDegrees() const = 0;
};

// A pip on the HUD, placed over the point it tracks, or pushed to the canvas border towards
// it with its arrow (the carrot) turned outwards while the point is off screen or behind the
// camera. It joins the HUD canvas by itself when it is enabled, through two named events of
// the event manager, so its creator need not know the HUD.
class HudPipUiElement : public engine::Behaviour {
    ENGINE_COMPONENT(HudPipUiElement)

public:
    static constexpr const char* RegisterEventKey = "RegisterOffscreenTrackerHudUiElement";
    static constexpr const char* UnregisterEventKey = "UnregisterOffscreenTrackerHudUiElement";

    engine::Ref<engine::ui::RectTransform> rectTransform;
    // May be absent.
    engine::Ref<engine::ui::RectTransform> carrotTransform;
    // Margin inside the screen edge within which a point already counts as off screen.
    float offscreenDetectionBuffer = 10;
    bool showWhenTrackedObjectIsOnScreen = false;
    float onScreenVerticalOffset = 0;
    float distanceScalingMinDistance = 0, distanceScalingMaxDistance = 0;
    float scaleAtMinDistance = 1, scaleAtMaxDistance = 1;
    // The tracked point; none: the pip is not placed.
    engine::Ref<engine::Transform> worldParent;
    // Always shown at scaleAtMaxDistance.
    bool alwaysSmall = false;

    engine::Quaternion InitialRotation() const { return initialRotation; }
    void SetInitialRotation(engine::Quaternion rotation) { initialRotation = rotation; }

    void Initialize(engine::Transform* target, bool forceSmall);
    // Removes the pip's own object, once; never while the application quits.
    virtual void Uninitialize();
    bool AlreadyUninitialized() const { return alreadyUninitialized; }
    void Register();
    void Unregister();
    // Places, turns and scales the pip on `canvasRectTransform` for what `cam` sees of the
    // tracked point on `screenRectTransform`; without a player position the pip is small.
    virtual void Reposition(const engine::render::Camera& cam, const engine::ui::RectTransform& screenRectTransform,
        const engine::ui::RectTransform& canvasRectTransform, std::optional<engine::Vector3> playerPosition);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool alreadyUninitialized = false;
    bool registered = false;
    engine::Quaternion initialRotation = engine::Quaternion::identity;
};

// One requesting player's name on a room pip, tinted in the player's colour.
class ExternalHudPipPlayerNameplateUiElement : public engine::Behaviour {
    ENGINE_COMPONENT(ExternalHudPipPlayerNameplateUiElement)

public:
    engine::Ref<engine::ui::TextComponent> playerNameLabel;
    engine::Ref<engine::ui::Graphic> playerNameplate;
    engine::Color playerColorFilter{1, 1, 1, 1};

    // The name is shown as plain text.
    void InitializePlayerInfo(const std::string& playerName, float playerColorHueInDegrees);
    void Reflect(engine::FieldVisitor& v) override;
};

// The pip of a room the local player is not in: which floor it lies on, what it needs, and
// the names of the players asking for help there.
class ExternalHudPipUiElement : public HudPipUiElement {
    ENGINE_COMPONENT(ExternalHudPipUiElement)

public:
    enum class RelativeRoomLocation : std::int32_t { SameFloor = 0, Upstairs = 1, Downstairs = 2 };

    engine::EventList<> onRoomIsUpstairs, onRoomIsSameFloor, onRoomIsDownstairs;
    engine::EventList<> onRepresentsOnlyNormalPips, onDoesntRepresentOnlyNormalPips;
    engine::EventList<> onRepresentsEmergency, onDoesntRepresentEmergency;
    engine::EventList<> onRepresentsEmergentTask, onDoesntRepresentEmergentTask;
    engine::Ref<engine::Transform> playerNameListRoot;
    engine::Ref<ExternalHudPipPlayerNameplateUiElement> playerNameItemPrefab;
    engine::EventList<> onRepresentsHelpRequest, onDoesntRepresentHelpRequest;

    // An emergency wins over an emergent task. An out-of-range location raises
    // ArgumentOutOfRangeException("relativeRoomLocation") after the other events ran.
    void SetPipInfo(bool representsEmergencies, bool representsEmergentTask, bool representsHelpRequests,
        RelativeRoomLocation relativeRoomLocation, const std::vector<engine::net::PlayerRef>& requestingPlayers);
    // A player without a spawned avatar here gets no name plate.
    void AddPlayerNameToPip(engine::net::PlayerRef player);

    void Reflect(engine::FieldVisitor& v) override;
};

// The pip of one player's help request, with the player's name in the player's colour.
class HelpHudPipUiElement : public HudPipUiElement {
    ENGINE_COMPONENT(HelpHudPipUiElement)

public:
    engine::Ref<engine::ui::TextComponent> playerNameLabel;
    engine::Color playerColorFilter{1, 1, 1, 1};
    std::vector<engine::Ref<engine::ui::Graphic>> playerColorElements;

    // The name is shown as plain text.
    void InitializePlayerInfo(const std::string& playerName, float playerColorHueInDegrees);
    void Reflect(engine::FieldVisitor& v) override;
};

// The tint of a player's labels: the filter's saturation and value at the player's hue.
engine::Color PlayerTint(engine::Color filter, float playerColorHueInDegrees);

class HudPipManager : public Utils::Singleton<HudPipManager> {
    ENGINE_COMPONENT(HudPipManager)

public:
    engine::Ref<ExternalHudPipUiElement> roomPipPrefab;
    engine::Ref<HudPipUiElement> returnToSeatsPipPrefab;
    engine::Ref<Map::RoomSO> cockpitRoom;
    engine::Ref<engine::Transform> returnToSeatsPipLocation;

    struct RoomPipTarget {
        engine::Ref<Map::RoomSO> room;
        engine::Ref<engine::Transform> target;
    };
    // A thing that went away without removing itself is skipped, never called.
    using TaskPip = engine::InterfaceRef<Core::IHudPipable>;
    struct RoomTaskPips {
        engine::Ref<Map::RoomSO> room;
        std::vector<TaskPip> pips;
    };
    // One target per room.
    std::vector<RoomPipTarget> roomPipTargets;
    // In the order rooms first got a thing; a room's list stays (maybe empty) while the manager lives.
    std::vector<RoomTaskPips> activeTaskPips;
    // The pips the manager made; it destroys them on every rebuild.
    std::vector<engine::Ref<HudPipUiElement>> displayedHudElements;
    engine::Ref<Map::RoomSO> localPlayerLocation;
    bool shouldRefreshPips = false;
    bool isInLandingSequence = false;
    bool isInPregame = false;
    bool wasLocalPlayerSeated = false;

    bool IsPersistentSingleton() const override { return false; }

    // Ignored for a thing without a room or pip template; emergency and emergent things only
    // while the mission shows task pips. A thing is held once.
    static void AddTaskPip(Core::IHudPipable* taskInteractable);
    // Ignored for a thing without a room; otherwise marks the pips, also when it was not held.
    static void RemoveTaskPip(Core::IHudPipable* taskInteractable);
    // A second target for the same room is an error and the first stays.
    static void RegisterRoomPipTarget(Map::RoomSO* room, engine::Transform* pipTargetTransform);

    // The live things of a room, in the order they came.
    std::vector<Core::IHudPipable*> TaskPipsIn(const Map::RoomSO* room) const;
    engine::Transform* RoomPipTargetOf(const Map::RoomSO* room) const;
    // Destroys the displayed pips and makes them anew from the rooms' lists, the local
    // player's room and the match (the landing and the lobby show one guidance pip).
    void RefreshDisplayedPips();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
    void OnOnDestroy() override;

private:
    HudPipUiElement* CreatePip(HudPipUiElement* pipTemplate, engine::Transform* target, bool forceSmall);
    void ClearDisplayedPips();
    RoomTaskPips& ListOf(Map::RoomSO* room);
};

} // namespace Orvane::UI

namespace Orvane::UI {

// Placed once in each room at the point its room pip tracks.
class OffscreenTaskRoomPipTarget : public engine::Behaviour {
    ENGINE_COMPONENT(OffscreenTaskRoomPipTarget)

public:
    engine::Ref<Map::RoomSO> room;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

} // namespace Orvane::UI

namespace Orvane::UI {

// Registers the pip registry, pip and room target components. Calling it again does nothing.
void RegisterHudPipTypes();

} // namespace Orvane::UI
