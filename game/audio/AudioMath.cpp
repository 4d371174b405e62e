/*
 * Converts between linear volume and decibels with a base-10 logarithm and its matching power,
 * keeping no state.
 */
#include "game/audio/AudioMath.h"

#include "game/utilities/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Audio {

float AudioMath::MapLinearVolumeToDb(float n, float minDb, float maxDb) {
    if (n <= 0.001f) return kSilenceDb;
    // For a range of -40..0 dB, 0.5 has the logarithm -0.301 and gives about -12 dB, while 0.05
    // lies below the decade and clamps to -40 dB.
    return Utilities::MathUtils::MapToRangeClamped(std::log10(n), -1.0f, 0.0f, minDb, maxDb);
}

float AudioMath::MapDbToLinearVolume(float dbValue) {
    const float clamped = std::clamp(dbValue, kSilenceDb, 0.0f);
    // The result runs from 0.1 to 1: -80 dB gives 0.1, -40 dB about 0.316 and 0 dB gives 1.
    return std::pow(10.0f, Utilities::MathUtils::MapToRange(clamped, kSilenceDb, 0.0f, -1.0f, 0.0f));
}

} // namespace Orvane::Audio
