#pragma once
// Routines: frame-stepped C++20 coroutines. A routine body `co_yield`s what it waits
// for and the world's runner resumes it when that is over:
//   co_yield nullptr;                   one frame
//   co_yield WaitForSeconds(s);         s seconds of scaled game time
//   co_yield WaitForSecondsRealtime(s); s seconds of real time
//   co_yield WaitUntil(pred) / WaitWhile(pred)
//   co_yield WaitForEndOfFrame();       the end of this frame
//   co_yield WaitForFixedUpdate();      after the next fixed step
//   co_yield Nested();                  a nested routine, run to its end
//   co_yield handle;                    a routine started elsewhere, until it ends
//   co_yield operation;                 an AsyncOperation, until it is done
//   co_yield task;                      anything with IsCompleted(), until it is
// Frame accounting: the first step runs inside StartCoroutine; every wait is first
// checked in a later frame; a nested routine starts one frame after it is yielded,
// and its parent resumes one frame after the frame in which it ended.
// A routine is also a plain generator (MoveNext / Current) for code that steps it itself.
// Owner: a routine whose first parameter is an engine object (a member routine's *this)
// ends without resuming once that object has been destroyed, whoever runs it.
// g++ 12 destroys a by-value capturing lambda made inside a co_yield expression twice
// (see Task.h): write `auto ready = [state] {...}; co_yield WaitUntil(ready);`.
#include "engine/core/Object.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

class Behaviour;
struct RoutineState;

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};

// A wait that is polled once per frame until keepWaiting() answers false.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool keepWaiting() = 0;
};

class WaitUntil : public CustomYieldInstruction {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() override { return !predicate_(); }

private:
    std::function<bool()> predicate_;
};

class WaitWhile : public CustomYieldInstruction {
public:
    explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool keepWaiting() override { return predicate_(); }

private:
    std::function<bool()> predicate_;
};

// Counts from the moment it is yielded (or first polled), so one object can be made
// early and yielded again and again; each yield waits the full time.
class WaitForSecondsRealtime : public CustomYieldInstruction {
public:
    explicit WaitForSecondsRealtime(float seconds);
    bool keepWaiting() override;
    // Starts the wait now (the routine runner calls it at the yield).
    void Restart();
    float waitTime;

private:
    double until_ = -1.0;
};

// A long operation the engine runs (scene loads, unloads). Done once, with a status.
class AsyncOperation {
public:
    enum class Status { None, Succeeded, Failed };
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    Status status() const { return status_; }
    const std::string& error() const { return error_; }
    int priority = 0;
    // A scene load with this false stops at progress 0.9, not done, until it is set again;
    // later scene requests wait behind it.
    bool allowSceneActivation = true;
    // Runs when the operation is done (at once when it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    void SetProgress(float p) { progress_ = p; }
    void Complete(bool succeeded, std::string error = {});

private:
    bool done_ = false;
    float progress_ = 0.0f;
    Status status_ = Status::None;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

// Handle of a started routine.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsSet() const { return state_ != nullptr; }
    explicit operator bool() const { return IsSet(); }
    bool IsRunning() const;
    bool operator==(const Coroutine& o) const { return state_ == o.state_; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

class Routine;

// Polls an arbitrary completion test (tasks and the like).
struct WaitForCompletion {
    std::function<bool()> isCompleted;
};

using YieldValue = std::variant<std::monostate, WaitForSeconds, WaitForEndOfFrame, WaitForFixedUpdate,
                                std::shared_ptr<CustomYieldInstruction>, std::shared_ptr<Routine>, Coroutine,
                                std::shared_ptr<AsyncOperation>, WaitForCompletion>;

template <class T>
concept Completable = requires(const T& t) {
    { t.IsCompleted() } -> std::convertible_to<bool>;
};

class Routine {
public:
    struct promise_type {
        YieldValue current;
        std::exception_ptr error;
        std::shared_ptr<ObjectLink> owner;

        promise_type() = default;
        // g++ deduces First as a reference for a member's *this: hence remove_cvref.
        template <class First, class... Rest>
        explicit promise_type(First& first, Rest&...) {
            if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<First>>)
                owner = static_cast<const Object&>(first).link();
        }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) {
            current = std::monostate{};
            return {};
        }
        std::suspend_always yield_value(WaitForSeconds w) {
            current = w;
            return {};
        }
        std::suspend_always yield_value(WaitForEndOfFrame w) {
            current = w;
            return {};
        }
        std::suspend_always yield_value(WaitForFixedUpdate w) {
            current = w;
            return {};
        }
        template <class I>
            requires std::is_base_of_v<CustomYieldInstruction, std::remove_cvref_t<I>>
        std::suspend_always yield_value(I&& instruction) {
            current = std::shared_ptr<CustomYieldInstruction>(
                std::make_shared<std::remove_cvref_t<I>>(std::forward<I>(instruction)));
            return {};
        }
        std::suspend_always yield_value(std::shared_ptr<CustomYieldInstruction> instruction) {
            current = std::move(instruction);
            return {};
        }
        std::suspend_always yield_value(Routine&& nested) {
            current = std::make_shared<Routine>(std::move(nested));
            return {};
        }
        std::suspend_always yield_value(Coroutine handle) {
            current = std::move(handle);
            return {};
        }
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        std::suspend_always yield_value(std::shared_ptr<Op> op) {
            current = std::shared_ptr<AsyncOperation>(std::move(op));
            return {};
        }
        std::suspend_always yield_value(WaitForCompletion w) {
            current = std::move(w);
            return {};
        }
        template <Completable T>
        std::suspend_always yield_value(const T& waitable) {
            current = WaitForCompletion{[waitable] { return static_cast<bool>(waitable.IsCompleted()); }};
            return {};
        }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    // False once the engine object the routine belongs to has been destroyed.
    bool OwnerAlive() const { return !handle_ || !handle_.promise().owner || handle_.promise().owner->object; }
    bool Done() const { return !handle_ || handle_.done(); }
    // Runs to the next yield: true when it yielded, false when it has ended.
    // An exception thrown by the body ends it and is rethrown here.
    bool MoveNext();
    // The value of the last yield (none before the first step or after the end).
    const YieldValue& Current() const;

    // A routine that polls `instruction` once per step until it stops waiting.
    static Routine FromInstruction(std::shared_ptr<CustomYieldInstruction> instruction);

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace engine
