/*
 * Start makes an audio instance for each entry that has an event, PlayVocalization weighs a
 * request against the current entry, and Update notices when that entry has ended and starts the
 * next queued one. The current pointer and the queue point into the vocalizations vector, so
 * entries must not be added, removed or reordered while either is in use.
 */
#include "game/audio/VocalizationEmitter.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace Orvane::Audio {

namespace {
std::string NameOf(const VocalizationSo* so) { return so ? so->name() : std::string("none"); }
} // namespace

void VocalizationEmitter::VocalizationInstance::Reflect(engine::FieldVisitor& v) {
    // The audio instance is left out because Start creates it at run time.
    v("priority", priority);
    v("so", so);
}

void VocalizationEmitter::Reflect(engine::FieldVisitor& v) { v("vocalizations", vocalizations); }

void VocalizationEmitter::Start() {
    for (auto& entry : vocalizations) {
        auto* so = entry.so.Get();
        if (so && so->audioEvent) entry.audioEventInstance = so->audioEvent->CreateAudioEventInstance(gameObject());
    }
    // Requests made before this point are dropped without a log line.
    isInitialized = true;
}

void VocalizationEmitter::OnDestroy() {
    for (auto& entry : vocalizations)
        if (entry.audioEventInstance) entry.audioEventInstance->Release();
    currentVocalization = nullptr;
    delayedVocalizationQueue.clear();
}

bool VocalizationEmitter::IsVocalizationPlaying(VocalizationInstance* entry) const {
    return entry && entry->audioEventInstance && entry->audioEventInstance->IsPlaying();
}

void VocalizationEmitter::StartEntry(VocalizationInstance& entry) {
    currentVocalization = &entry;
    engine::Debug::Log("Playing vocalization: " + NameOf(entry.so.Get()), this);
    if (entry.audioEventInstance) entry.audioEventInstance->Play();
}

void VocalizationEmitter::PlayVocalization(VocalizationSo* so) {
    if (!isInitialized) return;
    if (!so) {
        engine::Debug::LogError("vocalizationSo cannot be null!", this);
        return;
    }
    VocalizationInstance* entry = nullptr;
    // Matched by ID rather than by address; with duplicates the first entry wins.
    for (auto& e : vocalizations)
        if (e.so && e.so->ID() == so->ID()) {
            entry = &e;
            break;
        }
    if (!entry) {
        engine::Debug::LogError("The requested vocalization \"" + NameOf(so) + "\" isn't configured on " + gameObject()->name() + "!",
                                this);
        return;
    }
    // The current entry can stay set after its sound ends, until the next Update, so its playback
    // is checked too.
    if (currentVocalization && IsVocalizationPlaying(currentVocalization)) {
        if (entry == currentVocalization) {
            // Tested before selfDebouncing, so an asset with both flags set restarts.
            if (entry->so->selfInterrupting) {
                StartEntry(*entry);
                return;
            }
            if (entry->so->selfDebouncing) return;
        }
        // A tie keeps the running line: against priority 5, a request of 5 loses and one of 6
        // interrupts. A repeat with neither self flag also ends here, since it ties with itself.
        if (currentVocalization->priority >= entry->priority) {
            if (entry->so->delayable) delayedVocalizationQueue.push_back(entry);
            return;
        }
        engine::Debug::Log("Stopping vocalization: " + NameOf(currentVocalization->so.Get()), this);
        if (currentVocalization->audioEventInstance) currentVocalization->audioEventInstance->Stop();
    }
    StartEntry(*entry);
}

void VocalizationEmitter::Update() {
    if (!isInitialized) return;
    // An entry without an audio instance counts as not playing, so it is cleared here and cannot
    // hold up the queue.
    if (currentVocalization && !IsVocalizationPlaying(currentVocalization)) currentVocalization = nullptr;
    if (!currentVocalization && !delayedVocalizationQueue.empty()) {
        auto* next = delayedVocalizationQueue.front();
        delayedVocalizationQueue.pop_front();
        StartEntry(*next);
    }
}

} // namespace Orvane::Audio
