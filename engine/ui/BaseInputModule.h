#pragma once
// Base of the input modules: the event system's current module turns input into UI
// events once per frame. Holds the helpers every module shares.
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIInputSource.h"

#include <memory>
#include <vector>

namespace engine::ui {

class EventSystem;

class BaseInputModule : public UIBehaviour {
public:
    BaseInputModule();
    ~BaseInputModule() override;

    virtual void Process() = 0;
    virtual bool IsModuleSupported() const { return true; }
    virtual bool ShouldActivateModule() const { return IsActive(); }
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    // Every frame for each active module, before the current one processes.
    virtual void UpdateModule() {}
    virtual bool IsPointerOverGameObject(int /*pointerId*/) const { return false; }
    // Text typed this frame, for the selected text field.
    virtual const std::vector<UITextEvent>& textEvents() const;

    EventSystem* eventSystem() const;

    // Left or right when |x| beats |y|, else up or down; None inside the dead zone.
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
    // The first valid hit.
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    // The nearest object that is `a` or one of its parents and also `b` or one of its parents.
    static GameObject* FindCommonRoot(GameObject* a, GameObject* b);

protected:
    void OnEnable() override;
    void OnDisable() override;

    BaseEventData& GetBaseEventData();
    AxisEventData& GetAxisEventData(float x, float y, float moveDeadZone);
    // Sends exit to the objects the pointer left and enter to the ones it entered,
    // up to the object both share.
    void HandlePointerExitAndEnter(PointerEventData& currentPointerData, GameObject* newEnterTarget);

    std::vector<RaycastResult> raycastResultCache_;

private:
    std::unique_ptr<AxisEventData> axisEventData_;
};

} // namespace engine::ui
