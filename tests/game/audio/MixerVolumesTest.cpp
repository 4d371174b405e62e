// Bus volumes in dB from the player's settings, their reading back, the start-up restore and
// quit mute, and the cinematic bus eases in unscaled time.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "game/audio/AudioMath.h"
#include "game/audio/AudioMixerManager.h"
#include "game/audio/CinematicAudioMixerBusController.h"
#include "game/audio/Registration.h"
#include "tests/support/WorldFixture.h"

#include <string>

using namespace engine;
using namespace Orvane::Audio;

namespace {

// Volumes exist in two forms here: a normalized setting and the mixer's level in dB, and the tests
// follow a value through both. The first test pins the two conversions, which are not inverses of
// each other. The fixture then builds a real mixer whose exposed parameters are read through Db(),
// with a manager that restores saved settings at its start. The cinematic tests add a controller
// that reads the bus level when it starts, so the level has to be set before the controller is
// made.
TEST(AudioMathTest, VolumeToDbAndBack) {
    struct Case {
        // Between the limits the expected level is maxDb + (maxDb - minDb) * log10(n): 0.7 up to 0
        // dB gives 40 * -0.1549 = -6.196. Low values stop at minDb, and from 0.001 down the answer
        // is -80, which is silence.
        float n, minDb, maxDb, db;
    } toDb[] = {{1, -40, 0, 0},       {0.7f, -40, 0, -6.196f}, {0.5f, -40, 0, -12.041f}, {0.1f, -40, 0, -40},
                {0.0011f, -40, 0, -40}, {0.001f, -40, 0, -80},  {0, -40, 0, -80},          {1.5f, -40, 0, 0},
                {1, -40, 10, 10},     {0.7f, -40, 10, 2.255f}, {0.5f, -40, 10, -5.051f}};
    for (const auto& c : toDb)
        EXPECT_NEAR(AudioMath::MapLinearVolumeToDb(c.n, c.minDb, c.maxDb), c.db, 2e-3f) << c.n << " up to " << c.maxDb;
    struct Back {
        // The way back expects 10^(db / 80), held between 0.1 and 1. A setting of 0.7 becomes
        // -6.196 dB but reads back as 0.8366.
        float db, n;
    } back[] = {{0, 1}, {-40, 0.3162f}, {-80, 0.1f}, {-120, 0.1f}, {6, 1}, {-6.196f, 0.8366f}};
    for (const auto& c : back) EXPECT_NEAR(AudioMath::MapDbToLinearVolume(c.db), c.n, 1e-4f) << c.db;
}

class MixerVolumesTest : public testkit::WorldFixture {
protected:
    MixerVolumesTest() {
        RegisterGameAudioTypes();
        audio::AudioSystem::Of(world);
        // Some frames below last 2.1 s; the raised limit lets them pass in full instead of being
        // cut short.
        Time::SetMaximumDeltaTime(10.0f);
        mixer = Asset::CreateInstance<audio::AudioMixer>();
        for (const char* g : {"Master", "Music", "Sfx", "Voice"}) {
            audio::MixerGroupSettings s;
            s.name = g;
            // Master is the root and the other groups hang under it; each exposes its volume as
            // its name plus "Volume", such as "MusicVolume".
            s.parent = std::string(g) == "Master" ? "" : "Master";
            mixer->groups.push_back(s);
            mixer->exposedParameters.push_back({std::string(g) + "Volume", g, audio::MixerEffect::Volume});
        }
        mixer->snapshots.push_back({"Snapshot", {}});
        std::string error;
        EXPECT_TRUE(mixer->Build(error)) << error;
    }
    // The fields are set while the object is inactive, and the frame after activation lets the
    // start-up restore run. Without keys no saved setting is restored, so a bus keeps the level a
    // test gives it. Sfx has no key in either case.
    AudioMixerManager* StartManager(bool withKeys = true) {
        auto* go = GameObject::Create("Mixer Manager", false);
        auto* m = go->AddComponent<AudioMixerManager>();
        m->mixer = mixer;
        if (withKeys) {
            m->masterVolumePrefKey = "MasterVol";
            m->musicVolumePrefKey = "MusicVol";
            m->voiceVolumePrefKey = "VoiceVol";
        }
        m->masterVolumeBusParameter = "MasterVolume";
        m->musicVolumeBusParameter = "MusicVolume";
        m->sfxVolumeBusParameter = "SfxVolume";
        m->voiceVolumeBusParameter = "VoiceVolume";
        go->SetActive(true);
        Frame();
        return m;
    }
    float Db(const std::string& parameter) {
        // No test expects 123, so a read that leaves v unwritten shows up as a failed comparison.
        float v = 123;
        mixer->GetFloat(parameter, v);
        return v;
    }
    audio::AudioMixer* mixer = nullptr;
};

TEST_F(MixerVolumesTest, TheManagerRestoresSavedSettingsAndMutesOnQuit) {
    // Asked before a manager exists, the static getters answer with an empty key and 0.
    EXPECT_EQ(AudioMixerManager::MasterVolumePrefKey(), "");
    EXPECT_EQ(AudioMixerManager::DefaultVolumeSetting(), 0.0f);
    AudioMixerManager::SetMusicBusVolume(1); // no manager: nothing
    // Saved before the manager starts, because that is when settings are read.
    PlayerPrefs::SetFloat("MusicVol", 0.5f);
    StartManager();
    EXPECT_EQ(AudioMixerManager::MusicVolumePrefKey(), "MusicVol");
    EXPECT_NEAR(Db("MasterVolume"), -6.196f, 2e-3f) << "nothing saved: the default 0.7";
    EXPECT_NEAR(Db("MusicVolume"), -12.041f, 2e-3f);
    EXPECT_NEAR(Db("VoiceVolume"), 2.255f, 2e-3f) << "voice reaches up to +10 dB";
    EXPECT_FLOAT_EQ(Db("SfxVolume"), 0.0f) << "no key: not restored, the group's own level";

    // With a top of 10, a setting of 15 is held at 10 and gives 0 dB, while 5 is half the range
    // and gives the same -12.041 dB as 0.5 did.
    AudioMixerManager::Instance()->maxVolumeSettingValue = 10;
    AudioMixerManager::SetSfxBusVolume(15); // above the top of the setting range
    EXPECT_FLOAT_EQ(Db("SfxVolume"), 0.0f);
    AudioMixerManager::SetSfxBusVolume(5);
    EXPECT_NEAR(Db("SfxVolume"), -12.041f, 2e-3f) << "settings map over their own range";

    float n = 0;
    // An unknown bus returns false but still writes 1 over the 0 in n.
    EXPECT_FALSE(AudioMixerManager::Instance()->GetBusVolumeNormalized("Nope", n));
    EXPECT_FLOAT_EQ(n, 1.0f);

    world.SendApplicationQuit();
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80.0f);
}

class CinematicBusTest : public MixerVolumesTest {
protected:
    CinematicAudioMixerBusController* Controller(float newValue, bool asOffset = false) {
        auto* go = GameObject::Create("Cinematic", false);
        auto* c = go->AddComponent<CinematicAudioMixerBusController>();
        c->busParameter = "MusicVolume";
        c->newValue = newValue;
        c->applyAsOffset = asOffset;
        c->easeInTime = 2;
        c->easeOutTime = 2;
        go->SetActive(true);
        // This frame lets the controller start and read originalValue, so the mixer manager must
        // already be running.
        Frame();
        return c;
    }
};

TEST_F(CinematicBusTest, ApplyEasesToTheGoalAndRevertRestoresTheExactLevel) {
    StartManager(false);
    mixer->SetFloat("MusicVolume", -6.0f);
    auto* c = Controller(0.2f);
    EXPECT_NEAR(c->originalValue, AudioMath::MapDbToLinearVolume(-6.0f), 1e-5f);
    c->ApplyMix();
    Time::SetTimeScale(0); // eases run in unscaled time
    Frame(1.0f);
    // One second of a two-second ease reaches the midpoint between the normalized values, not
    // between the dB levels.
    const float half = c->originalValue + (0.2f - c->originalValue) * 0.5f;
    EXPECT_NEAR(Db("MusicVolume"), AudioMath::MapLinearVolumeToDb(half, -40, 0), 1e-3f);
    Frame(1.1f);
    EXPECT_TRUE(c->isMixApplyFinished);
    EXPECT_NEAR(Db("MusicVolume"), AudioMath::MapLinearVolumeToDb(0.2f, -40, 0), 1e-3f);
    c->ApplyMix();
    EXPECT_FALSE(c->isMixApplyRequested) << "a finished apply waits for a revert";
    // The revert has to use the stored dB level: -6 dB reads as 0.841, which would convert back to
    // about -3 dB.
    c->RevertMix();
    Frame(2.1f);
    EXPECT_TRUE(c->isMixRevertFinished);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -6.0f) << "exactly the level it had, not the round trip";
    c->RevertMix();
    EXPECT_FALSE(c->isMixRevertRequested);

    // An apply during a running revert jumps back to the start level first.
    c->ApplyMix();
    Frame(2.1f);
    c->RevertMix();
    // Only a quarter of the two-second revert has run, and no frame follows the next apply, so the
    // jump to -6 dB happens inside ApplyMix.
    Frame(0.5f);
    c->ApplyMix();
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -6.0f);
    EXPECT_FALSE(c->isMixRevertRequested);
    Time::SetTimeScale(1);
}

TEST_F(CinematicBusTest, OffsetGoalsClampAndAMissingManagerIsReported) {
    // Started without a manager, the controller falls back to 1 for both values and then refuses
    // to apply.
    auto* lonely = Controller(0.5f);
    EXPECT_TRUE(log.Contains(LogType::Error, "AudioMixerManager not initialized!"));
    EXPECT_FLOAT_EQ(lonely->originalValue, 1.0f);
    EXPECT_FLOAT_EQ(lonely->goalValueWhileApplied, 1.0f);
    lonely->ApplyMix();
    EXPECT_FALSE(lonely->isMixApplyRequested);

    StartManager(false);
    mixer->SetFloat("MusicVolume", -7.7528f); // reads back as 0.8
    // As an offset the goal is 0.8 + 0.5 = 1.3, held at 1.
    auto* c = Controller(0.5f, true);
    EXPECT_NEAR(c->originalValue, 0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(c->goalValueWhileApplied, 1.0f);
}

} // namespace
