/*
 * Keeps one process-wide set of time sums and reads the calling thread's CPU clock in seconds.
 */
#include "engine/core/StepTimes.h"

#include <ctime>

namespace engine {

StepTimes& ProcessStepTimes() {
    static StepTimes times;
    return times;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace engine
