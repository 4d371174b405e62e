/*
 * Drives a PlayableDirector through playing, scrubbing, pausing, looping and stopping, and checks
 * what its tracks do to the objects bound to them. Each test builds or loads a timeline, binds its
 * tracks, then moves time either with frames, which count as playback, or with SetTime, which
 * evaluates at once. The test clips report their play, pause and destroy calls to a shared list,
 * and Joined shows that list as one string. Tests clear the list with Heard().clear() when only
 * the next calls matter.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"
#include "engine/render/animation/AnimationClip.h"
#include "engine/render/timeline/ActivationTrack.h"
#include "engine/render/timeline/AnimationTrack.h"
#include "engine/render/timeline/AudioTrack.h"
#include "engine/render/timeline/SignalTrack.h"
#include "tests/engine/render/timeline/TimelineFixture.h"

#include <gtest/gtest.h>

namespace timeline_tests {
namespace {

// Two clips of the test track cross-fading over 1..2: "v10" on 0..2 easing out over its
// last second, "v20" on 1..3 easing in over its first.
const char* kCrossFade = R"({"type": "timeline", "tracks": [
  {"type": "test::FloatTrack", "name": "Values", "clips": [
    {"start": 0, "duration": 2, "easeOut": 1, "name": "A", "fields": {"value": 10}},
    {"start": 1, "duration": 2, "easeIn": 1, "name": "B", "fields": {"value": 20}}]}]})";

class PlayableDirectorTest : public TimelineFixture {
protected:
    // Builds a director on the cross-fade timeline, ready to play: the track is bound to a new
    // FloatTarget and stops are counted. Each call overwrites target, so a test that calls it
    // repeatedly must destroy the earlier objects itself.
    PlayableDirector* CrossFade(DirectorWrapMode mode = DirectorWrapMode::Hold) {
        auto* d = MakeDirector(LoadText("timelines/Cross.timeline.json", kCrossFade), mode);
        target = GameObject::Create("Target")->AddComponent<FloatTarget>();
        d->SetGenericBinding(d->playableAsset->FindTrack("Values"), target);
        d->stopped.Add(engine::Unowned([this](PlayableDirector*) { ++stoppedCount; }));
        return d;
    }
    FloatTarget* target = nullptr;
    // Goes up on each stopped event of any director made by CrossFade, so a test using several has
    // to reset it.
    int stoppedCount = 0;
};

TEST_F(PlayableDirectorTest, PlayingEvaluatesTheMixerAtEachTimeAndTellsClipsWhenTheyStartAndEnd) {
    auto* d = CrossFade();
    // The end of the later clip: it starts at 1 and lasts 2.
    EXPECT_DOUBLE_EQ(d->duration(), 3.0);
    d->Play();
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_FLOAT_EQ(target->value, 10.0f) << "Play evaluates the first frame at once";
    EXPECT_EQ(Joined(), "v10:play:playback");

    // Each row carries on from the time the last one reached. In the cross-fade the weights add up
    // to 1: at 1.5 the value is 0.5 * 10 + 0.5 * 20 = 15, at 1.75 it is 0.25 * 10 + 0.75 * 20 =
    // 17.5. The 1e-6 slack in the loop keeps a rounding error from costing an extra frame.
    struct At {
        double time;
        float value;
    };
    // 0.25 s frames; the mixer sees both weights in the cross-fade.
    for (At at : {At{0.5, 10.0f}, At{1.5, 15.0f}, At{1.75, 17.5f}, At{2.5, 20.0f}, At{3.0, 20.0f}}) {
        while (d->time() < at.time - 1e-6) Frame(0.25f);
        EXPECT_NEAR(d->time(), at.time, 1e-6);
        EXPECT_NEAR(target->value, at.value, 1e-4) << "at " << at.time;
        EXPECT_TRUE(target->lastWasPlayback);
    }
    // v20 starts before v10 ends because they overlap. v10 ran out by itself, so it sees the graph
    // still playing when paused. v20 has no pause yet although time has reached its end.
    EXPECT_EQ(Joined(), "v10:play:playback v20:play:playback v10:pause:playback:graph-playing");

    // Hold: the last frame stays and the director goes on playing.
    Frames(4, 0.25f);
    EXPECT_EQ(d->state(), PlayState::Playing);
    EXPECT_DOUBLE_EQ(d->time(), 3.0);

    Heard().clear();
    d->Stop();
    // Only v20 is paused, since v10 was paused when its clip ended, but both are destroyed with
    // the graph.
    EXPECT_EQ(Joined(), "v20:pause:playback:graph-stopped v10:destroy v20:destroy")
        << "a clip stopped with the director sees the graph no longer playing";
    EXPECT_EQ(stoppedCount, 1);
    EXPECT_EQ(d->playableGraph(), nullptr);
    EXPECT_DOUBLE_EQ(d->time(), 0.0);
    d->Stop();
    EXPECT_EQ(stoppedCount, 1) << "stopping a stopped director raises nothing";
}

TEST_F(PlayableDirectorTest, SettingTheTimeWhileStoppedScrubsAndPlayGoesOnFromThere) {
    auto* d = CrossFade();
    // Without a preceding Play, this builds the graph and evaluates it once, leaving the director
    // paused rather than playing.
    d->SetTime(1.5);
    EXPECT_FLOAT_EQ(target->value, 15.0f);
    EXPECT_FALSE(target->lastWasPlayback);
    EXPECT_EQ(d->state(), PlayState::Paused);
    ASSERT_NE(d->playableGraph(), nullptr);
    EXPECT_FALSE(d->playableGraph()->IsPlaying());
    EXPECT_EQ(Joined(), "v10:play:evaluate v20:play:evaluate");

    Frames(3, 0.25f);
    EXPECT_DOUBLE_EQ(d->time(), 1.5) << "a scrubbed director does not advance";
    d->SetTime(2.5);
    EXPECT_FLOAT_EQ(target->value, 20.0f);

    // Also drops the pause v10 got when the jump to 2.5 left its clip.
    Heard().clear();
    int played = 0;
    d->played.Add(engine::Unowned([&](PlayableDirector*) { ++played; }));
    d->Play();
    EXPECT_EQ(played, 1);
    EXPECT_DOUBLE_EQ(d->time(), 2.5);
    // v10 is absent because 2.5 lies past its end at 2. v20 is first paused as a scrubbed clip, so
    // its new play call can report playback.
    EXPECT_EQ(Joined(), "v20:pause:evaluate:graph-stopped v20:play:playback")
        << "what the scrub switched on is played again as playback";
    Frame(0.25f);
    EXPECT_NEAR(d->time(), 2.75, 1e-6);
}

TEST_F(PlayableDirectorTest, PauseHoldsTheTimeAndResumePlaysTheActiveClipsAgain) {
    auto* d = CrossFade();
    int pausedCount = 0;
    d->paused.Add(engine::Unowned([&](PlayableDirector*) { ++pausedCount; }));
    d->Play();
    // Half a second in, where v10 is the only active clip.
    Frames(2, 0.25f);
    Heard().clear();
    d->Pause();
    EXPECT_EQ(pausedCount, 1);
    // The graph state tells the causes apart: graph-stopped for a paused director, graph-playing
    // for a clip that reached its own end.
    EXPECT_EQ(Joined(), "v10:pause:playback:graph-stopped");
    Frames(4, 0.25f);
    EXPECT_DOUBLE_EQ(d->time(), 0.5);
    d->Resume();
    EXPECT_EQ(d->state(), PlayState::Playing);
    // The list was not cleared after Pause, so its entry is still in front and only the play is
    // new.
    EXPECT_EQ(Joined(), "v10:pause:playback:graph-stopped v10:play:playback");
    Frame(0.25f);
    EXPECT_NEAR(d->time(), 0.75, 1e-6);
}

// Runs the same 14 frames of 0.25 s under each mode. Hold stays at 3, Loop wraps to 3.5 - 3 = 0.5,
// where v10 alone gives 10, and None stops, which puts the time back to 0 but leaves the last
// value, 20, on the target.
TEST_F(PlayableDirectorTest, WrapModesAtTheEnd) {
    struct Case {
        DirectorWrapMode mode;
        PlayState state;
        double time;
        float value;
        int stopped;
    };
    // 3.5 s into a 3 s timeline.
    for (Case c : {Case{DirectorWrapMode::Hold, PlayState::Playing, 3.0, 20.0f, 0},
                   Case{DirectorWrapMode::Loop, PlayState::Playing, 0.5, 10.0f, 0},
                   Case{DirectorWrapMode::None, PlayState::Paused, 0.0, 20.0f, 1}}) {
        // The listeners of all three directors share this counter, so it starts afresh for each
        // mode.
        stoppedCount = 0;
        auto* d = CrossFade(c.mode);
        d->Play();
        Frames(14, 0.25f);
        // Adds the mode's number to any failure below, since all cases share the same lines.
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(d->state(), c.state);
        EXPECT_NEAR(d->time(), c.time, 1e-6);
        EXPECT_NEAR(target->value, c.value, 1e-4) << "None stops after evaluating the last frame";
        EXPECT_EQ(stoppedCount, c.stopped);
        EXPECT_EQ(d->playableGraph() == nullptr, c.mode == DirectorWrapMode::None);
        // Both objects go before the next round, so no earlier director is left running in the
        // world.
        Object::DestroyImmediate(d->gameObject());
        Object::DestroyImmediate(target->gameObject());
    }
}

TEST_F(PlayableDirectorTest, PlayOnAwakeStartsWithTheObjectAndDisablingStops) {
    auto* go = GameObject::Create("Auto");
    // Kept inactive until the asset is set; otherwise the component could awake with nothing to
    // play.
    go->SetActive(false);
    auto* d = go->AddComponent<PlayableDirector>();
    d->playableAsset = LoadText("timelines/Cross.timeline.json", kCrossFade);
    go->SetActive(true);
    EXPECT_EQ(d->state(), PlayState::Playing);
    d->SetEnabled(false);
    EXPECT_EQ(d->playableGraph(), nullptr);
}

TEST_F(PlayableDirectorTest, ActivationTrackShowsItsObjectDuringClipsAndRevertsWhenStopped) {
    auto timeline = std::make_shared<TimelineAsset>();
    auto* track = timeline->CreateTrack<ActivationTrack>("Props");
    track->CreateClip(1.0, 1.0);
    // Sets the end at 3, so there is still time to play after the clip, which covers 1 to 2, is
    // over.
    timeline->durationMode = DurationMode::FixedLength;
    timeline->fixedDuration = 3.0;
    auto* prop = GameObject::Create("Prop");
    prop->SetActive(false);
    auto* d = MakeDirector(timeline);
    // Binds by the track's name, directly in the list, instead of through SetGenericBinding.
    d->bindings.push_back({"Props", Ref<Object>(prop)});

    d->Play();
    EXPECT_FALSE(prop->activeSelf());
    // Reaches 1.5, inside the clip; the four frames after it reach 2.5, outside it.
    Frames(6, 0.25f);
    EXPECT_TRUE(prop->activeSelf());
    Frames(4, 0.25f);
    EXPECT_FALSE(prop->activeSelf());
    d->SetTime(1.5);
    EXPECT_TRUE(prop->activeSelf()) << "a jump evaluates at once";
    d->Stop();
    EXPECT_FALSE(prop->activeSelf()) << "reverted to what it was before";

    // Play and Stop follow each other with no frame between, so the clip at 1 is never reached and
    // the prop can only be active because of this setting.
    track->postPlaybackState = ActivationPostPlaybackState::Active;
    d->Play();
    d->Stop();
    EXPECT_TRUE(prop->activeSelf());
}

// The curve rises from 0 to 10 over one second and the clip starts at 1. Timeline time 1.25 is
// therefore 0.25 in the clip, giving 2.5, and two more frames reach 1.75, giving 7.5.
TEST_F(PlayableDirectorTest, AnimationTrackSamplesItsClipOnTheBoundObjectAtLocalTime) {
    auto* clip = Asset::CreateInstance<AnimationClip>();
    clip->SetCurve("", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10));
    clip->SetLength(1.0f);
    auto timeline = std::make_shared<TimelineAsset>();
    auto* track = timeline->CreateTrack<AnimationTrack>("MonkeyAnim");
    track->CreateClip(1.0, 1.0)->GetAsset<AnimationPlayableAsset>()->clip = Ref<AnimationClip>(clip);
    auto* ape = GameObject::Create("Ape");
    auto* d = MakeDirector(timeline);
    // Looks the track up by name among the outputs and binds a Transform, whereas the blending
    // test binds the GameObject itself.
    for (auto& t : timeline->GetOutputTracks())
        if (t->name.find("MonkeyAnim") != std::string::npos) d->SetGenericBinding(t.get(), ape->transform());

    d->SetTime(1.25);
    EXPECT_NEAR(ape->transform()->localPosition().x, 2.5f, 1e-4) << "scrubbing samples too";
    d->Play();
    Frames(2, 0.25f);
    EXPECT_NEAR(ape->transform()->localPosition().x, 7.5f, 1e-4);
}

TEST_F(PlayableDirectorTest, AnimationTrackBlendsOverlappingClipsByWeightAndEasesInFromRest) {
    // Constant curves make the result depend on the clip weights alone, not on the local time
    // sampled.
    auto constant = [](float x) {
        auto* clip = Asset::CreateInstance<AnimationClip>();
        clip->SetCurve("", "", "localPosition.x", AnimationCurve::Constant(0, 1, x));
        clip->SetLength(1.0f);
        return clip;
    };
    auto timeline = std::make_shared<TimelineAsset>();
    auto* track = timeline->CreateTrack<AnimationTrack>("Anim");
    auto* a = track->CreateClip(0.0, 2.0);
    a->easeInDuration = 1.0;
    a->easeOutDuration = 1.0;
    a->GetAsset<AnimationPlayableAsset>()->clip = Ref<AnimationClip>(constant(2.0f));
    auto* b = track->CreateClip(1.0, 2.0);
    b->easeInDuration = 1.0;
    b->GetAsset<AnimationPlayableAsset>()->clip = Ref<AnimationClip>(constant(6.0f));
    auto* ape = GameObject::Create("Ape");
    // The rest value has to be in place before the first evaluation, because it fills whatever
    // weight the clips leave free.
    ape->transform()->SetLocalPosition({1, 0, 0});
    auto* d = MakeDirector(timeline);
    d->SetGenericBinding(track, ape);
    struct At {
        double time;
        float x;
    };
    // Alone at a quarter weight over the rest value 1; then half of each; then only the second.
    for (At at : {At{0.25, 1.25f}, At{1.5, 4.0f}, At{1.75, 5.0f}, At{2.5, 6.0f}}) {
        // With the rest value 1, time 0.25 gives 0.25 * 2 + 0.75 * 1 = 1.25. In the overlap, 1.75
        // gives 0.25 * 2 + 0.75 * 6 = 5.
        d->SetTime(at.time);
        EXPECT_NEAR(ape->transform()->localPosition().x, at.x, 1e-4) << "at " << at.time;
    }
}

TEST_F(PlayableDirectorTest, AudioTrackPlaysItsClipsOnlyDuringPlayback) {
    audio::AudioSystem::Of(world);
    auto* tone = audio::AudioClip::Create("Tone", 2000, 1, 1000); // two seconds
    auto timeline = std::make_shared<TimelineAsset>();
    auto* track = timeline->CreateTrack<AudioTrack>("Sound");
    auto* clip = track->CreateClip(0.5, 1.0);
    clip->clipIn = 0.25;
    clip->GetAsset<AudioPlayableAsset>()->clip = Ref<audio::AudioClip>(tone);
    // Lets the timeline run to 2, beyond the clip's end at 1.5, so the silence checked at 1.75
    // comes from the clip ending and not from the director.
    timeline->durationMode = DurationMode::FixedLength;
    timeline->fixedDuration = 2.0;
    auto* source = GameObject::Create("Speaker")->AddComponent<audio::AudioSource>();
    // With this off, the track is what starts the source.
    source->playOnAwake = false;
    auto* d = MakeDirector(timeline);
    d->SetGenericBinding(track, source->gameObject());

    d->SetTime(1.0);
    EXPECT_FALSE(source->isPlaying()) << "scrubbing plays nothing";
    // Discards the scrubbed position; otherwise Play would go on from 1.0, inside the clip.
    d->Stop();

    d->Play();
    Frame(0.25f);
    EXPECT_FALSE(source->isPlaying());
    Frames(2, 0.25f); // 0.75: a quarter into the clip
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip.Get(), tone);
    // Clip-in 0.25 plus 0.25 into the clip, and at most the frame since it started.
    EXPECT_GE(source->time(), 0.499f);
    EXPECT_LE(source->time(), 0.751f);
    Frames(4, 0.25f); // 1.75: past the clip's end
    EXPECT_FALSE(source->isPlaying());

    d->Stop();
    d->Play();
    // Stops again at 0.75, in the middle of the clip, so that the sound is cut off by Stop and not
    // by its own end.
    Frames(3, 0.25f);
    ASSERT_TRUE(source->isPlaying());
    d->Stop();
    EXPECT_FALSE(source->isPlaying()) << "stopping the director stops its sounds";
}

TEST_F(PlayableDirectorTest, SignalsReachTheirReceiversAsPlaybackPassesTheirMarkers) {
    auto* boom = Asset::CreateInstance<SignalAsset>();
    auto* once = Asset::CreateInstance<SignalAsset>();
    auto* late = Asset::CreateInstance<SignalAsset>();
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->durationMode = DurationMode::FixedLength;
    timeline->fixedDuration = 1.0;
    auto* track = timeline->CreateTrack<SignalTrack>("Cues");
    // The markers are created out of time order, yet they are heard by time: 0.25, 0.5, then 0.75.
    track->CreateMarker(0.5, boom);
    track->CreateMarker(0.75, once).emitOnce = true;
    track->CreateMarker(0.25, late).retroactive = true;

    auto* receiverObject = GameObject::Create("Receiver");
    auto* receiver = receiverObject->AddComponent<SignalReceiver>();
    std::vector<std::string> heard;
    for (auto [signal, label] : {std::pair{boom, "boom"}, std::pair{once, "once"}, std::pair{late, "late"}}) {
        EventList<> reaction;
        // The listener runs long after this iteration, so it keeps its own copy of the label and
        // only refers to heard, which lasts for the whole test.
        std::string name = label;
        reaction.AddListener(engine::Unowned([&heard, name] { heard.push_back(name); }));
        receiver->AddReaction(signal, reaction);
    }
    auto* d = MakeDirector(timeline, DirectorWrapMode::Loop);
    d->SetGenericBinding(track, receiverObject);

    d->SetTime(0.6);
    EXPECT_TRUE(heard.empty()) << "scrubbing fires nothing";
    d->Stop();

    d->Play();
    Frames(10, 0.25f); // 2.5 s: three rounds reach 0.5
    // The first round gives late, boom and once. The second leaves out once because of emitOnce,
    // and the third ends at 0.5, just as boom is due.
    EXPECT_EQ(heard, (std::vector<std::string>{"late", "boom", "once", "late", "boom", "late", "boom"}));

    // Starting past a marker: only the retroactive one fires at the start.
    d->Stop();
    heard.clear();
    // Starts behind two markers, late at 0.25 and boom at 0.5, of which only late is retroactive.
    d->initialTime = 0.6;
    d->Play();
    EXPECT_EQ(heard, (std::vector<std::string>{"late"}));
    d->SetTime(0.3); // back: a jump, not a loop round
    EXPECT_EQ(heard, (std::vector<std::string>{"late"}));
    // Moves from 0.3 to 0.55, which crosses boom at 0.5 but stops short of once at 0.75.
    Frame(0.25f);
    EXPECT_EQ(heard, (std::vector<std::string>{"late", "boom"}));
}

} // namespace
} // namespace timeline_tests
