/*
 * Supplies the waiting routines that the state machine template pushes on its stack, and the class
 * name for its log lines. Timed and engine waits are handed to an engine coroutine that sets a
 * flag, while task waits poll a predicate. Either way the stacked routine yields null until the
 * wait is over, so the machine's Update still steps it once per frame.
 */
#include "game/utilities/CoroutineStateMachine.h"

#include "engine/core/Time.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace Orvane::Utilities {

engine::Routine CoroutineStateMachineBase::RunYieldInstructionWrapper(engine::YieldValue instruction) {
    // Shared ownership is needed because clearing the stack drops this wrapper without stopping
    // the started coroutine, which may still write the flag later.
    auto done = std::make_shared<bool>(false);
    StartCoroutine(RunYieldInstruction(std::move(instruction), done));
    while (!*done) co_yield nullptr;
}

engine::Routine CoroutineStateMachineBase::RunYieldInstruction(engine::YieldValue instruction,
                                                               std::shared_ptr<bool> done) {
    if (auto* seconds = std::get_if<engine::WaitForSeconds>(&instruction))
        co_yield *seconds;
    else if (std::holds_alternative<engine::WaitForEndOfFrame>(instruction))
        co_yield engine::WaitForEndOfFrame{};
    else if (std::holds_alternative<engine::WaitForFixedUpdate>(instruction))
        co_yield engine::WaitForFixedUpdate{};
    else if (auto* operation = std::get_if<std::shared_ptr<engine::AsyncOperation>>(&instruction))
        co_yield *operation;
    else if (auto* handle = std::get_if<engine::Coroutine>(&instruction))
        co_yield *handle;
    *done = true;
}

engine::Routine CoroutineStateMachineBase::RunTask(std::function<bool()> isCompleted,
                                                   std::function<std::exception_ptr()> fault) {
    while (!isCompleted()) co_yield nullptr;
    // WaitForCompletion passes no fault function, so its wait ends without any error being logged.
    if (fault)
        if (auto error = fault()) engine::Debug::LogException(error);
}

engine::Routine CoroutineStateMachineBase::UnscaledWait(float seconds) {
    float total = 0.0f;
    bool yielded = false;
    for (;;) {
        // The frame that starts the wait counts too: with seconds 0.05 and frames of 0.02, three
        // steps bring total to 0.06 and the fourth ends it.
        if (yielded && total >= seconds) co_return;
        total += engine::Time::unscaledDeltaTime();
        yielded = true;
        co_yield nullptr;
    }
}

std::string CoroutineStateMachineBase::ConcreteClassName() const {
    // The dynamic type, which the base cannot name at compile time.
    int status = 0;
    // The demangler allocates with malloc, hence std::free; name points into this buffer until the
    // return copies it.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string_view name = status == 0 && demangled ? std::string_view(demangled.get()) : typeid(*this).name();
    // The qualified name's last part, outside template arguments.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Depth hides separators inside template arguments: "A::B<C::D>" leaves start at 3 and
        // gives "B<C::D>".
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
    }
    return std::string(name.substr(start));
}

} // namespace Orvane::Utilities
