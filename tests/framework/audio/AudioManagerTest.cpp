// Voice pools: lending with generation stamps, stealing by each rule, virtualization and
// resumption, the update list, instance tracking across application pause, listeners.
#include "AudioTestFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Transform.h"

using namespace audio_test;
using namespace engine;

namespace {

// Checks how an audio manager lends voices from its pools, takes them back, and tracks playbacks
// and listeners. The tests make their events first and then call StartManager, because the pools
// are built from the events in the manifest at that moment; an event made later has no pool. Time
// moves only through Frame, so plays made between two frames share one start time. Results are
// read mainly from the voices' generation numbers, where a changed number means that the voice was
// lent again, and from the instance contexts and the log. Pool reads through the manager pointer,
// so it can be called only after StartManager.
class AudioManagerTest : public AudioFixture {};

TEST_F(AudioManagerTest, OldestStealTakesTheLaterOfTiedVoicesAndNoneStealsNothing) {
    auto* oldest = Event(1, 2, VoiceStealBehavior::Oldest);
    oldest->audioSourceConfigs[0].clip = Clip(10);
    auto* none = Event(2, 1, VoiceStealBehavior::None);
    none->audioSourceConfigs[0].clip = Clip(10);
    StartManager();
    Frame(1.0f);
    oldest->PlayOneShot(Vector3::zero);
    oldest->PlayOneShot(Vector3::zero); // both started at the same time
    auto pool = Pool(1);
    EXPECT_EQ(pool[0]->generationNumber, 0u) << "the first voice of a new pool is stamped 0";
    EXPECT_EQ(pool[1]->generationNumber, 1u);
    // Both voices are in use, so this play has to steal. Stamps 0 and 1 are already given out, so
    // the new stamp 2 shows which voice was taken.
    oldest->PlayOneShot(Vector3::zero);
    EXPECT_EQ(pool[1]->generationNumber, 2u) << "a tie goes to the later voice";
    EXPECT_EQ(pool[0]->generationNumber, 0u);

    none->PlayOneShot(Vector3::zero);
    // Read after the first play, which took the only voice, so an unchanged number proves that the
    // second play got nothing.
    const auto before = Pool(2)[0]->generationNumber;
    none->PlayOneShot(Vector3::zero);
    EXPECT_EQ(Pool(2)[0]->generationNumber, before) << "a full None pool lends nothing";
}

TEST_F(AudioManagerTest, FurthestStealsOnlyAVoiceStrictlyFurtherThanTheRequester) {
    auto* e = Event(3, 2, VoiceStealBehavior::Furthest);
    e->audioSourceConfigs[0].clip = Clip(10);
    StartManager();
    // No listener yet: a full Furthest pool never steals.
    e->PlayOneShot(Vector3(2, 0, 0));
    e->PlayOneShot(Vector3(3, 0, 0)); // squared distances 4 and 9 from the origin
    auto* near = GameObject::Create("Near");
    near->transform()->SetPosition(Vector3(1, 0, 0));
    auto pool = Pool(3);
    // The requester is at squared distance 1, nearer than both voices, so only the absence of a
    // listener prevents a steal here.
    e->PlayOneShot(near);
    // The two stamps are 0 and 1, and a steal would replace one of them with a later number, so
    // the sum covers both voices in one check.
    EXPECT_EQ(pool[0]->generationNumber + pool[1]->generationNumber, 1u) << "no listener: nothing stolen";

    auto* lgo = GameObject::Create("Listener");
    lgo->AddComponent<ManagedAudioListener>();
    Frame(); // registers when it starts

    // Voice 1 is the furthest, at squared distance 9 from the listener at the origin. A requester
    // at 3 also gives 9, which is not strictly nearer, so nothing is taken. A requester at 1 gives
    // 1 and wins voice 1. The position-only case uses that same near point and still steals
    // nothing, so the transform makes the difference.
    struct Case {
        const char* name;
        Vector3 requester;
        bool usePosition;
        bool steals;
    } cases[] = {
        {"as far as the furthest", Vector3(3, 0, 0), false, false},
        {"a position-only request", Vector3(1, 0, 0), true, false},
        {"nearer than the furthest", Vector3(1, 0, 0), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gen = pool[1]->generationNumber;
        auto* requester = GameObject::Create("Requester");
        requester->transform()->SetPosition(c.requester);
        if (c.usePosition)
            e->PlayOneShot(c.requester);
        else
            e->PlayOneShot(requester->transform());
        EXPECT_EQ(pool[1]->generationNumber != gen, c.steals);
        EXPECT_EQ(pool[0]->generationNumber, 0u);
        // Put the stolen voice back where the case expects it.
        pool[1]->transform()->SetPosition(Vector3(3, 0, 0));
    }
}

// Each event has a single voice, so a second play must take it from the first. The loss shows in
// IsVirtualized at once, without a frame, because it follows from the voice's stamp; ending or
// resuming the playback that lost it happens in a later update.
TEST_F(AudioManagerTest, AVoiceLostToAOneShotVirtualizesAndResumesOrEndsByKind) {
    auto* perpetual = Event(4, 1);
    perpetual->perpetual = true;
    auto* loop = Clip(2);
    perpetual->audioSourceConfigs[0].clip = loop;
    perpetual->audioSourceConfigs[0].loop = true;
    auto* finite = Event(5, 1);
    finite->audioSourceConfigs[0].clip = Clip(3);
    StartManager();

    auto looping = perpetual->CreateAudioEventInstance();
    looping->Play();
    auto once = finite->CreateAudioEventInstance();
    once->Play();
    Frame(0.5f);
    auto* voice = Pool(4)[0];
    ASSERT_FALSE(looping->instanceContext->IsVirtualized());

    // A fresh play of the same event takes the only voice.
    auto thief = perpetual->CreateAudioEventInstance();
    thief->Play();
    EXPECT_TRUE(looping->instanceContext->IsVirtualized()) << "the stamp moved on";
    finite->PlayOneShot(Vector3::zero);
    EXPECT_TRUE(once->instanceContext->IsVirtualized());
    Frame(0.1f);
    EXPECT_TRUE(once->IsStopped()) << "a non-perpetual playback of infinite duration ends without its voice";
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_TRUE(looping->instanceContext->IsVirtualized()) << "the holder started later: no steal back";

    // The voice must be free before the earlier playback can have it again, and the next frame
    // gives it back. The frames add up to 0.5 + 0.1 + 0.3 = 0.9 s, including the time spent
    // without a voice, hence 900 ms in the recorded call.
    thief->StopImmediately();
    Frame(0.3f);
    EXPECT_FALSE(looping->instanceContext->IsVirtualized());
    ASSERT_FALSE(perpetual->calls.empty());
    EXPECT_EQ(perpetual->calls.back(), "Resume@900") << "resumed at its own playback time";
    EXPECT_EQ(voice->CurrentInstanceContext, looping->instanceContext);
}

// Every Play adds an entry to playingContexts, even for an instance that is already listed, so one
// frame runs the update hook twice. Event types therefore have to give the same result when
// updated more than once a frame.
TEST_F(AudioManagerTest, ARestartedPlaybackIsListedTwiceUntilItEnds) {
    auto* e = Event(7, 1);
    e->audioSourceConfigs[0].clip = Clip(0.5f);
    StartManager();
    auto i = e->CreateAudioEventInstance();
    i->Play();
    i->Play();
    EXPECT_EQ(manager->playingContexts.size(), 2u);
    Frame(0.1f);
    EXPECT_EQ(e->updates, 2);
    // This passes the end of the 0.5 s clip; the short frame after it gives the manager another
    // update to drop both entries.
    Frame(0.6f);
    Frame(0.01f);
    EXPECT_TRUE(manager->playingContexts.empty());
}

TEST_F(AudioManagerTest, ApplicationPauseResumesExactlyWhatItPaused) {
    auto* e = Event(8, 3);
    e->perpetual = true;
    e->audioSourceConfigs[0].clip = Clip(5);
    StartManager();
    auto a = e->CreateAudioEventInstance();
    auto b = e->CreateAudioEventInstance();
    a->Play();
    b->Play();
    b->Pause(); // the game's own pause
    manager->SetPauseOnAllEventInstances(true);
    EXPECT_TRUE(a->IsPaused());
    manager->SetPauseOnAllEventInstances(false);
    EXPECT_FALSE(a->IsPaused());
    EXPECT_TRUE(b->IsPaused()) << "a pause made by the game stays";

    // Release takes the instance off the tracking list of event 8, leaving only b, and requests a
    // stop. The context can still be read through a afterwards.
    a->Release();
    EXPECT_EQ(manager->audioEventInstances[8].size(), 1u);
    EXPECT_TRUE(a->instanceContext->isStopRequested) << "releasing a sustaining playback stops it";
    a->Release(); // a second release changes nothing
    EXPECT_EQ(manager->audioEventInstances[8].size(), 1u);
}

TEST_F(AudioManagerTest, ListenersStackWithTheDefaultAsFallback) {
    StartManager();
    auto* fallback = manager->defaultAudioListener.Get();
    ASSERT_NE(fallback, nullptr);
    // No frame runs in this test, so the components do not register themselves and the explicit
    // calls below decide the order.
    auto make = [](const char* name) {
        auto* go = GameObject::Create(name);
        return go->AddComponent<ManagedAudioListener>();
    };
    auto* a = make("A");
    auto* b = make("B");
    AudioManager::RegisterAudioListener(a);
    EXPECT_FALSE(fallback->enabled());
    AudioManager::RegisterAudioListener(b);
    EXPECT_FALSE(a->audioListener->enabled());
    EXPECT_EQ(AudioManager::CurrentListener(), b);
    // Removing the top listener hands control back to the one registered before it; only when the
    // last is gone does the default listener get enabled, while CurrentListener stays null.
    AudioManager::UnregisterAudioListener(b);
    EXPECT_EQ(AudioManager::CurrentListener(), a);
    EXPECT_TRUE(a->audioListener->enabled());
    AudioManager::UnregisterAudioListener(a);
    EXPECT_EQ(AudioManager::CurrentListener(), nullptr);
    EXPECT_TRUE(fallback->enabled());
    AudioManager::UnregisterAudioListener(a);
    EXPECT_TRUE(log.Contains(LogType::Error, "Attempted to unregister a ManagedAudioListener which wasn't registered!"));
}

TEST_F(AudioManagerTest, AManagedListenerRegistersWhileEnabled) {
    StartManager();
    auto* go = GameObject::Create("Ears");
    auto* ears = go->AddComponent<ManagedAudioListener>();
    ASSERT_NE(ears->audioListener.Get(), nullptr) << "adds its own listener component";
    EXPECT_EQ(AudioManager::CurrentListener(), nullptr) << "registers when the scene starts it";
    Frame();
    EXPECT_EQ(AudioManager::CurrentListener(), ears);
    EXPECT_FALSE(log.Contains(LogType::Warning, "audio listeners")) << "taking over from the default is no fault";
    // After the first frame, disabling and enabling the component unregisters and registers it
    // immediately, with no further frame needed.
    ears->SetEnabled(false);
    EXPECT_EQ(AudioManager::CurrentListener(), nullptr);
    EXPECT_TRUE(manager->defaultAudioListener->enabled());
    ears->SetEnabled(true);
    EXPECT_EQ(AudioManager::CurrentListener(), ears);
    EXPECT_FALSE(manager->defaultAudioListener->enabled());
}

TEST_F(AudioManagerTest, PoolsFromTheManifestAndTheirFaults) {
    auto* first = Event(9, 1);
    auto* dup = Event(9, 2);
    (void)first;
    // RecordingEvent reports one source, so three configs are a mismatch. It is logged, yet the
    // voice is still built with a source for each config.
    Event(10, 1, VoiceStealBehavior::Oldest, 3); // one source declared, three configs
    StartManager();
    EXPECT_EQ(Pool(9).size(), 2u) << "the later entry of an id wins";
    EXPECT_TRUE(log.Contains(LogType::Error, "Event 10 has the wrong number of AudioSourceConfigs!"));
    EXPECT_EQ(Pool(10)[0]->sources.size(), 3u);
    EXPECT_EQ(Pool(9)[0]->gameObject()->name(), "AudioEventVoice 9 0");

    // Made after the pools were built, so its id has no pool and playing it only logs an error.
    auto* stray = Event(77, 1);
    stray->PlayOneShot(Vector3::zero);
    EXPECT_TRUE(log.Contains(LogType::Error, "No audio pool for event: 77"));

    // An event edited to promise more voices than its pool has: the walk stays in the pool.
    dup->voicePoolSize = 10;
    dup->audioSourceConfigs[0].clip = Clip(5);
    // The first two plays fill both voices and the other two have to steal, which makes the search
    // cover the whole pool while voicePoolSize says 10.
    for (int i = 0; i < 4; ++i) dup->PlayOneShot(Vector3::zero);
    EXPECT_EQ(Pool(9).size(), 2u);

    world.SendApplicationQuit();
    EXPECT_TRUE(log.Contains(LogType::Log, "AudioManager.OnApplicationQuit() invoked! All audio sources should now stop."));
    EXPECT_TRUE(manager->voicePools.at(9).empty());
    // Uses count because Pool looks up with the index operator, which would insert a missing id
    // and hide its absence.
    EXPECT_EQ(manager->voicePools.count(10), 1u) << "the ids stay, with no voices";
}

} // namespace
