// One line at a time: priorities, self-interrupting and self-debouncing lines, the queue of
// delayable lines and the configuration errors.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/SimpleAudioEvent.h"
#include "game/audio/Registration.h"
#include "game/audio/VocalizationEmitter.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace Orvane::Audio;
using KestrumGames::Audio::AudioEventManifest;
using KestrumGames::Audio::AudioManager;
using KestrumGames::Audio::EventTypes::SimpleAudioEvent;

namespace {

// Tests an emitter that has at most one current line, using one-second clips and frames of chosen
// length. The fixture builds four lines, each with its own audio event, asset and priority, then
// rebuilds the manifest and activates the audio manager before the emitter. The tests request
// lines, step time forward, and read the current line, the delayed queue, the playback position or
// the log.
class VocalizationEmitterTest : public testkit::WorldFixture {
protected:
    VocalizationEmitterTest() {
        RegisterGameAudioTypes();
        audio::AudioSystem::Of(world);
        // The tests step frames of up to 1.1 s. The cap is raised well above that so a long frame
        // is not cut short and the clips end when the checks expect.
        Time::SetMaximumDeltaTime(10.0f);
        manifest = Asset::CreateInstance<AudioEventManifest>();
        auto* go = GameObject::Create("Ape", false);
        emitter = go->AddComponent<VocalizationEmitter>();
        // A larger number wins, so the order from weakest to strongest is chatter 0, grunt 1,
        // cough 2, cry 5. Only the cough may wait in the queue.
        grunt = Line("Grunt", 1, 1);
        cough = Line("Cough", 2, 2, true);
        cry = Line("Cry", 3, 5);
        chatter = Line("Chatter", 4, 0);
        // Each line adds its event straight to the manifest's list, so the rebuild has to follow
        // the last of them and come before the manager starts.
        manifest->Rebuild();
        auto* audio = GameObject::Create("Audio", false);
        audio->AddComponent<AudioManager>()->audioEventManifest = manifest;
        audio->SetActive(true);
        // Activated last, when its list is complete and the audio manager is already active.
        go->SetActive(true);
        Frame();
    }
    // Registers one line in both places it is needed: its event in the manifest and its asset,
    // with a priority, in the emitter's list. The event and the asset share the same id. It relies
    // on the manifest and the emitter existing already.
    VocalizationSo* Line(const char* name, std::uint64_t id, int priority, bool delayable = false) {
        auto* event = Asset::CreateInstance<SimpleAudioEvent>();
        event->eventId = id;
        event->audioSourceConfigs.resize(1);
        event->audioSourceConfigs[0].clip = audio::AudioClip::Create(name, 1000, 1, 1000); // one second
        manifest->events.emplace_back(event);
        auto* so = Asset::CreateInstance<VocalizationSo>();
        so->SetName(name);
        so->id = static_cast<std::int64_t>(id);
        so->audioEvent = event;
        so->delayable = delayable;
        VocalizationEmitter::VocalizationInstance entry;
        entry.priority = priority;
        entry.so = so;
        emitter->vocalizations.push_back(entry);
        return so;
    }
    std::string Current() const {
        return emitter->currentVocalization ? emitter->currentVocalization->so->name() : "none";
    }
    AudioEventManifest* manifest = nullptr;
    VocalizationEmitter* emitter = nullptr;
    VocalizationSo *grunt, *cough, *cry, *chatter;
};

TEST_F(VocalizationEmitterTest, PrioritiesInterruptDropOrQueue) {
    emitter->PlayVocalization(cough);
    emitter->PlayVocalization(grunt); // lower, not delayable: dropped
    EXPECT_EQ(Current(), "Cough");
    emitter->PlayVocalization(cry); // higher: interrupts
    EXPECT_EQ(Current(), "Cry");
    EXPECT_TRUE(log.Contains(LogType::Log, "Stopping vocalization: Cough"));
    emitter->PlayVocalization(cough); // lower, delayable: waits
    EXPECT_EQ(emitter->delayedVocalizationQueue.size(), 1u);
    // Half a second into a one-second clip, so the cry still holds the emitter and the cough keeps
    // waiting.
    Frame(0.5f);
    EXPECT_EQ(Current(), "Cry");
    // 0.5 s and 0.6 s make 1.1 s, which is past the end of the cry.
    Frame(0.6f);
    EXPECT_EQ(Current(), "Cough") << "the queue starts once the current line ended";
    // The long frame outlasts the cough. After one more short frame the emitter has no current
    // line and nothing queued.
    Frame(1.1f);
    Frame(0.1f);
    EXPECT_EQ(Current(), "none");
    EXPECT_TRUE(emitter->delayedVocalizationQueue.empty());
}

TEST_F(VocalizationEmitterTest, RepeatsDebounceOrRestartAsTheLineSays) {
    cry->selfDebouncing = true;
    emitter->PlayVocalization(cry);
    Frame(0.6f);
    emitter->PlayVocalization(cry);
    // This reference is used for the rest of the test, so the checks depend on a restart rewinding
    // the same instance instead of making a new one.
    auto& instance = *emitter->currentVocalization->audioEventInstance;
    EXPECT_NEAR(instance.CurrentPlaybackTime(), 0.6f, 1e-4f) << "ignored";
    cry->selfDebouncing = false;
    cry->selfInterrupting = true;
    emitter->PlayVocalization(cry);
    EXPECT_NEAR(instance.CurrentPlaybackTime(), 0.0f, 1e-4f) << "restarted";
    cry->selfInterrupting = false;
    emitter->PlayVocalization(cry);
    EXPECT_NEAR(instance.CurrentPlaybackTime(), 0.0f, 1e-4f) << "neither: the equal priority loses";

    // Another asset with the same id counts as the same line.
    auto* twin = Asset::CreateInstance<VocalizationSo>();
    twin->id = cry->ID();
    cry->selfInterrupting = true;
    // Moves playback away from zero, so that a position of zero after the next request shows a
    // restart. The twin is not in the emitter's list and shares only its id with the cry.
    Frame(0.2f);
    emitter->PlayVocalization(twin);
    EXPECT_NEAR(instance.CurrentPlaybackTime(), 0.0f, 1e-4f);
}

TEST_F(VocalizationEmitterTest, ConfigurationErrorsAreReported) {
    emitter->PlayVocalization(nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "vocalizationSo cannot be null!"));
    // Never added to the emitter's list, so the request is refused. The message names both the
    // asset and the object that carries the emitter.
    auto* stranger = Asset::CreateInstance<VocalizationSo>();
    stranger->SetName("Whistle");
    emitter->PlayVocalization(stranger);
    EXPECT_TRUE(log.Contains(LogType::Error, "The requested vocalization \"Whistle\" isn't configured on Ape!"));
    EXPECT_EQ(Current(), "none");
    // Even the lowest priority, 0, plays when nothing else is current.
    emitter->PlayVocalization(chatter);
    emitter->CancelPendingVocalizations();
    EXPECT_EQ(Current(), "Chatter") << "cancelling leaves the current line";
}

} // namespace
