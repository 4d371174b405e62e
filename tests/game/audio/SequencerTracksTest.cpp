// The game's timeline tracks: audio events that follow playback only, subtitle lines
// mixed from overlapping clips and revealed over time, and the player control lock, all
// driven through a real director.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/TimelineTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/audio/AudioEventTrack.h"
#include "game/audio/PlayerDisableControlTrack.h"
#include "game/audio/Registration.h"
#include "game/audio/SubtitleDisplay.h"
#include "game/audio/SubtitleDisplaySetup.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SubtitleTrack.h"
#include "game/input/InputManager.h"
#include "game/input/InputProcessors.h"
#include "tests/framework/audio/AudioTestFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace engine;
using namespace engine::render;
using audio_test::RecordingEvent;
using Orvane::Audio::AudioEventClip;
using Orvane::Audio::AudioEventPlayableBehaviour;
using Orvane::Audio::AudioEventTrack;
using Orvane::Audio::PlayerDisableControlTrack;
using Orvane::Audio::SubtitleClip;
using Orvane::Audio::SubtitleDisplay;
using Orvane::Audio::SubtitleTrack;

namespace {

// Fixture for the tracks. Tests build a timeline in code, hand it to a director and move time in
// 0.1 s frames with PlayTo, then look at the recorded event calls, the display or the input maps.
class SequencerTracksTest : public audio_test::AudioFixture {
protected:
    SequencerTracksTest() {
        Orvane::Audio::RegisterGameAudioTypes();
        RegisterTimelineTypes();
    }

    PlayableDirector* Director(std::shared_ptr<TimelineAsset> timeline) {
        auto* d = GameObject::Create("Director")->AddComponent<PlayableDirector>();
        // Off, so that a test can scrub or bind the track before it calls Play itself.
        d->playOnAwake = false;
        d->playableAsset = std::move(timeline);
        return d;
    }
    // Steps 0.1 s frames until the director reaches `t`.
    void PlayTo(PlayableDirector* d, double t) {
        while (d->time() < t - 1e-6) Frame(0.1f);
    }

    // Builds a root with a background and a text and returns the display awake. Each call makes a
    // separate one, so a test that needs several in turn destroys the old one first.
    SubtitleDisplay* Display() {
        auto* root = ui::RectTransform::Create("Subtitles");
        auto* bg = ui::RectTransform::Create("Background", root);
        auto* text = ui::RectTransform::Create("Text", root);
        bg->gameObject()->AddComponent<ui::CanvasGroup>()->SetAlpha(0.6f); // reset when the display wakes
        // Wired before it wakes, as a loaded scene does.
        root->gameObject()->SetActive(false);
        auto* display = root->gameObject()->AddComponent<SubtitleDisplay>();
        display->backgroundCanvasGroup = Ref<ui::CanvasGroup>(bg->gameObject()->GetComponent<ui::CanvasGroup>());
        display->subtitleText = Ref<ui::TextComponent>(text->gameObject()->AddComponent<ui::Text>());
        display->rectTransform = Ref<ui::RectTransform>(root);
        root->gameObject()->SetActive(true);
        // The background was given 0.6 above, so a 0 here can only come from the display's own
        // start.
        EXPECT_EQ(Alpha(display), 0.0f);
        return display;
    }
    // The reveal does not shorten the text; it raises the number of characters the text component
    // may show.
    int Visible(SubtitleDisplay* d) { return d->subtitleText.Get()->maxVisibleCharacters(); }
    float Alpha(SubtitleDisplay* d) { return d->backgroundCanvasGroup.Get()->alpha(); }
};

// ---- Audio event clips ----

TEST_F(SequencerTracksTest, AudioClipsPlayOnlyDuringPlaybackAndStopAsAuthored) {
    auto* runOn = Event(1);
    auto* stopAtEnd = Event(2);
    // Both sounds last 10 s and the timeline 5 s, so neither can end on its own. Each Stop in the
    // record then comes from the track.
    runOn->audioSourceConfigs[0].clip = Clip(10.0f);
    stopAtEnd->audioSourceConfigs[0].clip = Clip(10.0f);
    StartManager();
    auto timeline = std::make_shared<TimelineAsset>();
    // A fixed length keeps the timeline running past the end of the last clip at 3 s, where the
    // later checks are made.
    timeline->durationMode = DurationMode::FixedLength;
    timeline->fixedDuration = 5.0;
    auto* track = timeline->CreateTrack<AudioEventTrack>("Sfx");
    auto* a = track->CreateClip(0.5, 1.0)->GetAsset<AudioEventClip>();
    a->audioEvent = Ref<KestrumGames::Audio::AudioEvent>(runOn);
    a->stopOnClipEnd = false;
    auto* b = track->CreateClip(2.0, 1.0)->GetAsset<AudioEventClip>();
    b->audioEvent = Ref<KestrumGames::Audio::AudioEvent>(stopAtEnd);
    b->stopOnClipEnd = true;
    auto* d = Director(timeline);

    // Scrubbing through both clips, in and out again, makes no sound.
    for (double t : {0.7, 2.5, 4.0, 0.0}) d->SetTime(t);
    EXPECT_TRUE(runOn->calls.empty());
    EXPECT_TRUE(stopAtEnd->calls.empty());
    // Ends the scrubbing, so that Play below starts afresh.
    d->Stop();

    // The call strings are cumulative: each row lists everything the event has recorded up to that
    // time.
    struct At {
        double time;
        const char* runOnCalls;
        const char* stopAtEndCalls;
    };
    auto joined = [](const std::vector<std::string>& calls) {
        std::string out;
        for (auto& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    };
    d->Play();
    // The first clip covers 0.5 to 1.5 and the second 2 to 3. At 1.8 the first has ended without a
    // Stop, while at 3.2 the second, which stops at its end, has recorded one.
    for (At at : {At{0.3, "", ""}, At{0.6, "Play", ""}, At{1.8, "Play", ""}, At{2.2, "Play", "Play"},
                  At{3.2, "Play", "Play Stop"}}) {
        PlayTo(d, at.time);
        EXPECT_EQ(joined(runOn->calls), at.runOnCalls) << "at " << at.time;
        EXPECT_EQ(joined(stopAtEnd->calls), at.stopAtEndCalls) << "at " << at.time;
    }
    // Track 0, input 0 is the clip at 0.5, the one that runs on.
    auto* behaviour = d->playableGraph()->GetTrackPlayable(0)->GetInput(0)->GetBehaviour<AudioEventPlayableBehaviour>();
    ASSERT_TRUE(behaviour && behaviour->Instance);
    // Taken before Stop, because the behaviour belongs to the graph and is not read again once the
    // timeline has stopped.
    auto instance = behaviour->Instance;
    EXPECT_TRUE(instance->IsPlaying()) << "the clip without stop-on-end sounds on past its end";

    // Stopping the whole timeline stops the sound that ran on, and releases the instances.
    d->Stop();
    // The clip ended long before, so this Stop comes from the end of the timeline and not from the
    // clip.
    EXPECT_EQ(joined(runOn->calls), "Play Stop");
    EXPECT_TRUE(instance->IsReleased());
}

TEST_F(SequencerTracksTest, PausingTheTimelineStopsAClipThatWouldRunOn) {
    auto* runOn = Event(1);
    runOn->audioSourceConfigs[0].clip = Clip(10.0f);
    StartManager();
    auto timeline = std::make_shared<TimelineAsset>();
    auto* clip = timeline->CreateTrack<AudioEventTrack>("Sfx")->CreateClip(0.0, 2.0)->GetAsset<AudioEventClip>();
    clip->audioEvent = Ref<KestrumGames::Audio::AudioEvent>(runOn);
    auto* d = Director(timeline);
    d->Play();
    // Well inside the clip's 0 to 2 s, so the pause and not the clip's end must cause the Stop.
    PlayTo(d, 0.5);
    d->Pause();
    // One Play and one Stop. Asserted first because the next line reads the second entry.
    ASSERT_EQ(runOn->calls.size(), 2u);
    EXPECT_EQ(runOn->calls[1], "Stop");
    d->Play();
    EXPECT_EQ(runOn->calls.back(), "Play") << "resuming plays the clip again";
}

TEST_F(SequencerTracksTest, AClipWithoutAnEventWarnsOnceWhenBuiltAndDoesNothing) {
    StartManager();
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->CreateTrack<AudioEventTrack>("Sfx")->CreateClip(0.0, 1.0);
    auto* d = Director(timeline);
    d->Play();
    // 1.5 s of frames run through the whole clip and past its end, so a warning given per frame or
    // on entry as well would raise the count.
    Frames(15, 0.1f);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "This AudioEventClip does not have an event set! It will do nothing."));
}

TEST_F(SequencerTracksTest, AClipPlaysOnItsResolvedTarget) {
    auto* event = Event(1);
    event->audioSourceConfigs[0].clip = Clip(5.0f);
    StartManager();
    auto timeline = std::make_shared<TimelineAsset>();
    auto* clip = timeline->CreateTrack<AudioEventTrack>("Sfx")->CreateClip(0.0, 2.0)->GetAsset<AudioEventClip>();
    clip->audioEvent = Ref<KestrumGames::Audio::AudioEvent>(event);
    // The clip holds only a name; the director supplies the transform for it. The reference
    // therefore has to be set before Play builds the graph.
    clip->target.exposedName = "Speaker";
    auto* speaker = GameObject::Create("Speaker");
    // Away from the origin, so a voice left at its default place would fail the distance check.
    speaker->transform()->SetPosition(Vector3(4, 0, 0));
    auto* d = Director(timeline);
    d->SetReferenceValue("Speaker", speaker->transform());
    d->Play();
    Frame(0.1f);
    auto* behaviour = d->playableGraph()->GetTrackPlayable(0)->GetInput(0)->GetBehaviour<AudioEventPlayableBehaviour>();
    EXPECT_EQ(behaviour->TargetTransform, speaker->transform());
    auto voices = Pool(1);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0]->IsPlaying());
    EXPECT_LT((voices[0]->transform()->position() - Vector3(4, 0, 0)).magnitude(), 1e-4f);
}

// ---- Subtitle display ----

TEST_F(SequencerTracksTest, ALineFadesInThenRevealsOneCharacterPerStepOfGameTime) {
    auto* display = Display();
    // Gives the display a frame to start before it receives a line.
    Frame();
    // The numbers are, in order, characters a second, delay in seconds, fade-in speed and fade-out
    // speed. A fade-in of 5 a second takes 0.2 s.
    display->SetSubtitle("Hello world!", 10.0f, 0.0f, 5.0f, 8.0f); // 12 characters
    EXPECT_TRUE(display->IsVisible());
    struct At {
        float time;
        float alpha;
        int visible;
    };
    // Background over 0.2 s, then 12 characters at 10 a second over 1.2 s.
    float now = 0.0f;
    // At 0.7 s the reveal has run for 0.5 s, which at 10 a second makes 5 characters. At 1.45 s it
    // would be 12.5, but the line ends at 12.
    for (At at : {At{0.1f, 0.5f, 0}, At{0.2f, 1.0f, 0}, At{0.7f, 1.0f, 5}, At{1.0f, 1.0f, 8}, At{1.45f, 1.0f, 12}}) {
        // The small margin absorbs the rounding of repeated 0.05 sums, which could otherwise add a
        // frame.
        while (now < at.time - 1e-4f) {
            Frame(0.05f);
            now += 0.05f;
        }
        EXPECT_NEAR(Alpha(display), at.alpha, 1e-3f) << "at " << at.time;
        // Characters appear on whole frames, so the count may be one off at the moment of the
        // check.
        EXPECT_NEAR(Visible(display), at.visible, 1) << "at " << at.time;
    }
    EXPECT_EQ(Visible(display), 12);
    EXPECT_FALSE(display->IsRevealing());
    EXPECT_EQ(display->subtitleText.Get()->text(), "Hello world!");

    // Fade-out at 8 a second: 0.125 s, then the line is gone.
    display->HideSubtitle();
    // 0.1 s of the 0.125 s fade: the line must still be there. The two frames after that take it
    // to 0.2 s, past the end.
    Frames(2, 0.05f);
    EXPECT_TRUE(display->IsVisible());
    Frames(2, 0.05f);
    EXPECT_FALSE(display->IsVisible());
    EXPECT_EQ(Alpha(display), 0.0f);
    EXPECT_EQ(display->CurrentText(), "");
    EXPECT_EQ(display->subtitleText.Get()->text(), "");
}

TEST_F(SequencerTracksTest, TheRevealCountsUtf16UnitsAndWaitsTheDelayInForce) {
    // `length` is the count the text component ends with, which for the last two texts differs
    // from their number of bytes.
    struct Case {
        const char* text;
        float delay;
        float firstCharacterAfter; // background 0.2 s plus the delay in force
        int length;
    };
    // A delay of -1 means the display's own 0.2 s, hence 0.2 + 0.2 = 0.4. The third text has 5
    // bytes but 3 UTF-16 units. The last starts with a four-byte character that takes two units,
    // so with the exclamation mark it also makes 3.
    for (Case c : {Case{"abcd", 0.0f, 0.2f, 4}, Case{"abcd", -1.0f, 0.4f, 4}, Case{"\xC3\xA9t\xC3\xA9", 0.5f, 0.7f, 3},
                   Case{"\xF0\x9F\x99\x88!", 0.0f, 0.2f, 3}}) {
        auto* display = Display();
        Frame();
        display->SetSubtitle(c.text, 10.0f, c.delay, 5.0f, 8.0f);
        float now = 0.0f;
        // The limit of 3 s ends the loop if no character ever appears.
        while (Visible(display) == 0 && now < 3.0f) {
            Frame(0.05f);
            now += 0.05f;
        }
        // The first character needs its own 0.1 s at 10 a second after the delay. The tolerance
        // covers one frame of 0.05 s.
        EXPECT_NEAR(now, c.firstCharacterAfter + 0.1f, 0.06f) << c.text << " delay " << c.delay;
        // Another 3 s, ample for four characters, so the final count is stable.
        Frames(60, 0.05f);
        EXPECT_EQ(Visible(display), c.length) << c.text;
        GameObject::Destroy(display->gameObject());
        // The frame lets the destruction take effect before the next case builds its display.
        Frame();
    }
}

TEST_F(SequencerTracksTest, TheSameLineAgainKeepsItsRevealButTakesTheNewSpeeds) {
    auto* display = Display();
    Frame();
    display->SetSubtitle("Twenty characters!!!", 10.0f, 0.0f, 5.0f, 8.0f);
    Frames(10, 0.05f); // 0.3 s into the reveal
    int before = Visible(display);
    ASSERT_GT(before, 0);
    // Same text, so the reveal goes on. Each negative value falls back to the display's default,
    // while the 2 for the fade-out is taken as given; the checks below show both.
    display->SetSubtitle("Twenty characters!!!", -1.0f, -1.0f, -1.0f, 2.0f);
    EXPECT_EQ(display->fadeOutSpeed(), 2.0f);
    EXPECT_EQ(display->revealSpeed(), 20.0f);
    EXPECT_EQ(display->revealDelay(), 0.2f);
    EXPECT_EQ(Visible(display), before) << "the reveal was not restarted";
    // 2 s are enough to finish the twenty characters, so the hide that follows starts from a
    // complete line.
    Frames(40, 0.05f);
    display->HideSubtitle();
    Frames(8, 0.05f); // 0.4 of the 0.5 s fade at 2 a second
    EXPECT_TRUE(display->IsVisible());
    // 0.55 s in all, past the 0.5 s the fade takes.
    Frames(3, 0.05f);
    EXPECT_FALSE(display->IsVisible());

    // While transitioning, a hide stops the reveal and keeps the line as far as it got.
    display->SetSubtitle("Another line to show", 10.0f, 0.0f, 5.0f, 8.0f);
    // 0.2 s for the background and 0.3 s of reveal, so the line is only partly shown when the hide
    // comes.
    Frames(10, 0.05f);
    // Has to be set before the hide, since the hide decides by this flag whether to fade out or
    // only to stop the reveal.
    display->SetTransitioning(true);
    display->HideSubtitle();
    int held = Visible(display);
    // A full second: a fade at 8 a second would be long over and the reveal much further on, if
    // either were still running.
    Frames(20, 0.05f);
    EXPECT_TRUE(display->IsVisible());
    EXPECT_FALSE(display->IsRevealing());
    EXPECT_EQ(Visible(display), held);
}

TEST_F(SequencerTracksTest, TheTouchscreenMovesTheSidesInByTheMargins) {
    Orvane::Input::RegisterInputProcessors();
    // Keeps the test's preferences in memory, away from those stored on the machine.
    PlayerPrefs::UseInMemoryStore();
    // Created before the display, which looks at the current device when it starts.
    auto* input = GameObject::Create("Input")->AddComponent<Orvane::Input::InputManager>();
    auto* display = Display();
    auto* rect = display->rectTransform.Get();
    // The x values differ from all expected results and the y values from each other, so the
    // checks show that x is overwritten and y is left alone.
    rect->SetOffsetMin(Vector2(5, 7));
    rect->SetOffsetMax(Vector2(-5, 9));
    display->leftMarginWhenOnTouchscreen = 30;
    display->rightMarginWhenOnTouchscreen = 40;
    Frame();
    EXPECT_EQ(rect->offsetMin(), Vector2(0, 7)) << "the current device is applied at start";
    input->OnActualInputDeviceTypeChanged.Invoke(Orvane::Input::InputManager::InputDeviceType::Touchscreen);
    EXPECT_EQ(rect->offsetMin(), Vector2(30, 7));
    // The right margin is negated, because offsetMax counts from the right edge and a negative x
    // moves that side inwards.
    EXPECT_EQ(rect->offsetMax(), Vector2(-40, 9));
    // Leaving the touchscreen sets both sides to 0 and does not bring back the authored 5 and -5.
    input->OnActualInputDeviceTypeChanged.Invoke(Orvane::Input::InputManager::InputDeviceType::Gamepad);
    EXPECT_EQ(rect->offsetMin(), Vector2(0, 7));
    EXPECT_EQ(rect->offsetMax(), Vector2(0, 9));
}

TEST_F(SequencerTracksTest, TheBuilderWiresADisplayUnderTheCanvasOrReportsThatThereIsNone) {
    auto* setup = GameObject::Create("Setup")->AddComponent<Orvane::Audio::SubtitleDisplaySetup>();
    // With no canvas in the world the builder returns null after logging, so its result must be
    // checked before use.
    EXPECT_EQ(setup->SetupSubtitleDisplay(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "No Canvas found. Please create a Canvas first or assign one to targetCanvas."));

    auto* canvasRect = ui::RectTransform::Create("Canvas");
    canvasRect->SetSizeDelta(Vector2(1000, 500));
    // The canvas is not assigned to the setup; the builder finds it in the world by itself.
    canvasRect->gameObject()->AddComponent<ui::Canvas>();
    setup->displayName = "Lines";
    setup->fontSize = 30;
    auto* display = setup->SetupSubtitleDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->gameObject()->name(), "Lines");
    ASSERT_NE(display->transform()->parent(), nullptr);
    EXPECT_EQ(display->transform()->parent()->gameObject(), canvasRect->gameObject());
    auto* rect = display->rectTransform.Get();
    EXPECT_EQ(rect->offsetMin(), Vector2(50, 50));
    EXPECT_EQ(rect->offsetMax(), Vector2(-50, -20));
    auto* text = display->subtitleText.Get();
    // Both references are asserted before the lines below read through them.
    ASSERT_TRUE(text && display->backgroundCanvasGroup.Get());
    EXPECT_EQ(text->fontSize(), 30.0f);
    EXPECT_EQ(Alpha(display), 0.0f);

    // The built display shows lines like an authored one.
    display->SetSubtitle("Go", 10.0f, 0.0f, 5.0f, 8.0f);
    // 1 s, while the line needs 0.4: 0.2 s for the background and 0.2 s for two characters.
    Frames(20, 0.05f);
    EXPECT_EQ(text->text(), "Go");
    EXPECT_EQ(text->maxVisibleCharacters(), 2);
}

// ---- Subtitle track ----

TEST_F(SequencerTracksTest, CrossFadingLinesHandOverAtHalfWeightAndHoldHidesWhileBlending) {
    using KestrumGames::Localization::LocalizationUtilities;
    // "first" on 0..2.5 easing out over 1.5..2.5, "second" on 1..3 easing in over 1..2.
    auto timeline = std::make_shared<TimelineAsset>();
    // Runs on for 1 s after the second clip ends at 3, so the final fade-out can be seen.
    timeline->durationMode = DurationMode::FixedLength;
    timeline->fixedDuration = 4.0;
    auto* track = timeline->CreateTrack<SubtitleTrack>("Lines");
    auto* first = track->CreateClip(0.0, 2.5);
    first->easeOutDuration = 1.0;
    first->GetAsset<SubtitleClip>()->template_.localizedString.Key = "subtitle_first";
    auto* second = track->CreateClip(1.0, 2.0);
    second->easeInDuration = 1.0;
    second->GetAsset<SubtitleClip>()->template_.localizedString.Key = "subtitle_second";
    // The expected lines go through the same translation as the track, so the test does not depend
    // on the wording. They have to differ, or the change of line could not be seen.
    const std::string a = LocalizationUtilities::Translate(std::string("subtitle_first"));
    const std::string b = LocalizationUtilities::Translate(std::string("subtitle_second"));
    ASSERT_NE(a, b);

    auto* display = Display();
    auto* d = Director(timeline);
    // The track finds its display through this binding, which has to be in place before Play.
    d->SetGenericBinding(track, display);
    Frame();
    d->Play();
    struct At {
        double time;
        std::string line;
        bool transitioning;
    };
    // The second line's weight grows from 0 at 1 s to 1 at 2 s and passes one half at 1.5 s. At
    // 1.6 the first still weighs 0.9 and the second 0.6, yet the second is shown: reaching half
    // decides, not the larger weight. The display counts as transitioning until the first clip
    // ends at 2.5.
    for (const At& at : {At{0.5, a, false}, At{1.4, a, true}, At{1.6, b, true}, At{2.2, b, true}, At{2.7, b, false}}) {
        PlayTo(d, at.time);
        EXPECT_EQ(display->CurrentText(), at.line) << "at " << at.time;
        EXPECT_EQ(display->IsTransitioning(), at.transitioning) << "at " << at.time;
        EXPECT_TRUE(display->IsVisible()) << "at " << at.time;
    }
    // Half a second after the last clip, enough for the fade to finish and clear the text.
    PlayTo(d, 3.5);
    EXPECT_FALSE(display->IsVisible()) << "after the last clip the line fades out";
    EXPECT_EQ(display->CurrentText(), "");
}

TEST_F(SequencerTracksTest, StoppingTheTimelineMidLineHidesItAndAnUnboundTrackDoesNothing) {
    auto timeline = std::make_shared<TimelineAsset>();
    auto* track = timeline->CreateTrack<SubtitleTrack>("Lines");
    track->CreateClip(0.0, 1.0)->GetAsset<SubtitleClip>()->template_.localizedString.Key = "a";
    auto* second = track->CreateClip(0.5, 1.0);
    second->easeInDuration = 0.5;
    second->GetAsset<SubtitleClip>()->template_.localizedString.Key = "b";

    // Plays the same timeline with no display bound to the track: it must run and stop without an
    // error.
    auto* unbound = Director(timeline);
    unbound->Play();
    Frames(5, 0.1f);
    unbound->Stop();
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    auto* display = Display();
    auto* d = Director(timeline);
    d->SetGenericBinding(track, display);
    Frame();
    d->Play();
    PlayTo(d, 0.8); // both clips blending: weights 1 and 0.6
    ASSERT_TRUE(display->IsTransitioning());
    d->Stop();
    // The flag has to fall on stopping. While it is set a hide only halts the reveal, as an
    // earlier test shows, and the line would remain visible.
    EXPECT_FALSE(display->IsTransitioning());
    // The hide still fades out, so the line needs a little time to go.
    Frames(10, 0.1f);
    EXPECT_FALSE(display->IsVisible()) << "the line is not left on screen";
}

// ---- Control lock ----

class ControlLockTest : public SequencerTracksTest {
protected:
    ControlLockTest() {
        Orvane::Input::RegisterInputProcessors();
        PlayerPrefs::UseInMemoryStore();
        // The manager has to exist before Maps is asked for its actions on the next line.
        GameObject::Create("Input")->AddComponent<Orvane::Input::InputManager>();
        maps = Orvane::Input::InputManager::Maps();
    }
    // Two overlapping clips, 1..2 and 1.5..3.
    std::shared_ptr<TimelineAsset> Lock() {
        auto timeline = std::make_shared<TimelineAsset>();
        // Leaves 1 s after the last clip ends, in which the control must be back.
        timeline->durationMode = DurationMode::FixedLength;
        timeline->fixedDuration = 4.0;
        auto* track = timeline->CreateTrack<PlayerDisableControlTrack>("Lock");
        track->CreateClip(1.0, 1.0);
        track->CreateClip(1.5, 1.5);
        return timeline;
    }
    bool PlayerEnabled() const { return maps->Player.enabled(); }
    // May be null if no input actions exist, so each test asserts it before use.
    Orvane::Input::GameInputActions* maps = nullptr;
};

TEST_F(ControlLockTest, OverlappingClipsDisableOnceAndGiveControlBackAfterTheLast) {
    ASSERT_TRUE(maps);
    // Starts from enabled controls, so that a false later is the track's doing and there is a
    // state to return to.
    maps->Player.Enable();
    auto* d = Director(Lock());
    d->Play();
    struct At {
        double time;
        bool enabled;
    };
    // At 1.2 only the first clip is on and at 2.5 only the second. The first one's end at 2 must
    // not release the lock, because the second has held it since 1.5.
    for (At at : {At{0.5, true}, At{1.2, false}, At{2.5, false}, At{3.2, true}}) {
        PlayTo(d, at.time);
        EXPECT_EQ(PlayerEnabled(), at.enabled) << "at " << at.time;
    }
    // Taken after the run and before the scrubbing below, which may log further changes.
    auto infos = log.Messages(LogType::Log);
    auto count = [&](const std::string& text) {
        return std::count_if(infos.begin(), infos.end(), [&](auto& m) { return m.find(text) != std::string::npos; });
    };
    // Two clips but one lock: the overlap must not disable twice, nor the first clip's end enable
    // early.
    EXPECT_EQ(count("disabled by the sequence"), 1);
    EXPECT_EQ(count("enabled by the sequence"), 1);

    // Scrubbing into a clip locks too: the lock follows what the timeline shows.
    d->Stop();
    // The director is not playing here. Audio clips stay silent under such a scrub, but the lock
    // applies.
    d->SetTime(1.2);
    EXPECT_FALSE(PlayerEnabled());
    d->SetTime(3.5);
    EXPECT_TRUE(PlayerEnabled());
}

TEST_F(ControlLockTest, StoppingOrDestroyingTheDirectorMidClipGivesControlBack) {
    ASSERT_TRUE(maps);
    maps->Player.Enable();
    auto* d = Director(Lock());
    d->Play();
    PlayTo(d, 1.2);
    ASSERT_FALSE(PlayerEnabled());
    // No later clip or frame will undo the lock once the timeline has stopped, so stopping has to
    // do it.
    d->Stop();
    EXPECT_TRUE(PlayerEnabled());

    d->Play();
    // Inside the overlap, so two clips are holding the lock when the director is destroyed.
    PlayTo(d, 1.7);
    ASSERT_FALSE(PlayerEnabled());
    GameObject::Destroy(d->gameObject());
    // The destruction takes effect with this frame, and the controls come back with it.
    Frame();
    EXPECT_TRUE(PlayerEnabled());
}

// Built on the plain fixture, which creates no input manager, so there are no actions to disable.
TEST_F(SequencerTracksTest, WithoutTheInputActionsTheLockLogsAndNeverThrows) {
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->CreateTrack<PlayerDisableControlTrack>("Lock")->CreateClip(0.0, 1.0);
    auto* d = Director(timeline);
    d->Play();
    // 0.5 s, all inside the clip, so a failure logged per frame would appear about five times.
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_TRUE(log.Contains(LogType::Error, "Failed to disable player controls: "));
    EXPECT_EQ(log.Count(LogType::Error), 1u) << "once, not every frame the clip is on";
}

// ---- Authored form ----

TEST_F(SequencerTracksTest, MalformedTracksAreReportedWithFileAndPlace) {
    struct Case {
        // `place` is the path of the offending value inside the JSON, as the error has to name it.
        const char* json;
        const char* place;
    };
    // The first gives text where a speed is wanted and the third a number where a yes or no is
    // wanted. The second has clips over 0..2 and 1..3, and its place is the whole clip list, since
    // no single clip is at fault. The overlap that ControlLockTest::Lock builds in code does not
    // pass through this check.
    const Case cases[] = {
        {R"({"type": "timeline", "tracks": [{"type": "KestrumGames::Subtitles::SubtitleTrack", "clips": [
            {"start": 0, "duration": 1, "fields": {"template": {"revealSpeed": "fast"}}}]}]})",
         "tracks[0].clips[0].fields.template.revealSpeed"},
        {R"({"type": "timeline", "tracks": [{"type": "KestrumGames::PlayerControl::PlayerDisableControlTrack", "clips": [
            {"start": 0, "duration": 2, "name": "A"}, {"start": 1, "duration": 2, "name": "B"}]}]})",
         "tracks[0].clips"},
        {R"({"type": "timeline", "tracks": [{"type": "KestrumGames::Audio::AudioEventTrack", "clips": [
            {"start": 0, "duration": 1, "fields": {"stopOnClipEnd": 3}}]}]})",
         "tracks[0].clips[0].fields.stopOnClipEnd"},
    };
    for (const Case& c : cases) {
        std::string error;
        // On failure the timeline is null and `error` holds the message; the same problem is also
        // logged.
        auto timeline = TimelineAssets::FromJson(nlohmann::json::parse(c.json), "timelines/Bad.timeline.json", error);
        EXPECT_FALSE(timeline) << c.place;
        EXPECT_NE(error.find("timelines/Bad.timeline.json"), std::string::npos) << error;
        // A looser check than the one on the log, which wants the full place for each case.
        EXPECT_NE(error.find("tracks[0].clips"), std::string::npos) << error;
        EXPECT_TRUE(log.Contains(LogType::Error, std::string("Bad.timeline.json: ") + c.place)) << c.place;
        // Needed between the cases: the second one's place is the beginning of the first one's, so
        // a leftover message would satisfy it.
        log.Clear();
    }

    // The well-formed shape reads back its fields.
    std::string error;
    auto timeline = TimelineAssets::FromJson(nlohmann::json::parse(R"({"type": "timeline", "tracks": [
        {"type": "KestrumGames::Subtitles::SubtitleTrack", "name": "Lines", "clips": [{"start": 0, "duration": 1,
          "fields": {"template": {"localizedString": {"Key": "k"}, "revealDelay": 0}}}]}]})"),
                                             "timelines/Good.timeline.json", error);
    // Streams the loader's message, so a failure here says what was refused.
    ASSERT_TRUE(timeline) << error;
    auto* clip = timeline->FindTrack("Lines")->GetClips()[0].GetAsset<SubtitleClip>();
    EXPECT_EQ(clip->template_.localizedString.Key, "k");
    // An authored 0 is kept as 0, a real absence of delay. The speed was left out and stays at -1,
    // which leaves the choice to the display.
    EXPECT_EQ(clip->template_.revealDelay, 0.0f);
    EXPECT_EQ(clip->template_.revealSpeed, -1.0f);
    // The clip is named after its key, and the fixed text below stands in when there is none.
    EXPECT_EQ(clip->GetDisplayName(), "k");
    EXPECT_EQ(SubtitleClip().GetDisplayName(), "Subtitle Clip");
}

} // namespace
