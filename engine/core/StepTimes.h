#pragma once
// CPU time of the calling thread spent in the engine's big steps, summed over the whole process
// (every world), so a bench can split a tick and aim the next change. A scope costs two clock
// reads.

namespace engine {

struct StepTimes {
    double physicsStep = 0;  // the physics world's fixed steps
    double network = 0;      // the runners' network steps, their ticks included
    double networkTicks = 0; // of which the behaviours' tick callbacks (game rules)
    double renderStep = 0;   // the runners' render steps
};

StepTimes& ProcessStepTimes();

// The calling thread's CPU time in seconds.
double ThreadCpuSeconds();

// Adds the scope's thread CPU time to one of the sums.
class StepTimeScope {
public:
    explicit StepTimeScope(double& sum) : sum_(sum), start_(ThreadCpuSeconds()) {}
    ~StepTimeScope() { sum_ += ThreadCpuSeconds() - start_; }
    StepTimeScope(const StepTimeScope&) = delete;
    StepTimeScope& operator=(const StepTimeScope&) = delete;

private:
    double& sum_;
    double start_;
};

} // namespace engine
