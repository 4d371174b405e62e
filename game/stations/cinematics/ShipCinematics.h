#pragma once
// The match's scripted moments, each purely local presentation: every peer plays its own copy
// from the replicated match state, so none of these is networked.
//
// A ship cinematic sequence is one frame-stepped routine that its caller runs to the end, and
// a clean-up that undoes what the routine left in the scene. The landing countdown tilts the
// camera, pushes the crew, raises gravity, brightens the engine flames and shakes the camera at
// set moments while the landing timer runs; stopping it (or its running out) puts all of that
// back at rest. Every optional part that is missing is skipped on its own.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/core/MissionInterfaces.h"

#include <memory>
#include <vector>

class CameraPenaltyController;
namespace Orvane::Presentation {
class CameraShakeFxConfig;
} // namespace Orvane::Presentation
namespace Orvane::Presentation {
class DutchAngleTrigger;
} // namespace Orvane::Presentation
namespace Orvane::Player {
class GravityManipulator;
} // namespace Orvane::Player

namespace Orvane::Player {
class DynamicForceProcessor;
} // namespace Orvane::Player

namespace engine::render {
class Material;
class PlayableDirector;
} // namespace engine::render

namespace Orvane::Stations {

// The cinematics' and the landing countdown's component types.
void RegisterCinematicsTypes();

// Binds every track whose name holds "MonkeyAnim" to the local ape's animator; false when
// there is no local ape with an animator yet (nothing is bound then).
bool BindLocalMonkeyTracks(engine::render::PlayableDirector& director);

// A cinematic authored as a timeline.
class TimelineSequence : public engine::Behaviour, public Core::IShipCinematicSequence {
    ENGINE_COMPONENT(TimelineSequence)
public:
    // The set dressing of the timeline, shown only while it plays.
    engine::Ref<engine::GameObject> timelineObjectParent;
    engine::Ref<engine::render::PlayableDirector> timelineDirector;
    engine::EventList<> onSequenceStart;

    engine::Routine PerformSequence() override;
    void Cleanup() override;
    void Reflect(engine::FieldVisitor& v) override;
};

// The loss cinematic: an explosion at the local ape, the camera shaking and the screen heating
// up over `explosionDuration`, then a diorama of the ship blowing apart, far above the map, with
// its own timeline. Cleanup (or the explosion going away) cuts it short.
class ShipExplosionSequence : public engine::Behaviour, public Core::IShipCinematicSequence {
    ENGINE_COMPONENT(ShipExplosionSequence)
public:
    // Where the diorama is spawned, out of sight of the ship.
    static constexpr engine::Vector3 kDioramaPosition{0, 3000, 0};
    static constexpr float kShakePerFrameSeconds = 0.3f;

    engine::Ref<engine::GameObject> explosionPrefab;
    engine::Ref<engine::GameObject> shipExplodeDioramaScenePrefab;
    float explosionDuration = 2.0f;
    engine::AnimationCurve cameraShakeIntensity = engine::AnimationCurve::Linear(0, 0, 5, 5);
    engine::AnimationCurve cameraHeatIntensity = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::EventList<> onSequenceStart;
    engine::EventList<> onDioramaTimelineStart;

    engine::Routine PerformSequence() override;
    void Cleanup() override;
    void Reflect(engine::FieldVisitor& v) override;

    engine::GameObject* ExplosionInstance() const { return explosionInstance.Get(); }
    engine::GameObject* DioramaInstance() const { return dioramaSceneInstance.Get(); }

private:
    engine::Ref<engine::GameObject> explosionInstance;
    engine::Ref<engine::GameObject> dioramaSceneInstance;
    engine::Ref<engine::render::PlayableDirector> dioramaSceneTimeline;
    // The penalty screens while the explosion holds them; handed back however it ends.
    engine::Ref<CameraPenaltyController> heldPenalty;
    void ReleasePenaltyScreens();
};

// Binds the local ape into a timeline that plays without a sequence (one the scene starts
// itself), as soon as the local ape exists.
class TimelineSetMonkey : public engine::Behaviour {
    ENGINE_COMPONENT(TimelineSetMonkey)
public:
    engine::Ref<engine::render::PlayableDirector> timelineDirector;
    bool IsInitialized() const { return isInitialized; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void TryInitialize();
    bool isInitialized = false;
};

} // namespace Orvane::Stations

namespace Orvane::Networking::FSM {

// A one-time camera shake, `triggerTime` seconds after the countdown starts.
struct CameraShakeInterval {
    float triggerTime = 15.0f;
    engine::Ref<Presentation::CameraShakeFxConfig> shakeConfig;
    void Reflect(engine::FieldVisitor& v);
};

class LandingCountdownSceneController : public engine::Behaviour, public Core::IMissionLandingCountdown {
    ENGINE_COMPONENT(LandingCountdownSceneController)
public:
    static constexpr const char* kFlameIntensityProperty = "_intensity";

    engine::Ref<Presentation::DutchAngleTrigger> dutchAngleTrigger;
    engine::Ref<Player::DynamicForceProcessor> dynamicForceProcessor;
    engine::Ref<Player::GravityManipulator> gravityManipulator;
    std::vector<std::shared_ptr<engine::render::Material>> flameMaterials;
    engine::Vector3 dynamicForceOffset{1, 0, 1};
    engine::AnimationCurve dutchAngleCurve = engine::AnimationCurve::Linear(0, 0, 1, 15);
    engine::AnimationCurve dynamicForceCurve = engine::AnimationCurve::Linear(0, 0, 1, 5);
    engine::AnimationCurve gravityCurve = engine::AnimationCurve::Linear(0, 1, 1, 3);
    engine::AnimationCurve flameIntensityCurve = engine::AnimationCurve::Linear(0, 0, 1, 6);
    std::vector<CameraShakeInterval> cameraShakeIntervals;
    engine::EventList<> onCountdownStart, onCountdownFinish;

    // Restarts the clock and re-arms every shake when already running.
    void StartCountdown(float duration) override;
    // Puts roll, push, gravity and flames back at rest; nothing when not running.
    void StopCountdown() override;

    bool IsCountdownActive() const { return isCountdownActive; }
    float GetNormalizedProgress() const;
    float GetRemainingTime() const;
    engine::Vector3 GetDynamicForceValue() const;
    bool ShakeTriggered(std::size_t interval) const {
        return interval < shakeTriggered.size() && shakeTriggered[interval];
    }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    float Elapsed() const;
    void SetGravity(float multiplier);

    float countdownDuration = 30.0f;
    float countdownStartTime = 0.0f;
    bool isCountdownActive = false;
    std::vector<bool> shakeTriggered;
    std::vector<float> originalIntensityValues;
};

} // namespace Orvane::Networking::FSM
