// libFuzzer: a runner in a session under arbitrary messages from its session service.
#include "tests/fuzz/harness/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzzing::RunnerMessages(data, size);
    return 0;
}
