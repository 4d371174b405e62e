/*
 * Loads sound files through libsndfile and serves interleaved float frames. LoadFile either
 * decodes the whole file into data_ or keeps the open decoder in a Stream; ReadFrames hides that
 * difference, and GetData is built on it. A frame is one sample for each channel, so a buffer
 * index is the frame number times channels_. SetData writes only to clips held in memory.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace engine::audio {

struct AudioClip::Stream {
    SNDFILE* file = nullptr;
    // Frame the decoder will read next; -1 when unknown, which matches no valid frame and so
    // forces a seek.
    std::int64_t at = -1;
    ~Stream() {
        if (file) sf_close(file);
    }
};

AudioClip::AudioClip() = default;
AudioClip::~AudioClip() = default;

AudioClip* AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency) {
    auto* clip = Asset::CreateInstance<AudioClip>();
    clip->SetName(name);
    clip->samples_ = std::max(0, lengthSamples);
    clip->channels_ = std::max(1, channels);
    clip->frequency_ = std::max(1, frequency);
    clip->data_.assign(static_cast<size_t>(clip->samples_) * static_cast<size_t>(clip->channels_), 0.0f);
    clip->loadState_ = AudioDataLoadState::Loaded;
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::string& contentPath, std::string& error) {
    std::string file = ContentFilePath(contentPath);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file + ": the file does not exist";
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) {
        error = file + ": not a sound file this game reads (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000 || info.frames < 0) {
        sf_close(sf);
        error = file + ": the sound has an unusable format (" + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz)";
        return nullptr;
    }
    clip->channels_ = info.channels;
    clip->frequency_ = info.samplerate;
    clip->samples_ = info.frames;
    clip->file_ = file;
    // Exactly 10 seconds is still decoded whole: at 44100 Hz, 441000 frames are decoded and 441001
    // stream. A file that can't seek is decoded whatever its length, as ReadFrames may have to
    // jump.
    if (static_cast<double>(info.frames) / info.samplerate > kStreamAboveSeconds && info.seekable) {
        clip->loadType_ = AudioClipLoadType::Streaming;
        clip->stream_ = std::make_unique<Stream>();
        clip->stream_->file = sf;
        clip->stream_->at = 0;
    } else {
        clip->data_.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        sf_count_t got = sf_readf_float(sf, clip->data_.data(), info.frames);
        // Read before sf_close, which frees the handle that holds the error.
        int err = sf_error(sf);
        sf_close(sf);
        if (err != SF_ERR_NO_ERROR || got < info.frames) {
            error = file + ": the sound data is damaged or cut short (read " + std::to_string(got) + " of " +
                    std::to_string(info.frames) + " frames)";
            return nullptr;
        }
    }
    clip->loadState_ = AudioDataLoadState::Loaded;
    return clip;
}

void AudioClip::ReadFrames(std::int64_t frame, int frames, float* out) const {
    const size_t ch = static_cast<size_t>(channels_);
    // Silence goes in first, so an early return or a short read leaves zeros in the part not
    // filled.
    std::fill(out, out + static_cast<size_t>(frames) * ch, 0.0f);
    if (frame < 0 || frame >= samples_ || frames <= 0) return;
    // With 1000 samples, a read of 256 from frame 900 copies 100 frames and leaves 156 silent.
    int n = static_cast<int>(std::min<std::int64_t>(frames, samples_ - frame));
    if (!stream_) {
        std::memcpy(out, data_.data() + static_cast<size_t>(frame) * ch, static_cast<size_t>(n) * ch * sizeof(float));
        return;
    }
    std::lock_guard lock(streamMutex_);
    if (!stream_->file) return;
    // Playing straight on needs no seek: 512 frames read at 0 leave the decoder at 512, where the
    // next block starts.
    if (stream_->at != frame) {
        if (sf_seek(stream_->file, frame, SEEK_SET) < 0) return;
        stream_->at = frame;
    }
    sf_count_t got = sf_readf_float(stream_->file, out, n);
    stream_->at = got > 0 ? stream_->at + got : -1;
}

bool AudioClip::GetData(float* data, size_t count, int offsetSamples) const {
    if (samples_ <= 0 || !data) return false;
    const size_t ch = static_cast<size_t>(channels_);
    size_t frames = count / ch;
    // The second modulo brings negative offsets into range: with 1000 samples, -1 becomes 999 and
    // 2500 becomes 500.
    std::int64_t at = ((offsetSamples % samples_) + samples_) % samples_;
    size_t done = 0;
    while (done < frames) {
        // Each pass stops at the clip's end, then wraps: 250 frames from 900 of 1000 read 100,
        // then 150 from frame 0.
        int n = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(frames - done), samples_ - at));
        ReadFrames(at, n, data + done * ch);
        done += static_cast<size_t>(n);
        at = (at + n) % samples_;
    }
    return loadState_ == AudioDataLoadState::Loaded;
}

bool AudioClip::SetData(const float* data, size_t count, int offsetSamples) {
    if (stream_ || samples_ <= 0 || !data) return false;
    const size_t ch = static_cast<size_t>(channels_);
    std::int64_t at = ((offsetSamples % samples_) + samples_) % samples_;
    // Input longer than the clip wraps and overwrites what it wrote first; a partial last frame is
    // ignored.
    for (size_t i = 0; i < count / ch; ++i) {
        std::memcpy(data_.data() + static_cast<size_t>(at) * ch, data + i * ch, ch * sizeof(float));
        at = (at + 1) % samples_;
    }
    return true;
}

namespace {
// Adapts LoadFile to a plain function returning the base Asset pointer, the form passed to
// RegisterImporter.
std::unique_ptr<Asset> ImportClip(const std::string& contentPath, std::string& error) {
    return AudioClip::LoadFile(contentPath, error);
}
} // namespace

void RegisterClipImporters() {
    for (const char* ext : {".wav", ".ogg", ".flac"}) AssetDatabase::RegisterImporter(ext, &ImportClip);
}

} // namespace engine::audio
