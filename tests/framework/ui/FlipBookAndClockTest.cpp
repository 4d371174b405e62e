/*
 * Tests a flip-book that shows one frame object at a time, the sound that loops along with it, and
 * a label that shows the local time. Time is advanced in small fixed frames, and the results are
 * read from the frame objects' active flags, the sound instance or the label's text. The clock
 * test also replaces the source of UTC time and has to put it back.
 */
#include "engine/text/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/ui/CurrentTimeUIController.h"
#include "framework/ui/FlipBookAnimationController.h"
#include "tests/framework/audio/AudioTestFixture.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace engine;
using namespace KestrumGames::UI::Common;

class FlipBookTest : public testkit::WorldFixture {
protected:
    // Enabling the object starts playback, so frames, loop and duration are set while it is
    // inactive. The frame objects start inactive too, so the ones found active were switched on by
    // the book.
    FlipBookAnimationController* Book(int frameCount, bool loop) {
        auto* go = GameObject::Create("Book");
        go->SetActive(false);
        auto* book = go->AddComponent<FlipBookAnimationController>();
        for (int i = 0; i < frameCount; ++i) {
            auto* frame = GameObject::Create("Frame" + std::to_string(i));
            frame->SetActive(false);
            book->frames.emplace_back(frame);
        }
        book->loop = loop;
        book->frameDuration = 0.125f;
        go->SetActive(true);
        return book;
    }
    // One character for each frame in order, 1 for active: "010" means that only frame 1 shows.
    std::string Active(FlipBookAnimationController* book) {
        std::string out;
        for (auto& f : book->frames) out += f.Get()->activeSelf() ? '1' : '0';
        return out;
    }
};

TEST_F(FlipBookTest, PlaysThroughOnceAndRestsOnTheFirstFrame) {
    auto* book = Book(3, false);
    EXPECT_EQ(Active(book), "010"); // frame 1 replaces frame 0 in the frame Play ran
    Frames(2, 0.0625f);             // one frame duration
    EXPECT_EQ(Active(book), "001");
    Frames(2, 0.0625f);
    EXPECT_EQ(Active(book), "100");
    // Half a second, four frame durations, in which a finished book must not move on.
    Frames(8, 0.0625f);
    EXPECT_EQ(Active(book), "100");
}

TEST_F(FlipBookTest, LoopsWrapAndStopRests) {
    auto* book = Book(2, true);
    EXPECT_EQ(Active(book), "01");
    Frames(2, 0.0625f);
    EXPECT_EQ(Active(book), "10");
    Frames(2, 0.0625f);
    EXPECT_EQ(Active(book), "01");
    // Stopped while frame 1 shows, so the return to frame 0 is visible, and it happens without
    // waiting for a frame.
    book->Stop();
    EXPECT_EQ(Active(book), "10");
    Frames(8, 0.0625f);
    EXPECT_EQ(Active(book), "10");

    // With no frames to show, playing must neither fail nor move the index away from 0.
    auto* empty = Book(0, true);
    empty->Play();
    Frames(3, 0.02f);
    EXPECT_EQ(empty->currentFrame(), 0);
}

class CurrentTimeTest : public testkit::WorldFixture {};

TEST_F(CurrentTimeTest, ShowsTheLocalTimeAndRefreshesAfterThirtyGameSeconds) {
    DateTime utc(2026, 3, 4, 7, 5, 0, DateTimeKind::Utc);
    // The lambda refers to the local utc, so assigning to that variable later moves the clock.
    DateTime::SetUtcNowSource([&] { return utc; });
    // Taking the offset from the local clock lets the test pass in any time zone. Eight hours
    // behind UTC, 07:05 is 23:05 the day before: 1385 - 425 = 960.
    const int offsetMinutes = static_cast<int>((DateTime::Now().Hour() * 60 + DateTime::Now().Minute()) - (7 * 60 + 5));
    auto expected = [&](int minutesPastSeven) {
        // Wraps at midnight: where 07:05 UTC is 23:59 local time, one minute later gives 1440,
        // which becomes 0 and prints as 00:00.
        int total = ((7 * 60 + minutesPastSeven + offsetMinutes) % 1440 + 1440) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", total / 60, total % 60);
        return std::string(text);
    };
    auto* label = ui::RectTransform::Create("Clock")->gameObject()->AddComponent<ui::Text>();
    auto* clock = label->gameObject()->AddComponent<CurrentTimeUIController>();
    // The controller was added to an active object before it had its text, so the label is
    // disabled and enabled again to start it with the text set.
    label->gameObject()->SetActive(false);
    clock->CurrentTimeText = label;
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->text(), expected(5));

    utc = DateTime(2026, 3, 4, 7, 6, 0, DateTimeKind::Utc);
    Frames(40, 0.25f); // 10 s: not yet
    EXPECT_EQ(label->text(), expected(5));
    Time::SetTimeScale(0);
    // 40 s of frames, which would pass the 30 s limit if they counted.
    Frames(160, 0.25f); // paused game time does not count
    EXPECT_EQ(label->text(), expected(5));
    Time::SetTimeScale(1);
    // 21 s more makes 31 s of game time with the first 10.
    Frames(84, 0.25f);
    EXPECT_EQ(label->text(), expected(6));
    // The source refers to a local of this test, so it must be removed before the test returns.
    DateTime::SetUtcNowSource(nullptr);
}

} // namespace

namespace {

// The flip-book's looping sound: a fresh instance at each enabling, playing with the frames,
// stopped with them and released when the book is disabled.
class FlipBookSoundTest : public audio_test::AudioFixture {};

TEST_F(FlipBookSoundTest, TheSoundLoopsWhileTheBookPlays) {
    auto* sound = Event(1);
    sound->perpetual = true;
    StartManager();
    auto* go = GameObject::Create("Book", false);
    auto* book = go->AddComponent<FlipBookAnimationController>();
    for (int i = 0; i < 3; ++i) book->frames.emplace_back(GameObject::Create("Frame" + std::to_string(i), false));
    book->loop = false;
    book->frameDuration = 0.125f;
    book->soundLoop = sound;
    go->SetActive(true);
    // A handle of the test's own, so the instance can still be asked about after the book has let
    // go of it.
    auto first = book->soundLoopInstance;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->IsStoppingOrStopped()) << "plays with the frames";
    Frames(4, 0.0625f); // through the last frame: the book stops itself
    EXPECT_TRUE(first->IsStoppingOrStopped());

    // Playing again without disabling uses the same instance, so first is running once more.
    book->Play();
    EXPECT_FALSE(first->IsStoppingOrStopped());
    go->SetActive(false);
    EXPECT_TRUE(first->IsReleased());
    EXPECT_FALSE(book->soundLoopInstance);
    go->SetActive(true);
    ASSERT_TRUE(book->soundLoopInstance);
    EXPECT_NE(book->soundLoopInstance, first) << "each enabling makes a new instance";
    // One for each enabling and one for the call to Play between them.
    EXPECT_EQ(std::count(sound->calls.begin(), sound->calls.end(), std::string("Play")), 3);
}

} // namespace
