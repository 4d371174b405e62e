// libFuzzer: the local publisher service's handlers under arbitrary requests.
#include "tests/fuzz/publisher/PublisherFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fuzzing::PublisherRequests(data, size);
    return 0;
}
