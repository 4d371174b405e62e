#pragma once
// The local publisher service's handlers under arbitrary requests, for the libFuzzer target
// in tests/fuzz and for a bounded run in the unit tests. Requests go through
// LocalPublisherService::Handle (no socket), to a service made afresh for each input, in a
// folder emptied between inputs (in memory where the machine has /dev/shm).
//
// The input is a sequence of records: a selector byte, a 16-bit little-endian length and
// that many bytes. The selector's low bits pick the route; its high bits pick the body's
// shape: the bytes as they are, an event line whose value nests as deep as the bytes say
// (up to 250000 levels), a long run of the bytes, or a JSON object with the bytes as the
// field a route reads. A "live" bit (0x40) sends what the route accepts instead: the live
// account's token, its refresh token, a save with a checksum that holds, the device code and
// user code the last answers handed out; without it, bit 0x80 sends the bytes as the token.
//
// It aborts when an answer breaks the service's contract (an unexpected status, or a JSON
// answer that does not parse); a crash or a hang is the fuzzer's own finding.
#include <cstddef>
#include <cstdint>

namespace fuzzing {

void PublisherRequests(const std::uint8_t* data, size_t size);

} // namespace fuzzing
