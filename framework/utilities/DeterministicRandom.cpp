#include "framework/utilities/DeterministicRandom.h"

#include <cmath>
#include <limits>

namespace KestrumGames::Common::Utility {

int DeterministicRandom::Next(int min, int max) {
    std::int64_t s = seed;
    seed = static_cast<std::int64_t>(static_cast<std::uint64_t>(s) + 1); // wraps
    double x = std::sin(static_cast<double>(s)) * 10000.0;
    double f = x - std::floor(x);
    double result = std::floor(f * max) + min;
    // Out of range only for spans near the int limits; saturate instead of overflowing.
    if (result >= 2147483648.0) return std::numeric_limits<int>::max();
    if (result < -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(result);
}

} // namespace KestrumGames::Common::Utility
