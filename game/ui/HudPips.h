#pragma once
// The HUD pip registry: per ship room, the things that currently want a pip, and the pip
// target point of each room. Things add and remove themselves through the static entry points,
// which do nothing while no manager lives (calls are not queued). Every change only marks the
// pips for a rebuild; the pip elements that show them are drawn by the HUD.
#include "engine/core/Behaviour.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/core/IHudPipable.h"
#include "game/core/RoomSO.h"
#include "game/utilities/Singleton.h"

#include <vector>

namespace Orvane::UI {

// A pip on the HUD, placed over the point it tracks.
class HudPipUiElement : public engine::Behaviour {
    ENGINE_COMPONENT(HudPipUiElement)

public:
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

    void Initialize(engine::Transform* target, bool forceSmall);
    // Removes the pip's own object, once.
    void Uninitialize();
    bool AlreadyUninitialized() const { return alreadyUninitialized; }

    void Reflect(engine::FieldVisitor& v) override;

private:
    bool alreadyUninitialized = false;
};

class HudPipManager : public Utils::Singleton<HudPipManager> {
    ENGINE_COMPONENT(HudPipManager)

public:
    engine::Ref<HudPipUiElement> returnToSeatsPipPrefab;
    engine::Ref<Map::RoomSO> cockpitRoom;
    engine::Ref<engine::Transform> returnToSeatsPipLocation;

    struct RoomPipTarget {
        engine::Ref<Map::RoomSO> room;
        engine::Ref<engine::Transform> target;
    };
    // A thing that went away without removing itself is skipped, never called.
    using TaskPip = engine::InterfaceRef<IHudPipable>;
    struct RoomTaskPips {
        engine::Ref<Map::RoomSO> room;
        std::vector<TaskPip> pips;
    };
    // One target per room.
    std::vector<RoomPipTarget> roomPipTargets;
    // In the order rooms first got a thing; a room's list stays (maybe empty) while the manager lives.
    std::vector<RoomTaskPips> activeTaskPips;
    engine::Ref<Map::RoomSO> localPlayerLocation;
    bool shouldRefreshPips = false;
    bool isInLandingSequence = false;
    bool isInPregame = false;
    bool wasLocalPlayerSeated = false;

    bool IsPersistentSingleton() const override { return false; }

    // Ignored for a thing without a room or pip template; emergency and emergent things only
    // while the mission shows task pips. A thing is held once.
    static void AddTaskPip(IHudPipable* taskInteractable);
    // Ignored for a thing without a room; otherwise marks the pips, also when it was not held.
    static void RemoveTaskPip(IHudPipable* taskInteractable);
    // A second target for the same room is an error and the first stays.
    static void RegisterRoomPipTarget(Map::RoomSO* room, engine::Transform* pipTargetTransform);

    // The live things of a room, in the order they came.
    std::vector<IHudPipable*> TaskPipsIn(const Map::RoomSO* room) const;
    engine::Transform* RoomPipTargetOf(const Map::RoomSO* room) const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnOnDestroy() override;

private:
    RoomTaskPips& ListOf(Map::RoomSO* room);
};

} // namespace Orvane::UI

namespace Orvane::Map {

// Placed once in each room at the point its room pip tracks.
class OffscreenTaskRoomPipTarget : public engine::Behaviour {
    ENGINE_COMPONENT(OffscreenTaskRoomPipTarget)

public:
    engine::Ref<RoomSO> room;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

} // namespace Orvane::Map

namespace Orvane::UI {

// Registers the pip registry, pip and room target components. Calling it again does nothing.
void RegisterHudPipTypes();

} // namespace Orvane::UI
