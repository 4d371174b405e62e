#pragma once
// The decoders of the network layer under arbitrary input, for the libFuzzer targets in
// tests/fuzz and for a bounded run in the unit tests.
//
// The input is a sequence of records: a selector byte, a 16-bit little-endian length and
// that many bytes. A selector below 0x80 sends the bytes as they are; from 0x80 on it picks
// a valid message of the protocol (the first byte of the record chooses which) and flips
// bytes of it with the rest of the record, so the mutations reach past the first checks.
// The low bits of the selector choose the sending client where there are several.
//
// Both abort when a broken invariant shows (a message the service sent that does not read
// back, a crash is the fuzzer's own finding).
#include <cstddef>
#include <cstdint>

namespace fuzzing {

// Three clients of one session service, behind the relay host's session-event log; each
// message they send is also cut as the UDP link cuts state messages. Every message the
// service sends must read back as its kind.
void RelayMessages(const std::uint8_t* data, size_t size);

// A runner in a session of the in-process service receives the records as messages from
// the service, between frames.
void RunnerMessages(const std::uint8_t* data, size_t size);

} // namespace fuzzing
