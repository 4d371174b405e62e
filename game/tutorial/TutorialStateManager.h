#pragma once
// The scripted tutorial mission: one scene component drives it through a fixed chain of
// states. Each state plays its cinematic, shows pips on what the player must use, deals the
// player its task on a station of the ship, waits for the player to sit, pick up an item or
// finish the task, and moves the dummy crewmates through a staged mishap. The last state
// leaves the game for the menu. The tutorial is a private game the local player hosts alone,
// so this peer holds the scheduler's authority.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/utilities/CoroutineStateMachine.h"

#include <cstdint>
#include <functional>
#include <vector>

class BaseTaskSO;
namespace Orvane::Core {
class IShipCinematicSequence;
} // namespace Orvane::Core
namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon
namespace Orvane::Pickupable {
class Pickupable;
} // namespace Orvane::Pickupable
namespace Orvane::Interactable {
class ReflexHammerComponent;
} // namespace Orvane::Interactable
namespace Orvane::Interactable {
class Interactable;
class ReadyChair;
class PatternMatchingTaskComponent;
} // namespace Orvane::Interactable
namespace Orvane::Stations {
class ThrustersTaskComponent;
} // namespace Orvane::Stations

namespace Orvane::Tutorial {

class PlayerPuppetController;
class PuppetWaypointController;

enum class TutorialState : std::int32_t {
    Init = 0,
    FadeIn = 1,
    DrVegaIntro = 2,
    StrapInPrompt = 3,
    LaunchSequence = 4,
    ThrottleTask = 5,
    PlanFlight = 6,
    ReflexHammer = 7,
    ReflexBonk2 = 8,
    ReflexWiggles = 9,
    WigglesExplodes = 10,
    MedSpray = 11,
    SprayWiggles = 12,
    Welder = 13,
    PatchHull = 14,
    SeatForLanding = 15,
    Landing = 16,
    Complete = 17,
};

class TutorialStateManager : public Utilities::CoroutineStateMachine<TutorialState> {
    ENGINE_COMPONENT(TutorialStateManager)
public:
    using State = TutorialState;
    using Interactable = Orvane::Interactable::Interactable;
    using Pickupable = Orvane::Pickupable::Pickupable;

    // The live manager of this world, or none.
    static TutorialStateManager* Instance();

    // ---- screens
    engine::Ref<UICommon::ViewUIReferenceAsset> gameScreen;
    engine::Ref<UICommon::ViewUIReferenceAsset> completeScreen;
    // ---- cinematic sequences (each a behaviour implementing IShipCinematicSequence)
    engine::Ref<engine::Behaviour> fadeInSequence, drVegaIntroSequence, strapInPromptSequence, launchSequenceSequence,
        throttleTaskSequence, planFlightSequence, reflexHammerSequence, reflexHammerBonk2Sequence,
        wigglesExplodesSequence, medSpraySequence, postMedSpraySequence, welderSequence, patchHullSequence,
        seatForLandingSequence, landingSequence, completeSequence;
    // ---- tasks
    engine::Ref<BaseTaskSO> throttleTaskConfig, planFlightTaskConfig, reflexBonkTaskConfig, patchHullTaskConfig;
    // ---- items
    engine::Ref<Orvane::Interactable::ReflexHammerComponent> reflexHammerPickup;
    engine::Ref<Pickupable> medSprayPickup;
    engine::Ref<Pickupable> welderPickupable;
    // ---- stations
    engine::Ref<Orvane::Interactable::ReadyChair> readyChairInteractable;
    engine::Ref<Stations::ThrustersTaskComponent> thrusterInteractable;
    engine::Ref<Orvane::Interactable::PatternMatchingTaskComponent> planFlightInteractable;
    engine::Ref<Interactable> checkReflexesInteractable;
    engine::Ref<Interactable> patchHullInteractable;
    // ---- puppets
    std::vector<engine::Ref<PlayerPuppetController>> dummyPlayerPuppets;
    std::vector<engine::Ref<engine::Transform>> dummyReflexCheckPositions;
    std::vector<engine::Ref<engine::Transform>> offscreenPositions;
    engine::Ref<PuppetWaypointController> wigglesWaypointController;
    engine::Ref<PuppetWaypointController> wigglesExplodesWaypointController;
    // ---- timings (seconds)
    float CreateThrustersTaskDelay = 5.683f;
    float CreatePlanFlightTaskDelay = 2.733f;
    float WigglesRunDelay = 8.3f;
    float WigglesDownDelay = 2;
    float WigglesPostMedSprayDelay = 0.6f;
    // ---- debug (honoured only in a debug run)
    bool enableDebugJumpToState = false;
    State debugJumpToState = State::FadeIn;

    // Leaves the current state for the next (a debug control; only in a debug run).
    void SkipToNextState();
    static State GetNextState(State current);
    // Ends the interaction with the ready chair (for designer-bound events).
    void leaveReadyChair();

    std::uint16_t ActiveTaskId() const { return activeTaskId; }
    Core::IShipCinematicSequence* CurrentlyRunningSequence() const;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    // The steps' helpers.
    static void setInputEnabled(bool enabled);
    static std::uint16_t createTaskForPlayer(BaseTaskSO* config, Interactable* station);
    static std::uint16_t createEmergency(BaseTaskSO* config, Interactable* station);
    static engine::Routine waitForPickupableHeld(engine::Ref<Pickupable> item);
    static engine::Routine waitForTaskComplete(engine::Ref<Interactable> station, std::uint16_t taskId);

protected:
    void Awake() override;
    void Start() override;
    void Update() override { CoroutineStateMachine::Update(); }
    void OnDestroy() override;
    void DeclareStateMethods() override;

private:
    engine::Routine OnInit();
    engine::Routine OnFadeIn();
    engine::Routine OnDrVegaIntro();
    engine::Routine OnStrapInPrompt();
    engine::Routine OnLaunchSequence();
    engine::Routine OnThrottleTask();
    engine::Routine OnPlanFlight();
    engine::Routine OnReflexHammer();
    engine::Routine OnReflexBonk2();
    engine::Routine OnReflexWiggles();
    engine::Routine OnWigglesExplodes();
    engine::Routine OnMedSpray();
    engine::Routine OnSprayWiggles();
    engine::Routine OnWelder();
    engine::Routine OnPatchHull();
    engine::Routine OnSeatForLanding();
    engine::Routine OnLanding();
    engine::Routine OnComplete();

    engine::Routine PerformSequenceWithTracking(engine::Ref<engine::Behaviour> sequence);
    static engine::Routine PerformPlain(engine::Ref<engine::Behaviour> sequence);
    engine::Routine waitForStrapIn();
    // Waits until the step's delayed creation has stored its task's id.
    engine::Routine waitForActiveTask();
    void Delayed(std::function<void()> action, float delay);
    PlayerPuppetController* Puppet(size_t index) const;
    bool AnyPuppetDowned() const;
    void ShowChairPrompt(bool show);
    bool DebugControlsAllowed() const;

    engine::Ref<engine::Behaviour> currentlyRunningSequence;
    std::uint16_t activeTaskId = 0;
};

// The tutorial-complete view's exit control.
class TutorialCompleteUIController : public engine::Behaviour {
    ENGINE_COMPONENT(TutorialCompleteUIController)
public:
    void OnExitGameRequested();
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

} // namespace Orvane::Tutorial
