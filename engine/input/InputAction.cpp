/*
 * Binds actions to device controls and turns control values into started, performed and canceled
 * callbacks. Bindings live in the owning map, and edits only mark it unresolved; Resolve later
 * rebuilds the bound controls, composites and processors from them. Evaluate then reads the
 * sources, picks the one that drives the action and moves the phase on, with Fire as the single
 * place where callbacks run. Bound controls and composites refer to each other by index, so these
 * indices hold only until the next resolution. A callback may disable or even destroy the action,
 * which is why the phase and Fire's result are checked after each call that is followed by more
 * work.
 */
#include "engine/input/InputAction.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputBindingComposite.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputProcessor.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputText.h"

#include <algorithm>

namespace engine::input {

namespace detail {
void ThrowValueTypeMismatch(const InputAction* action, const InputControl* control, InputValueType requested,
                            InputValueType actual) {
    // Without a control the message speaks of the action's value instead, and a null action is
    // shown as "?".
    std::string what = std::string("Cannot read value of type '") + ValueTypeName(requested) + "' from action '" +
                       (action ? action->ToString() : std::string("?")) + "'";
    if (control) what += " (its control '" + control->path() + "'";
    else what += " (its value";
    what += std::string(" is of type '") + ValueTypeName(actual) + "')";
    throw InvalidOperationException(what);
}
} // namespace detail

// Composite parts as the composite reads them: the largest processed value of each part.
class InputAction::PartsView : public InputCompositeParts {
public:
    PartsView(const InputAction& action, const BoundComposite& composite) : action_(action), composite_(composite) {}
    float ReadFloat(std::string_view part) const override {
        float best = 0;
        // Tracks whether a value was seen, so that negative results survive: -0.5 and -0.2 give
        // -0.2, not 0. A part without a usable control reads 0.
        bool any = false;
        for (int index : composite_.parts) {
            const auto& bc = action_.controls_[size_t(index)];
            if (!text::EqualsIgnoreCase(bc.part, part) || !action_.ControlUsable(index)) continue;
            InputValue v = bc.control->ReadValueAsInputValue();
            for (auto& p : bc.processors) v = p->ProcessValue(v, bc.control);
            if (!any || v.AsFloat() > best) best = v.AsFloat();
            any = true;
        }
        return best;
    }

private:
    const InputAction& action_;
    const BoundComposite& composite_;
};

InputAction::InputAction(std::string name, InputActionType type, std::string id)
    : name_(std::move(name)), id_(id.empty() ? text::NewGuid() : std::move(id)), type_(type) {}

InputAction::~InputAction() = default;

std::string InputAction::ToString() const { return map_ ? map_->name() + "/" + name_ : name_; }

void InputAction::SetProcessors(std::string value) {
    // Parsed only for its exception: a malformed text throws here, before the old processors are
    // replaced.
    NameAndParameters::ParseMultiple(value);
    processors_ = std::move(value);
    if (map_) map_->MarkUnresolved();
}

// ---------------------------------------------------------------- bindings

const InputBinding& InputAction::binding(int index) const {
    if (index < 0 || index >= bindingCount())
        throw ArgumentOutOfRangeException("Binding index " + std::to_string(index) + " is out of range for action '" +
                                              ToString() + "' with " + std::to_string(bindingCount()) + " bindings",
                                          "bindingIndex");
    // An action's index counts its own bindings only and is translated to a position in the map's
    // shared list. With bindingIndices_ {2, 5}, index 1 is the map's binding 5.
    return map_->bindings_[size_t(bindingIndices_[size_t(index)])];
}

InputBinding& InputAction::MutableBinding(int index) { return const_cast<InputBinding&>(binding(index)); }

std::vector<InputBinding> InputAction::bindings() const {
    std::vector<InputBinding> out;
    for (int i = 0; i < bindingCount(); ++i) out.push_back(binding(i));
    return out;
}

int InputAction::GetBindingIndex(std::string_view group, std::string_view path) const {
    for (int i = 0; i < bindingCount(); ++i) {
        const auto& b = binding(i);
        // Compares the original path, so a binding is still found by it after an override. An
        // empty group accepts any binding.
        if ((group.empty() || b.IsInGroup(group)) && text::EqualsIgnoreCase(b.path, path)) return i;
    }
    return -1;
}

void InputAction::ApplyBindingOverride(int bindingIndex, const InputBinding& overrides) {
    InputBinding& b = MutableBinding(bindingIndex);
    // Check everything before changing anything.
    if (overrides.overrideProcessors) NameAndParameters::ParseMultiple(*overrides.overrideProcessors);
    if (overrides.overrideInteractions) NameAndParameters::ParseMultiple(*overrides.overrideInteractions);
    // An empty path override is accepted without parsing; Resolve skips bindings whose effective
    // path is blank.
    if (overrides.overridePath && !overrides.overridePath->empty()) {
        // A composite's path is a name with parameters, not a control path, so it needs the other
        // parser.
        if (b.isComposite) NameAndParameters::Parse(*overrides.overridePath);
        else InputControlPath::Parse(*overrides.overridePath);
    }
    // All three fields are replaced together, unset ones included. Overriding only the path
    // therefore drops an earlier processor override, and RemoveBindingOverride works by passing an
    // empty binding.
    b.overridePath = overrides.overridePath;
    b.overrideInteractions = overrides.overrideInteractions;
    b.overrideProcessors = overrides.overrideProcessors;
    map_->MarkUnresolved();
}

void InputAction::ApplyBindingOverride(int bindingIndex, std::string path) {
    InputBinding o;
    o.overridePath = std::move(path);
    ApplyBindingOverride(bindingIndex, o);
}

void InputAction::RemoveBindingOverride(int bindingIndex) { ApplyBindingOverride(bindingIndex, InputBinding{}); }

void InputAction::RemoveAllBindingOverrides() {
    bool any = false;
    for (int i = 0; i < bindingCount(); ++i) {
        auto& b = MutableBinding(i);
        // Remembers whether anything was overridden at all, to spare the map a needless new
        // resolution.
        any = any || b.hasOverrides();
        b.overridePath.reset();
        b.overrideInteractions.reset();
        b.overrideProcessors.reset();
    }
    if (any) map_->MarkUnresolved();
}

InputAction& InputAction::AddBinding(std::string path, std::string interactions, std::string processors,
                                     std::string groups) {
    if (!map_) throw InvalidOperationException("Action '" + name_ + "' is not in a map");
    // The checks and parses come before the first change, so a failing call leaves both the map
    // and the action as they were.
    map_->CheckNotEnabled("add a binding");
    if (!path.empty()) InputControlPath::Parse(path);
    NameAndParameters::ParseMultiple(interactions);
    NameAndParameters::ParseMultiple(processors);
    InputBinding b;
    b.id = text::NewGuid();
    b.path = std::move(path);
    b.interactions = std::move(interactions);
    b.processors = std::move(processors);
    b.groups = std::move(groups);
    b.action = name_;
    map_->bindings_.push_back(std::move(b));
    // Must follow the push_back, as the new binding's index is the list's new size minus one.
    bindingIndices_.push_back(int(map_->bindings_.size()) - 1);
    map_->MarkUnresolved();
    return *this;
}

InputAction::CompositeSyntax InputAction::AddCompositeBinding(std::string composite, std::string interactions,
                                                              std::string processors) {
    if (!map_) throw InvalidOperationException("Action '" + name_ + "' is not in a map");
    map_->CheckNotEnabled("add a binding");
    auto parsed = NameAndParameters::Parse(composite);
    NameAndParameters::ParseMultiple(interactions);
    NameAndParameters::ParseMultiple(processors);
    InputBinding b;
    b.id = text::NewGuid();
    // The name holds only the composite's parsed name, while the path keeps the full text with its
    // parameters for Resolve to parse again.
    b.name = parsed.name;
    b.path = std::move(composite);
    b.interactions = std::move(interactions);
    b.processors = std::move(processors);
    b.action = name_;
    b.isComposite = true;
    map_->bindings_.push_back(std::move(b));
    bindingIndices_.push_back(int(map_->bindings_.size()) - 1);
    map_->MarkUnresolved();
    return CompositeSyntax(*this);
}

InputAction::CompositeSyntax& InputAction::CompositeSyntax::With(std::string part, std::string path,
                                                                 std::string groups, std::string processors) {
    InputAction& a = *action_;
    // Parts are appended at the end and Resolve attaches them to the composite before them, so
    // call this before adding another binding to the action. A plain binding in between would end
    // the composite.
    a.map_->CheckNotEnabled("add a binding");
    if (!path.empty()) InputControlPath::Parse(path);
    NameAndParameters::ParseMultiple(processors);
    InputBinding b;
    b.id = text::NewGuid();
    b.name = std::move(part);
    b.path = std::move(path);
    b.processors = std::move(processors);
    b.groups = std::move(groups);
    b.action = a.name_;
    b.isPartOfComposite = true;
    a.map_->bindings_.push_back(std::move(b));
    a.bindingIndices_.push_back(int(a.map_->bindings_.size()) - 1);
    a.map_->MarkUnresolved();
    return *this;
}

// ---------------------------------------------------------------- resolution

InputSystem* InputAction::system() const { return map_ ? map_->system() : nullptr; }

int InputAction::CurrentUpdate() const {
    auto* s = system();
    return s ? s->updateCount() : 0;
}

void InputAction::ClearResolution() {
    // These lists are cleared together because controls hold indices into composites_ and
    // composites hold indices into controls_.
    controls_.clear();
    composites_.clear();
    actionProcessors_.clear();
}

std::vector<std::unique_ptr<InputProcessor>> InputAction::MakeProcessors(const std::string& textIn,
                                                                         InputValueType type,
                                                                         const std::string& where) {
    std::vector<std::unique_ptr<InputProcessor>> out;
    std::vector<NameAndParameters> entries;
    try {
        entries = NameAndParameters::ParseMultiple(textIn);
    } catch (const Exception& e) {
        // Problems are reported rather than thrown, so one bad text does not stop the rest of the
        // resolution. A text that cannot be parsed loses its whole list; a processor that cannot
        // be created or does not fit is skipped alone.
        map_->ReportOnce(std::string(e.what()) + " (" + where + ")");
        return out;
    }
    for (const auto& entry : entries) {
        try {
            auto p = InputProcessors::Create(entry);
            // None switches the type check off. Resolve passes it for the action's own processors,
            // which may run on bindings of different value types.
            if (type != InputValueType::None && p->valueType() != type) {
                map_->ReportOnce("Processor '" + entry.name + "' works on " + ValueTypeName(p->valueType()) +
                                 " values but " + where + " gives " + ValueTypeName(type) + " values; it is skipped");
                continue;
            }
            out.push_back(std::move(p));
        } catch (const Exception& e) {
            map_->ReportOnce(std::string(e.what()) + " (" + where + "); the processor is skipped");
        }
    }
    return out;
}

void InputAction::Resolve(const std::vector<InputDevice*>& devices, const std::optional<std::string>& mask) {
    ClearResolution();
    actionProcessors_ = MakeProcessors(processors_, InputValueType::None, "action '" + ToString() + "'");
    if (!text::Trim(interactions_).empty())
        map_->ReportOnce("Interactions are not supported; '" + interactions_ + "' of action '" + ToString() +
                         "' is ignored");
    // Index of the composite that following parts belong to, or -1 when there is none. For the
    // order composite, part, plain, part, the first part is attached and the last is skipped,
    // because the plain binding closed the composite.
    int composite = -1;
    for (int i = 0; i < bindingCount(); ++i) {
        const InputBinding& b = binding(i);
        std::string where = "binding '" + b.effectivePath() + "' of action '" + ToString() + "'";
        if (!text::Trim(b.effectiveInteractions()).empty())
            map_->ReportOnce("Interactions are not supported; '" + b.effectiveInteractions() + "' of " + where +
                             " is ignored");
        if (b.isComposite) {
            // Reset before the attempt, so that when creation fails the parts are skipped instead
            // of joining the previous composite.
            composite = -1;
            try {
                auto made = InputComposites::Create(NameAndParameters::Parse(b.effectivePath()));
                BoundComposite bc;
                bc.binding = i;
                // Has to run before the move below, since it asks the new composite for its value
                // type.
                bc.processors = MakeProcessors(b.effectiveProcessors(), made->valueType(), where);
                bc.composite = std::move(made);
                composites_.push_back(std::move(bc));
                composite = int(composites_.size()) - 1;
            } catch (const Exception& e) {
                map_->ReportOnce(std::string(e.what()) + " (" + where + "); its parts are skipped");
            }
            continue;
        }
        if (b.isPartOfComposite) {
            if (composite < 0) continue;
            auto names = composites_[size_t(composite)].composite->partNames();
            bool known = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& n) { return text::EqualsIgnoreCase(n, b.name); });
            if (!known) {
                map_->ReportOnce("Composite '" + binding(composites_[size_t(composite)].binding).name +
                                 "' has no part '" + b.name + "' (" + where + ")");
                continue;
            }
        } else {
            composite = -1;
        }
        // The mask is applied after the composite handling, so a composite is built whatever its
        // groups are and only its parts and plain bindings are filtered.
        if (mask && !b.IsInGroup(*mask)) continue;
        const std::string& path = b.effectivePath();
        if (text::Trim(path).empty()) continue;
        std::vector<InputControl*> found;
        try {
            found = InputControlPath::Match(path, devices);
        } catch (const Exception& e) {
            map_->ReportOnce(std::string(e.what()) + " (" + where + ")");
            continue;
        }
        for (auto* control : found) {
            bool part = b.isPartOfComposite;
            // PartsView hands parts to the composite as floats, so a control of another type
            // cannot serve as one.
            if (part && control->valueType() != InputValueType::Float) {
                map_->ReportOnce("Control '" + control->path() + "' of composite part '" + b.name +
                                 "' does not give float values (" + where + ")");
                continue;
            }
            BoundControl bound;
            bound.control = control;
            bound.binding = i;
            bound.composite = part ? composite : -1;
            bound.part = part ? b.name : std::string();
            bound.processors = MakeProcessors(b.effectiveProcessors(), control->valueType(), where);
            controls_.push_back(std::move(bound));
            // An index is stored instead of a pointer because controls_ may reallocate while later
            // bindings are added.
            if (part) composites_[size_t(composite)].parts.push_back(int(controls_.size()) - 1);
        }
    }
}

void InputAction::AfterResolve() {
    // The old source held indices into lists that were just rebuilt, so it must not be compared
    // with new ones.
    driving_ = {};
    if (!enabled()) return;
    auto* s = system();
    double now = s ? s->currentTime() : 0;
    if (type_ == InputActionType::PassThrough) {
        if (!activeControl_) return;
        // A pass-through action keeps its value if its active control is still bound, and only the
        // source index is looked up again. No callback runs in that case; if the control is gone,
        // the action is canceled.
        for (size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i].control == activeControl_) {
                driving_ = SourceOf(int(i));
                return;
            }
        Cancel(now);
        return;
    }
    // Reads the new controls at once, so an action whose control lost its binding is canceled or
    // taken over by another source.
    if (IsInProgress()) Evaluate(-1, now);
}

std::vector<InputControl*> InputAction::controls() const {
    if (map_) map_->EnsureResolved();
    std::vector<InputControl*> out;
    for (const auto& c : controls_)
        if (std::find(out.begin(), out.end(), c.control) == out.end()) out.push_back(c.control);
    return out;
}

// ---------------------------------------------------------------- evaluation

bool InputAction::ControlUsable(int controlIndex) const {
    return controls_[size_t(controlIndex)].control->device().enabled();
}

InputAction::Source InputAction::SourceOf(int controlIndex) const {
    Source s;
    const auto& bc = controls_[size_t(controlIndex)];
    // A part never drives the action by itself: its change is evaluated as a change of the whole
    // composite.
    if (bc.composite >= 0) s.composite = bc.composite;
    else s.control = controlIndex;
    return s;
}

float InputAction::Actuation(const Reading& r) {
    // A negative magnitude means there is none to use, so the value decides: 0 for the default
    // value and 1 for anything else.
    if (r.magnitude >= 0) return r.magnitude;
    return r.value.IsDefault() ? 0.0f : 1.0f;
}

InputAction::Reading InputAction::Read(const Source& source, int triggerControl) const {
    Reading r;
    r.source = source;
    if (source.control >= 0) {
        const auto& bc = controls_[size_t(source.control)];
        r.control = bc.control;
        if (!ControlUsable(source.control)) {
            // The control of a disabled device reads as its default value, and the processors are
            // not run on it.
            r.value = bc.control->ReadDefaultValueAsInputValue();
            return r;
        }
        InputValue v = bc.control->ReadValueAsInputValue();
        // Taken from the control and not from the processed value, so processors that scale or
        // invert the value do not shift this magnitude.
        r.magnitude = bc.control->EvaluateMagnitude();
        // The binding's processors run first and the action's after them, on their result.
        for (auto& p : bc.processors) v = p->ProcessValue(v, bc.control);
        for (auto& p : actionProcessors_) v = p->ProcessValue(v, bc.control);
        r.value = v;
        return r;
    }
    const auto& comp = composites_[size_t(source.composite)];
    PartsView parts(*this, comp);
    InputValue v = comp.composite->ReadValue(parts);
    r.magnitude = comp.composite->EvaluateMagnitude(parts);
    // The control reported is the part that fired, else the most actuated part.
    float best = -1;
    for (int index : comp.parts) {
        const auto* c = controls_[size_t(index)].control;
        // The part that fired is reported even when it was just released and its own magnitude is
        // 0. The choice is made before the processors run because they receive the control.
        if (index == triggerControl) {
            r.control = const_cast<InputControl*>(c);
            best = 2; // wins over any actuation
        } else if (ControlUsable(index)) {
            float m = c->EvaluateMagnitude();
            if (m > best) {
                best = m;
                r.control = const_cast<InputControl*>(c);
            }
        }
    }
    for (auto& p : comp.processors) v = p->ProcessValue(v, r.control);
    for (auto& p : actionProcessors_) v = p->ProcessValue(v, r.control);
    r.value = v;
    return r;
}

float InputAction::PressPointOf(const InputControl* control) const {
    // Only buttons carry a press point of their own. Any other control, or null, uses the system's
    // setting, or the built-in default settings when there is no system.
    if (auto* b = dynamic_cast<const ButtonControl*>(control)) return b->pressPointOrDefault();
    auto* s = system();
    return s ? s->settings().defaultButtonPressPoint : InputSettings{}.defaultButtonPressPoint;
}

float InputAction::ReleasePoint(float pressPoint) const {
    auto* s = system();
    // The release point is a fraction of the press point: with a press point of 0.5 and a
    // threshold of 0.75 it is 0.375.
    return pressPoint * (s ? s->settings().buttonReleaseThreshold : InputSettings{}.buttonReleaseThreshold);
}

void InputAction::TrackPressed(float magnitude, float pressPoint) {
    // Two different limits keep a value that hovers near the press point from toggling. With the
    // limits 0.5 and 0.375, a value of 0.4 keeps a press going but does not begin one. The test
    // against 0 stops a press point of 0 from counting an untouched control as pressed.
    if (!pressed_ && magnitude >= pressPoint && magnitude > 0) {
        pressed_ = true;
        lastPressUpdate_ = CurrentUpdate();
    } else if (pressed_ && magnitude < ReleasePoint(pressPoint)) {
        pressed_ = false;
        lastReleaseUpdate_ = CurrentUpdate();
    }
}

// The stamp is compared with the update counter, so the answer stays the same for all callers
// within one update and needs no reset.
bool InputAction::WasPressedThisFrame() const { return lastPressUpdate_ >= 0 && lastPressUpdate_ == CurrentUpdate(); }
bool InputAction::WasReleasedThisFrame() const {
    return lastReleaseUpdate_ >= 0 && lastReleaseUpdate_ == CurrentUpdate();
}
bool InputAction::WasPerformedThisFrame() const {
    return lastPerformUpdate_ >= 0 && lastPerformUpdate_ == CurrentUpdate();
}

bool InputAction::Fire(Event<CallbackContext>& event, InputActionPhase phase, double time) {
    // The phase is set before the callback runs, so that a callback which disables the action has
    // the last word. Callers compare the phase afterwards to notice this.
    phase_ = phase;
    lastTime_ = time;
    if (phase == InputActionPhase::Performed) lastPerformUpdate_ = CurrentUpdate();
    CallbackContext ctx;
    ctx.action_ = this;
    ctx.control_ = activeControl_;
    ctx.phase_ = phase;
    ctx.time_ = time;
    ctx.startTime_ = startTime_;
    ctx.value_ = value_;
    ctx.magnitude_ = magnitude_;
    ctx.pressPoint_ = PressPointOf(activeControl_);
    // A callback may destroy the action's asset; nothing of it may be touched then.
    std::weak_ptr<int> alive = alive_;
    try {
        event.Invoke(ctx);
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
    // False means the action no longer exists, and the caller must return without touching a
    // member. The local weak pointer can still be asked, as it is not part of the action.
    return !alive.expired();
}

void InputAction::Cancel(double time) {
    if (IsInProgress()) {
        // The value is zeroed before the callback and the control is cleared after it, so the
        // callback reads a default value but can still name the control.
        value_ = InputValue::Default(value_.type);
        magnitude_ = 0;
        TrackPressed(0, PressPointOf(activeControl_));
        if (!Fire(canceled, InputActionPhase::Canceled, time)) return;
    }
    // Moves on to Waiting only if the callback left the phase alone; a callback that disabled the
    // action must not have it switched back on.
    if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
    activeControl_ = nullptr;
    driving_ = {};
    value_ = InputValue::Default(value_.type);
    magnitude_ = 0;
}

void InputAction::Evaluate(int triggerControl, double time) {
    if (!enabled()) return;
    if (type_ == InputActionType::PassThrough) {
        Source s;
        Reading r;
        // A change of any bound control performs the action, also when it returns to zero;
        // pass-through actions do not fire started here.
        if (triggerControl >= 0) {
            s = SourceOf(triggerControl);
            r = Read(s, triggerControl);
        } else {
            // The initial state check: the most actuated control, if any is actuated.
            float best = 0;
            for (size_t i = 0; i < controls_.size(); ++i) {
                Reading candidate = Read(SourceOf(int(i)), int(i));
                // Starting from 0 with a strict comparison means that controls at rest are never
                // chosen, and without an actuated one nothing fires.
                if (Actuation(candidate) > best) {
                    best = Actuation(candidate);
                    r = candidate;
                    s = candidate.source;
                }
            }
            if (!s.valid()) return;
        }
        driving_ = s;
        activeControl_ = r.control;
        value_ = r.value;
        // The stored magnitude is kept from being negative, while TrackPressed gets the actuation,
        // so a non-default value without a magnitude still counts as a press of 1.
        magnitude_ = std::max(0.0f, r.magnitude);
        TrackPressed(Actuation(r), PressPointOf(r.control));
        startTime_ = time;
        Fire(performed, InputActionPhase::Performed, time);
        return;
    }
    // Value and Button follow the most actuated source; ties keep the current one.
    Reading best;
    // Below any possible actuation, so even a source at rest is taken and supplies a value of the
    // right type. It stays at -1 only if there was no source at all.
    float bestActuation = -1;
    auto consider = [&](const Source& s) {
        Reading r = Read(s, triggerControl);
        float a = Actuation(r);
        // With two keys both at 1, the one that already drives the action keeps it, whatever its
        // place in the list. Without the tie rule the first in the list would take over and fire a
        // needless performed.
        if (a > bestActuation || (a == bestActuation && a > 0 && s == driving_)) {
            best = r;
            bestActuation = a;
        }
    };
    // Composite parts are left out here because they count through their composite in the next
    // loop.
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].composite < 0) consider(SourceOf(int(i)));
    for (size_t i = 0; i < composites_.size(); ++i) {
        Source s;
        s.composite = int(i);
        consider(s);
    }
    if (bestActuation < 0) {
        // No control is bound any more: the value rests at zero of the type it had.
        bestActuation = 0;
        best.value = InputValue::Default(value_.type);
    }
    ApplyReading(best, bestActuation, time);
}

void InputAction::ApplyReading(const Reading& r, float a, double time) {
    // The old value and control are needed after the members are overwritten: to detect a change,
    // and to name the control that let go in canceled.
    InputValue oldValue = value_;
    InputControl* oldControl = activeControl_;
    value_ = r.value;
    magnitude_ = a;
    // At rest no control is active and nothing drives the action, so the next evaluation has no
    // current source to favour in a tie.
    activeControl_ = a > 0 ? r.control : nullptr;
    driving_ = a > 0 ? r.source : Source{};
    float pressPoint = PressPointOf(r.control);
    TrackPressed(a, pressPoint);

    if (type_ == InputActionType::Value) {
        if (a > 0) {
            if (phase_ == InputActionPhase::Waiting) {
                startTime_ = time;
                if (!Fire(started, InputActionPhase::Started, time)) return;
                // Both events follow each other on the first actuation, unless a started callback
                // changed the phase, for example by disabling the action.
                if (phase_ == InputActionPhase::Started) Fire(performed, InputActionPhase::Performed, time);
            } else if (IsInProgress() && (!(value_ == oldValue) || activeControl_ != oldControl)) {
                // A switch to another control performs even if the value is equal; an unchanged
                // value from the same control fires nothing.
                Fire(performed, InputActionPhase::Performed, time);
            }
        } else if (IsInProgress()) {
            activeControl_ = oldControl; // the callback names the control that let go
            if (!Fire(canceled, InputActionPhase::Canceled, time)) return;
            if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
            activeControl_ = nullptr;
        }
        return;
    }

    // Button.
    switch (phase_) {
    case InputActionPhase::Waiting:
        if (a > 0) {
            startTime_ = time;
            if (!Fire(started, InputActionPhase::Started, time)) return;
            // With a press point of 0.5, a jump to 0.8 gives started and performed together, while
            // 0.3 gives only started and waits in that phase.
            if (phase_ == InputActionPhase::Started && a >= pressPoint)
                Fire(performed, InputActionPhase::Performed, time);
        }
        break;
    case InputActionPhase::Started:
        if (a >= pressPoint) {
            // A trigger pulled slowly arrives here: started came at the first touch, and performed
            // comes once the press point is reached.
            Fire(performed, InputActionPhase::Performed, time);
        } else if (a <= 0) {
            activeControl_ = oldControl;
            if (!Fire(canceled, InputActionPhase::Canceled, time)) return;
            if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
            activeControl_ = nullptr;
        }
        break;
    case InputActionPhase::Performed:
        // Full release is tested first, because 0 normally lies below the release point too and
        // would otherwise only step back to Started.
        if (a <= 0) {
            activeControl_ = oldControl;
            if (!Fire(canceled, InputActionPhase::Canceled, time)) return;
            if (phase_ == InputActionPhase::Canceled) phase_ = InputActionPhase::Waiting;
            activeControl_ = nullptr;
        } else if (a < ReleasePoint(pressPoint)) {
            // No event is sent for this step, but it lets the button perform again without a full
            // release. With the limits 0.5 and 0.375, the values 0.6, 0.3, 0.6, 0 give performed
            // twice and then canceled.
            phase_ = InputActionPhase::Started; // released below the press point but still touched
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- enabling

void InputAction::RunInitialStateCheck() {
    auto* s = system();
    // Covers a control that is already held when the action is enabled, for which no change would
    // arrive to trigger an evaluation.
    Evaluate(-1, s ? s->currentTime() : 0);
}

void InputAction::Enable() {
    if (enabled()) return;
    if (!map_) throw InvalidOperationException("Action '" + name_ + "' is not in a map");
    InputSystem* s = map_->BindSystem();
    // The bindings must be resolved before the state is reset and checked, since the check below
    // reads the bound controls.
    map_->EnsureResolved();
    phase_ = InputActionPhase::Waiting;
    driving_ = {};
    activeControl_ = nullptr;
    value_ = {};
    magnitude_ = 0;
    pressed_ = false;
    // Tells the system that the set of listening actions has changed; Disable does the same.
    s->MarkMonitorsDirty();
    if (initialStateCheck_) RunInitialStateCheck();
}

void InputAction::Disable() {
    if (!enabled()) return;
    auto* s = system();
    // Has to come before the phase is set to Disabled: Cancel fires canceled only while the action
    // is in progress, so listeners would otherwise miss the end of it.
    Cancel(s ? s->currentTime() : 0);
    phase_ = InputActionPhase::Disabled;
    pressed_ = false;
    value_ = {};
    if (s) s->MarkMonitorsDirty();
}

// Uses the magnitude and press point captured when the event fired, not the action's present
// state. A magnitude of 0 is never a press, even with a press point of 0.
bool InputAction::CallbackContext::ReadValueAsButton() const { return magnitude_ >= pressPoint_ && magnitude_ > 0; }

} // namespace engine::input
