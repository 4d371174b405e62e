/*
 * Makes the game's audio, subtitle and timeline track types known to the engine in a single pass.
 * The one function runs the audio library's own registration first, then hands over components, an
 * asset and tracks, each kind through its own template. The types are listed by hand, one line for
 * each.
 */
#include "game/audio/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "framework/audio/Audio.h"
#include "game/audio/AmbienceSfxManager.h"
#include "game/audio/AudioMixerManager.h"
#include "game/audio/AudioMixerSnapshotSwitcher.h"
#include "game/audio/CinematicAudioMixerBusController.h"
#include "game/audio/GameMusicController.h"
#include "game/audio/ParticleSfxPlayer.h"
#include "game/audio/PlayerSpeakerController.h"
#include "game/audio/PlayerStateVocalizationPlayer.h"
#include "game/audio/PushToTalkController.h"
#include "game/audio/ThrusterTaskSfxPlayer.h"
#include "game/audio/ThirdPersonListenerPositionSetter.h"
#include "game/audio/VocalizationEmitter.h"
#include "game/audio/VocalizationSo.h"
#include "game/audio/VoiceManager.h"
#include "game/audio/AudioEventTrack.h"
#include "game/audio/PlayerDisableControlTrack.h"
#include "game/audio/SubtitleDisplay.h"
#include "game/audio/SubtitleDisplaySetup.h"
#include "game/audio/PlayerAnimationSfxPlayer.h"
#include "game/audio/PlayerMovementSfxPlayer.h"
#include "game/audio/PlayerSoundController.h"
#include "game/audio/SubtitleTrack.h"
#include "engine/render/timeline/TimelineAsset.h"

#include <mutex>

namespace Orvane::Audio {

void RegisterGameAudioTypes() {
    static std::once_flag once;
    // When several threads arrive together, one runs the lambda and the others wait until it has
    // finished, so they all return with the types registered. If the lambda throws, the flag stays
    // unset and the next call starts again from the first line.
    std::call_once(once, [] {
        KestrumGames::Audio::RegisterAudioTypes();
        engine::RegisterComponent<AudioMixerManager>();
        engine::RegisterComponent<AudioMixerSnapshotSwitcher>();
        engine::RegisterComponent<CinematicAudioMixerBusController>();
        engine::RegisterComponent<VoiceManager>();
        engine::RegisterComponent<PushToTalkController>();
        engine::RegisterComponent<PlayerSpeakerController>();
        engine::RegisterComponent<ThirdPersonListenerPositionSetter>();
        engine::RegisterComponent<GameMusicController>();
        engine::RegisterComponent<VocalizationEmitter>();
        engine::RegisterAsset<VocalizationSo>();
        engine::RegisterComponent<PlayerStateVocalizationPlayer>();
        engine::RegisterComponent<AmbienceSfxManager>();
        engine::RegisterComponent<ThrusterTaskSfxPlayer>();
        engine::RegisterComponent<ParticleSfxPlayer>();
        engine::RegisterComponent<PlayerAnimationSfxPlayer>();
        engine::RegisterComponent<PlayerMovementSfxPlayer>();
        engine::RegisterComponent<PlayerSoundController>();
        // The name is passed by hand and differs from the C++ namespace the class lives in, so
        // moving or renaming the class leaves the registered string unchanged.
        engine::RegisterComponent<SubtitleDisplay>("KestrumGames::Subtitles::SubtitleDisplay");
        engine::RegisterComponent<SubtitleDisplaySetup>("KestrumGames::Subtitles::SubtitleDisplaySetup");
        // Only the track is listed, not its clip or mixer: SubtitleTrack, for one, creates both
        // itself in CreateClipAsset and CreateTrackMixer.
        engine::render::TimelineTrackTypes::Register<AudioEventTrack>("KestrumGames::Audio::AudioEventTrack");
        engine::render::TimelineTrackTypes::Register<SubtitleTrack>("KestrumGames::Subtitles::SubtitleTrack");
        engine::render::TimelineTrackTypes::Register<PlayerDisableControlTrack>("KestrumGames::PlayerControl::PlayerDisableControlTrack");
    });
}

} // namespace Orvane::Audio
