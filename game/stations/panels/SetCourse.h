#pragma once
// A course-plotting console: a small map with a ship, a goal and a chain of course segments,
// each turned by one slider (turning one turns every later one with it), and obstacles sliding
// along their tracks. Submit flies the ship along the chain; touching an obstacle or leaving
// the screen crashes it and costs a life; reaching the goal solves the task; losing the last
// life applies the configuration's side effects, restores the lives and sends the player off.
// The flight is stepped on the console's state authority and drawn everywhere from its state.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/Networked.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace engine::ui {
class RectTransform;
}

class SetCourseTaskSO : public BaseTaskSO {
    ENGINE_ASSET(SetCourseTaskSO)
public:
    std::vector<engine::Ref<engine::GameObject>> Templates;
    // Lives per attempt, kept in a byte.
    std::int32_t NumLives = 3;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> NoLivesSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class InteractableButtonComponent;
class InteractableSliderComponent;

class SetCourseTemplate : public engine::Behaviour {
    ENGINE_COMPONENT(SetCourseTemplate)
public:
    enum class LoopType : std::int32_t { None = 0, Loop = 1, PingPong = 2 };
    struct Obstacle {
        engine::Ref<engine::Transform> Transform;
        // Its track; the track's length is its height.
        engine::Ref<engine::ui::RectTransform> LineTransform;
        float Radius = 0;
        float Speed = 0;
        LoopType Looping = LoopType::None;
        float Delay = 0;
        float StartPerc = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<engine::ui::RectTransform> MaskTransform;
    engine::Ref<engine::Transform> ShipTransform;
    float ShipRadius = 16;
    float ShipSpeed = 30;
    float ShipEdgeBuffer = 8;
    engine::Ref<engine::ui::RectTransform> GoalTransform;
    std::vector<engine::Ref<engine::ui::RectTransform>> LineTransforms;
    std::vector<Obstacle> Obstacles;
    engine::Ref<engine::Transform> CrashTransform;
    engine::EventList<> OnShowShip, OnCrash;

    // Where along its track an obstacle is after `simTime` seconds of flight: the fraction of
    // the track, and whether it runs from the end back towards the start.
    static std::pair<float, bool> ObstacleProgress(const Obstacle& obstacle, float trackLength, float simTime);

    void ShowShip() { OnShowShip.Invoke(); }
    void ShowCrash();
    void Reflect(engine::FieldVisitor& v) override;
};

class SetCourseTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(SetCourseTaskComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &SetCourseTaskComponent::OnActiveChangedRender};
    engine::net::Networked<std::uint16_t> TemplateIndex{this, "TemplateIndex", 0, &SetCourseTaskComponent::OnTemplateIndexChangedRender};
    engine::net::Networked<std::uint8_t> CurrentLives{this, "CurrentLives", 0, &SetCourseTaskComponent::OnCurrentLivesChangedRender};
    engine::net::Networked<bool> IsSimPlaying{this, "IsSimPlaying", false, &SetCourseTaskComponent::OnSimPlayingChangedRender};
    engine::net::Networked<float> SimTime{this, "SimTime", 0.0f};
    engine::net::Networked<std::int32_t> CurrentSimLineIndex{this, "CurrentSimLineIndex", 0};
    engine::net::Networked<float> CurrentSimLineTime{this, "CurrentSimLineTime", 0.0f};
    engine::net::Networked<float> SimCrashTime{this, "SimCrashTime", 0.0f};
    engine::net::Networked<bool> IsSimCrashed{this, "IsSimCrashed", false, &SetCourseTaskComponent::OnSimCrashedChangedRender};

    engine::Ref<engine::Transform> TemplateRoot;
    std::vector<engine::Ref<InteractableSliderComponent>> Sliders;
    engine::Ref<InteractableButtonComponent> SubmitButton;
    std::vector<engine::Ref<engine::GameObject>> Lives;
    // A gamepad player's focus among the sliders; the stick turns the selected one.
    engine::Ref<Orvane::Interactable::InteractableInputSelection> InteractableInputSelection;
    float SimTimeout = 10;
    float SimCrashDelay = 1;
    engine::EventList<> OnActive, OnInactive, OnSimPlaying, OnSimPaused, OnGoalReached, OnShipCrashed;

    std::int32_t GetValue(std::uint16_t taskId) override;
    SetCourseTaskSO* GetConfig();
    SetCourseTemplate* CurrentTemplate() const { return template_.Get(); }
    // Degrees about the forward axis: 180 at the slider's lower end, 360 at its upper end (270
    // for a slider without a guide).
    static float HeadingDegrees(float position, float guideLength);
    engine::Quaternion ShipRotationFromSliderPosition(const InteractableSliderComponent* slider) const;
    void Submit();

    void Awake() override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void ResetSliders();
    void ResetSim();
    void PlaySim();
    void SimUpdate(float deltaTime);
    void SimCrashed();
    void SimReachedGoal();
    void NoLivesGameOver();
    void RefreshVisuals();
    void RefreshSimVisuals();
    void ResetSimVisuals();
    void OnSliderChangedPositionDelta(InteractableSliderComponent* slider, float diff);
    void OnActiveChangedRender();
    void OnTemplateIndexChangedRender();
    void OnCurrentLivesChangedRender();
    void OnSimPlayingChangedRender();
    void OnSimCrashedChangedRender();
    int SegmentCount() const;

    engine::Ref<SetCourseTemplate> template_;
    engine::Vector3 shipStartPos;
};

} // namespace Orvane::Interactable
