/*
 * A static front that forwards to the current AudioSystem. The system is looked up on every call
 * and nothing is cached here. Device and rate queries go on to its output, while changes go
 * through the system itself.
 */
#include "engine/audio/AudioSettings.h"

#include "engine/audio/AudioSystem.h"

namespace engine::audio {

double AudioSettings::dspTime() { return AudioSystem::Current().dspTime(); }
int AudioSettings::outputSampleRate() { return AudioSystem::Current().output().sampleRate(); }
std::string AudioSettings::driverName() { return AudioSystem::Current().output().driverName(); }
AudioConfiguration AudioSettings::GetConfiguration() { return AudioSystem::Current().configuration(); }
bool AudioSettings::Reset(const AudioConfiguration& config) { return AudioSystem::Current().Reset(config); }
std::vector<std::string> AudioSettings::OutputDevices() { return AudioSystem::Current().output().Devices(); }
std::string AudioSettings::OutputDevice() { return AudioSystem::Current().output().Device(); }
bool AudioSettings::SetOutputDevice(const std::string& name) { return AudioSystem::Current().SetOutputDevice(name); }
// Refers to the event inside the current system, so a handler added here is tied to that system.
Event<bool>& AudioSettings::OnAudioConfigurationChanged() { return AudioSystem::Current().configurationChanged; }

} // namespace engine::audio
