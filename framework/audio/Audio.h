#pragma once
// The audio events library: events, instances, the manager and its voice pools.
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/AudioSourceConfig.h"
#include "framework/audio/RandomizedClipPool.h"

namespace KestrumGames::Audio {
// Registers the manager, the voice, the listener and every event type (once per process).
void RegisterAudioTypes();
} // namespace KestrumGames::Audio
