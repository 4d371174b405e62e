#pragma once
// The two volume mappings of the mixer: a normalized linear volume to a bus level in dB
// (log10 over one decade onto the bus's range; 0.001 and below is silence at -80 dB), and
// a dB level back to a normalized volume over the fixed range -80..0 dB.
namespace Orvane::Audio {

class AudioMath {
public:
    static constexpr float kSilenceDb = -80.0f;
    static float MapLinearVolumeToDb(float normalizedLinearVolume, float minDb, float maxDb);
    static float MapDbToLinearVolume(float dbValue);
};

} // namespace Orvane::Audio
