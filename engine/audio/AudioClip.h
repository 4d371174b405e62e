#pragma once
// A sound as content: WAV, OGG/Vorbis or FLAC files under content/ ("sounds/Beep.wav" in a
// field: {"asset": "sounds/Beep.wav"}), or samples made at run time (microphone, voice). A
// short file is decoded whole when loaded; a long one keeps only its header and is read in
// blocks while it plays. A file that can't be read loads as null, with its path logged.
#include "engine/assets/Asset.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::audio {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };
enum class AudioClipLoadType { DecompressOnLoad, Streaming };

class AudioClip : public Asset {
    ENGINE_ASSET(AudioClip)
public:
    AudioClip();
    ~AudioClip() override;

    // Files longer than this many seconds stream.
    static constexpr double kStreamAboveSeconds = 10.0;

    // A clip of `lengthSamples` frames of silence, filled with SetData.
    static AudioClip* Create(const std::string& name, int lengthSamples, int channels, int frequency);
    // Reads a content file; null with `error` ("content/x.wav: why") when it can't be read.
    static std::unique_ptr<AudioClip> LoadFile(const std::string& contentPath, std::string& error);

    // Seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f; }
    // Frames (one sample per channel each).
    int samples() const { return static_cast<int>(samples_); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    AudioDataLoadState loadState() const { return loadState_; }
    AudioClipLoadType loadType() const { return loadType_; }

    // Interleaved samples from frame `offsetSamples` on (wrapping at the end), as many as
    // `data` holds; false for a streamed clip whose file can no longer be read.
    bool GetData(float* data, size_t count, int offsetSamples) const;
    bool SetData(const float* data, size_t count, int offsetSamples);

    // Reads `frames` frames from `frame` on into `out` (interleaved); past the end reads
    // silence. Used by the mixer; safe from one thread at a time.
    void ReadFrames(std::int64_t frame, int frames, float* out) const;

private:
    struct Stream;
    std::int64_t samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    AudioDataLoadState loadState_ = AudioDataLoadState::Unloaded;
    AudioClipLoadType loadType_ = AudioClipLoadType::DecompressOnLoad;
    std::vector<float> data_;
    std::string file_;
    std::unique_ptr<Stream> stream_;
    mutable std::mutex streamMutex_;
};

// Lets content fields name sound files (.wav, .ogg, .flac); called by RegisterAudioTypes.
void RegisterClipImporters();

} // namespace engine::audio
