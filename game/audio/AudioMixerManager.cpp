/*
 * Carries a volume setting to the mixer in three steps: the setting is normalized by the
 * configured setting range, mapped to decibels by AudioMath, and written to the bus's exposed
 * parameter. The static setters find the current manager and enter this chain at the top, while
 * the member functions let callers join at a later step. Start feeds the saved settings through
 * the same setters, and quitting uses the master setter to mute.
 */
#include "game/audio/AudioMixerManager.h"

#include "engine/core/FieldCodecs.h"

#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "game/audio/AudioMath.h"
#include "game/utilities/MathUtils.h"

namespace Orvane::Audio {

void AudioMixerManager::Reflect(engine::FieldVisitor& v) {
    v("mixer", mixer);
    v("masterVolumePrefKey", masterVolumePrefKey);
    v("musicVolumePrefKey", musicVolumePrefKey);
    v("sfxVolumePrefKey", sfxVolumePrefKey);
    v("voiceVolumePrefKey", voiceVolumePrefKey);
    v("microphonePrefKey", microphonePrefKey);
    v("masterVolumeBusParameter", masterVolumeBusParameter);
    v("musicVolumeBusParameter", musicVolumeBusParameter);
    v("sfxVolumeBusParameter", sfxVolumeBusParameter);
    v("voiceVolumeBusParameter", voiceVolumeBusParameter);
    v("minVolumeSettingValue", minVolumeSettingValue);
    v("maxVolumeSettingValue", maxVolumeSettingValue);
    v("defaultVolumeSettingValue", defaultVolumeSettingValue);
    v("minVolumeDbValue", minVolumeDbValue);
    v("maxVolumeDbValue", maxVolumeDbValue);
    v("maxVolumeDbValueForVoice", maxVolumeDbValueForVoice);
}

// These accessors return copies, so a key obtained here does not depend on how long the manager
// lives.
std::string AudioMixerManager::MasterVolumePrefKey() { return Instance() ? Instance()->masterVolumePrefKey : std::string(); }
std::string AudioMixerManager::MusicVolumePrefKey() { return Instance() ? Instance()->musicVolumePrefKey : std::string(); }
std::string AudioMixerManager::SfxVolumePrefKey() { return Instance() ? Instance()->sfxVolumePrefKey : std::string(); }
std::string AudioMixerManager::VoiceVolumePrefKey() { return Instance() ? Instance()->voiceVolumePrefKey : std::string(); }
std::string AudioMixerManager::MicrophonePrefKey() { return Instance() ? Instance()->microphonePrefKey : std::string(); }
float AudioMixerManager::DefaultVolumeSetting() { return Instance() ? Instance()->defaultVolumeSettingValue : 0.0f; }

void AudioMixerManager::SetMasterBusVolume(float settingValue) {
    // Without a manager the request is dropped, not remembered; a later manager takes its levels
    // from PlayerPrefs in Start.
    if (auto* m = Instance()) m->SetBusVolumeWithPlayerFacingValue(m->masterVolumeBusParameter, settingValue);
}
void AudioMixerManager::SetMusicBusVolume(float settingValue) {
    if (auto* m = Instance()) m->SetBusVolumeWithPlayerFacingValue(m->musicVolumeBusParameter, settingValue);
}
void AudioMixerManager::SetSfxBusVolume(float settingValue) {
    if (auto* m = Instance()) m->SetBusVolumeWithPlayerFacingValue(m->sfxVolumeBusParameter, settingValue);
}
void AudioMixerManager::SetVoiceBusVolume(float settingValue) {
    if (auto* m = Instance()) m->SetBusVolumeWithPlayerFacingValue(m->voiceVolumeBusParameter, settingValue);
}

float AudioMixerManager::SettingToNormalized(float settingValue) const {
    return Utilities::MathUtils::MapToRange(settingValue, minVolumeSettingValue, maxVolumeSettingValue, 0.0f, 1.0f);
}

void AudioMixerManager::SetBusVolumeWithPlayerFacingValue(const std::string& busParameterName, float settingValue) {
    SetBusVolumeWithNormalizedValue(busParameterName, SettingToNormalized(settingValue));
}

void AudioMixerManager::SetBusVolumeWithNormalizedValue(const std::string& busParameterName, float normalizedValue) {
    // The voice bus is recognised by its parameter name and gets its own upper limit. With the
    // default fields, a normalized 0.7 becomes about -6.2 dB on the other buses and about +2.3 dB
    // on the voice bus.
    const float top = busParameterName == voiceVolumeBusParameter ? maxVolumeDbValueForVoice : maxVolumeDbValue;
    SetBusVolumeDb(busParameterName, AudioMath::MapLinearVolumeToDb(normalizedValue, minVolumeDbValue, top));
}

bool AudioMixerManager::SetBusVolumeDb(const std::string& busParameterName, float db) {
    auto* m = mixer.Get();
    return m && m->SetFloat(busParameterName, db);
}

bool AudioMixerManager::GetBusVolumeDb(const std::string& busParameterName, float& db) const {
    auto* m = mixer.Get();
    return m && m->GetFloat(busParameterName, db);
}

bool AudioMixerManager::GetBusVolumeNormalized(const std::string& busParameterName, float& mixerBusValue) const {
    float db = 0.0f;
    if (!GetBusVolumeDb(busParameterName, db)) {
        // The output is set on failure too, so a caller that ignores the return value works with
        // full volume.
        mixerBusValue = 1.0f;
        return false;
    }
    // This reads over the fixed -80..0 dB range, not the bus's own range, so it does not return
    // the value that was set: 0.5 written over -40..0 dB is about -12 dB and reads back as about
    // 0.71. Levels above 0 dB, possible on the voice bus, read as 1.
    mixerBusValue = AudioMath::MapDbToLinearVolume(db);
    return true;
}

void AudioMixerManager::Start() {
    // The setters act on Instance(), so a duplicate running on would push values read with its own
    // keys and default into the other manager's mixer.
    if (Instance() != this) return; // a duplicate on its way out
    struct Bus {
        // Refers to the manager's own string; the table lives only for this call, so the reference
        // cannot outlast it.
        const std::string& key;
        void (*set)(float);
    } buses[] = {{masterVolumePrefKey, &SetMasterBusVolume},
                 {musicVolumePrefKey, &SetMusicBusVolume},
                 {sfxVolumePrefKey, &SetSfxBusVolume},
                 {voiceVolumePrefKey, &SetVoiceBusVolume}};
    // A bus without a key keeps the level the mixer already has. A key with nothing saved under it
    // yields the default setting.
    for (const auto& bus : buses)
        if (!bus.key.empty()) bus.set(engine::PlayerPrefs::GetFloat(bus.key, defaultVolumeSettingValue));
}

void AudioMixerManager::OnApplicationQuit() {
    engine::Debug::Log("Muting the master bus on application quit.");
    // With the default setting range 0 normalizes to 0, which AudioMath turns into -80 dB, below
    // minVolumeDbValue. The saved preference is not touched, so the next start restores the
    // player's level.
    SetMasterBusVolume(0.0f);
}

} // namespace Orvane::Audio
