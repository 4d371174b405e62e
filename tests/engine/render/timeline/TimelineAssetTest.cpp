/*
 * Loads timelines from JSON text through TimelineAssets and checks both the objects that come out
 * and the messages given for bad input. Files are written into the fixture's temporary content
 * folder first, then loaded by their path relative to it. Where playback matters, a director is
 * given the loaded timeline and moved by SetTime, and the outcome is read from a FloatTarget or
 * from the lines the clip behaviours log.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/render/timeline/ActivationTrack.h"
#include "engine/render/timeline/SignalTrack.h"
#include "tests/engine/render/timeline/TimelineFixture.h"

#include <gtest/gtest.h>

namespace timeline_tests {
namespace {

class TimelineAssetTest : public TimelineFixture {};

TEST_F(TimelineAssetTest, ReadsTracksClipsMarkersAndBindsAuthoredTrackNames) {
    // Written before the timeline, whose marker refers to it by path and needs it when the
    // timeline is loaded.
    Write("timelines/Boom.signal.json", R"({"type": "engine::render::SignalAsset", "name": "Boom"})");
    auto t = LoadText("timelines/Show.timeline.json", R"({"type": "timeline", "tracks": [
      {"type": "engine::render::ActivationTrack", "name": "Props", "fields": {"postPlaybackState": "LeaveAsIs"},
       "clips": [{"start": 0.5, "duration": 1}]},
      {"type": "test::FloatTrack", "name": "Values", "muted": true,
       "clips": [{"start": 1, "duration": 3, "clipIn": 0.5, "easeIn": 1, "name": "Rise", "fields": {"value": 4}}]},
      {"type": "engine::render::SignalTrack", "name": "Cues",
       "markers": [{"time": 4.5, "signal": {"asset": "timelines/Boom.signal.json"}, "emitOnce": true}]}]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "Show");
    // The Props clip ends at 0.5 + 1 = 1.5 and the Values clip at 1 + 3 = 4, so the marker at 4.5
    // sets the duration.
    EXPECT_DOUBLE_EQ(t->duration(), 4.5) << "the last marker counts";
    ASSERT_EQ(t->outputTrackCount(), 3);
    auto* props = dynamic_cast<ActivationTrack*>(t->FindTrack("Props"));
    ASSERT_TRUE(props);
    EXPECT_EQ(props->postPlaybackState, ActivationPostPlaybackState::LeaveAsIs);
    auto* values = t->FindTrack("Values");
    EXPECT_TRUE(values->muted);
    const auto& rise = values->GetClips().at(0);
    EXPECT_EQ(rise.displayName, "Rise");
    EXPECT_DOUBLE_EQ(rise.clipIn, 0.5);
    // The clip starts at 1 and eases in over 1 second, so at 1.5 it is halfway up.
    EXPECT_FLOAT_EQ(rise.WeightAt(1.5), 0.5f);
    EXPECT_FLOAT_EQ(rise.GetAsset<FloatClip>()->value, 4.0f);
    auto* cues = dynamic_cast<SignalTrack*>(t->FindTrack("Cues"));
    ASSERT_EQ(cues->markers.size(), 1u);
    ASSERT_TRUE(cues->markers[0].signal);
    EXPECT_EQ(cues->markers[0].signal->name(), "Boom");

    // The same path gives the same timeline in a world.
    std::string error;
    EXPECT_EQ(TimelineAssets::Load("timelines/Show.timeline.json", error), t);

    // A muted track is not evaluated.
    auto* d = MakeDirector(t);
    auto* target = GameObject::Create("Target")->AddComponent<FloatTarget>();
    d->SetGenericBinding(values, target);
    // Time 2 lies inside the Rise clip, which runs from 1 to 4, and the target is bound, so muting
    // is what keeps the mixer from counting a frame.
    d->SetTime(2.0);
    EXPECT_EQ(target->frames, 0);
}

TEST_F(TimelineAssetTest, MalformedTimelinesNameTheFileAndThePlace) {
    struct Case {
        // Raw JSON pasted in as the value of "tracks", which lets the last case put an object
        // where an array belongs. The message is matched as a substring, so it may be just the
        // beginning of what is logged.
        const char* tracks;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"type": "nope::Track"}])", "tracks[0].type: 'nope::Track' is not a registered track type"},
        {R"([{"name": "x"}])", "tracks[0]: a track needs a \"type\""},
        {R"([{"type": "test::FloatTrack", "clips": [{"start": 0}]}])", "tracks[0].clips[0]: a clip needs a \"duration\""},
        {R"([{"type": "test::FloatTrack", "clips": [{"start": -1, "duration": 1}]}])",
         "tracks[0].clips[0].start: must not be negative"},
        {R"([{"type": "test::FloatTrack", "clips": [{"duration": 1, "length": 2}]}])",
         "tracks[0].clips[0].length: unknown key"},
        {R"([{"type": "test::FloatTrack", "clips": [{"duration": 1, "fields": {"value": "high"}}]}])",
         "tracks[0].clips[0].fields.value"},
        {R"([{"type": "test::FloatTrack", "clips": [{"duration": 1, "easeIn": 0.75, "easeOut": 0.5}]}])",
         "tracks[0].clips[0]: ease-in and ease-out are longer than the clip"},
        {R"([{"type": "engine::render::ActivationTrack", "clips": [{"start": 0, "duration": 2, "name": "a"},
                                                                 {"start": 1, "duration": 2, "name": "b"}]}])",
         "tracks[0].clips: clips 'a' and 'b' overlap, but clips of engine::render::ActivationTrack cannot blend"},
        {R"([{"type": "engine::render::SignalTrack", "markers": [{"time": 1}]}])",
         "tracks[0].markers[0].signal: a marker needs a signal asset"},
        {R"([{"type": "engine::render::SignalTrack", "clips": [{"duration": 1}]}])",
         "tracks[0].clips[0]: engine::render::SignalTrack holds no clips"},
        {R"({"a": 1})", "tracks: expected an array of tracks"},
    };
    // The cases share one path, so a failed load must not be remembered for the next. The log is
    // cleared each round, or a message from an earlier case could satisfy a later check. The
    // returned error has to name the file, while the log must also hold the place and the reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tracks);
        log.Clear();
        Write("timelines/Bad.timeline.json", std::string(R"({"type": "timeline", "tracks": )") + c.tracks + "}");
        std::string error;
        EXPECT_EQ(TimelineAssets::Load("timelines/Bad.timeline.json", error), nullptr);
        EXPECT_NE(error.find("timelines/Bad.timeline.json"), std::string::npos) << error;
        EXPECT_TRUE(LoggedError(std::string("Bad.timeline.json: ") + c.message)) << error;
    }

    std::string error;
    Write("timelines/Wrong.timeline.json", R"({"type": "material"})");
    EXPECT_EQ(TimelineAssets::Load("timelines/Wrong.timeline.json", error), nullptr);
    EXPECT_NE(error.find("expected a document with \"type\": \"timeline\""), std::string::npos) << error;
    EXPECT_EQ(TimelineAssets::Load("timelines/Missing.timeline.json", error), nullptr);
    EXPECT_NE(error.find("Missing.timeline.json"), std::string::npos) << error;
}

TEST_F(TimelineAssetTest, ADirectorNamingABrokenTimelineReportsBothPlaces) {
    Write("timelines/Broken.timeline.json", R"({"type": "timeline", "tracks": [{"type": "nope::Track"}]})");
    Write("prefabs/Show.prefab.json", R"({"type": "prefab", "root": {"id": 1, "name": "Show", "components": [
        {"type": "engine::render::PlayableDirector", "fields": {"playableAsset": {"asset": "timelines/Broken.timeline.json"}}}]}})");
    // The broken reference costs the prefab one field, not the load: the director exists with a
    // null asset. Two errors are expected, one for the field that refers to the timeline and one
    // for the fault inside it.
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Show.prefab.json");
    ASSERT_TRUE(prefab) << "a bad field leaves the object usable";
    EXPECT_EQ(prefab->GetComponent<PlayableDirector>()->playableAsset, nullptr);
    EXPECT_TRUE(LoggedError("prefabs/Show.prefab.json: root.components[0].fields.playableAsset: "));
    EXPECT_TRUE(LoggedError("timelines/Broken.timeline.json: tracks[0].type: 'nope::Track' is not a registered track type"));
}

TEST_F(TimelineAssetTest, ClipsResolveExposedReferencesAgainstTheirDirector) {
    auto t = LoadText("timelines/Seat.timeline.json", R"({"type": "timeline", "tracks": [
      {"type": "test::FloatTrack", "name": "Values", "clips": [
        {"duration": 1, "fields": {"value": 1, "target": {"exposedName": "Seat"}}},
        {"start": 1, "duration": 1, "fields": {"value": 2, "target": {"exposedName": "Nowhere"}}}]}]})");
    auto* d = MakeDirector(t);
    // Set before the first SetTime, because a clip resolves its reference while its playable is
    // created and keeps the name in its label.
    d->SetReferenceValue("Seat", GameObject::Create("Chair"));
    bool valid = false;
    EXPECT_EQ(d->GetReferenceValue("Seat", valid)->name(), "Chair");
    EXPECT_TRUE(valid);
    // The first clip gives no start and runs from 0 to 1, the second from 1 to 2. Moving from 0.5
    // to 1.5 therefore pauses v1 and then plays v2. The graph is not playing, as time is set by
    // hand, hence "evaluate" and "graph-stopped".
    d->SetTime(0.5);
    d->SetTime(1.5);
    EXPECT_EQ(Joined(), "v1@Chair:play:evaluate v1@Chair:pause:evaluate:graph-stopped v2:play:evaluate")
        << "a name the director does not know resolves to none";
}

} // namespace
} // namespace timeline_tests
