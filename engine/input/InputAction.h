#pragma once
// An action: a named input the game reads ("Player/Jump") whatever device drives it.
// Button actions start on any actuation, perform at the press point and cancel on release;
// Value actions start and perform on actuation, perform on each change and cancel when the
// value returns to zero, following the most actuated control; PassThrough actions perform
// on every change of any bound control.
#include "engine/core/Event.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputActionMap;
class InputBindingComposite;
class InputControl;
class InputDevice;
class InputProcessor;
class InputSystem;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction {
public:
    // What callbacks receive: a copy, safe to keep after the callback returns.
    class CallbackContext {
    public:
        InputAction* action() const { return action_; }
        InputControl* control() const { return control_; }
        InputActionPhase phase() const { return phase_; }
        bool started() const { return phase_ == InputActionPhase::Started; }
        bool performed() const { return phase_ == InputActionPhase::Performed; }
        bool canceled() const { return phase_ == InputActionPhase::Canceled; }
        // Input time of the event that caused the callback, and of the start of the interaction.
        double time() const { return time_; }
        double startTime() const { return startTime_; }
        double duration() const { return time_ - startTime_; }
        InputValueType valueType() const { return value_.type; }
        const InputValue& ReadValueAsInputValue() const { return value_; }
        // InvalidOperationException when the value is of another type; the type's default
        // when there is no value.
        template <class T>
        T ReadValue() const;
        // The firing control is pressed (actuated to its press point).
        bool ReadValueAsButton() const;

    private:
        friend class InputAction;
        InputAction* action_ = nullptr;
        InputControl* control_ = nullptr;
        InputActionPhase phase_ = InputActionPhase::Disabled;
        double time_ = 0;
        double startTime_ = 0;
        InputValue value_;
        float magnitude_ = 0;
        float pressPoint_ = 0.5f;
    };

    InputAction(std::string name, InputActionType type, std::string id = {});
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& processors() const { return processors_; }
    const std::string& interactions() const { return interactions_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap* actionMap() const { return map_; }
    // "Map/Action".
    std::string ToString() const;

    void SetExpectedControlType(std::string value) { expectedControlType_ = std::move(value); }
    // FormatException when the text does not parse; nothing changes then.
    void SetProcessors(std::string value);
    void SetInitialStateCheck(bool value) { initialStateCheck_ = value; }

    // ---- bindings (indices count this action's bindings only, in map order)
    int bindingCount() const { return int(bindingIndices_.size()); }
    // ArgumentOutOfRangeException for an index outside 0..bindingCount()-1.
    const InputBinding& binding(int index) const;
    std::vector<InputBinding> bindings() const;
    // The first binding in `group` whose authored path is `path` (case-insensitive), or -1.
    int GetBindingIndex(std::string_view group, std::string_view path) const;
    // Replaces the binding's override path, interactions and processors with those of
    // `overrides` (a none field removes that override). FormatException for processors or
    // interactions that do not parse, ArgumentOutOfRangeException for a bad index; the
    // binding keeps its previous overrides then.
    void ApplyBindingOverride(int bindingIndex, const InputBinding& overrides);
    // An override of the path alone (interactions and processors not overridden).
    void ApplyBindingOverride(int bindingIndex, std::string path);
    void RemoveBindingOverride(int bindingIndex);
    void RemoveAllBindingOverrides();

    // Adds a binding to the action (not while enabled).
    InputAction& AddBinding(std::string path, std::string interactions = {}, std::string processors = {},
                            std::string groups = {});
    class CompositeSyntax {
    public:
        CompositeSyntax& With(std::string part, std::string path, std::string groups = {},
                              std::string processors = {});

    private:
        friend class InputAction;
        explicit CompositeSyntax(InputAction& action) : action_(&action) {}
        InputAction* action_;
    };
    CompositeSyntax AddCompositeBinding(std::string composite, std::string interactions = {},
                                        std::string processors = {});

    // ---- enabling
    void Enable();
    void Disable();
    bool enabled() const { return phase_ != InputActionPhase::Disabled; }

    // ---- state
    InputActionPhase phase() const { return phase_; }
    bool IsInProgress() const { return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed; }
    // The driving control is actuated to its press point (with release hysteresis).
    bool IsPressed() const { return pressed_; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;
    bool triggered() const { return WasPerformedThisFrame(); }
    // The current value; the type's default while nothing drives the action.
    template <class T>
    T ReadValue() const;
    const InputValue& ReadValueAsInputValue() const { return value_; }
    float GetControlMagnitude() const { return magnitude_; }
    InputControl* activeControl() const { return activeControl_; }
    // Every control the bindings resolved to (composite parts included).
    std::vector<InputControl*> controls() const;

    Event<CallbackContext> started;
    Event<CallbackContext> performed;
    Event<CallbackContext> canceled;

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;
    friend struct InputActionAssetReader;

    struct BoundControl {
        InputControl* control = nullptr;
        int binding = -1;   // this action's binding index
        int composite = -1; // into composites_ when the binding is a composite part
        std::string part;
        std::vector<std::unique_ptr<InputProcessor>> processors;
    };
    struct BoundComposite {
        int binding = -1;
        std::unique_ptr<InputBindingComposite> composite;
        std::vector<std::unique_ptr<InputProcessor>> processors;
        std::vector<int> parts; // into controls_
    };
    class PartsView;
    struct Source {
        int control = -1;   // index into controls_ for a direct binding
        int composite = -1; // index into composites_
        bool valid() const { return control >= 0 || composite >= 0; }
        bool operator==(const Source&) const = default;
    };
    struct Reading {
        Source source;
        InputValue value;
        float magnitude = 0;
        InputControl* control = nullptr;
    };

    InputBinding& MutableBinding(int index);
    InputSystem* system() const;
    void ClearResolution();
    void Resolve(const std::vector<InputDevice*>& devices, const std::optional<std::string>& mask);
    void AfterResolve();
    Reading Read(const Source& source, int triggerControl) const;
    static float Actuation(const Reading& r);
    std::vector<std::unique_ptr<InputProcessor>> MakeProcessors(const std::string& text, InputValueType type,
                                                                const std::string& where);
    Source SourceOf(int controlIndex) const;
    bool ControlUsable(int controlIndex) const;
    void Evaluate(int triggerControl, double time);
    void RunInitialStateCheck();
    void ApplyReading(const Reading& r, float actuation, double time);
    // False when a callback destroyed the action.
    bool Fire(Event<CallbackContext>& event, InputActionPhase phase, double time);
    void ChangePhase(InputActionPhase phase, double time);
    void Cancel(double time);
    void TrackPressed(float magnitude, float pressPoint);
    float PressPointOf(const InputControl* control) const;
    float ReleasePoint(float pressPoint) const;
    int CurrentUpdate() const;

    std::string name_;
    std::string id_;
    InputActionType type_;
    std::string expectedControlType_;
    std::string processors_;
    std::string interactions_;
    bool initialStateCheck_ = false;
    InputActionMap* map_ = nullptr;
    std::vector<int> bindingIndices_; // into the map's bindings

    // Resolution.
    std::vector<BoundControl> controls_;
    std::vector<BoundComposite> composites_;
    std::vector<std::unique_ptr<InputProcessor>> actionProcessors_;

    // State.
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Source driving_;
    InputControl* activeControl_ = nullptr;
    InputValue value_;
    float magnitude_ = 0;
    double startTime_ = 0;
    double lastTime_ = 0;
    bool pressed_ = false;
    int lastPressUpdate_ = -1;
    int lastReleaseUpdate_ = -1;
    int lastPerformUpdate_ = -1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

namespace detail {
[[noreturn]] void ThrowValueTypeMismatch(const InputAction* action, const InputControl* control,
                                         InputValueType requested, InputValueType actual);
}

template <class T>
T InputAction::ReadValue() const {
    if (value_.type == InputValueType::None) return T{};
    if (value_.type != InputValueTraits<T>::kType)
        detail::ThrowValueTypeMismatch(this, activeControl_, InputValueTraits<T>::kType, value_.type);
    return InputValueTraits<T>::Get(value_);
}

template <class T>
T InputAction::CallbackContext::ReadValue() const {
    if (value_.type == InputValueType::None) return T{};
    if (value_.type != InputValueTraits<T>::kType)
        detail::ThrowValueTypeMismatch(action_, control_, InputValueTraits<T>::kType, value_.type);
    return InputValueTraits<T>::Get(value_);
}

} // namespace engine::input
