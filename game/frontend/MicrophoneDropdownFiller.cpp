/*
 * Fills a dropdown with the audio input devices and passes the chosen one to the voice recorder.
 * Awake starts a coroutine that waits for the voice manager and then calls Init, which fills the
 * list once and starts listening. The dropdown and availableDevices are built in the same order,
 * so one index serves both.
 */
#include "game/frontend/MicrophoneDropdownFiller.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/ui/Dropdown.h"
#include "game/audio/VoiceManager.h"

namespace Orvane::Frontend {

void MicrophoneDropdownFiller::Reflect(engine::FieldVisitor& v) { v("dropdown", dropdown); }

void MicrophoneDropdownFiller::Awake() { StartCoroutine(WaitForVoiceManager()); }

engine::Routine MicrophoneDropdownFiller::WaitForVoiceManager() {
    while (!Orvane::Audio::VoiceManager::Instance()) co_yield nullptr;
    engine::Debug::Log("Voice Manager Ready.", this);
    Init();
}

void MicrophoneDropdownFiller::Init() {
    if (initialized) return;
    Fill();
    // Added after Fill, so changes made while filling do not reach AssignMicrophone; the
    // initialized flag, set last, holds it back too.
    if (auto* d = dropdown.Get()) d->onValueChanged.AddListener({this, &MicrophoneDropdownFiller::AssignMicrophone});
    initialized = true;
}

void MicrophoneDropdownFiller::Fill() {
    availableDevices.clear();
    auto* d = dropdown.Get();
    if (d) d->ClearOptions();
    std::vector<std::string> names;
    for (auto& device : engine::voice::Recorder::GetAudioInputDevices()) {
        // The name is copied before the next line moves the device away.
        names.push_back(device.Name);
        availableDevices.push_back(std::move(device));
    }
    if (d) d->AddOptions(names);
}

engine::voice::DeviceInfo MicrophoneDropdownFiller::CurrentDevice() const {
    if (availableDevices.empty()) return {};
    // Without a dropdown the first listed device is taken.
    const int at = dropdown.Get() ? dropdown.Get()->value() : 0;
    if (at < 0 || at >= static_cast<int>(availableDevices.size())) return {};
    return availableDevices[static_cast<size_t>(at)];
}

void MicrophoneDropdownFiller::AssignMicrophone(int index) {
    if (!initialized || index < 0 || index >= static_cast<int>(availableDevices.size())) return;
    auto* voice = Orvane::Audio::VoiceManager::Instance();
    auto* recorder = voice ? voice->Rec.Get() : nullptr;
    if (!recorder) return;
    recorder->MicrophoneDevice = availableDevices[static_cast<size_t>(index)];
}

} // namespace Orvane::Frontend
