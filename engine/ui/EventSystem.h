#pragma once
// Routes input to the UI: keeps the selected object, runs the current input module
// each frame, and raycasts pointers. The first enabled event system of a world is
// its current one; only it processes input.
#include "engine/core/Ref.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>
#include <vector>

namespace engine::ui {

class BaseInputModule;

class EventSystem : public UIBehaviour {
    ENGINE_COMPONENT(EventSystem)
public:
    void Reflect(FieldVisitor& v) override;
    EventSystem();
    ~EventSystem() override;

    static EventSystem* current();
    // Makes `eventSystem` the current one (it must be enabled to stay so).
    static void SetCurrent(EventSystem* eventSystem);

    bool sendNavigationEvents = true;
    // Pixels a pointer must move before a press becomes a drag.
    int pixelDragThreshold = 10;

    // The object the input module selects when it starts and nothing is selected.
    GameObject* firstSelectedGameObject() const { return firstSelected_.Get(); }
    void SetFirstSelectedGameObject(GameObject* go) { firstSelected_ = go; }
    GameObject* currentSelectedGameObject() const { return currentSelected_.Get(); }
    BaseInputModule* currentInputModule() const;
    // True while a selection change is delivering its deselect and select events.
    bool alreadySelecting() const { return selecting_; }
    bool isFocused() const;

    // Sends deselect to the old selection and select to the new one. Selecting during
    // such a change is refused with an error.
    void SetSelectedGameObject(GameObject* selected, BaseEventData* pointer = nullptr);
    // Every hit under the pointer's position, front to back.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
    // Whether the pointer (-1 for the mouse) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Re-reads the input modules on this object; a current module that is no longer
    // active is deactivated.
    void UpdateModules();
    // Event data for events that have no pointer (selection, submit); reset on each call.
    BaseEventData& GetBaseEventData();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ChangeEventModule(BaseInputModule* module);
    Ref<GameObject> firstSelected_;
    Ref<GameObject> currentSelected_;
    Ref<BaseInputModule> currentInputModule_;
    std::vector<Ref<BaseInputModule>> modules_;
    bool selecting_ = false;
    std::unique_ptr<BaseEventData> baseEventData_;
};

} // namespace engine::ui
