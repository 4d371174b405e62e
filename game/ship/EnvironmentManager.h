#pragma once
// The map scene's room volumes, collected at start (before any hazard can fire). Callers look
// a room up once and keep the volume; an unknown room answers none and may be asked again.
#include "engine/core/Ref.h"
#include "game/core/MissionInterfaces.h"
#include "game/utilities/Singleton.h"

#include <vector>

namespace Orvane::Map {
class RoomEnvironmentProcessor;
class RoomSO;
} // namespace Orvane::Map

namespace Orvane::Interactable {

class EnvironmentManager : public Utils::Singleton<EnvironmentManager>, public Core::IMissionEnvironment {
    ENGINE_COMPONENT(EnvironmentManager)
public:
    bool IsPersistentSingleton() const override { return false; }

    const std::vector<engine::Ref<Map::RoomEnvironmentProcessor>>& Rooms() const {
        collectRooms();
        return rooms;
    }
    // The first volume of that room asset, or none.
    Map::RoomEnvironmentProcessor* RoomForRoom(const Map::RoomSO* roomSo) const;
    // Ends the environment of every volume on this peer (the mission is over).
    void EndAllEnvironmentalEffects() override;

protected:
    void Start() override { collectRooms(); }
    void OnAwake() override { Core::IMissionEnvironment::SetCurrent(this); }
    void OnOnDestroy() override { Core::IMissionEnvironment::ClearCurrent(this); }

private:
    // Once; a lookup before the manager's start collects early.
    void collectRooms() const;
    mutable bool collected = false;
    mutable std::vector<engine::Ref<Map::RoomEnvironmentProcessor>> rooms;
};

} // namespace Orvane::Interactable
