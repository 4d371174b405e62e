#pragma once
// The surgery table's tools, local to the peer of the player who operates: the tool in hand
// follows the cursor over the table (hovering while the cursor is up, touching the table
// while it is held, and only after a first release since the pick), the tray's slots pick and
// put back tools, the tweezers carry a piece to the dish, and highlighted objects pulse.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"
#include "game/utilities/Interpolation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Transform;
} // namespace engine
namespace engine::physics {
class Collider;
} // namespace engine::physics

namespace Orvane::Interactable {
class ITaskInput;
}

namespace Orvane::Stations {

class SurgeryTaskComponent;
class SurgeryRemovalSpotComponent;
class SurgeryDishComponent;

class SurgeryToolMouseController : public engine::Behaviour {
    ENGINE_COMPONENT(SurgeryToolMouseController)
public:
    enum class Tool : std::int32_t { None = 0, Scalpel = 1, Tweezers = 2, GlueGun = 3 };

    engine::Event<Tool> ToolPicked, ToolDropped;
    Tool CurrentTool = Tool::None;

    engine::Ref<engine::Transform> cursorAttach;
    float cursorBeingHeldOffset = 0.15f;
    // Euler angles in degrees, applied z, x, y.
    engine::Vector3 toolHeldRotaiton{0, 0, 90};
    engine::Vector3 toolInUseRotaiton{60, 0, 90};

    float tableY = 0;
    engine::Plane tablePlane;
    engine::Ref<engine::Transform> heldObject;
    engine::Ref<SurgeryRemovalSpotComponent> heldSpot;
    bool recentlyPickedUp = false;

    bool HasHeldObject() const { return heldObject.IsAlive(); }
    bool IsRecentlyPickedUp() const { return recentlyPickedUp; }

    void PickTool(Tool t, engine::Transform* toolModel);
    void PutBack(Tool t, engine::Transform* toolModel, engine::Transform* slot);
    void AttemptRemoval(SurgeryRemovalSpotComponent* spot);
    void AttemptDrop(SurgeryDishComponent* dish);
    // One frame of the tool following the cursor.
    void MoveTool();

    void SetTaskInput(Orvane::Interactable::ITaskInput* source) { input_ = source; }
    Orvane::Interactable::ITaskInput& TaskInput() const;

    void Awake() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    Orvane::Interactable::ITaskInput* input_ = nullptr;
};

// A slot of the tray: a click on its collider takes its tool or puts it back.
class SurgeryToolSlot : public engine::Behaviour {
    ENGINE_COMPONENT(SurgeryToolSlot)
public:
    engine::Ref<SurgeryToolMouseController> ToolController;
    engine::Ref<SurgeryTaskComponent> taskComponent;
    SurgeryToolMouseController::Tool toolKind = SurgeryToolMouseController::Tool::None;
    engine::Ref<engine::Transform> toolModel;
    engine::Ref<engine::physics::Collider> col;

    // One input update: a fresh click whose ray meets the slot's collider.
    void OnInputUpdate();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    bool registered = false;
};

// The pulse of a highlighted object: grow, back, shrink, back, each a quarter of the loop.
class SurgerySizeHighlightAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(SurgerySizeHighlightAnimation)
public:
    float shrinkTarget = 0.95f;
    float growTarget = 1.05f;
    float loopTime = 1.25f;
    Vellora::ZRT::Ease growInterpolation = Vellora::ZRT::Ease::Linear;
    float stopTime = 0.35f;
    Vellora::ZRT::Ease stopInterpolation = Vellora::ZRT::Ease::OutQuad;
    engine::Vector3 originalLocalSize{1, 1, 1};

    bool IsPulsing() const { return pulse_.has_value(); }
    bool IsStopping() const { return stop_.has_value(); }

    void StartGrowAnimation();
    void StopGrowAnimation();
    // Starts a pulse of `loops` loops (at least one) on this object's transform.
    void RectSinusoidalResize(engine::Transform* target, float shrink, float grow, std::int32_t loops, float resizeTime,
                              Vellora::ZRT::Ease interpolation, std::function<void()> endAction = {});

    void Start() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    struct Rescale {
        engine::Vector3 start, target;
        float time = 0;
        float progress = 0;
        Vellora::ZRT::Ease curve = Vellora::ZRT::Ease::Linear;
    };
    struct Pulse {
        engine::Ref<engine::Transform> target;
        engine::Vector3 base, growScale, shrinkScale;
        std::int64_t loopsLeft = 0;
        int leg = 0;
        float legTime = 0;
        Vellora::ZRT::Ease curve = Vellora::ZRT::Ease::Linear;
        std::optional<Rescale> current;
        std::function<void()> endAction;
    };
    static Rescale Begin(engine::Transform* t, engine::Vector3 target, float time, Vellora::ZRT::Ease curve);
    // One frame of a rescale; false once it has ended.
    static bool Step(engine::Transform* t, Rescale& r, float dt);
    void StepPulse(float dt);
    std::optional<Pulse> pulse_;
    std::optional<Rescale> stop_;
};

} // namespace Orvane::Stations
