/*
 * Steps animators through controllers written as JSON and checks which state they are in, what
 * pose they write and what they report. The clips hold one constant x each, so localPosition.x
 * tells which clip plays and, in a blend, how far the blend has gone. The first case runs whole
 * frames to see the order within a frame; the others call Update on the animator directly, for
 * exact steps. State behaviours write to a trace shared by the whole file, which is cleared before
 * each test.
 */
#include "AnimationFixture.h"

#include "engine/render/animation/Animator.h"
#include "engine/render/animation/AnimatorController.h"
#include "engine/render/animation/StateMachineBehaviour.h"

#include <functional>

using namespace engine;
using namespace engine::render;
using anim_tests::Receiver;

namespace {

constexpr const char* kController = "engine::render::AnimatorController";
constexpr const char* kClip = "engine::render::AnimationClip";

// Runs a function in its Update and reads the pose in LateUpdate, to see the frame order.
class Driver : public Behaviour {
    ENGINE_COMPONENT(Driver)
public:
    // May be empty. A function set here runs in the next Update only, as Update clears it
    // afterwards.
    std::function<void()> onUpdate;
    float lateX = 0.0f;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
        onUpdate = nullptr;
    }
    // If the animator wrote its pose later than this, lateX would still show the position of the
    // frame before.
    void LateUpdate() override { lateX = transform()->localPosition().x; }
};

// Each animator has its own behaviour copies, so they share this one list instead of keeping
// records themselves. It outlives a test, which is why the fixture clears it.
std::vector<std::string>& BehaviourTrace() {
    static std::vector<std::string> trace;
    return trace;
}

class TracingBehaviour : public StateMachineBehaviour {
public:
    // Filled through Reflect from the "fields" in the controller file, to tell the entries of two
    // states apart.
    std::string label;
    void Reflect(FieldVisitor& v) override { v("label", label); }
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int layer) override { Add("enter", layer); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int layer) override { Add("update", layer); }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int layer) override { Add("exit", layer); }

private:
    // An entry reads like "fidget:enter@0": label, callback, layer index.
    void Add(const char* what, int layer) { BehaviourTrace().push_back(label + ":" + what + "@" + std::to_string(layer)); }
};

class AnimatorTest : public anim_tests::AnimationFixture {
protected:
    AnimatorTest() {
        BehaviourTrace().clear();
        // Must come before a controller is loaded, since an unregistered behaviour type is
        // reported as an error.
        RegisterStateMachineBehaviour<TracingBehaviour>("test::Tracing");
    }
    // An object with an animator playing the controller at `path`.
    Animator* Make(const std::string& path, const std::string& name = "ape") {
        auto* go = GameObject::Create(name);
        auto* animator = go->AddComponent<Animator>();
        auto* controller = AssetDatabase::Load<AnimatorController>(path);
        EXPECT_NE(controller, nullptr) << path;
        // The default state is entered within this call, so the animator can be queried before its
        // first Update.
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
    // Compares the state with a fixed list of short names and gives "?" for others, so a new test
    // state has to be added here to be recognised. "Run" is not listed; the test with malformed
    // controllers compares hashes instead.
    static std::string Current(const Animator& a, int layer = 0) {
        auto info = a.GetCurrentAnimatorStateInfo(layer);
        for (const char* n : {"Idle", "Walk", "Jump", "A", "B", "C", "Fidget", "Rest", "Wave", "Bow", "Up", "Down"})
            if (info.IsName(n)) return n;
        return "?";
    }
    static float X(const Animator& a) { return a.transform()->localPosition().x; }
};

TEST_F(AnimatorTest, TransitionsAndTriggersSteppedFrameByFrame) {
    WriteAsset("anim/Idle.anim.json", kClip, anim_tests::ConstantClip(0, 1, true));
    WriteAsset("anim/Walk.anim.json", kClip, anim_tests::ConstantClip(1, 1, true));
    WriteAsset("anim/Jump.anim.json", kClip, anim_tests::ConstantClip(2, 0.25f));
    // Both any-state conditions must hold before the trigger is used up. While Grounded is false
    // the trigger stays set across frames, and it fires in the first frame where Grounded is true.
    WriteAsset("anim/Ape.controller.json", kController, R"({
      "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Grounded", "type": "Bool", "defaultBool": true},
                     {"name": "Jump", "type": "Trigger"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "Idle",
        "states": [
          {"name": "Idle", "motion": {"asset": "anim/Idle.anim.json"},
           "transitions": [{"destination": "Walk", "duration": 0, "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.1}]}]},
          {"name": "Walk", "motion": {"asset": "anim/Walk.anim.json"},
           "transitions": [{"destination": "Idle", "duration": 0, "conditions": [{"mode": "Less", "parameter": "Speed", "threshold": 0.1}]}]},
          {"name": "Jump", "motion": {"asset": "anim/Jump.anim.json"},
           "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]}],
        "anyStateTransitions": [{"destination": "Jump", "duration": 0, "canTransitionToSelf": false,
          "conditions": [{"mode": "If", "parameter": "Jump"}, {"mode": "If", "parameter": "Grounded"}]}]}}]})");
    Animator* a = Make("anim/Ape.controller.json");
    auto* driver = a->gameObject()->AddComponent<Driver>();
    // The table sets the trigger by hash and by name; reading it back by hash shows that both mean
    // the same parameter.
    const int jump = Animator::StringToHash("Jump");

    struct Step {
        const char* what;
        std::function<void()> inUpdate;
        const char* state;
        // Whether the Jump trigger is still set after the frame, which tells a used trigger from a
        // waiting one.
        bool triggerLeft;
        float x;
    };
    // One animator runs through all rows, so each starts where the last one ended. Jump's clip
    // lasts 0.25 s and is entered at time 0; the next frames bring it to 0.1, 0.2 and 0.3, and the
    // third passes the exit time and goes to Idle. Speed is still 0.5 by then, but a frame takes a
    // single transition here, so Walk follows one frame later.
    const Step steps[] = {
        {"starts in the default state", nullptr, "Idle", false, 0},
        {"a float condition", [&] { a->SetFloat("Speed", 0.5f); }, "Walk", false, 1},
        {"a trigger from any state, used up", [&] { a->SetTrigger(jump); }, "Jump", false, 2},
        {"no restart of itself: the trigger waits", [&] { a->SetTrigger("Jump"); }, "Jump", true, 2},
        {"reset", [&] { a->ResetTrigger("Jump"); }, "Jump", false, 2},
        {"exit time at the end of the clip", nullptr, "Idle", false, 0},
        {"on to the walk", nullptr, "Walk", false, 1},
        {"a false bool blocks the trigger", [&] { a->SetBool("Grounded", false); a->SetTrigger("Jump"); }, "Walk", true, 1},
        {"the waiting trigger fires once the bool holds", [&] { a->SetBool("Grounded", true); }, "Jump", false, 2},
    };
    for (auto& s : steps) {
        // Set before the frame, so the parameter changes during Update and the animator has to
        // react within the same frame.
        driver->onUpdate = s.inUpdate;
        Frame(0.1f);
        EXPECT_EQ(Current(*a), s.state) << s.what;
        EXPECT_EQ(a->GetTrigger(jump), s.triggerLeft) << s.what;
        EXPECT_FLOAT_EQ(driver->lateX, s.x) << s.what << ": the pose is written before LateUpdate";
    }
    // Reading and writing the same unknown name give one warning together, and the bool written to
    // Speed gives the second. That write is refused, so Speed keeps its 0.5.
    EXPECT_FALSE(a->GetBool("Nope"));
    a->SetFloat("Nope", 1);
    a->SetBool("Speed", true);
    EXPECT_TRUE(LoggedWarning("Animator on 'ape': no parameter 'Nope'"));
    EXPECT_EQ(log.Count(LogType::Warning), 2u) << "each unknown name once, and the type mismatch";
    EXPECT_TRUE(LoggedWarning("parameter 'Speed' is no bool"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
}

// A holds x at 0 and B at 10, so x divided by ten is the weight of B.
TEST_F(AnimatorTest, ExitTimeAndCrossFadesBlendAtSampleTimes) {
    WriteAsset("anim/A.anim.json", kClip, anim_tests::ConstantClip(0, 1));
    WriteAsset("anim/B.anim.json", kClip, anim_tests::ConstantClip(10, 1, true));
    WriteAsset("anim/AB.controller.json", kController, R"({"layers": [{"name": "Base", "stateMachine": {"states": [
        {"name": "A", "motion": {"asset": "anim/A.anim.json"},
         "transitions": [{"destination": "B", "hasExitTime": true, "exitTime": 0.45, "duration": 0.2}]},
        {"name": "B", "motion": {"asset": "anim/B.anim.json"}}]}}]})");
    Animator* a = Make("anim/AB.controller.json");
    struct Sample {
        float time;
        bool inTransition;
        float x;
        float nextNormalized;
    };
    // A passes its exit time of 0.45 in the step to 0.5, and the blend starts there with weight 0.
    // At 0.6 it is 0.1 / 0.2, half way, so x is 5 and B has run a tenth of its second. At 0.7 the
    // 0.2 s are over: B is the current state, and with no next state left the query gives 0.
    const Sample samples[] = {
        {0.1f, false, 0, 0}, {0.4f, false, 0, 0}, {0.5f, true, 0, 0}, {0.6f, true, 5, 0.1f}, {0.7f, false, 10, 0},
    };
    float t = 0;
    for (auto& s : samples) {
        // The margin keeps rounding in the summed floats from adding a step too many.
        while (t < s.time - 1e-4f) {
            a->Update(0.1f);
            t += 0.1f;
        }
        EXPECT_EQ(a->IsInTransition(0), s.inTransition) << "at " << s.time;
        EXPECT_NEAR(X(*a), s.x, 1e-4f) << "at " << s.time;
        EXPECT_NEAR(a->GetNextAnimatorStateInfo(0).normalizedTime, s.nextNormalized, 1e-4f) << "at " << s.time;
    }
    EXPECT_EQ(Current(*a), "B");

    a->CrossFade("A", 0.5f); // half of B's one second
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Base.A"));
    // This is 0.25 s of a 0.5 s fade, so half of 10 and half of 0 give 5.
    a->Update(0.25f);
    EXPECT_NEAR(X(*a), 5.0f, 1e-4f);
    auto clips = a->GetNextAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0].weight, 0.5f, 1e-5f);
    // Called while the fade to A is still running, which it ends as well.
    a->CrossFadeInFixedTime("B", 0.0f);
    EXPECT_FALSE(a->IsInTransition(0)) << "a zero duration switches at once";
    EXPECT_EQ(Current(*a), "B");
    // The third argument is a normalized start time and shows in the state info without an Update
    // in between.
    a->Play("A", 0, 0.5f);
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("A"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    // A failed Play leaves the current state as it is.
    a->Play("Nowhere");
    EXPECT_TRUE(LoggedWarning("Play: no state 'Nowhere'"));
    EXPECT_TRUE(Current(*a) == "A");
}

TEST_F(AnimatorTest, StateBehavioursAndClipEventsRunInOrder) {
    // The events cover a float argument, a method the receiver does not have, and the whole event.
    // The last lies at 0.85, inside the fade that begins at 0.8, so it fires in the step to 0.9
    // with a weight of 1 - 0.1 / 0.2 = 0.5, recorded as 50.
    WriteAsset("anim/Fidget.anim.json", kClip, anim_tests::ConstantClip(0, 1, false, R"([
        {"time": 0.2, "functionName": "Step", "floatParameter": 3},
        {"time": 0.5, "functionName": "Missing"},
        {"time": 0.85, "functionName": "Weighed"}])"));
    WriteAsset("anim/Rest.anim.json", kClip, anim_tests::ConstantClip(1, 1, true));
    WriteAsset("anim/Fidget.controller.json", kController, R"({"layers": [{"name": "Base", "stateMachine": {"states": [
        {"name": "Fidget", "motion": {"asset": "anim/Fidget.anim.json"},
         "behaviours": [{"type": "test::Tracing", "fields": {"label": "fidget"}}],
         "transitions": [{"destination": "Rest", "hasExitTime": true, "exitTime": 0.8, "duration": 0.2}]},
        {"name": "Rest", "motion": {"asset": "anim/Rest.anim.json"},
         "behaviours": [{"type": "test::Tracing", "fields": {"label": "rest"}}]}]}}]})");
    auto* go = GameObject::Create("ape");
    auto* receiver = go->AddComponent<Receiver>();
    auto* a = go->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(AssetDatabase::Load<AnimatorController>("anim/Fidget.controller.json"));
    // The file names no default state, so the first one, Fidget, is entered while the controller
    // is being set.
    EXPECT_EQ(BehaviourTrace(), std::vector<std::string>{"fidget:enter@0"});
    // Ten steps bring Fidget to its end at 1.0, and the eleventh shows Rest running alone.
    for (int i = 0; i < 11; ++i) a->Update(0.1f);
    // The event without a receiver leaves no entry and does not keep the later one from firing.
    EXPECT_EQ(receiver->Joined(), "Step 3, Weighed Weighed 50") << "the blend weight rides along while fading out";
    EXPECT_TRUE(LoggedError("Animation event 'Missing' of clip 'anim/Fidget.anim.json' has no receiver on 'ape'"));
    std::vector<std::string> expected;
    // Update 8 reaches 0.8 and starts the fade, so fidget gets its eighth update before rest is
    // entered. Updates 9 and 10 serve both states, the one being left first. The fade ends in
    // update 10 with fidget's exit, and update 11 goes to rest alone.
    for (int i = 0; i < 8; ++i) expected.push_back("fidget:update@0");
    expected.push_back("rest:enter@0");
    for (int i = 0; i < 2; ++i) {
        expected.push_back("fidget:update@0");
        expected.push_back("rest:update@0");
    }
    expected.push_back("fidget:exit@0");
    // The enter that came from setting the controller, before the first Update, belongs in front
    // of the rest.
    expected.insert(expected.begin(), "fidget:enter@0");
    expected.push_back("rest:update@0");
    EXPECT_EQ(BehaviourTrace(), expected);

    // A second animator has its own behaviour copies.
    auto* other = GameObject::Create("other")->AddComponent<Animator>();
    other->SetRuntimeAnimatorController(a->runtimeAnimatorController());
    // The trace ended with an update of rest, so an enter in last place comes from the second
    // animator starting in its own default state.
    EXPECT_EQ(BehaviourTrace().back(), "fidget:enter@0");
}

// Idle's transition names a state machine, not a state, and so arrives in that machine's default,
// Wave. "Exit" leads from Bow out of the machine and back to the default of the layer, Idle. Each
// Update takes one transition: Emote 1 leads from Idle to Wave, 2 from Wave to Bow, and 0, being
// not 2, out of Bow. Idle then stays, because it leaves only on 1.
TEST_F(AnimatorTest, SubStateMachinesAreEnteredByTheirDefaultAndLeftByExit) {
    WriteAsset("anim/Emotes.controller.json", kController, R"({
      "parameters": [{"name": "Emote", "type": "Int"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "Idle",
        "states": [{"name": "Idle", "transitions": [{"destination": "Emotes", "duration": 0,
                     "conditions": [{"mode": "Equals", "parameter": "Emote", "threshold": 1}]}]}],
        "stateMachines": [{"name": "Emotes", "defaultState": "Wave", "states": [
          {"name": "Wave", "tag": "Emote", "transitions": [{"destination": "Bow", "duration": 0,
            "conditions": [{"mode": "Equals", "parameter": "Emote", "threshold": 2}]}]},
          {"name": "Bow", "tag": "Emote", "transitions": [{"destination": "Exit", "duration": 0,
            "conditions": [{"mode": "NotEqual", "parameter": "Emote", "threshold": 2}]}]}]}]}}]})");
    Animator* a = Make("anim/Emotes.controller.json");
    a->SetInteger("Emote", 1);
    a->Update(0.1f);
    auto info = a->GetCurrentAnimatorStateInfo(0);
    // A state answers to its short name and to its full path from the layer name down, but not to
    // a path that skips the machine in between.
    EXPECT_TRUE(info.IsName("Wave"));
    EXPECT_TRUE(info.IsName("Base.Emotes.Wave"));
    EXPECT_FALSE(info.IsName("Base.Wave"));
    EXPECT_TRUE(info.IsTag("Emote"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base.Emotes.Wave"));
    a->SetInteger("Emote", 2);
    a->Update(0.1f);
    EXPECT_EQ(Current(*a), "Bow");
    a->SetInteger("Emote", 0);
    a->Update(0.1f);
    EXPECT_EQ(Current(*a), "Idle");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.0f) << "a clipless state lasts a second";
    // Finds a state by its full path hash while another state is current.
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("Base.Emotes.Bow")));
}

// Four of Idle's transitions and the second Run are faulty, which makes the five problems counted
// below. The fifth transition is sound and still has to work.
TEST_F(AnimatorTest, MalformedControllersAreReportedWithFileAndPlaceAndTheRestPlays) {
    WriteAsset("anim/Bad.controller.json", kController, R"({
      "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Go", "type": "Trigger"}],
      "layers": [{"name": "Base", "stateMachine": {"defaultState": "Idle", "states": [
        {"name": "Idle", "transitions": [
          {"destination": "Nowhere", "conditions": [{"mode": "If", "parameter": "Go"}]},
          {"destination": "Run", "conditions": [{"mode": "If", "parameter": "Speed"}]},
          {"destination": "Run", "conditions": [{"mode": "If", "parameter": "Missing"}]},
          {"destination": "Run"},
          {"destination": "Run", "duration": 0, "conditions": [{"mode": "If", "parameter": "Go"}]}]},
        {"name": "Run"}, {"name": "Run"}]}}]})");
    Animator* a = Make("anim/Bad.controller.json");
    // The indices count entries as they stand in the file, faulty ones included.
    const std::string at = "anim/Bad.controller.json: fields.layers[0].stateMachine.states[0].transitions";
    EXPECT_TRUE(LoggedError(at + "[0].destination: no state 'Nowhere'"));
    EXPECT_TRUE(LoggedError(at + "[1].conditions[0].mode: 'Speed' cannot be tested that way"));
    EXPECT_TRUE(LoggedError(at + "[2].conditions[0].parameter: no parameter 'Missing'"));
    EXPECT_TRUE(LoggedError(at + "[3]: a transition without conditions needs an exit time"));
    EXPECT_TRUE(LoggedError("fields.layers[0].stateMachine.states[2]: a second state named 'Run'"));
    EXPECT_EQ(a->runtimeAnimatorController()->problems().size(), 5u);
    // The faulty first transition tests Go as well, so this also shows that it does not get in the
    // way of the sound one.
    a->SetTrigger("Go");
    a->Update(0.1f);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Run"));

    // A string where `speed` wants a number fails while the fields are read, and the errors still
    // name both the file and the field.
    Write("anim/Broken.controller.json",
          R"({"type": "engine::render::AnimatorController", "fields": {"layers": [{"stateMachine": {"states": [{"speed": "fast"}]}}]}})");
    AssetDatabase::Load<AnimatorController>("anim/Broken.controller.json");
    EXPECT_TRUE(LoggedError("anim/Broken.controller.json"));
    EXPECT_TRUE(LoggedError("states[0].speed"));
    WriteAsset("anim/Behaviour.controller.json", kController,
               R"({"layers": [{"stateMachine": {"states": [{"name": "S", "behaviours": [{"type": "test::Unknown"}]}]}}]})");
    AssetDatabase::Load<AnimatorController>("anim/Behaviour.controller.json");
    EXPECT_TRUE(LoggedError("behaviours[0].type: 'test::Unknown' is no registered state behaviour"));
}

TEST_F(AnimatorTest, LayersDisableSwapAndRebind) {
    WriteAsset("anim/A.anim.json", kClip, anim_tests::ConstantClip(0, 1, true));
    WriteAsset("anim/C.anim.json", kClip, anim_tests::ConstantClip(20, 1, true));
    // The layers hold x at 0 and at 20, so x shows how much of Upper comes through.
    WriteAsset("anim/Layers.controller.json", kController, R"({
      "parameters": [{"name": "Count", "type": "Int", "defaultInt": 3}],
      "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "A", "motion": {"asset": "anim/A.anim.json"}}]}},
                 {"name": "Upper", "defaultWeight": 0.5, "stateMachine": {"states": [{"name": "C", "motion": {"asset": "anim/C.anim.json"}}]}}]})");
    WriteAsset("anim/Other.controller.json", kController,
               R"({"layers": [{"name": "Only", "stateMachine": {"states": [{"name": "B"}]}}]})");
    Animator* a = Make("anim/Layers.controller.json");
    // Make has already bound the animator with the object in its first position, hence the Rebind
    // after moving it.
    a->transform()->SetLocalPosition({7, 0, 0});
    a->Rebind(); // the default is read from the object as it stands
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(1), 0.5f);
    // 0 + (20 - 0) * 0.5 = 10. The 7 does not show, since the base clip writes the same property.
    a->Update(0.1f);
    EXPECT_NEAR(X(*a), 10.0f, 1e-4f) << "half of the upper layer over the base";
    // At full weight Upper replaces the base value, so x becomes 20.
    a->SetLayerWeight(1, 1.0f);
    a->SetLayerWeight(0, 0.0f);
    a->Update(0.1f);
    EXPECT_NEAR(X(*a), 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f) << "the base layer always weighs 1";
    a->speed = 0.0f;
    float before = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
    a->Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, before) << "speed 0 holds the states";

    // 9 differs from the default of 3, so the value read back tells a kept parameter from a reset
    // one.
    a->SetInteger("Count", 9);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(a->GetInteger("Count"), 3) << "disabling forgets the parameters";
    a->keepAnimatorStateOnDisable = true;
    a->SetInteger("Count", 9);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(a->GetInteger("Count"), 9);
    // Rebind returns to the defaults even with keepAnimatorStateOnDisable set.
    a->Rebind();
    EXPECT_EQ(a->GetInteger("Count"), 3);

    // The swap takes the old layers and parameters away, Count among them, and enters the new
    // controller's first state without an Update.
    a->SetRuntimeAnimatorController(AssetDatabase::Load<AnimatorController>("anim/Other.controller.json"));
    EXPECT_EQ(a->layerCount(), 1);
    EXPECT_EQ(a->GetLayerName(0), "Only");
    EXPECT_EQ(Current(*a), "B");
    EXPECT_EQ(a->parameterCount(), 0);

    a->cullingMode = AnimatorCullingMode::CullCompletely;
    a->Update(0.5f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "no visible renderer: nothing moves";
}

} // namespace
