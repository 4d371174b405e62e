// libFuzzer: the session service (and the relay's event log and state cutting) under
// arbitrary messages from three clients.
#include "tests/fuzz/harness/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzzing::RelayMessages(data, size);
    return 0;
}
