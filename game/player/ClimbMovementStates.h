#pragma once
// Climbing walls and ceilings, the hop onto a wall, crawling on top of beams, mantling onto
// ledges and the flips between the top and the underside of a bar (quadratic Bezier arcs).
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/assets/LayerMask.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/RaycastHit.h"
#include "game/player/ClimbingMask.h"
#include "game/player/GroundMovementStates.h"

namespace Orvane::Player {
class PlayerSensor;
} // namespace Orvane::Player

namespace Orvane::Player {

// The climbable probe shared by the climbs and the crawl: the sensor triggers on an object
// whose ClimbingMask shares a flag with `mask`.
bool ProbeClimbable(PlayerSensor* sensor, ClimbingType mask, engine::physics::RaycastHit& hit);

// The fields and probe shared by the wall climb and the overhead climb.
class BaseClimbState : public BaseMovementState {
public:
    engine::LayerMask ClimbableLayerMask = ~0;
    float climbingSpeed = 18.0f;
    float climbingAcceleration = 50.0f;
    engine::Ref<PlayerSensor> climbingSensor;
    ClimbingType climbingMask = ClimbingType::Vertical;
    float oldAirAcceleration = 0;
    engine::physics::RaycastHit lastHitInfo;

    float ClimbingSpeed() const { return climbingSpeed; }
    // On success PC.LastWallNormal takes the hit normal.
    bool CheckForClimb();
    void OnExit() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Gravity off, then `envGravity`; air acceleration and speed swapped; motion zeroed.
    void EnterClimb(engine::Vector3 envGravity, float speed);
    // Motion zeroed, grounded cleared, and the snap onto the probed surface.
    void HoldToSurface();
};

class ClimbingState : public BaseClimbState {
public:
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
};

class OverheadClimbingState : public BaseClimbState {
public:
    OverheadClimbingState() { climbingMask = ClimbingType::Horizontal; }
    float MinStateTimeBeforeFlip = 0.1f;
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void Reflect(engine::FieldVisitor& v) override;
};

class HopToClimbState : public BaseJumpState {
public:
    float minHoppingTime = 0.5f;
    bool IsHopping() const { return stateTime < minHoppingTime; }
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void FaceWall();
};

class CrawlClimbState : public BaseMovementState {
public:
    engine::Ref<PlayerSensor> climbingSensor;
    ClimbingType climbingMask = ClimbingType::Horizontal;
    float climbingSpeed = 18.0f;
    float MinStateTimeBeforeFlip = 0.1f;

    float ClimbingSpeed() const { return climbingSpeed; }
    bool ShouldCrawlClimb();
    bool IsGrounded() const;
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void OnExit() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class MantleState : public BaseMovementState {
public:
    engine::Ref<PlayerSensor> WallDetectionSensor;
    engine::Ref<PlayerSensor> WallHeightSensor;
    float mantleHeight = 0.8f;
    float mantleDuration = 0.3f;
    engine::Vector3 mantleStartPos, mantleEndPos;
    float mantleTimer = 0;
    engine::physics::RaycastHit lastHitInfo;

    bool ShouldMantle();
    bool IsMantling() const { return mantleTimer < mantleDuration; }
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void OnRenderUpdate(float deltaTime) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void Place(bool smooth);
};

// What the two flips share: the arc, its tests and its transform. The authored names differ
// per flip (see each Reflect): flight and hold durations, end offset and arc height.
class BaseFlipState : public BaseMovementState {
public:
    engine::Ref<PlayerSensor> detectionSensor;
    float flightDuration = 0.5f;
    float holdDuration = 0.5f;
    float endOffset = 0.5f;
    float arcHeight = 1.0f;
    float percentBeforeRotate = 0.8f;
    float flightTimer = 0;
    float additionalTimer = 0;
    engine::Vector3 startPos, endPos, apexPos;
    engine::Quaternion startRot, endRot;
    engine::Vector3 hitPoint;

    static engine::Vector3 Bezier(engine::Vector3 a, engine::Vector3 control, engine::Vector3 b, float t);
    bool IsFlipping() const { return additionalTimer < holdDuration + flightDuration; }
    void OnEnter() override;
    void OnFixedUpdate(float deltaTime) override;
    void OnRenderUpdate(float deltaTime) override;
    void OnExit() override;

protected:
    bool ShouldFlip();
    virtual void BuildArc() = 0;
    virtual bool ReapplyAtEnd() const = 0;
    void Apply(float t, bool smooth);
};

class OverheadBackflipState : public BaseFlipState {
public:
    bool ShouldBackflip() { return ShouldFlip(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void BuildArc() override;
    bool ReapplyAtEnd() const override { return false; }
};

class CrawlFrontflipState : public BaseFlipState {
public:
    bool ShouldFrontflip() { return ShouldFlip(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void BuildArc() override;
    bool ReapplyAtEnd() const override { return true; }
};

} // namespace Orvane::Player
