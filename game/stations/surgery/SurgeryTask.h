#pragma once
// The surgery table: open every stitch with the scalpel, lift every piece into the dish with
// the tweezers, glue the stitches shut. Cutting a fault spot costs heart rate, and once the
// patient is open the heart rate falls by itself; at 0 the operation fails, the failure side
// effects are applied, an alert flashes and the table starts over. A finished operation is
// the task's goal. The rules run on the station's state authority (the operating player's
// peer while in use); stage, heart rate and spots are networked.
//
// A configuration without a heart rate to start from (none, or InitialBPM 0) would fail
// again after every reset and apply its side effects forever: it is refused, the table
// stays inert and logs a content error.
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskConfigs.h"
#include "game/presentation/SparklesVfxController.h"
#include "game/stations/surgery/SurgeryTools.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class Material;
class ParticleSystem;
class Renderer;
} // namespace engine::render
namespace engine::ui {
class Text;
}

class BaseTaskSideEffectSO;

namespace Orvane::Stations {

class SurgeryTaskSO : public BaseTaskSO {
    ENGINE_ASSET(SurgeryTaskSO)
public:
    std::uint8_t InitialBPM = 40;
    std::uint8_t BPMImpactOnFault = 5;
    float BPMDropPerSecond = 3;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> BPMFailureSideEffect;

    void Reflect(engine::FieldVisitor& v) override;
};

class SurgeryIncisionSpotComponent;
class SurgeryIncisionFaultComponent;
class SurgeryRemovalSpotComponent;
class SurgeryDishComponent;

class SurgeryTaskComponent : public Orvane::Interactable::Interactable {
    ENGINE_COMPONENT(SurgeryTaskComponent)
public:
    enum class Stage : std::uint8_t { Incision = 0, Extraction = 1, Closure = 2, Failure = 3, Complete = 4 };
    using Tool = SurgeryToolMouseController::Tool;

    engine::net::Networked<Stage> CurrentStage{this, "CurrentStage", Stage::Incision, &SurgeryTaskComponent::OnStageChanged};
    engine::net::Networked<std::int16_t> BPMReadout{this, "BPMReadout", 0, &SurgeryTaskComponent::RefreshReadout};
    engine::net::Networked<engine::net::TickTimer> alertTimer{this, "alertTimer"};

    std::shared_ptr<engine::render::Material> highlightMaterial;
    float alertFlashSeconds = 2;
    engine::Ref<SurgeryToolMouseController> toolController;
    engine::Ref<engine::Transform> scalpelModel, tweezersModel, glueGunModel;
    engine::Ref<engine::render::Renderer> scalpelMeshRenderer, tweezersMeshRenderer, glueGunMeshRenderer;
    std::vector<engine::Ref<engine::render::Renderer>> stitchesMeshRenderer, poppedStitchesMeshRenderer;
    engine::Ref<engine::render::Renderer> medicalTrayMeshRenderer;
    engine::Ref<SurgeryToolSlot> scalpelSlot, tweezersSlot, glueGunSlot;
    std::vector<engine::Ref<SurgerySizeHighlightAnimation>> scapelSizeAnimationControllers, tweezersSizeAnimationControllers,
        glueGunSizeAnimationControllers;
    engine::Ref<Vellora::ZRT::SparklesVfxController> scapelSparklesController, tweezersSparklesController,
        glueGunSparklesController;
    std::vector<engine::Ref<SurgeryIncisionSpotComponent>> incisionSpots;
    std::vector<engine::Ref<SurgeryIncisionFaultComponent>> faultSpots;
    std::vector<engine::Ref<SurgeryRemovalSpotComponent>> removalSpots;
    engine::Ref<SurgeryDishComponent> dish;
    engine::Ref<engine::GameObject> patientOpen;
    engine::Ref<engine::GameObject> redAlertLight;
    engine::Ref<engine::ui::Text> bpmText;

    // This peer's fractional heart rate.
    float bpmDecimal = 0;
    // Guidance, per peer.
    bool scalpelHighlighted = false, tweezersHighlighted = false, glueHighlighted = false;
    bool stitchesHighlighted = false, medicalTrayHighlighted = false, poppedStitchesHighlighted = false;
    bool firstStitchPopped = false, firstGutThrowed = false, firstStitchedStitch = false;

    // The station's configuration; none when refused.
    SurgeryTaskSO* config() const { return config_.Get(); }
    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;

    void OnDamage();
    void HardReset();
    void ReturnAllTools();
    void HighlightCurrentTool();
    void UnhighlightAllTools();
    void OnToolPicked(Tool tool);
    void OnToolDropped(Tool tool);
    void OnStitchPopped();
    void OnGluedStitch();
    void OnGutThrowed();
    // The heart rate nearest to a fractional one, ties to even, within 0..255.
    static std::int16_t RoundBPM(float bpm);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(Orvane::Interactable::PlayerInteractController* player) override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void recalculateGoal() override;
    void onReset() override;

private:
    void Fail();
    void OnStageChanged();
    void RefreshReadout();
    void ResetRemovalSpots();
    void SetToolHighlight(Tool tool, bool on);
    void SetGroupHighlight(std::vector<engine::Ref<engine::render::Renderer>>& group, bool& flag, bool on);
    void PutBack(Tool tool);
    engine::Ref<SurgeryTaskSO> config_;
    bool subscribed = false;
};

class SurgeryIncisionSpotComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(SurgeryIncisionSpotComponent)
public:
    enum class SpotState : std::uint8_t { Stitched = 0, Popped = 1, Glued = 2 };
    engine::net::Networked<SpotState> state{this, "state", SpotState::Stitched, &SurgeryIncisionSpotComponent::OnStateChanged};
    engine::Ref<SurgeryTaskComponent> surgeryTask;
    engine::EventList<> onStitched, onPopped, onGlued;

    bool IsStitched() const { return state.Get() == SpotState::Stitched; }
    bool IsPopped() const { return state.Get() != SpotState::Stitched; }
    bool IsGlued() const { return state.Get() == SpotState::Glued; }
    void setState(SpotState s);
    void Reset();

    void Spawned() override;
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnStateChanged();
};

class SurgeryIncisionFaultComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(SurgeryIncisionFaultComponent)
public:
    engine::net::Networked<bool> isDamaged{this, "isDamaged", false, &SurgeryIncisionFaultComponent::OnDamagedChanged};
    engine::Ref<SurgeryTaskComponent> taskComponent;
    engine::EventList<> onDamaged, onHealed;

    void Reset(SurgeryTaskComponent* task);
    void Spawned() override;
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnDamagedChanged();
};

class SurgeryRemovalSpotComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(SurgeryRemovalSpotComponent)
public:
    engine::net::Networked<bool> removed{this, "removed", false, &SurgeryRemovalSpotComponent::OnRemovedChanged};
    engine::EventList<> onRemoved, onPresent;
    engine::Ref<engine::Transform> ownerTransform;
    engine::Vector3 initialPosition;

    bool IsRemoved() const { return removed.Get(); }
    // None once removed.
    engine::Transform* PickUp() const;
    void MarkDisposed();
    void Reset();

    void Awake() override;
    void Spawned() override;
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnRemovedChanged();
};

class SurgeryDishComponent : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(SurgeryDishComponent)
public:
    engine::Ref<SurgeryTaskComponent> task;
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations
