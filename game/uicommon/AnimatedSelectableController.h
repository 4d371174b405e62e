#pragma once
// The base of every animated widget. It sits beside one of the engine's selectables and
// turns pointer, selection and submit events into three independent pairs of states
// (Pressed/Released, Highlighted/UnHighlighted, Selected/Deselected). Entering a state
// plays its preset on the own rect transform, switches its object lists (objects shared
// by the highlight and selection pairs stay up while either state holds), then raises
// its event and its Override event.
//
// Each event handler only calls the state hook of the same name, so a subclass that
// overrides a hook changes the event path and direct calls alike. Enabling shows the
// control (once a tween manager exists) and puts it into Selected when it is the event
// system's first-selected object, else into Deselected, UnHighlighted and Released.
// Disabling drops the highlight and selection objects, finishes the show and hide
// sequences and marks the control not shown.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "framework/tweens/Sequence.h"
#include "framework/ui/UIAnimationAsset.h"

#include <memory>
#include <vector>

namespace KestrumGames::UI::Common {

class AnimatedSelectableController : public engine::Behaviour,
                                     public engine::ui::IPointerDownHandler,
                                     public engine::ui::IPointerUpHandler,
                                     public engine::ui::IPointerEnterHandler,
                                     public engine::ui::IPointerExitHandler,
                                     public engine::ui::ISelectHandler,
                                     public engine::ui::IDeselectHandler,
                                     public engine::ui::ISubmitHandler {
    ENGINE_COMPONENT(AnimatedSelectableController)
public:
    using ObjectList = std::vector<engine::Ref<engine::GameObject>>;
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<UIAnimationAsset> ShowAnimation;
    engine::Ref<UIAnimationAsset> HideAnimation;
    bool isAutoFocusable = true;

    engine::Ref<UIAnimationAsset> PressedAnimation;
    ObjectList ObjectsWhilePressed, ObjectsWhilePressedOverride;
    engine::EventList<> OnPressed, OnPressedOverride;
    engine::Ref<UIAnimationAsset> ReleasedAnimation;
    ObjectList ObjectsWhileReleased, ObjectsWhileReleasedOverride;
    engine::EventList<> OnReleased, OnReleasedOverride;
    engine::Ref<UIAnimationAsset> HighlightedAnimation;
    ObjectList ObjectsWhileHighlighted, ObjectsWhileHighlightedOverride;
    engine::EventList<> OnHighlighted, OnHighlightedOverride;
    engine::Ref<UIAnimationAsset> UnHighlightedAnimation;
    ObjectList ObjectsWhileUnHighlighted, ObjectsWhileUnHighlightedOverride;
    engine::EventList<> OnUnHighlighted, OnUnHighlightedOverride;
    engine::Ref<UIAnimationAsset> SelectedAnimation;
    ObjectList ObjectsWhileSelected, ObjectsWhileSelectedOverride;
    engine::EventList<> OnSelected, OnSelectedOverride;
    engine::Ref<UIAnimationAsset> DeselectedAnimation;
    ObjectList ObjectsWhileDeselected, ObjectsWhileDeselectedOverride;
    engine::EventList<> OnDeselected, OnDeselectedOverride;

    engine::Event<engine::ui::BaseEventData&> OnSubmitRaised;

    bool IsSelected = false;
    bool IsHighlighted = false;
    bool IsShown = false;
    bool IsShowing = false;
    bool IsHiding = false;

    engine::Ref<engine::ui::Selectable> selectable;
    engine::Coroutine showCoroutine, hideCoroutine;
    std::shared_ptr<Tweens::Sequence> showSequence, hideSequence;

    // The selectable's own interactable test (its flag and its canvas groups).
    bool IsInteractable() const;

    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;
    void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
    void OnPointerExit(engine::ui::PointerEventData& eventData) override;
    void OnSelect(engine::ui::BaseEventData& eventData) override;
    void OnDeselect(engine::ui::BaseEventData& eventData) override;
    void OnSubmit(engine::ui::BaseEventData& eventData) override;

    // The selectable's flag, then this component enabled or disabled.
    virtual void SetInteractable(bool shouldBeInteractable);

    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnSelect();
    virtual void OnDeselect();

    // Enters Selected at once, then asks the selectable to take the event system's
    // selection (which delivers a select event here again when the selection changes).
    void Select();
    void Show();
    void Hide();

protected:
    void Start() override {}
    void OnEnable() override;
    void OnDisable() override;
    engine::ui::Selectable* FindSelectable();

private:
    engine::Routine ShowRoutine();
    engine::Routine HideRoutine();
    void PlayState(const engine::Ref<UIAnimationAsset>& animation);
};

} // namespace KestrumGames::UI::Common
