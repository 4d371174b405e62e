#pragma once
// Steps the routines of one world at their places in the frame.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class World;

struct RoutineState {
    enum class Wait { Frame, Seconds, Custom, Child, Operation, Poll, EndOfFrame, FixedStep, NestedStart };

    Ref<Behaviour> host;
    const Behaviour* hostKey = nullptr;
    Routine body;
    bool running = true;
    int endedFrame = -1;

    Wait wait = Wait::Frame;
    int notBeforeFrame = 0;
    double untilTime = 0.0;
    long long fixedStepAtYield = 0;
    std::shared_ptr<CustomYieldInstruction> custom;
    std::shared_ptr<RoutineState> child;   // what this routine waits for
    bool ownsChild = false;                // a nested routine, stopped with its parent
    std::shared_ptr<AsyncOperation> operation;
    std::function<bool()> poll;
};

class RoutineRunner {
public:
    explicit RoutineRunner(World& world) : world_(world) {}

    Coroutine Start(Behaviour* host, Routine routine);
    void Stop(const Coroutine& routine);
    void StopAllFor(const Behaviour* host);
    void StopAll();

    // The frame's places: after Update, after each fixed step, at the end of the frame.
    void ResumeUpdate();
    void ResumeFixedStep();
    void ResumeEndOfFrame();

    size_t RunningCount() const;

private:
    void Step(const std::shared_ptr<RoutineState>& state);
    void Interpret(const std::shared_ptr<RoutineState>& state);
    void End(RoutineState& state);
    void StopState(RoutineState& state);
    bool Ready(RoutineState& state, int frame);
    void Compact();

    World& world_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    long long fixedSteps_ = 0;
    bool inEndOfFrame_ = false;
};

} // namespace engine
