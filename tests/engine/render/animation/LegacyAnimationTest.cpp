/*
 * Tests the Animation component, which plays clips by name without a controller. Clips are added
 * in code or come with a prefab, and frames of 0.25 s advance them. The pose, the playing flag and
 * the fired events are then compared with what each wrap mode should leave behind.
 */
#include "AnimationFixture.h"

#include "engine/render/animation/Animation.h"

using namespace engine;
using namespace engine::render;
using anim_tests::Receiver;

namespace {

class LegacyAnimationTest : public anim_tests::AnimationFixture {
protected:
    // A clip named `name` ramping localPosition.x from 0 to 1 over one second.
    AnimationClip* Ramp(const std::string& name, WrapMode mode = WrapMode::Default) {
        auto* clip = Asset::CreateInstance<AnimationClip>();
        clip->SetName(name);
        clip->SetCurve("", "", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
        clip->wrapMode = mode;
        return clip;
    }
};

TEST_F(LegacyAnimationTest, PlayStopAndWrapModes) {
    auto* go = GameObject::Create("light");
    auto* receiver = go->AddComponent<Receiver>();
    auto* anim = go->AddComponent<Animation>();
    AnimationClip* click = Ramp("Click");
    click->AddEvent({0.5f, "Ping"});
    // The default clip counts as well, which makes four with the three added below.
    anim->SetClip(click);
    anim->AddClip(Ramp("Spin", WrapMode::Loop), "Spin");
    anim->AddClip(Ramp("Hold", WrapMode::ClampForever), "Hold");
    anim->AddClip(Ramp("Bounce", WrapMode::PingPong), "Bounce");
    EXPECT_EQ(anim->GetClipCount(), 4);
    EXPECT_FALSE(anim->isPlaying()) << "added after the object started: nothing plays by itself";

    auto x = [&] { return go->transform()->localPosition().x; };
    struct Step {
        const char* what;
        const char* play; // a clip to play before the frames, "" to leave it, "-" to stop
        int frames;
        bool playing;
        float x;
    };
    // The rows share one component. Click reaches 0.75 in three frames and ends at 1.0 in the
    // fourth. Spin runs for 1.25 s, wrapped to 0.25, and Stop then leaves that pose alone. Hold
    // and Bounce run for 1.5 s each: one stays at 1, the other has turned back to 2 - 1.5 = 0.5.
    const Step steps[] = {
        {"once runs", "Click", 3, true, 0.75f},
        {"play again does not rewind; once stops at the end, keeping its last pose", "Click", 1, false, 1.0f},
        {"loop repeats", "Spin", 5, true, 0.25f},
        {"stop rewinds", "-", 1, false, 0.25f},
        {"clamp forever holds and plays on", "Hold", 6, true, 1.0f},
        {"ping-pong runs back", "Bounce", 6, true, 0.5f},
    };
    for (auto& s : steps) {
        if (std::string(s.play) == "-") {
            anim->Stop();
        } else if (*s.play) {
            EXPECT_TRUE(anim->Play(s.play));
        }
        Frames(s.frames, 0.25f);
        EXPECT_EQ(anim->isPlaying(), s.playing) << s.what;
        EXPECT_NEAR(x(), s.x, 1e-4f) << s.what;
    }
    EXPECT_TRUE(anim->IsPlaying("Bounce"));
    EXPECT_FALSE(anim->IsPlaying("Click"));
    EXPECT_FLOAT_EQ(anim->GetState("Hold")->time, 0.0f) << "playing another clip rewound it";
    // Click passed 0.5 in its second frame, and playing it again did not take it back before the
    // event.
    EXPECT_EQ(receiver->Joined(), "Ping") << "the event fired once, on the way through";
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_TRUE(LoggedWarning("Animation on 'light' has no clip 'Missing'"));
}

TEST_F(LegacyAnimationTest, PlaysItsDefaultClipAutomaticallyFromContent) {
    WriteAsset("anim/Blink.anim.json", "engine::render::AnimationClip",
               R"({"curves": [{"path": "", "property": "localScale.y", "curve": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}]}}]})");
    // A prefab has a `root` where an asset has `fields`, so Write is used directly. The clip file
    // sets no wrap mode; looping comes from the component.
    Write("prefabs/Lamp.prefab.json", R"({"type": "prefab", "root": {"name": "Lamp", "components": [
        {"type": "engine::render::Animation", "fields": {"clip": {"asset": "anim/Blink.anim.json"}, "wrapMode": "Loop"}}]}})");
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Lamp.prefab.json");
    ASSERT_NE(prefab, nullptr);
    // Playback begins within this call, as the checks below run before the first frame.
    auto* lamp = Instantiate(prefab);
    auto* anim = lamp->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->IsPlaying("x")) << "a clip is known by its asset name";
    // Without the loop the scale would be held at its last key, 3.
    Frames(6, 0.25f);
    EXPECT_NEAR(lamp->transform()->localScale().y, 2.0f, 1e-4f) << "1.5 s looped: half way";
}

} // namespace
