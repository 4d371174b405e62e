#pragma once
// A selectable that raises onClick when clicked with the left pointer button or
// submitted; a submit also flashes the pressed state for the fade duration.
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    ENGINE_COMPONENT(Button)
public:
    EventList<> onClick;
    void Reflect(FieldVisitor& v) override;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    // Raises onClick when active and interactable.
    void Press();
    Routine OnFinishSubmit();
};

} // namespace engine::ui
