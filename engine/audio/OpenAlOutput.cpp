// The sound device through OpenAL: the mixed stereo goes into a queue of buffers on one
// source. A frame's mix is dropped when the queue is already far ahead of the device.
#include "engine/audio/AudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace engine::audio {

namespace {

// Write queues one buffer per call, so this bounds the delay: eight buffers of 800 frames at 48000
// Hz are about 0.13 s.
constexpr int kMaxQueued = 8;

// Owns one device, one context and one streaming source. Buffers go round between free_ and the
// source's queue, and new ones are made only when free_ is empty.
class OpenAlOutput final : public AudioOutput {
public:
    ~OpenAlOutput() override { Close(); }

    std::string driverName() const override { return "openal"; }
    bool Mixes() const override { return true; }
    int sampleRate() const override { return rate_; }
    std::string Device() const override { return deviceName_; }

    std::vector<std::string> Devices() const override {
        std::vector<std::string> out;
        bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
        const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
        while (list && *list) {
            out.emplace_back(list);
            list += out.back().size() + 1;
        }
        return out;
    }

    // Failures return before the members change, so the device in use stays in place and only
    // error is filled.
    bool Open(const std::string& device, int rate, std::string& error) override {
        ALCdevice* dev = alcOpenDevice(device.empty() ? nullptr : device.c_str());
        if (!dev) {
            error = device.empty() ? "no default sound device" : "no sound device named '" + device + "'";
            return false;
        }
        ALCint attrs[] = {ALC_FREQUENCY, rate, 0};
        ALCcontext* ctx = alcCreateContext(dev, attrs);
        if (!ctx || !alcMakeContextCurrent(ctx)) {
            if (ctx) alcDestroyContext(ctx);
            alcCloseDevice(dev);
            error = "the sound device could not be started";
            return false;
        }
        Close();
        device_ = dev;
        context_ = ctx;
        const ALCchar* name = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
        if (!name || !*name) name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
        deviceName_ = name ? name : "a sound device";
        // The requested rate is only a hint, so the device is asked what it runs at: 44100 may
        // come out as 48000. The mixer and the buffers both use rate_, so it must be the real one.
        ALCint actual = rate;
        alcGetIntegerv(dev, ALC_FREQUENCY, 1, &actual);
        rate_ = actual > 0 ? actual : rate;
        alGenSources(1, &source_);
        return true;
    }

    void Write(const float* frames, int count) override {
        if (!context_ || count <= 0) return;
        alcMakeContextCurrent(context_);
        ALint processed = 0;
        // Played buffers are taken back before the queue is measured, so the limit counts only
        // sound still to come.
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
            free_.push_back(b);
        }
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        if (queued >= kMaxQueued) return;
        ALuint buffer = 0;
        if (!free_.empty()) {
            buffer = free_.back();
            free_.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
        pcm_.resize(2 * static_cast<size_t>(count));
        // Clamping comes first because converting a float outside the 16-bit range is undefined.
        // The scale is even on both sides: -1 gives -32767, 1 gives 32767, and 0.5 is cut to
        // 16383.
        for (size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = static_cast<std::int16_t>(std::clamp(frames[i], -1.0f, 1.0f) * 32767.0f);
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(), static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)), rate_);
        alSourceQueueBuffers(source_, 1, &buffer);
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && queued + 1 >= 2) alSourcePlay(source_);
    }

    bool ReplaceLostDevice() override {
        if (!device_ || !alcIsExtensionPresent(device_, "ALC_EXT_disconnect")) return false;
        // Starts at 1 so that a query that writes nothing counts as still connected.
        ALCint connected = 1;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        if (connected) return false;
        std::string why;
        return Open("", rate_, why);
    }

private:
    void Close() {
        // Open calls this before the first device exists, and the destructor after a failed first
        // open, so having no context is normal.
        if (!context_) return;
        alcMakeContextCurrent(context_);
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
        free_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> free_;
    std::vector<std::int16_t> pcm_;
    std::string deviceName_;
    int rate_ = 48000;
};

} // namespace

namespace {

// The sound libraries below OpenAL print their own complaints to the error stream when no
// device answers; the caller says it once in the log, so they are kept quiet while probing.
class QuietErrorStream {
public:
    QuietErrorStream() {
        std::fflush(stderr);
        // The descriptor belongs to the whole process, so other threads' error output is silenced
        // too while this object lives. The destructor restores from saved_; if that copy fails,
        // nothing is redirected.
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietErrorStream() {
        // Flushed while still redirected, so text buffered during the probe goes to /dev/null
        // instead of appearing afterwards.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    int saved_ = -1;
};

} // namespace

std::unique_ptr<AudioOutput> MakeOpenAlOutput(std::string& error) {
    // The last argument 0 keeps a level already set in the environment. This comes before the
    // OpenAL calls below because the library reads the variable when it initialises.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    auto out = std::make_unique<OpenAlOutput>();
    bool opened = false;
    {
        // The inner block ends the redirection before the function returns, so the caller's log
        // line isn't swallowed.
        QuietErrorStream quiet;
        opened = out->Open("", 48000, error);
    }
    if (!opened) return nullptr;
    return out;
}

} // namespace engine::audio
