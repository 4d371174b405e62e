/*
 * Makes the voice components known to the type registry; the once flag lets repeated or concurrent
 * calls register them a single time, with later callers returning after that is done.
 */
#include "engine/voice/VoiceRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/VoiceConnection.h"
#include "engine/voice/VoiceNetworkObject.h"

#include <mutex>

namespace engine::voice {

void RegisterVoiceTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterComponent<Recorder>();
        RegisterComponent<Speaker>();
        RegisterComponent<VoiceConnection>();
        RegisterComponent<VoiceNetworkObject>();
    });
}

} // namespace engine::voice
