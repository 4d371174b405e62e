/*
 * Exercises the camera rig: virtual cameras compete by priority, and a brain on the real camera's
 * object shows the winner or blends towards it. Virtual cameras place themselves by follow and aim
 * settings, while noise and impulses add offsets to what is shown without moving the camera's own
 * transform. The brain works once per frame, so tests change something, run a frame and then read
 * the result. The last test loads the same parts from JSON.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraImpulse.h"
#include "engine/render/rig/CameraNoise.h"
#include "engine/render/rig/VirtualCamera.h"
#include "tests/engine/render/rig/RigFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::render;
using rig_tests::ExpectNear;

class CameraRigTest : public rig_tests::RigFixture {
protected:
    // Cameras go live in the order they are created here, and that order decides between equal
    // priorities.
    VirtualCamera* Cam(const char* name, int priority, Vector3 position) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* c = go->AddComponent<VirtualCamera>();
        c->priority = priority;
        return c;
    }
    CameraBrain* Brain(CameraBlendDefinition blend) {
        auto* go = GameObject::Create("Main Camera");
        // The brain drives the Camera on its own object, so the two are added together.
        go->AddComponent<Camera>();
        auto* b = go->AddComponent<CameraBrain>();
        b->defaultBlend = blend;
        return b;
    }
};

TEST_F(CameraRigTest, TheBrainShowsTheHighestPriorityLiveCameraAndTheLatestActivatedAmongEquals) {
    auto* brain = Brain({CameraBlendStyle::Cut, 0, {}});
    auto* a = Cam("A", 10, {1, 0, 0});
    auto* b = Cam("B", 10, {2, 0, 0});
    auto* c = Cam("C", 20, {3, 0, 0});
    c->SetEnabled(false);
    struct Step {
        const char* what;
        std::function<void()> act;
        VirtualCamera* expected;
    };
    // Each step builds on the state left by the ones before it. In the step that moves B to the
    // top, A was activated last and has the same priority, so without that call A would win.
    std::vector<Step> steps = {
        {"equal priorities: the later one", [] {}, b},
        {"a higher priority wins", [&] { c->SetEnabled(true); }, c},
        {"disabled: back to the later equal", [&] { c->SetEnabled(false); }, b},
        {"re-enabled A is now the latest", [&] { a->SetEnabled(false); a->SetEnabled(true); }, a},
        {"an inactive object is not live", [&] { a->gameObject()->SetActive(false); }, b},
        {"priority raised at run time", [&] { a->gameObject()->SetActive(true); b->priority = 30; }, b},
        {"moved to the top of its priority", [&] { b->priority = 10; a->priority = 10; b->MoveToTopOfPrioritySubqueue(); }, b},
        {"destroyed (at the end of the frame)", [&] { Object::Destroy(b->gameObject()); Frame(); }, a},
        {"no live camera", [&] { a->SetEnabled(false); }, nullptr},
    };
    for (auto& s : steps) {
        s.act();
        // The brain chooses in a frame, and a destroyed object goes only at the end of one. With a
        // cut there is no blend, so the position can be checked right away.
        Frame();
        EXPECT_EQ(brain->liveVirtualCamera(), s.expected) << s.what;
        if (s.expected) ExpectNear(brain->transform()->position(), s.expected->transform()->position(), 1e-5f);
    }
    // With nothing live the camera stays where it was last put.
    ExpectNear(brain->transform()->position(), {1, 0, 0}, 1e-5f);
}

TEST_F(CameraRigTest, BlendCurvesGiveTheIncomingWeightAtSampleTimes) {
    struct Case {
        CameraBlendStyle style;
        float t;
        float weight;
    } cases[] = {
        {CameraBlendStyle::Linear, 0.25f, 0.25f},     {CameraBlendStyle::EaseInOut, 0.25f, 0.15625f},
        {CameraBlendStyle::EaseInOut, 0.5f, 0.5f},    {CameraBlendStyle::EaseIn, 0.5f, 0.25f},
        {CameraBlendStyle::EaseOut, 0.5f, 0.75f},     {CameraBlendStyle::HardIn, 0.5f, 0.125f},
        {CameraBlendStyle::HardOut, 0.5f, 0.875f},    {CameraBlendStyle::Linear, 1.5f, 1.0f},
        {CameraBlendStyle::Linear, -1.0f, 0.0f},      {CameraBlendStyle::Cut, 0.1f, 1.0f},
    };
    for (auto& c : cases) {
        CameraBlendDefinition d{c.style, 2.0f, {}};
        EXPECT_FLOAT_EQ(d.Evaluate(c.t), c.weight) << EnumName(c.style) << " at " << c.t;
    }
    // A custom curve is taken as it is, even one that falls: from 1 down to 0 it gives 0.75 after
    // a quarter.
    CameraBlendDefinition custom{CameraBlendStyle::Custom, 1.0f, AnimationCurve::Linear(0, 1, 1, 0)};
    EXPECT_FLOAT_EQ(custom.Evaluate(0.25f), 0.75f);
    // A blend without duration counts as a cut, whatever its style.
    EXPECT_TRUE((CameraBlendDefinition{CameraBlendStyle::Linear, 0.0f, {}}.IsCut()));
}

TEST_F(CameraRigTest, TheBrainBlendsPoseAndLensOverTheDurationAndARetargetStartsFromTheBlendedView) {
    auto* brain = Brain({CameraBlendStyle::Linear, 1.0f, {}});
    auto* a = Cam("A", 10, {0, 0, 0});
    a->lens.fieldOfView = 40;
    // A has to be shown once before B appears, so that there is a view to blend from.
    Frame(0.25f);
    auto* b = Cam("B", 20, {8, 0, 0});
    b->lens.fieldOfView = 80;
    b->lens.dutch = 20;
    // Sample after each 0.25 s frame: x and field of view move linearly from A to B.
    float xs[] = {0, 2, 4, 6, 8, 8};
    for (int i = 0; i < 6; ++i) {
        Frame(0.25f);
        EXPECT_NEAR(brain->transform()->position().x, xs[i], 1e-4f) << "frame " << i;
        EXPECT_NEAR(brain->GetComponent<Camera>()->fieldOfView, 40 + xs[i] * 5, 1e-3f) << "frame " << i;
        EXPECT_EQ(brain->IsBlending(), i < 4) << "frame " << i;
    }
    // The lens' dutch rolls the camera about its view.
    EXPECT_NEAR(Quaternion::Angle(brain->transform()->rotation(), Quaternion::identity), 20, 1e-2f);
    ExpectNear(brain->transform()->forward(), Vector3::forward, 1e-5f);

    // A to B again, then halfway through C takes over: C's blend starts at the blended x of 4.
    auto* c = Cam("C", 5, {0, 0, 20});
    b->SetEnabled(false);
    Frame(0.25f); // A shown again (blend from B starts at 8)
    Frame(0.25f);
    Frame(0.25f); // x = 4
    EXPECT_NEAR(brain->transform()->position().x, 4, 1e-4f);
    a->SetEnabled(false);
    Frame(0.25f);
    EXPECT_EQ(brain->liveVirtualCamera(), c);
    // The view being left was itself a blend of two cameras, so no single camera can be named as
    // the source.
    EXPECT_EQ(brain->blendFrom(), nullptr);
    ExpectNear(brain->transform()->position(), {4, 0, 0}, 1e-4f);
    // A quarter of the way from (4, 0, 0) to (0, 0, 20) is (3, 0, 5).
    Frame(0.25f);
    ExpectNear(brain->transform()->position(), {3, 0, 5}, 1e-4f);
}

TEST_F(CameraRigTest, FollowAndLookAtPlaceTheCameraAndDampingSmoothsTheFollow) {
    Brain({CameraBlendStyle::Cut, 0, {}});
    auto* target = GameObject::Create("Target")->transform();
    target->SetPosition({0, 0, 0});
    auto* cam = Cam("Follow", 10, {0, 0, 0});
    cam->follow = target;
    cam->lookAt = target;
    cam->body = CameraBody::Follow;
    cam->bindingMode = FollowBinding::WorldSpace;
    cam->followOffset = {0, 2, -5};
    // Damping is set per axis: x and y follow at once and only z takes time.
    cam->damping = {0, 0, 1};
    cam->aim = CameraAim::HardLookAt;
    Frame();
    ExpectNear(cam->transform()->position(), {0, 2, -5}, 1e-5f); // snaps when first shown
    ExpectNear(cam->transform()->forward(), Vector3(0, -2, 5).normalized(), 1e-5f);

    target->SetPosition({3, 0, 10});
    // The goal is now z = 10 - 5 = 5. After 0.1 s the camera must have left -5 but still be far
    // from there; the ten seconds that follow bring it to rest.
    Frame(0.1f);
    Vector3 p = cam->transform()->position();
    EXPECT_NEAR(p.x, 3, 1e-4f); // x and y undamped
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_GT(p.z, -5.0f); // z on its way
    EXPECT_LT(p.z, 0.0f);
    Frames(100, 0.1f);
    ExpectNear(cam->transform()->position(), {3, 2, 5}, 1e-3f);

    // Bound to the target: the offset turns with it.
    cam->bindingMode = FollowBinding::LockToTarget;
    // Without damping the new place is reached within one frame.
    cam->damping = {};
    target->SetRotation(Quaternion::Euler(0, 90, 0));
    Frame();
    // The target's quarter turn takes its forward from +z to +x, so the offset (0, 2, -5) becomes
    // (-5, 2, 0).
    ExpectNear(cam->transform()->position(), {3 - 5, 2, 10}, 1e-4f);

    // Third person: behind the target's shoulder, looking along the target.
    cam->body = CameraBody::ThirdPerson;
    cam->aim = CameraAim::None;
    cam->shoulderOffset = {0.5f, 1, 0};
    cam->cameraDistance = 2;
    Frame();
    // The target faces +x, so its right is -z: the shoulder is at (3, 1, 9.5) and the camera 2
    // behind it at x = 1.
    ExpectNear(cam->transform()->position(), {3 - 2, 1, 10 - 0.5f}, 1e-4f);
    ExpectNear(cam->transform()->forward(), Vector3::right, 1e-5f);
}

TEST_F(CameraRigTest, NoiseIsSeededAndScaledByItsGains) {
    auto* profile = Asset::CreateInstance<NoiseProfile>();
    // The sum of two waves on x can reach 0.5 + 0.1 = 0.6 at most, which is the bound checked
    // below. The flag differs between the axes: with true the wave is a plain sine, so z can be
    // compared with the formula, while with false it depends on the seed.
    profile->position.x = {{0.7f, 0.5f, false}, {3.1f, 0.1f, false}};
    profile->orientation.z = {{1.0f, 2.0f, true}};
    auto* a = GameObject::Create("A")->AddComponent<CameraNoise>();
    auto* b = GameObject::Create("B")->AddComponent<CameraNoise>();
    a->noiseProfile = b->noiseProfile = profile;
    a->seed = b->seed = 7;
    bool moved = false;
    for (float t = 0; t < 3; t += 0.37f) {
        auto oa = a->Sample(t), ob = b->Sample(t);
        EXPECT_EQ(oa.position.x, ob.position.x);
        EXPECT_LE(std::fabs(oa.position.x), 0.6f);
        EXPECT_EQ(oa.position.y, 0.0f);
        EXPECT_NEAR(oa.orientation.z, 2.0f * std::sin(2 * Mathf::PI * t), 1e-4f);
        // Equal seeds and the bound would also pass with noise that is zero throughout, so at
        // least one sample has to be clearly away from it.
        moved = moved || std::fabs(oa.position.x) > 0.01f;
    }
    EXPECT_TRUE(moved);
    b->seed = 8;
    EXPECT_NE(a->Sample(1.37f).position.x, b->Sample(1.37f).position.x);
    // The gain is a plain factor on the result, so three times the gain gives three times the same
    // sample.
    float base = a->Sample(1.37f).position.x;
    a->amplitudeGain = 3;
    EXPECT_FLOAT_EQ(a->Sample(1.37f).position.x, 3 * base);

    // On a live camera it shakes only what is shown, at noise time = time × frequency gain.
    auto* brain = Brain({CameraBlendStyle::Cut, 0, {}});
    // The noise belongs to the camera on the same object, so the component used for sampling above
    // now shakes a live camera.
    auto* cam = a->gameObject()->AddComponent<VirtualCamera>();
    a->amplitudeGain = 1;
    a->frequencyGain = 0.5f;
    Frame(0.25f); // first frame: noise time 0
    Frames(4, 0.25f);
    // Four frames of 0.25 s make one second, and a frequency gain of 0.5 turns it into noise time
    // 0.5. The first frame adds nothing.
    EXPECT_FLOAT_EQ(a->noiseTime(), 0.5f);
    ExpectNear(cam->transform()->position(), {0, 0, 0}, 0);
    EXPECT_NEAR(brain->transform()->position().x, a->Sample(0.5f).position.x, 1e-6f);
    a->amplitudeGain = 0;
    Frame();
    EXPECT_NEAR(brain->transform()->position().x, 0, 1e-6f);
}

TEST_F(CameraRigTest, ImpulsesFollowTheirShapeAndFadeWithDistance) {
    ImpulseDefinition d;
    d.impactRadius = 2;
    d.dissipationDistance = 10;
    struct Falloff {
        // Full strength up to the radius of 2, then a straight fall over the next 10: at 7 it is 1
        // - (7 - 2) / 10 = 0.5, and from 12 on nothing is left.
        float distance, share;
    } falloff[] = {{0, 1}, {2, 1}, {7, 0.5f}, {12, 0}, {50, 0}};
    for (auto& f : falloff) EXPECT_NEAR(d.Dissipation(f.distance), f.share, 1e-5f) << f.distance;
    // With no distance to fade over, the strength drops to 0 right outside the radius, and a
    // division by this zero must not happen.
    d.dissipationDistance = 0;
    EXPECT_EQ(d.Dissipation(2.5f), 0.0f);

    Brain({CameraBlendStyle::Cut, 0, {}});
    auto* near = Cam("Near", 10, {0, 0, 0});
    near->gameObject()->AddComponent<ImpulseListener>();
    auto* far = Cam("Far", 5, {7, 0, 0});
    far->gameObject()->AddComponent<ImpulseListener>()->gain = 2;
    auto* source = GameObject::Create("Blast")->AddComponent<ImpulseSource>();
    source->impulseDefinition = {ImpulseShape::Bump, 1.0f, 10, 2, 10, 1};
    source->defaultVelocity = {0, 1, 0};
    Frame(0.25f);
    source->GenerateImpulseWithForce(2);
    Frames(2, 0.25f); // half-way through the bump: its peak
    ExpectNear(near->state().position, {0, 2, 0}, 1e-4f);
    // Far is not the live camera, so its state is updated by hand, with no time added. It stands 7
    // away and hears half of the 2, which its gain of 2 doubles again.
    far->UpdateCameraState(0);
    ExpectNear(far->state().position, {7, 2 * 0.5f * 2, 0}, 1e-4f);
    ExpectNear(near->transform()->position(), {0, 0, 0}, 0); // the camera itself stays put
    Frame(0.25f);
    // Three quarters through the one-second bump the sine is about 0.707, so about 1.41 is left of
    // the peak of 2.
    EXPECT_NEAR(near->state().position.y, 2 * std::sin(Mathf::PI * 0.75f), 1e-4f);
    // These frames go past the end of the impulse, which then has to be gone from the active list
    // and not merely silent.
    Frames(2, 0.25f);
    ExpectNear(near->state().position, {0, 0, 0}, 1e-6f);
    EXPECT_EQ(CameraRigSystem::Current().impulses().activeCount(), 0);

    // Listeners hear only their channels.
    near->GetComponent<ImpulseListener>()->channelMask = 2;
    source->GenerateImpulseWithForce(1);
    Frames(2, 0.25f);
    EXPECT_EQ(near->state().position.y, 0.0f);
}

TEST_F(CameraRigTest, BlendsAndNoiseComeFromContentAndMalformedFilesNameFileAndPlace) {
    // The three entries overlap: going from A to B matches all of them, and the one that names
    // both cameras has to win over the wildcards.
    Write("camera/Blends.json", R"({"type": "engine::render::CameraBlendSettings", "fields": {"customBlends": [
        {"from": "A", "to": "B", "blend": {"style": "Linear", "time": 0.5}},
        {"from": "*", "to": "B", "blend": {"style": "Cut"}},
        {"from": "A", "to": "*", "blend": {"style": "HardIn", "time": 3}}]}})");
    Write("camera/Shake.json", R"({"type": "engine::render::NoiseProfile", "fields": {
        "position": {"x": [{"frequency": 1, "amplitude": 0.5}]}, "orientation": {"z": [{"frequency": 2, "amplitude": 1}]}}})");
    // The follow reference names object A by its id in the same file and must resolve to the
    // transform of the new instance. B sets no priority, while A is given 12.
    Write("prefabs/Rig.prefab.json", R"({"type": "prefab", "root": {"id": 1, "name": "Rig", "components": [
        {"id": 2, "type": "engine::render::Camera"},
        {"id": 3, "type": "engine::render::CameraBrain", "fields": {
            "defaultBlend": {"style": "EaseOut", "time": 1}, "customBlends": {"asset": "camera/Blends.json"}}}],
        "children": [
          {"id": 10, "name": "A", "components": [{"id": 11, "type": "engine::render::VirtualCamera", "fields": {"priority": 12}},
             {"id": 12, "type": "engine::render::CameraNoise", "fields": {"noiseProfile": {"asset": "camera/Shake.json"}, "amplitudeGain": 2}}]},
          {"id": 20, "name": "B", "components": [{"id": 21, "type": "engine::render::VirtualCamera",
             "fields": {"follow": {"ref": 10}, "body": "Follow", "lens": {"fieldOfView": 35, "dutch": 5}}}]}]}})");
    // Well-formed JSON with a style that does not exist, so the error arises while the field is
    // read and can name its place.
    Write("camera/Bad.json", R"({"type": "engine::render::CameraBlendSettings", "fields": {"customBlends": [
        {"from": "A", "to": "B", "blend": {"style": "Wobbly", "time": 1}}]}})");

    auto* rig = Instantiate(AssetDatabase::LoadPrefab("prefabs/Rig.prefab.json"));
    ASSERT_TRUE(rig) << Errors();
    auto* brain = rig->GetComponent<CameraBrain>();
    auto* a = rig->transform()->Find("A")->GetComponent<VirtualCamera>();
    auto* b = rig->transform()->Find("B")->GetComponent<VirtualCamera>();
    ASSERT_TRUE(brain && a && b);
    EXPECT_EQ(b->follow.Get(), a->transform());
    EXPECT_FLOAT_EQ(b->lens.fieldOfView, 35);
    ASSERT_TRUE(a->GetComponent<CameraNoise>()->noiseProfile.Get());
    EXPECT_EQ(a->GetComponent<CameraNoise>()->noiseProfile->orientation.z.size(), 1u);

    struct Pair {
        VirtualCamera *from, *to;
        CameraBlendStyle style;
        float time;
    } pairs[] = {{a, b, CameraBlendStyle::Linear, 0.5f}, {b, a, CameraBlendStyle::EaseOut, 1}};
    for (auto& p : pairs) {
        auto blend = brain->BlendFor(p.from, p.to);
        EXPECT_EQ(blend.style, p.style);
        EXPECT_FLOAT_EQ(blend.time, p.time);
    }
    auto* settings = brain->customBlends.Get();
    EXPECT_EQ(settings->Find("X", "B")->style, CameraBlendStyle::Cut);
    EXPECT_EQ(settings->Find("A", "X")->style, CameraBlendStyle::HardIn);
    // Without a match the settings return null; choosing a fallback is left to the brain.
    EXPECT_EQ(settings->Find("X", "Y"), nullptr);

    Frame();
    EXPECT_EQ(brain->liveVirtualCamera(), a);

    // The result is not used; what counts is that the log names both the file and the path down to
    // the bad field.
    AssetDatabase::Load<CameraBlendSettings>("camera/Bad.json");
    EXPECT_TRUE(LoggedError("camera/Bad.json")) << Errors();
    EXPECT_TRUE(LoggedError("customBlends[0].blend.style")) << Errors();
}

} // namespace
