/*
 * Fills clips with captured sound, keeping one Recording per resolved device name in the current
 * world's state. Start builds the entry and opens the system device if the name isn't a virtual
 * one; from then on AdvanceMicrophones, called from AudioSystem::Advance, brings in new samples
 * and Write places them in the clip. Virtual devices are sampled for the time passed, system
 * devices are drained of what they hold. End and CloseMicrophones close the capture handles and
 * drop the entries.
 */
#include "engine/audio/Microphone.h"

#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace engine::audio {

namespace {

// Start sets either signal or capture, which decides how AdvanceMicrophones gets samples. The
// struct doesn't close capture itself, so whoever removes an entry must.
struct Recording {
    Ref<AudioClip> clip;
    bool loop = true;
    int position = 0;
    double t = 0;
    double carry = 0;
    std::function<float(double)> signal; // virtual device
    ALCdevice* capture = nullptr;        // system device
    std::vector<std::int16_t> buffer;
};

struct MicrophoneState {
    std::vector<std::pair<std::string, std::function<float(double)>>> virtualDevices;
    std::map<std::string, Recording> recordings;
    ~MicrophoneState() {
        for (auto& [name, r] : recordings)
            if (r.capture) alcCaptureCloseDevice(r.capture);
    }
};

MicrophoneState& State() {
    World::Require();
    return WorldStatic<MicrophoneState>();
}

std::vector<std::string> SystemDevices() {
    std::vector<std::string> out;
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The list is names back to back, each ended by a zero, with an empty name at the end; size()
    // + 1 steps over a name and its zero.
    while (list && *list) {
        out.emplace_back(list);
        list += out.back().size() + 1;
    }
    return out;
}

std::string Resolve(const std::string& name) {
    if (!name.empty()) return name;
    auto all = Microphone::devices();
    return all.empty() ? std::string() : all.front();
}

// Wraps only when another sample is due: a looping clip of 8000 frames at position 7998 takes 5
// samples into 7998, 7999, 0, 1 and 2. A one-pass clip stops at its length and later samples are
// dropped.
void Write(Recording& r, const float* samples, int count) {
    AudioClip* clip = r.clip.Get();
    if (!clip) return;
    int length = clip->samples();
    for (int i = 0; i < count; ++i) {
        if (r.position >= length) {
            if (!r.loop) return;
            r.position = 0;
        }
        clip->SetData(samples + i, 1, r.position);
        ++r.position;
    }
}

} // namespace

std::vector<std::string> Microphone::devices() {
    std::vector<std::string> out;
    for (auto& [name, fn] : State().virtualDevices) out.push_back(name);
    for (auto& d : SystemDevices()) out.push_back(d);
    return out;
}

AudioClip* Microphone::Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) {
    auto& state = State();
    std::string name = Resolve(deviceName);
    if (name.empty()) {
        Debug::LogError("Microphone: there is no capture device");
        return nullptr;
    }
    // These limits also keep the clip length within an int: 3600 * 192000 is 691,200,000.
    if (lengthSec <= 0 || lengthSec > 3600 || frequency < 8000 || frequency > 192000) {
        Debug::LogError("Microphone: a recording needs 1..3600 seconds at 8000..192000 Hz");
        return nullptr;
    }
    // Frees the device before it is opened again. It comes after the argument checks, so a refused
    // length or rate leaves a running recording alone.
    End(name);
    Recording r;
    r.loop = loop;
    // A virtual device hides a system one of the same name. The recording gets its own copy of the
    // function, so adding the name again doesn't alter a running recording.
    for (auto& [n, fn] : state.virtualDevices)
        if (n == name) r.signal = fn;
    if (!r.signal) {
        auto system = SystemDevices();
        if (std::find(system.begin(), system.end(), name) == system.end()) {
            Debug::LogError("Microphone: no capture device named '" + name + "'");
            return nullptr;
        }
        // The device buffers half a second, for example 8000 frames at 16000 Hz; a longer gap
        // between two reads can lose samples.
        r.capture = alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(frequency), AL_FORMAT_MONO16, frequency / 2);
        if (!r.capture) {
            Debug::LogError("Microphone: the capture device '" + name + "' could not be opened");
            return nullptr;
        }
        alcCaptureStart(r.capture);
    }
    r.clip = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
    AudioClip* clip = r.clip.Get();
    state.recordings[name] = std::move(r);
    return clip;
}

void Microphone::End(const std::string& deviceName) {
    auto& state = State();
    auto it = state.recordings.find(Resolve(deviceName));
    if (it == state.recordings.end()) return;
    if (it->second.capture) {
        alcCaptureStop(it->second.capture);
        alcCaptureCloseDevice(it->second.capture);
    }
    state.recordings.erase(it);
}

bool Microphone::IsRecording(const std::string& deviceName) {
    auto& state = State();
    auto it = state.recordings.find(Resolve(deviceName));
    return it != state.recordings.end() && (it->second.loop || it->second.position < it->second.clip->samples());
}

int Microphone::GetPosition(const std::string& deviceName) {
    auto& state = State();
    auto it = state.recordings.find(Resolve(deviceName));
    return it == state.recordings.end() ? 0 : it->second.position;
}

void Microphone::GetDeviceCaps(const std::string&, int& minFreq, int& maxFreq) { minFreq = maxFreq = 0; }

void Microphone::AddVirtualDevice(const std::string& name, std::function<float(double)> signal) {
    auto& devices = State().virtualDevices;
    std::erase_if(devices, [&](auto& d) { return d.first == name; });
    devices.emplace_back(name, std::move(signal));
}

void Microphone::RemoveVirtualDevice(const std::string& name) {
    End(name);
    std::erase_if(State().virtualDevices, [&](auto& d) { return d.first == name; });
}

namespace detail {

void AdvanceMicrophones(AudioSystem&, double seconds) {
    if (!World::Current()) return;
    auto* store = CurrentWorldStore().Find<MicrophoneState>();
    if (!store) return;
    std::vector<float> samples;
    for (auto& [name, r] : store->recordings) {
        AudioClip* clip = r.clip.Get();
        if (!clip) continue;
        if (r.signal) {
            // A frame of 1/64 s at 44100 Hz is 689.0625 samples: 689 are taken and 0.0625 is
            // carried, which adds up to one extra sample after sixteen such frames.
            r.carry += seconds * clip->frequency();
            int n = static_cast<int>(r.carry);
            r.carry -= n;
            samples.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                samples[static_cast<size_t>(i)] = std::clamp(r.signal(r.t), -1.0f, 1.0f);
                r.t += 1.0 / clip->frequency();
            }
            Write(r, samples.data(), n);
        } else if (r.capture) {
            // The elapsed time plays no part here: the device fills at its own pace, and whatever
            // has arrived is taken.
            ALCint available = 0;
            alcGetIntegerv(r.capture, ALC_CAPTURE_SAMPLES, 1, &available);
            if (available <= 0) continue;
            r.buffer.resize(static_cast<size_t>(available));
            alcCaptureSamples(r.capture, r.buffer.data(), available);
            samples.resize(static_cast<size_t>(available));
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = r.buffer[i] / 32768.0f;
            Write(r, samples.data(), available);
        }
    }
}

AudioClip* RecordingClip(const std::string& deviceName) {
    auto& state = State();
    auto it = state.recordings.find(Resolve(deviceName));
    return it == state.recordings.end() ? nullptr : it->second.clip.Get();
}

void CloseMicrophones(AudioSystem&) {
    if (!World::Current()) return;
    auto* store = CurrentWorldStore().Find<MicrophoneState>();
    if (!store) return;
    for (auto& [name, r] : store->recordings)
        if (r.capture) alcCaptureCloseDevice(r.capture);
    // Emptying the map also keeps the state's destructor from closing the same handles a second
    // time.
    store->recordings.clear();
}

} // namespace detail

} // namespace engine::audio
