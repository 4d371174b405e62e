/*
 * Keeps a world's audio clock and turns its registered sources into stereo samples each frame.
 * EarlyUpdate lets the output replace a lost device, renders a block for the elapsed time, writes
 * it, and calls Advance last, so Render sees voice positions and clock as they stood when the
 * block began. MixVoice adds one voice at a time into the shared block. Sources and listeners are
 * plain pointers managed by Register and Unregister, while mixers in transition are held through
 * Ref and leave the list when done or gone.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Microphone.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <numbers>

namespace engine::audio {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {
    order = -50; // before input and the rest: sounds of the frame before are mixed first
    config_.sampleRate = output_->sampleRate();
}

AudioSystem::~AudioSystem() = default;

// Adds the system with its default null output when the world has none. Call Install before this
// when a device is wanted, because Install returns whatever system it finds.
AudioSystem& AudioSystem::Of(World& world) {
    if (auto* s = world.GetSystem<AudioSystem>()) return *s;
    return world.AddSystem<AudioSystem>();
}

AudioSystem& AudioSystem::Current() { return Of(World::Require()); }

AudioSystem& AudioSystem::Install(World& world, bool wantDevice) {
    if (auto* s = world.GetSystem<AudioSystem>()) return *s;
    if (wantDevice) {
        std::string why;
        if (auto device = MakeOpenAlOutput(why)) {
            Debug::Log("Sound: playing on " + device->Device() + ".");
            return world.AddSystem<AudioSystem>(std::move(device));
        }
        Debug::Log("Sound: no sound device (" + why + "); sound runs on the null back end.");
    }
    return world.AddSystem<AudioSystem>(MakeNullOutput());
}

void AudioSystem::SetListenerVolume(float value) { listenerVolume_ = std::clamp(value, 0.0f, 1.0f); }

// Register puts a listener at the end, even one already listed, so the latest wins; when it
// unregisters, the one before it is heard again.
AudioListener* AudioSystem::ActiveListener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

bool AudioSystem::Reset(const AudioConfiguration& config) {
    std::string why;
    AudioConfiguration next = config;
    // A request of 4000 Hz is opened as 8000. config_ changes only after a successful open and
    // then takes the rate the output reports.
    next.sampleRate = std::clamp(config.sampleRate, 8000, 192000);
    if (!output_->Open(output_->Device(), next.sampleRate, why)) {
        Debug::LogWarning("Sound: the configuration could not be applied (" + why + ")");
        return false;
    }
    config_ = next;
    config_.sampleRate = output_->sampleRate();
    configurationChanged.Invoke(false);
    return true;
}

bool AudioSystem::SetOutputDevice(const std::string& name) {
    std::string why;
    if (!output_->Open(name, config_.sampleRate, why)) {
        Debug::LogWarning("Sound: the device '" + name + "' could not be opened (" + why + ")");
        return false;
    }
    configurationChanged.Invoke(true);
    return true;
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}
void AudioSystem::Unregister(AudioSource* source) { std::erase(sources_, source); }
void AudioSystem::Register(AudioListener* listener) {
    std::erase(listeners_, listener);
    listeners_.push_back(listener);
}

// Checked once the frame's starts and updates have run: a listener that takes over from
// another within the frame (a managed listener replacing the default one) is no fault.
void AudioSystem::PostLateUpdate() {
    if (listeners_.size() < 2) {
        listenersWarned_ = false;
        return;
    }
    if (std::exchange(listenersWarned_, true)) return;
    Debug::LogWarning("There are " + std::to_string(listeners_.size()) +
                          " audio listeners in the scene; the one enabled last is heard.",
                      listeners_.back());
}
void AudioSystem::Unregister(AudioListener* listener) { std::erase(listeners_, listener); }

void AudioSystem::TrackTransition(AudioMixer* mixer) {
    // A mixer listed twice would be advanced twice per frame and finish its transition in half the
    // time.
    for (auto& m : transitions_)
        if (m.Get() == mixer) return;
    transitions_.emplace_back(mixer);
}

void AudioSystem::Advance(double seconds) {
    if (!(seconds > 0)) return;
    double from = dspTime_;
    double to = from + seconds;
    // The clock moves before the sources do and keeps running while the listener is paused; the
    // sources get the pause flag along with the interval.
    dspTime_ = to;
    // Sources may stop (and leave) while moving on: walk a copy.
    auto sources = sources_;
    for (auto* s : sources) s->Advance(from, to, listenerPaused_);
    for (auto it = transitions_.begin(); it != transitions_.end();) {
        AudioMixer* m = it->Get();
        if (m) m->Advance(static_cast<float>(seconds));
        it = m && m->IsTransitioning() ? it + 1 : transitions_.erase(it);
    }
    detail::AdvanceMicrophones(*this, seconds);
}

namespace {

// One voice into the stereo mix: linear resampling, a one-pole low-pass, a simple pan.
void MixVoice(AudioSource::Voice& v, float pitch, bool loops, float gain, float pan, float cutoff, int rate,
              float* out, int frames, std::vector<float>& scratch) {
    const AudioClip* clip = v.clip.Get();
    if (!clip || clip->samples() <= 0 || gain <= 0 || pitch <= 0) return;
    const int ch = clip->channels();
    const double step = static_cast<double>(clip->frequency()) * pitch / rate;
    // A 24000 Hz clip at pitch 1 into 48000 Hz gives a step of 0.5, so 800 output frames need 400
    // clip frames plus 2. The start fraction can push the last read position to just under 400.5,
    // and interpolation then touches frames 400 and 401.
    const int need = static_cast<int>(std::ceil(frames * step)) + 2;
    scratch.assign(static_cast<size_t>(need) * static_cast<size_t>(ch), 0.0f);
    std::int64_t at = static_cast<std::int64_t>(v.position);
    int filled = 0;
    while (filled < need) {
        int n = static_cast<int>(std::min<std::int64_t>(need - filled, clip->samples() - at));
        if (n <= 0) {
            if (!loops) break;
            // Wrapping here lets one block cross the loop seam: with 100 clip frames, a start at
            // 90 and 30 needed, it reads 10 and then 20 from the top.
            at = 0;
            continue;
        }
        clip->ReadFrames(at, n, scratch.data() + static_cast<size_t>(filled) * static_cast<size_t>(ch));
        filled += n;
        at += n;
    }
    // Pan only turns the far side down: 0 leaves both at full gain, 0.5 gives left half the gain
    // and right all of it.
    const float left = gain * std::min(1.0f, 1.0f - pan);
    const float right = gain * std::min(1.0f, 1.0f + pan);
    const bool filter = cutoff < 20000.0f;
    // A cutoff of 1000 Hz at 48000 gives an alpha of about 0.12. The floor of 10 Hz keeps alpha
    // above zero, since at zero the filter would stop following its input.
    const float alpha = filter ? 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * std::max(cutoff, 10.0f) / rate) : 1.0f;
    const double frac0 = v.position - std::floor(v.position);
    for (int i = 0; i < frames; ++i) {
        double p = frac0 + i * step;
        auto i0 = static_cast<size_t>(p);
        float f = static_cast<float>(p - static_cast<double>(i0));
        float s[2];
        for (int c = 0; c < 2; ++c) {
            size_t cc = static_cast<size_t>(std::min(c, ch - 1));
            float a = scratch[i0 * static_cast<size_t>(ch) + cc];
            float b = scratch[(i0 + 1) * static_cast<size_t>(ch) + cc];
            float x = a + (b - a) * f;
            // The state lives in the voice, so the filter carries on from block to block without a
            // jump.
            if (filter) x = v.filterState[c] += alpha * (x - v.filterState[c]);
            s[c] = x;
        }
        out[2 * i] += s[0] * left;
        out[2 * i + 1] += s[1] * right;
    }
}

} // namespace

void AudioSystem::Render(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    Vector3 at, right = Vector3::right;
    if (auto* l = ActiveListener()) {
        at = l->transform()->position();
        right = l->transform()->right();
    }
    const int rate = output_->sampleRate();
    for (auto* s : sources_) {
        if (listenerPaused_ && !s->ignoreListenerPause) continue;
        if (s->isPaused()) continue;
        auto spatial = s->ComputeSpatial(at, right, listenerVolume_);
        float cutoff = s->EffectiveLowpass();
        // The start time is compared once, with the clock at the start of the block, so a
        // scheduled voice joins at a block edge.
        if (auto* v = s->mainVoice(); v && s->startDsp() <= dspTime_)
            MixVoice(*v, s->pitch, s->loop, spatial.gain * v->volumeScale, spatial.pan, cutoff, rate, out, frames, scratch_);
        for (auto& v : s->oneShots())
            MixVoice(v, s->pitch, false, spatial.gain * v.volumeScale, spatial.pan, cutoff, rate, out, frames, scratch_);
    }
}

void AudioSystem::EarlyUpdate() {
    auto& world = World::Require();
    double dt = world.time().unscaledDeltaTime;
    if (output_->ReplaceLostDevice()) {
        Debug::Log("Sound: the output device was lost; now playing on " + output_->Device() + ".");
        configurationChanged.Invoke(true);
    }
    if (output_->Mixes() && dt > 0) {
        // Only whole frames are mixed and the fraction is kept: 801.6 frames mix as 801, and the
        // next 801.6 plus 0.6 as 802. Dropping it would let the output slip behind the clock.
        renderDebt_ += dt * output_->sampleRate();
        int frames = static_cast<int>(renderDebt_);
        renderDebt_ -= frames;
        if (frames > 0) {
            mix_.resize(2 * static_cast<size_t>(frames));
            Render(mix_.data(), frames);
            for (auto& x : mix_) x = std::clamp(x, -1.0f, 1.0f);
            output_->Write(mix_.data(), frames);
        }
    }
    Advance(dt);
}

void AudioSystem::Shutdown() {
    sources_.clear();
    listeners_.clear();
    transitions_.clear();
    detail::CloseMicrophones(*this);
}

namespace {
// Mixes() is false, so EarlyUpdate skips rendering but still calls Advance: clock, sources and
// microphones run without a device. Open takes the rate as asked.
class NullOutput final : public AudioOutput {
public:
    std::string driverName() const override { return "null"; }
    bool Mixes() const override { return false; }
    int sampleRate() const override { return rate_; }
    void Write(const float*, int) override {}
    bool Open(const std::string&, int sampleRate, std::string&) override {
        rate_ = sampleRate;
        return true;
    }

private:
    int rate_ = 48000;
};
} // namespace

std::unique_ptr<AudioOutput> MakeNullOutput() { return std::make_unique<NullOutput>(); }

} // namespace engine::audio
