#pragma once
// A scene component whose states are the values of an enumeration. Each state is served
// by a method "On" + value name returning a routine, which the machine advances itself,
// one step per frame: only the routine on top of its stack moves, nested routines and
// waits go on top. Requests are checked, logged and kept in one slot; the switch happens
// at the start of the next frame step (the very first request switches at once).
//
// The methods are bound by name when the machine is created; a machine lists them in
// DeclareStateMethods:
//     void DeclareStateMethods() override {
//         BindStateMethod("OnFadeIn", &Tutorial::OnFadeIn);
//     }
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Routine.h"
#include "engine/async/Task.h"
#include "engine/core/TypeName.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Orvane::Utilities {

// A task to wait for from a routine, with its failure reported: a machine's routine that
// yields WaitForTask(task) resumes once the task has ended, and a faulted task's error is
// written to the exception log. (A task yielded directly is waited for the same way, but
// the routine only sees that it has ended.)
class WaitForTask : public engine::CustomYieldInstruction {
public:
    explicit WaitForTask(engine::Task<> task) : task(std::move(task)) {}
    bool keepWaiting() override { return !task.IsCompleted(); }
    engine::Task<> task;
};

class CoroutineStateMachineBase : public engine::Behaviour {
protected:
    // What a state method gave back.
    struct StateResult {
        enum class Kind { Routine, Nothing, Other } kind = Kind::Nothing;
        engine::Routine routine;
        std::string typeName; // for Kind::Other
    };

    // The machine's own waiting routines.
    engine::Routine RunYieldInstructionWrapper(engine::YieldValue instruction);
    static engine::Routine RunYieldInstruction(engine::YieldValue instruction, std::shared_ptr<bool> done);
    static engine::Routine RunTask(std::function<bool()> isCompleted, std::function<std::exception_ptr()> fault);
    static engine::Routine UnscaledWait(float seconds);
    // The concrete class's name without namespaces.
    std::string ConcreteClassName() const;

    template <class R>
    static StateResult ToStateResult(R&& value) {
        StateResult result;
        if constexpr (std::is_same_v<std::decay_t<R>, engine::Routine>) {
            if (value.IsValid()) {
                result.kind = StateResult::Kind::Routine;
                result.routine = std::move(value);
            }
        } else {
            result.kind = StateResult::Kind::Other;
            result.typeName = std::string(engine::TypeName<std::decay_t<R>>());
        }
        return result;
    }
};

template <class T>
    requires std::is_enum_v<T>
class CoroutineStateMachine : public CoroutineStateMachineBase {
public:
    using OnStateExit = std::function<void()>;

    struct StateInfo {
        // Empty when the machine has no method of that name.
        std::function<StateResult()> method;
    };

    // Requests `state`: refused (with an error) when the allowed-from table forbids it from
    // the current state; otherwise logged and queued, and the first request switches at once.
    void EnterState(T state) {
        if (!StateTransitionIsAllowed(state)) {
            engine::Debug::LogError("Invalid state transition: " + engine::EnumName(currentState) + " -> " +
                                        engine::EnumName(state),
                                    this);
            return;
        }
        if (ShouldLogTransitions())
            engine::Debug::Log("EnterState: " + gameObject()->name() + "(" + ConcreteClassName() + ") " +
                                   engine::EnumName(currentState) + " -> " + engine::EnumName(state),
                               this);
        queuedState = state;
        if (!hasStarted) {
            hasStarted = true;
            SwitchStateInternal(state);
        }
    }

    void SetAllowedFromTransitions(T state, std::vector<T> allowedStates) {
        allowedStateFromTransitions[state] = std::move(allowedStates);
    }

    bool StateTransitionIsAllowed(T state) const {
        auto it = allowedStateFromTransitions.find(state);
        if (it == allowedStateFromTransitions.end()) return true;
        return std::find(it->second.begin(), it->second.end(), currentState) != it->second.end();
    }

    T CurrentState() const { return currentState; }
    T GetCurrentState() const { return currentState; }

    // Waits `seconds` of real time, unaffected by the time scale; at least two steps.
    engine::Routine WaitForSeconds(float seconds) { return UnscaledWait(seconds); }

    void cancelAllCoroutines() { routineStack.clear(); }

    // Carries out a switch: exit action, new current state, empty stack, the state's routine.
    void SwitchStateInternal(T state) {
        lastState = currentState;
        if (onStateExit) {
            onStateExit();
            onStateExit = nullptr;
        }
        currentState = state;
        routineStack.clear();
        auto& info = states[state];
        if (!info.method)
            throw engine::NullReferenceException("Object reference not set to an instance of an object.");
        StateResult result = info.method();
        switch (result.kind) {
        case StateResult::Kind::Routine:
            routineStack.push_back(std::make_shared<engine::Routine>(std::move(result.routine)));
            break;
        case StateResult::Kind::Nothing:
            engine::Debug::LogError("Invalid method for state: " + engine::EnumName(state) +
                                        " - does it return an IEnumerator?",
                                    this);
            break;
        case StateResult::Kind::Other:
            throw engine::InvalidCastException("Unable to cast object of type '" + result.typeName +
                                               "' to type 'engine::Routine'.");
        }
    }

    virtual bool ShouldLogTransitions() const { return true; }

    // The error hook: logs "Error during <state>: <message>" and a line break.
    virtual void OnExceptionDuringState(T state, const std::exception& e) {
        engine::Debug::LogError("Error during " + engine::EnumName(state) + ": " + e.what() + "\n", this);
    }

protected:
    // Creation: binds a method to every named value of T, in ascending order of value.
    void Awake() override {
        states.clear();
        allowedStateFromTransitions.clear();
        routineStack.clear();
        declared_.clear();
        DeclareStateMethods();
        for (T value : engine::EnumValues<T>()) {
            std::string name = "On" + engine::EnumName(value);
            StateInfo info;
            if (auto it = declared_.find(name); it != declared_.end())
                info.method = it->second;
            else
                engine::Debug::LogError("No function: " + name + " implemented for " + ConcreteClassName(), this);
            states.emplace(value, std::move(info));
        }
        declared_.clear();
    }

    // The per-frame step; a machine with per-frame work of its own calls this.
    void Update() override {
        if (!hasStarted) return;
        if (queuedState != currentState) {
            T requested = queuedState;
            try {
                SwitchStateInternal(requested);
            } catch (const std::exception& e) {
                OnExceptionDuringState(requested, e);
            } catch (...) {
                OnExceptionDuringState(requested, engine::Exception("Unknown exception"));
            }
        }
        if (routineStack.empty()) return;
        std::shared_ptr<engine::Routine> top = routineStack.back();
        try {
            bool more = top->MoveNext();
            // The routine may have switched states or cancelled the stack while it ran.
            if (routineStack.empty() || routineStack.back() != top) return;
            if (!more) {
                routineStack.pop_back();
                return;
            }
            Push(top->Current());
        } catch (const std::exception& e) {
            routineStack.clear();
            OnExceptionDuringState(queuedState, e);
        } catch (...) {
            routineStack.clear();
            OnExceptionDuringState(queuedState, engine::Exception("Unknown exception"));
        }
    }

    // Lists the state methods with BindStateMethod.
    virtual void DeclareStateMethods() {}

    template <class D, class R>
        requires std::is_base_of_v<CoroutineStateMachine, D>
    void BindStateMethod(const std::string& name, R (D::*method)()) {
        D* self = static_cast<D*>(this);
        declared_[name] = [self, method]() -> StateResult {
            if constexpr (std::is_void_v<R>) {
                (self->*method)();
                return StateResult{};
            } else {
                return ToStateResult((self->*method)());
            }
        };
    }

    std::map<T, StateInfo> states;
    std::map<T, std::vector<T>> allowedStateFromTransitions;
    std::vector<std::shared_ptr<engine::Routine>> routineStack;
    bool hasStarted = false;
    T currentState{};
    T lastState{};
    T queuedState{};
    OnStateExit onStateExit;

private:
    // Acts on what the top routine yielded.
    void Push(const engine::YieldValue& value) {
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    // Advanced again next frame.
                } else if constexpr (std::is_same_v<V, std::shared_ptr<engine::Routine>>) {
                    routineStack.push_back(v);
                } else if constexpr (std::is_same_v<V, std::shared_ptr<engine::CustomYieldInstruction>>) {
                    if (auto task = std::dynamic_pointer_cast<WaitForTask>(v))
                        routineStack.push_back(std::make_shared<engine::Routine>(
                            RunTask([task] { return task->task.IsCompleted(); },
                                    [task] { return task->task.IsFaulted() ? task->task.Exception() : nullptr; })));
                    else
                        routineStack.push_back(std::make_shared<engine::Routine>(engine::Routine::FromInstruction(v)));
                } else if constexpr (std::is_same_v<V, engine::WaitForCompletion>) {
                    routineStack.push_back(std::make_shared<engine::Routine>(RunTask(v.isCompleted, nullptr)));
                } else {
                    // Timed waits, end of frame, fixed step, engine operations and routine handles.
                    routineStack.push_back(std::make_shared<engine::Routine>(RunYieldInstructionWrapper(v)));
                }
            },
            value);
    }

    std::map<std::string, std::function<StateResult()>> declared_;
};

// BindStateMethod("OnX", &ThisClass::OnX) without repeating the name.
#define ORVANE_STATE_METHOD(Machine, Method) BindStateMethod(#Method, &Machine::Method)

} // namespace Orvane::Utilities
