#pragma once
// Turns the player's volume settings (master, music, effects, voice chat) into decibel
// levels on the mixer's exposed bus parameters; restores the saved settings when the scene
// starts and mutes the master bus when the application quits. One per world, persistent.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

#include <string>

namespace Orvane::Audio {

class AudioMixerManager : public Utils::Singleton<AudioMixerManager> {
    ENGINE_COMPONENT(AudioMixerManager)
public:
    void Reflect(engine::FieldVisitor& v) override;
    bool IsPersistentSingleton() const override { return true; }

    engine::Ref<engine::audio::AudioMixer> mixer;
    std::string masterVolumePrefKey;
    std::string musicVolumePrefKey;
    std::string sfxVolumePrefKey;
    std::string voiceVolumePrefKey;
    std::string microphonePrefKey;
    std::string masterVolumeBusParameter;
    std::string musicVolumeBusParameter;
    std::string sfxVolumeBusParameter;
    std::string voiceVolumeBusParameter;
    float minVolumeSettingValue = 0.0f;
    float maxVolumeSettingValue = 1.0f;
    float defaultVolumeSettingValue = 0.7f;
    float minVolumeDbValue = -40.0f;
    float maxVolumeDbValue = 0.0f;
    float maxVolumeDbValueForVoice = 10.0f;

    // Empty without a manager.
    static std::string MasterVolumePrefKey();
    static std::string MusicVolumePrefKey();
    static std::string SfxVolumePrefKey();
    static std::string VoiceVolumePrefKey();
    static std::string MicrophonePrefKey();
    // 0 without a manager.
    static float DefaultVolumeSetting();
    static void SetMasterBusVolume(float settingValue);
    static void SetMusicBusVolume(float settingValue);
    static void SetSfxBusVolume(float settingValue);
    static void SetVoiceBusVolume(float settingValue);

    void SetBusVolumeWithPlayerFacingValue(const std::string& busParameterName, float settingValue);
    void SetBusVolumeWithNormalizedValue(const std::string& busParameterName, float normalizedValue);
    // False (with 1) when the mixer can't give the parameter.
    bool GetBusVolumeNormalized(const std::string& busParameterName, float& mixerBusValue) const;
    // The raw level in dB; false without a mixer or parameter.
    bool GetBusVolumeDb(const std::string& busParameterName, float& db) const;
    bool SetBusVolumeDb(const std::string& busParameterName, float db);

protected:
    void Start() override;
    void OnApplicationQuit() override;

private:
    float SettingToNormalized(float settingValue) const;
};

} // namespace Orvane::Audio
