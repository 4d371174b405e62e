/*
 * Lends pooled voices to audio events, updates running playbacks and decides which audio listener
 * is active. Awake builds one pool per manifest config; GetVoice then picks an idle voice or
 * steals a busy one, and Recycle stamps it with a new generation number, places it and configures
 * its sources. Contexts added to the update list are advanced by UpdatePlayingContexts until they
 * stop or their event is gone. The static entry points go through Instance() and do nothing, or
 * return null, while there is no manager.
 */
#include "framework/audio/AudioManager.h"

#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <string>

namespace KestrumGames::Audio {

using engine::audio::AudioSource;

namespace {
struct ManagerSlot {
    engine::Ref<AudioManager> instance;
};
ManagerSlot& Slot() { return engine::WorldStatic<ManagerSlot>(); }
} // namespace

// ---- Listener ----

void ManagedAudioListener::Reflect(engine::FieldVisitor& v) {
    v("audioListener", audioListener);
    v("listenerTarget", listenerTarget);
}

void ManagedAudioListener::Awake() {
    if (!audioListener) audioListener = gameObject()->GetComponent<engine::audio::AudioListener>();
    if (!audioListener) audioListener = gameObject()->AddComponent<engine::audio::AudioListener>();
}

// Registration waits for Start because the manager fills its slot in Awake; OnEnable takes over
// only for later enables, once started_ is set.
void ManagedAudioListener::Start() {
    started_ = true;
    if (isRegistered) return;
    AudioManager::RegisterAudioListener(this);
    isRegistered = true;
}

void ManagedAudioListener::OnEnable() {
    if (!started_ || isRegistered || !AudioManager::Instance()) return;
    AudioManager::RegisterAudioListener(this);
    isRegistered = true;
}

// Clearing the flag lets the next OnEnable register again. That puts the listener at the end of
// the list, so it becomes the current one even if others registered in the meantime.
void ManagedAudioListener::OnDisable() {
    if (isRegistered && audioListener) AudioManager::UnregisterAudioListener(this);
    isRegistered = false;
}

// ---- Voice ----

std::map<std::string, float>& AudioEventVoice::ParameterValues() const {
    // Returns the live map, so writes through it reach the playback. Without an instance context
    // it needs the one-shot context, which exists only after Initialize.
    return CurrentInstanceContext ? CurrentInstanceContext->ParameterValues : OneShotContext->ParameterValues;
}

void AudioEventVoice::Initialize(const AudioEventConfig& config, bool skipDistanceConfig) {
    if (config.numAudioSources != static_cast<int>(config.audioSourceConfigs.size()))
        engine::Debug::LogError("Event " + std::to_string(config.eventId) + " has the wrong number of AudioSourceConfigs!",
                                this);
    // The larger of the two counts wins: 3 declared sources with 2 configs give 3 sources, the
    // third left unconfigured. A negative number is raised to 0 before the cast, which would
    // otherwise turn it into a huge size.
    const size_t count = std::max(static_cast<size_t>(std::max(config.numAudioSources, 0)), config.audioSourceConfigs.size());
    for (size_t i = 0; i < count; ++i) {
        auto* source = gameObject()->AddComponent<AudioSource>();
        source->playOnAwake = false;
        if (i < config.audioSourceConfigs.size()) config.audioSourceConfigs[i].ApplyTo(*source, skipDistanceConfig);
        sources.emplace_back(source);
    }
    OneShotContext = std::make_shared<AudioEventContext>(config);
}

// Prepares the voice for its next user. The new generation number makes contexts holding an older
// stamp see that the voice is no longer theirs. A given transform decides the placement first,
// then the target object, and the plain position is used only when both are null.
void AudioEventVoice::Recycle(std::uint32_t newGenerationNumber, engine::GameObject* newTarget,
                              engine::Transform* newTransform, engine::Vector3 newPosition, const AudioEvent& event,
                              const std::vector<AudioSourceDistanceConfig>& distanceOverrides) {
    target = newTarget;
    generationNumber = newGenerationNumber;
    auto* t = transform();
    if (newTransform) {
        t->SetPositionAndRotation(newTransform->position(), newTransform->rotation());
        t->SetLocalScale(newTransform->localScale());
    } else if (newTarget) {
        MoveToTargetGameObject();
    } else {
        t->SetPositionAndRotation(newPosition, engine::Quaternion::identity);
        t->SetLocalScale(engine::Vector3::zero);
    }
    // Takes the smallest of the three counts, since the event may differ from the config the voice
    // was built with: 4 declared sources and 4 configs on a voice with 3 sources give 3.
    const size_t n = std::min({static_cast<size_t>(std::max(event.NumAudioSources(), 0)), sources.size(),
                               event.audioSourceConfigs.size()});
    for (size_t i = 0; i < n; ++i)
        if (auto* s = sources[i].Get()) event.audioSourceConfigs[i].ApplyTo(*s, !distanceOverrides.empty());
    for (size_t i = 0; i < distanceOverrides.size() && i < sources.size(); ++i)
        if (auto* s = sources[i].Get()) distanceOverrides[i].ApplyTo(*s);
}

void AudioEventVoice::PlayOneShot(AudioEvent& event, float duration) {
    // Cleared first so that ParameterValues() reads the one-shot map and not that of an instance
    // which used this voice before.
    CurrentInstanceContext = nullptr;
    OneShotContext->CurrentVoice = this;
    OneShotContext->Play(event, false, duration);
}

void AudioEventVoice::StopAllAudioSources() {
    for (auto& s : sources)
        if (auto* source = s.Get()) source->Stop();
}

// Without a living target the voice stays where it is. Position and rotation are copied in world
// space, but the scale is the target's local one.
void AudioEventVoice::MoveToTargetGameObject() {
    auto* go = target.Get();
    if (!go) return;
    auto* t = transform();
    t->SetPositionAndRotation(go->transform()->position(), go->transform()->rotation());
    t->SetLocalScale(go->transform()->localScale());
}

// ---- Manager ----

void AudioManager::Reflect(engine::FieldVisitor& v) {
    v("audioMixer", audioMixer);
    v("audioEventManifest", audioEventManifest);
}

AudioManager* AudioManager::Instance() { return Slot().instance.Get(); }

void AudioManager::Awake() {
    auto& slot = Slot();
    // The first living manager keeps the slot. A later one destroys its own object and returns
    // before it creates a listener or any pools.
    if (slot.instance.IsAlive()) {
        engine::Debug::LogWarning("Instance of KestrumGames::Audio::AudioManager already exists!", this);
        engine::Object::Destroy(gameObject());
        return;
    }
    slot.instance = this;
    engine::Object::DontDestroyOnLoad(gameObject());

    // This listener is the fallback for times when no managed listener is registered; registering
    // and unregistering switch it off and on.
    auto* listenerObject = engine::GameObject::Create("Default AudioListener");
    listenerObject->transform()->SetParent(transform(), false);
    defaultAudioListener = listenerObject->AddComponent<engine::audio::AudioListener>();
    if (currentListener) defaultAudioListener->SetEnabled(false);

    if (auto* manifest = audioEventManifest.Get())
        for (const auto& config : manifest->voicePoolConfigs) CreateVoicePool(config);
}

void AudioManager::OnDestroy() {
    auto& slot = Slot();
    // A duplicate destroyed by Awake also gets here and must not empty the slot of the manager in
    // use.
    if (slot.instance.UncheckedPtr() == this) slot.instance = nullptr;
}

void AudioManager::CreateVoicePool(const AudioEventConfig& config) {
    auto& pool = voicePools[config.eventId];
    pool.clear();
    voicePoolGenerationCounters[config.eventId] = 0;
    for (std::uint32_t i = 0; i < config.voicePoolSize; ++i) {
        auto* go = engine::GameObject::Create("AudioEventVoice " + std::to_string(config.eventId) + " " + std::to_string(i));
        go->hideFlags = engine::HideFlags::DontSave;
        go->transform()->SetParent(transform(), false);
        auto* voice = go->AddComponent<AudioEventVoice>();
        pool.emplace_back(voice);
        voice->Initialize(config, false);
    }
}

AudioEventVoice* AudioManager::GetVoice(const AudioEvent& event, const std::vector<AudioSourceDistanceConfig>& overrides,
                                        float startTimeOfStealingContext, engine::GameObject* target,
                                        engine::Transform* transform, engine::Vector3 position) {
    auto* m = Instance();
    return m ? m->GetVoiceImpl(event, overrides, startTimeOfStealingContext, target, transform, position) : nullptr;
}

// Tries an idle voice first, then the event's steal rule. Callers must expect null: the event may
// have no pool, the pool may hold no living voice, or the rule may refuse to steal.
AudioEventVoice* AudioManager::GetVoiceImpl(const AudioEvent& event,
                                            const std::vector<AudioSourceDistanceConfig>& overrides,
                                            float startTimeOfStealingContext, engine::GameObject* target,
                                            engine::Transform* requesterTransform, engine::Vector3 position) {
    auto it = voicePools.find(event.eventId);
    if (it == voicePools.end()) {
        engine::Debug::LogError("No audio pool for event: " + std::to_string(event.eventId));
        return nullptr;
    }
    // The pool's own size: an event edited to a larger voicePoolSize must not walk past it.
    std::vector<AudioEventVoice*> pool;
    for (auto& v : it->second)
        if (auto* voice = v.Get()) pool.push_back(voice);

    AudioEventVoice* chosen = nullptr;
    // The first idle voice in pool order is taken, so stealing is considered only when all of them
    // are playing.
    for (auto* voice : pool) {
        if (!voice->IsPlaying()) {
            chosen = voice;
            break;
        }
    }
    if (!chosen && !pool.empty()) {
        switch (event.stealBehavior) {
        case VoiceStealBehavior::None: return nullptr;
        case VoiceStealBehavior::Furthest: {
            auto* listener = currentListener.Get();
            // The distance rule needs a listener and a requester with a transform or target; the
            // plain position argument is not considered here.
            if (!listener || (!target && !requesterTransform)) return nullptr;
            const engine::Vector3 l = listener->transform()->position();
            float best = 0.0f;
            AudioEventVoice* furthest = pool[0];
            for (auto* voice : pool) {
                float d = (voice->transform()->position() - l).sqrMagnitude();
                if (d >= best) {
                    best = d;
                    furthest = voice;
                }
            }
            const engine::Vector3 requester =
                requesterTransform ? requesterTransform->position() : target->transform()->position();
            // Steals only if the requester is strictly nearer to the listener than the furthest
            // voice. With voices at distances 3 and 5, best is 25: a requester at 4 (16) gets the
            // voice, one at 5 or 6 (25 or 36) gets null.
            if (!(best > (requester - l).sqrMagnitude())) return nullptr;
            chosen = furthest;
            break;
        }
        // The smallest start time is the oldest, and a tie goes to the later voice: starts of 12,
        // 8 and 8 choose the third. A requester that started at 7 is refused because 8 > 7, so an
        // older playback cannot take a voice from a newer one; equal times are allowed.
        case VoiceStealBehavior::Oldest: {
            AudioEventVoice* oldest = pool[0];
            float bestKey = oldest->TimeAtPlayStart();
            for (size_t i = 1; i < pool.size(); ++i) {
                float key = pool[i]->TimeAtPlayStart();
                if (key <= bestKey) {
                    bestKey = key;
                    oldest = pool[i];
                }
            }
            if (bestKey > startTimeOfStealingContext) return nullptr;
            chosen = oldest;
            break;
        }
        }
    }
    if (!chosen) return nullptr;
    // The counter is shared by the whole pool of the event, so each loan gets the next number: the
    // first gets 0 and leaves 1. Being unsigned, it wraps to 0 after the largest value.
    auto& counter = voicePoolGenerationCounters[event.eventId];
    const std::uint32_t g = counter;
    counter = g + 1u;
    chosen->Recycle(g, target, requesterTransform, position, event, overrides);
    return chosen;
}

// The list shares ownership, so a context stays alive while it is listed even if its instance is
// dropped.
void AudioManager::AddContextToUpdateList(std::shared_ptr<AudioEventContext> context, AudioEvent& event) {
    if (auto* m = Instance()) m->playingContexts.push_back({engine::Ref<AudioEvent>(&event), std::move(context)});
}

void AudioManager::UpdatePlayingContexts() {
    size_t index = 0;
    while (index < playingContexts.size()) {
        // Copies: the hooks may append to the list.
        auto context = playingContexts[index].Context;
        auto* event = playingContexts[index].Event.Get();
        if (!event || context->IsStopped()) {
            // Removes by moving the last entry into the gap, so the order is not kept. The index
            // stays put to check the moved entry: if A stops in [A, B, C], the list becomes [C, B]
            // and C is looked at next.
            playingContexts[index] = playingContexts.back();
            playingContexts.pop_back();
            continue;
        }
        context->TryUnVirtualize(*event, true);
        event->UpdateImplementation(*context);
        // Comes last so that the hook above can still compare this frame's times with those of the
        // previous frame when it tests whether a delay was crossed.
        context->CacheTimeInformationForNextFrame();
        ++index;
    }
}

// Records hold weak references that are locked before use, so tracking does not keep an instance
// alive. They are grouped by event id.
void AudioManager::TrackAudioEventInstance(const std::shared_ptr<AudioEventInstance>& instance) {
    auto* m = Instance();
    auto* event = instance ? instance->AssociatedAudioEvent.Get() : nullptr;
    if (!m || !event) return;
    m->audioEventInstances[event->eventId].push_back({instance, false});
}

void AudioManager::UnTrackAudioEventInstance(const AudioEventInstance& instance) {
    auto* m = Instance();
    auto* event = instance.AssociatedAudioEvent.Get();
    if (!m || !event) return;
    auto it = m->audioEventInstances.find(event->eventId);
    if (it == m->audioEventInstances.end()) return;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [&](const AudioEventInstanceReference& r) {
        return !r.IsMasterPaused && r.EventInstance.lock().get() == &instance;
    });
    if (found != list.end()) list.erase(found);
}

// IsMasterPaused marks the instances paused by this call. If A plays and B was already paused,
// pausing marks only A, and resuming wakes A while B stays paused. A second pause call changes
// nothing, as A is then skipped with its mark kept.
void AudioManager::SetPauseOnAllEventInstances(bool shouldPause) {
    for (auto& [id, list] : audioEventInstances) {
        (void)id;
        for (auto& record : list) {
            auto instance = record.EventInstance.lock();
            if (!instance) continue;
            if (shouldPause) {
                if (instance->IsPaused()) continue;
                instance->Pause();
                record.IsMasterPaused = true;
            } else if (record.IsMasterPaused) {
                instance->UnPause();
                record.IsMasterPaused = false;
            }
        }
    }
}

void AudioManager::OnApplicationQuit() {
    engine::Debug::Log("AudioManager.OnApplicationQuit() invoked! All audio sources should now stop.");
    for (auto& [id, pool] : voicePools) {
        (void)id;
        for (auto& v : pool) {
            if (auto* voice = v.Get()) {
                voice->StopAllAudioSources();
                engine::Object::Destroy(voice->gameObject());
            }
        }
        // The map keeps its entry with an empty pool, so a later voice request returns null
        // without logging a missing pool.
        pool.clear();
    }
}

// The newest listener becomes current, and the one it replaces, managed or default, is disabled so
// that the two are not active together.
void AudioManager::RegisterAudioListener(ManagedAudioListener* listener) {
    auto* m = Instance();
    if (!m || !listener) return;
    m->orderedListenerList.emplace_back(listener);
    if (auto* current = m->currentListener.Get()) {
        if (auto* l = current->audioListener.Get()) l->SetEnabled(false);
    } else if (auto* d = m->defaultAudioListener.Get()) {
        d->SetEnabled(false);
    }
    m->currentListener = listener;
}

void AudioManager::UnregisterAudioListener(ManagedAudioListener* listener) {
    auto* m = Instance();
    if (!m) return;
    auto& list = m->orderedListenerList;
    auto it = std::find_if(list.begin(), list.end(), [&](const engine::Ref<ManagedAudioListener>& r) {
        return r.UncheckedPtr() == listener;
    });
    if (it == list.end())
        engine::Debug::LogError("Attempted to unregister a ManagedAudioListener which wasn't registered!");
    else
        list.erase(it);
    // Listeners destroyed without unregistering drop out here too.
    std::erase_if(list, [](const engine::Ref<ManagedAudioListener>& r) { return !r.IsAlive(); });
    // The most recently registered survivor takes over. With A, B and C registered in that order,
    // removing C makes B current, while removing A leaves C in place. An empty list brings back
    // the default listener.
    m->currentListener = list.empty() ? nullptr : list.back().Get();
    if (auto* current = m->currentListener.Get()) {
        if (auto* l = current->audioListener.Get()) l->SetEnabled(true);
    } else if (auto* d = m->defaultAudioListener.Get()) {
        d->SetEnabled(true);
    }
}

// Null also when only the default listener is active, since that one is not a
// ManagedAudioListener.
ManagedAudioListener* AudioManager::CurrentListener() {
    auto* m = Instance();
    return m ? m->currentListener.Get() : nullptr;
}

} // namespace KestrumGames::Audio
