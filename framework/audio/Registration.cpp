/*
 * Makes the audio types known to the engine, once per process: the engine's own audio types come
 * first, then the manifest, the components and the event assets built on them.
 */
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioRegistration.h"
#include "framework/audio/Audio.h"
#include "framework/audio/AudioEventEmitter.h"
#include "framework/audio/FadingOneShotAudioEvent.h"
#include "framework/audio/OneShotAudioEvent.h"
#include "framework/audio/OneShotLayeredAudioEvent.h"
#include "framework/audio/PhysicsImpactAudioEvent.h"
#include "framework/audio/ParameterizedSustainedAudioEvent.h"
#include "framework/audio/PlaylistAudioEvent.h"
#include "framework/audio/SimpleAudioEvent.h"
#include "framework/audio/SustainedAudioEvent.h"
#include "framework/audio/ThrusterAudioEvent.h"

#include <mutex>

namespace KestrumGames::Audio {

// May be called repeatedly and from several threads: later callers do nothing, and concurrent ones
// wait until the list is done. If a registration throws, the flag stays unset and the next call
// runs the list again from the top.
void RegisterAudioTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The qualifier matters: the bare name would call this function again inside its own
        // call_once.
        engine::audio::RegisterAudioTypes();
        engine::RegisterAsset<AudioEventManifest>();
        engine::RegisterComponent<AudioManager>();
        engine::RegisterComponent<AudioEventVoice>();
        engine::RegisterComponent<ManagedAudioListener>();
        engine::RegisterComponent<AudioEventEmitter>();
        engine::RegisterAsset<EventTypes::SimpleAudioEvent>();
        engine::RegisterAsset<EventTypes::OneShotAudioEvent>();
        engine::RegisterAsset<EventTypes::OneShotLayeredAudioEvent>();
        engine::RegisterAsset<EventTypes::FadingOneShotAudioEvent>();
        engine::RegisterAsset<EventTypes::PhysicsImpactAudioEvent>();
        engine::RegisterAsset<EventTypes::SustainedAudioEvent>();
        engine::RegisterAsset<EventTypes::ParameterizedSustainedAudioEvent>();
        engine::RegisterAsset<EventTypes::ThrusterAudioEvent>();
        engine::RegisterAsset<EventTypes::PlaylistAudioEvent>();
    });
}

} // namespace KestrumGames::Audio
