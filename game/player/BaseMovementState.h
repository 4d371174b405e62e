#pragma once
// The base of the avatar's movement states: plain objects owned by the player controller, which
// enters and leaves them and forwards each tick and rendered frame to the current one.
#include "engine/core/Reflect.h"

#include <cstdint>

namespace Player {
class PlayerController;
}

namespace Orvane::Player {

enum class MovementStateEnum : std::int32_t {
    GROUNDED_MOVEMENT = 0,
    GROUNDED_JUMP = 1,
    CLIMBING = 2,
    OVERHEAD_CLIMBING = 3,
    CLIMBING_JUMP = 4,
    OVERHEAD_CLIMBING_JUMP = 5,
    OVERHEAD_DROP = 6,
    HOP_TO_CLIMB = 7,
    MANTLE = 8,
    CRAWL_CLIMB = 9,
    OVERHEAD_BACKFLIP = 10,
    CRAWL_FRONTFLIP = 11,
    WALL_SLIDE = 12,
    WALL_JUMP = 13,
    BACKFLIP_TO_JUMP = 14,
    FRONTFLIP_TO_JUMP = 15,
};

class BaseMovementState {
public:
    virtual ~BaseMovementState() = default;

    float CameraDistanceMultiplier = 1.0f;
    float CameraYOffset = 0.0f;
    float StateTime = 0.0f;
    ::Player::PlayerController* PC = nullptr;
    MovementStateEnum StateIndex = MovementStateEnum::GROUNDED_MOVEMENT;

    virtual void OnSpawned() {}
    virtual void OnDespawned() {}
    virtual void OnEnter() {}
    virtual void OnFixedUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnRenderUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnExit() {}

    void EnterState() {
        StateTime = 0;
        OnEnter();
    }
    void FixedUpdateState(float deltaTime) {
        StateTime += deltaTime;
        OnFixedUpdate(deltaTime);
    }

    virtual void Reflect(engine::FieldVisitor& v);
};

} // namespace Orvane::Player
