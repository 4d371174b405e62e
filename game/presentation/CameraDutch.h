#pragma once
// The dutch roll of the player's camera. The controller on the player's virtual camera eases
// its roll towards one target angle, the shortest way round; triggers set and clear it (the
// last applied trigger wins, and any trigger that applied clears it to 0). The roll shows fully
// while the camera faces world +Z, not at all facing sideways and reversed facing -Z.
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "game/utilities/Singleton.h"

namespace engine::render {
class VirtualCamera;
}

namespace Orvane::Presentation {

class CameraDutchEffectController : public Utils::Singleton<CameraDutchEffectController> {
    ENGINE_COMPONENT(CameraDutchEffectController)
public:
    // It sits on a child of the map's camera rig, which each room's map brings anew: kept
    // across loads, it would carry the old rig along and refuse the next room's.
    bool IsPersistentSingleton() const override { return false; }

    float transitionSpeed = 2.0f;
    bool enablePreview = false;
    float previewDutchAngle = 0;

    void SetDutchAngle(float angle);
    void ClearDutchAngle() { SetDutchAngle(0); }
    float CurrentDutchAngle() const { return currentDutchAngle; }
    float TargetDutchAngle() const { return targetDutchAngle; }
    // The roll shown for `angle` when the camera faces `forward` (world space).
    static float RollFor(float angle, engine::Vector3 forward);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnAwake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    engine::Ref<engine::render::VirtualCamera> virtualCamera;
    engine::Quaternion originalRotation = engine::Quaternion::identity;
    float currentDutchAngle = 0;
    float targetDutchAngle = 0;
    float lastPreviewAngle = 0;
};

class DutchAngleTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(DutchAngleTrigger)
public:
    static constexpr float kMaxDutchAngle = 45.0f;

    float dutchAngle = 15.0f;
    bool applyOnAwake = false;

    void TriggerDutchAngle();
    void TriggerClearDutchAngle();
    // Stores the angle within +-kMaxDutchAngle and applies it.
    void SetAndApplyDutchAngle(float angle);
    bool HasAppliedAngle() const { return hasAppliedAngle; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool hasAppliedAngle = false;
};

} // namespace Orvane::Presentation
