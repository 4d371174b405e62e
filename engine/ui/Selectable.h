#pragma once
// A control the player can select, point at and press. It tracks its state (normal,
// highlighted, pressed, selected, disabled) from pointer and selection events and
// shows it through a transition: tinting its target graphic, swapping its sprite, or
// firing an animation trigger. Moves go to the neighbour in that direction.
//
// interactable() is the own flag; IsInteractable() also asks the enclosing canvas
// groups.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/SelectableTypes.h"
#include "engine/ui/UIBehaviour.h"

#include <string>
#include <vector>

namespace engine::ui {

class Graphic;
class Image;

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENGINE_COMPONENT(Selectable)
public:
    void Reflect(FieldVisitor& v) override;
    // "Select", for designer-bound events that hand a screen's focus to this control.
    void Methods(MethodList& m) override;
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    // The enabled selectables of the world, in the order they were enabled.
    static std::vector<Selectable*> allSelectablesArray();
    static int allSelectableCount() { return static_cast<int>(allSelectablesArray().size()); }

    const Navigation& navigation() const { return navigation_; }
    void SetNavigation(const Navigation& value);
    Transition transition() const { return transition_; }
    void SetTransition(Transition value);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& value);
    const SpriteState& spriteState() const { return spriteState_; }
    void SetSpriteState(const SpriteState& value);
    const AnimationTriggers& animationTriggers() const { return animationTriggers_; }
    void SetAnimationTriggers(const AnimationTriggers& value);
    // The graphic the transition acts on; the object's own graphic unless set.
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* value);
    Image* image() const;

    bool interactable() const { return interactable_; }
    // Turning it off while selected clears the event system's selection.
    void SetInteractable(bool value);
    virtual bool IsInteractable() const;

    SelectionState currentSelectionState() const;
    bool IsHighlighted() const { return isPointerInside_ && !isPointerDown_ && !hasSelection_ && IsInteractable(); }
    bool IsPressed() const { return IsActive() && isPointerDown_ && IsInteractable(); }

    // The best neighbour in a world direction: in front of the edge point facing it,
    // scored by alignment over squared distance. Null when there is none.
    virtual Selectable* FindSelectable(Vector3 dir);
    virtual Selectable* FindSelectableOnLeft();
    virtual Selectable* FindSelectableOnRight();
    virtual Selectable* FindSelectableOnUp();
    virtual Selectable* FindSelectableOnDown();

    // Makes this the event system's selection (nothing while one is being changed).
    virtual void Select();

    void OnMove(AxisEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    // Raised with the trigger name by the Animation transition (after the trigger was set
    // on the object's animator, when it has one with that trigger).
    Event<const std::string&> animationTriggered;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnTransformParentChanged() override { OnCanvasGroupChanged(); }

    virtual void DoStateTransition(SelectionState state, bool instant);
    void TriggerAnimation(const std::string& trigger);
    void InstantClearState();
    void EvaluateAndTransitionToSelectionState();
    void OnSetProperty() { DoStateTransition(currentSelectionState(), false); }

    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;

private:
    void Navigate(AxisEventData& eventData, Selectable* selectable);
    Navigation navigation_;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    AnimationTriggers animationTriggers_;
    Ref<Graphic> targetGraphic_;
    bool interactable_ = true;
    bool groupsAllowInteraction_ = true;
};

} // namespace engine::ui
