// A bounded, seeded run of the fuzz harness (tests/fuzz): arbitrary and mutated messages
// into the session service and into a runner. It fails by crashing, by a sanitizer report
// or by the harness's own checks of what the service sends.
#include "tests/fuzz/harness/FuzzHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> Input(std::mt19937& rng) {
    std::vector<std::uint8_t> in;
    int records = 1 + static_cast<int>(rng() % 24);
    for (int i = 0; i < records; ++i) {
        // Mostly mutated protocol messages, some raw bytes, now and then a lost client.
        std::uint32_t roll = rng() % 16;
        std::uint8_t selector = roll < 11 ? static_cast<std::uint8_t>(0x80 | (rng() % 3)) : roll < 15 ? static_cast<std::uint8_t>(rng() % 3) : 0x7F;
        size_t n = rng() % 24;
        in.push_back(selector);
        in.push_back(static_cast<std::uint8_t>(n));
        in.push_back(0);
        for (size_t k = 0; k < n; ++k) in.push_back(static_cast<std::uint8_t>(rng()));
    }
    return in;
}

} // namespace

TEST(DecoderRobustness, TheRelaySurvivesArbitraryMessagesAndSendsOnlyWellFormedOnes) {
    std::mt19937 rng(20240501);
    for (int i = 0; i < 1500; ++i) {
        auto in = Input(rng);
        fuzzing::RelayMessages(in.data(), in.size());
    }
}

TEST(DecoderRobustness, ARunnerSurvivesArbitraryMessagesFromItsService) {
    std::mt19937 rng(20240502);
    for (int i = 0; i < 300; ++i) {
        auto in = Input(rng);
        fuzzing::RunnerMessages(in.data(), in.size());
    }
}
