/*
 * Checks, frame by frame, how the coroutine state machine switches states, steps nested routines
 * and handles errors. Each state method of TraceMachine notes its start and returns the routine
 * that a test stored in the scripts map. The tests request states, step frames through the fixture
 * and compare the frame-stamped notes with the expected trace, often along with the captured log.
 * A second, partly bound machine covers states whose method is absent or returns no routine.
 */
#include "game/utilities/CoroutineStateMachine.h"
#include "tests/support/game/GameKit.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace engine;

namespace {

enum class Phase { Idle, A, B, C };

class TraceMachine : public Orvane::Utilities::CoroutineStateMachine<Phase> {
    ENGINE_COMPONENT(TraceMachine)
public:
    using Script = std::function<Routine(TraceMachine&)>;
    // Looked up when a state is entered, so a script has to be stored before the switch happens. A
    // phase with no entry, or with an empty function, gets a routine that ends at once.
    std::map<Phase, Script> scripts;
    std::vector<std::string> lines;
    std::vector<std::string> hookErrors;

    void Note(const std::string& what) { lines.push_back("f" + std::to_string(Time::frameCount()) + " " + what); }
    Phase last() const { return lastState; }
    size_t stackDepth() const { return routineStack.size(); }
    void SetExit(OnStateExit exit) { onStateExit = std::move(exit); }

    // Records the error first and then passes it to the base class, so a test can check both the
    // hook's arguments and the base's own log message.
    void OnExceptionDuringState(Phase state, const std::exception& e) override {
        hookErrors.push_back(EnumName(state) + ": " + e.what());
        Orvane::Utilities::CoroutineStateMachine<Phase>::OnExceptionDuringState(state, e);
    }

protected:
    void DeclareStateMethods() override {
        ORVANE_STATE_METHOD(TraceMachine, OnIdle);
        ORVANE_STATE_METHOD(TraceMachine, OnA);
        ORVANE_STATE_METHOD(TraceMachine, OnB);
        ORVANE_STATE_METHOD(TraceMachine, OnC);
    }

private:
    // An ordinary function, not a coroutine, so the note is written when the state method is
    // called rather than when its routine is first stepped. That is why a first request shows "f0
    // OnA" while the routine's own first note comes at f1.
    Routine Run(Phase p) {
        Note("On" + EnumName(p));
        auto it = scripts.find(p);
        if (it != scripts.end() && it->second) return it->second(*this);
        return Ends();
    }
    // Kept apart from Run because a co_return would turn Run itself into a coroutine, where a
    // plain return of the script's routine is not allowed.
    static Routine Ends() { co_return; }
    Routine OnIdle() { return Run(Phase::Idle); }
    Routine OnA() { return Run(Phase::A); }
    Routine OnB() { return Run(Phase::B); }
    Routine OnC() { return Run(Phase::C); }
};

// The name is taken by value because the coroutine resumes long after the caller's temporary
// string is gone. With yields = 3 it leaves three step notes and then an end note; with 0 it
// leaves the end note alone.
Routine YieldsThenEnds(TraceMachine& m, int yields, std::string name) {
    for (int i = 0; i < yields; ++i) {
        m.Note(name + " step");
        co_yield nullptr;
    }
    m.Note(name + " end");
}

class StateMachine : public testkit::GameWorldFixture {
protected:
    TraceMachine* machine = GameObject::Create("tutorial")->AddComponent<TraceMachine>();
    // Bound to the machine's own vector, so it must stay declared after machine, since members are
    // initialised in order of declaration.
    std::vector<std::string>& lines = machine->lines;
    using L = std::vector<std::string>;
};

} // namespace

TEST_F(StateMachine, TheFirstRequestSwitchesAtOnceEvenToTheZeroValue) {
    // Idle is already the reported state of a fresh machine, hence the "Idle -> Idle" message, yet
    // the first request still runs the method, and does so without waiting for a frame.
    machine->EnterState(Phase::Idle);
    EXPECT_EQ(lines, L{"f0 OnIdle"});
    EXPECT_EQ(log.Messages(LogType::Log), L{"EnterState: tutorial(TraceMachine) Idle -> Idle"});
    EXPECT_EQ(machine->CurrentState(), Phase::Idle);
}

TEST_F(StateMachine, TwoRequestsBeforeAStepLeaveOnlyTheLaterOne) {
    machine->EnterState(Phase::Idle);
    Frame();
    machine->EnterState(Phase::A);
    machine->EnterState(Phase::B);
    EXPECT_EQ(machine->CurrentState(), Phase::Idle);
    Frame();
    EXPECT_EQ(lines, (L{"f0 OnIdle", "f2 OnB"}));
    EXPECT_EQ(machine->CurrentState(), Phase::B);
    // A was replaced while still queued and never became current, so the state before B is Idle.
    EXPECT_EQ(machine->last(), Phase::Idle);
    EXPECT_EQ(log.Messages(LogType::Log),
              (L{"EnterState: tutorial(TraceMachine) Idle -> Idle", "EnterState: tutorial(TraceMachine) Idle -> A",
                 "EnterState: tutorial(TraceMachine) Idle -> B"}));
}

TEST_F(StateMachine, RequestingTheCurrentStateIsLoggedButRestartsNothing) {
    machine->scripts[Phase::A] = [](TraceMachine& m) { return YieldsThenEnds(m, 5, "A"); };
    machine->EnterState(Phase::A);
    Frames(2);
    machine->EnterState(Phase::A);
    Frame();
    // The third step at f3 shows the routine kept its place; a restart would have added a second
    // "OnA" note.
    EXPECT_EQ(lines, (L{"f0 OnA", "f1 A step", "f2 A step", "f3 A step"}));
    EXPECT_EQ(log.Count(LogType::Log), 2u);
}

TEST_F(StateMachine, YieldingNothingCostsOneFrameEachAndTheMachineThenIdles) {
    machine->scripts[Phase::A] = [](TraceMachine& m) { return YieldsThenEnds(m, 3, "A"); };
    machine->EnterState(Phase::A);
    Frames(6);
    EXPECT_EQ(lines, (L{"f0 OnA", "f1 A step", "f2 A step", "f3 A step", "f4 A end"}));
    // The finished routine has left the stack, but the state stays A until another one is
    // requested.
    EXPECT_EQ(machine->stackDepth(), 0u);
    EXPECT_EQ(machine->CurrentState(), Phase::A);
}

TEST_F(StateMachine, ANestedRoutineStartsOneFrameLaterAndItsParentResumesOneFrameAfterItEnds) {
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        m.Note("parent start");
        co_yield YieldsThenEnds(m, 1, "nested");
        m.Note("parent resumed");
    };
    machine->EnterState(Phase::A);
    Frames(5);
    EXPECT_EQ(lines, (L{"f0 OnA", "f1 parent start", "f2 nested step", "f3 nested end", "f4 parent resumed"}));
}

TEST_F(StateMachine, ASwitchDropsANestedRoutinePushedInTheSameFrame) {
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        m.Note("A requests B");
        // A request made from inside a running routine is queued, so this routine still goes on to
        // its next yield in f1. The switch at f2 clears the stack before the nested routine gets a
        // step, and B's routine takes its first step in that same frame.
        m.EnterState(Phase::B);
        co_yield YieldsThenEnds(m, 1, "never");
    };
    machine->scripts[Phase::B] = [](TraceMachine& m) { return YieldsThenEnds(m, 1, "B"); };
    machine->EnterState(Phase::A);
    Frames(3);
    EXPECT_EQ(lines, (L{"f0 OnA", "f1 A requests B", "f2 OnB", "f2 B step", "f3 B end"}));
}

TEST_F(StateMachine, UnscaledWaitTakesTwoStepsForZeroAndIgnoresTheTimeScale) {
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        co_yield m.WaitForSeconds(0);
        m.Note("after zero");
        co_yield m.WaitForSeconds(0.05f);
        m.Note("after 0.05");
    };
    // At scale zero, scaled time stands still, so a wait that counted it would never reach 0.05 s.
    Time::SetTimeScale(0);
    machine->EnterState(Phase::A);
    Frames(10, 0.02f);
    // 0: yielded at f1, steps f2 (yield) and f3 (end), parent at f4. 0.05 s: yielded at f4,
    // totals 0.02, 0.04, 0.06 after steps f5-f7, ends at f8, parent at f9.
    EXPECT_EQ(lines, (L{"f0 OnA", "f4 after zero", "f9 after 0.05"}));
}

TEST_F(StateMachine, WaitInstructionsGoThroughTheEngineRunnerOneFrameLater) {
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        m.Note("yield end of frame");
        co_yield WaitForEndOfFrame{};
        m.Note("resumed");
        auto op = std::make_shared<AsyncOperation>();
        // Completed before it is yielded, so the frames from f5 to f8 are the cost of the
        // hand-over alone.
        op->Complete(true);
        co_yield op;
        m.Note("after operation");
    };
    machine->EnterState(Phase::A);
    Frames(8);
    // Handed over at f2, done at the end of f2, seen by the wrapper at f3, parent at f4; the
    // finished operation: handed over at f5, the runner resumes it at f6, wrapper sees it
    // at f7, parent at f8.
    EXPECT_EQ(lines, (L{"f0 OnA", "f1 yield end of frame", "f4 resumed", "f8 after operation"}));
}

TEST_F(StateMachine, TasksArePolledFromTheNextFrameAndAFaultIsLogged) {
    // Static, so the lambda can use them without a capture. They are replaced with fresh sources
    // below so that a repeated run in the same process does not start with finished tasks.
    static TaskCompletionSource<> pending;
    static TaskCompletionSource<> failing;
    pending = TaskCompletionSource<>();
    failing = TaskCompletionSource<>();
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        co_yield pending.Task();
        m.Note("task done");
        co_yield Orvane::Utilities::WaitForTask(failing.Task());
        m.Note("after fault");
    };
    machine->EnterState(Phase::A);
    Frames(3);
    // Set after f3: the poll at f4 sees the result and the waiting routine ends, then the parent
    // resumes at f5.
    pending.SetResult();
    Frames(2);
    EXPECT_EQ(lines, (L{"f0 OnA", "f5 task done"}));
    failing.SetException(InvalidOperationException("disk on fire"));
    Frames(3);
    // Already faulted when first polled at f6: logged there, the parent goes on at f7.
    EXPECT_EQ(lines.back(), "f7 after fault");
    EXPECT_TRUE(log.Contains(LogType::Exception, "disk on fire"));
    // The fault is logged by the wait and does not travel into the state's routine, so the hook is
    // not called and the routine carries on.
    EXPECT_TRUE(machine->hookErrors.empty());
}

TEST_F(StateMachine, AllowedFromListsGateRequests) {
    // Only C gets a list; the other phases have none and can be entered from anywhere in this
    // test.
    machine->SetAllowedFromTransitions(Phase::C, {Phase::A, Phase::B});
    machine->EnterState(Phase::Idle);
    machine->EnterState(Phase::C);
    EXPECT_EQ(log.Messages(LogType::Error), L{"Invalid state transition: Idle -> C"});
    machine->EnterState(Phase::B);
    Frame();
    // The test compares with the current state, not with a request still queued.
    machine->EnterState(Phase::A);
    machine->EnterState(Phase::C);
    Frame();
    EXPECT_EQ(machine->CurrentState(), Phase::C);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(StateMachine, ARaisingRoutineEmptiesTheStackAndOnlyAnotherStateRecovers) {
    machine->scripts[Phase::A] = [](TraceMachine& m) -> Routine {
        // The nested routine ends at f2, the parent resumes at f3 and throws there, and f4 adds
        // nothing.
        co_yield YieldsThenEnds(m, 0, "nested");
        throw InvalidOperationException("broken step");
    };
    machine->EnterState(Phase::A);
    Frames(4);
    EXPECT_EQ(machine->hookErrors, L{"A: broken step"});
    EXPECT_EQ(log.Messages(LogType::Error), L{"Error during A: broken step\n"});
    EXPECT_EQ(machine->stackDepth(), 0u);
    // A is still the current state after the error, so this request counts as a repeat and starts
    // nothing.
    machine->EnterState(Phase::A);
    Frame();
    EXPECT_EQ(lines, (L{"f0 OnA", "f2 nested end"}));
    machine->EnterState(Phase::B);
    Frame();
    EXPECT_EQ(lines.back(), "f6 OnB");
}

TEST_F(StateMachine, AnExitActionRunsOnceAtTheNextSwitchAndARaisingOneIsRetriedEveryFrame) {
    machine->scripts[Phase::A] = [](TraceMachine& m) { return YieldsThenEnds(m, 10, "A"); };
    machine->scripts[Phase::B] = [](TraceMachine& m) { return YieldsThenEnds(m, 10, "B"); };
    machine->EnterState(Phase::A);
    int exits = 0;
    machine->SetExit([&] { ++exits; });
    machine->EnterState(Phase::B);
    Frame();
    EXPECT_EQ(exits, 1);
    machine->SetExit([&] { throw InvalidOperationException("exit failed"); });
    machine->EnterState(Phase::C);
    Frames(2);
    EXPECT_EQ(machine->CurrentState(), Phase::B);
    // Before this attempt the last state was A. It is B now because the failing switch stores the
    // last state before it runs the exit action, while the current state is left unchanged.
    EXPECT_EQ(machine->last(), Phase::B);
    // Tried at f2 and again at f3, and reported under the state being entered, not the one being
    // left.
    EXPECT_EQ(machine->hookErrors, (L{"C: exit failed", "C: exit failed"}));
    // The old state's routine goes on meanwhile.
    EXPECT_EQ(lines.back(), "f3 B step");
}

namespace {

enum class Lesson { Intro, Missing, Silent };

// Intro is bound properly, Missing has no method at all, and Silent is bound to a method that
// returns void.
class PartialMachine : public Orvane::Utilities::CoroutineStateMachine<Lesson> {
    ENGINE_COMPONENT(PartialMachine)
public:
    size_t stackDepth() const { return routineStack.size(); }

protected:
    void DeclareStateMethods() override {
        ORVANE_STATE_METHOD(PartialMachine, OnIntro);
        ORVANE_STATE_METHOD(PartialMachine, OnSilent);
    }

private:
    Routine OnIntro() { co_return; }
    void OnSilent() {}
};

} // namespace

TEST_F(StateMachine, MissingAndNonRoutineMethodsAreReported) {
    auto* partial = GameObject::Create("partial")->AddComponent<PartialMachine>();
    // Reported as soon as the component is added, before any state is requested.
    EXPECT_EQ(log.Messages(LogType::Error), L{"No function: OnMissing implemented for PartialMachine"});
    log.Clear();
    // The first request reaches the caller with the binding's error; the machine counts as started.
    EXPECT_THROW(partial->EnterState(Lesson::Missing), NullReferenceException);
    EXPECT_EQ(partial->CurrentState(), Lesson::Missing);
    partial->EnterState(Lesson::Silent);
    Frame();
    EXPECT_EQ(log.Messages(LogType::Error), L{"Invalid method for state: Silent - does it return an IEnumerator?"});
    EXPECT_EQ(partial->CurrentState(), Lesson::Silent);
    EXPECT_EQ(partial->stackDepth(), 0u);
    // The machine has started by now, so the same missing method fails inside a frame and ends up
    // in the log instead of being thrown at the caller.
    partial->EnterState(Lesson::Missing);
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "Error during Missing: Object reference not set"));
}
