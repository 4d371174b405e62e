/*
 * Drives small scenes frame by frame and compares what components and systems were told, and in
 * which order, with exact expectations. A recording component appends its label and hook name to
 * the fixture's trace, a test advances time with Frame, and the joined trace is matched as one
 * string; clearing the trace between steps keeps each expectation down to what the last step
 * caused. The lookup and world tests use no trace and check returned pointers and values instead.
 * Recorders must be given their trace before their object first becomes active, because waking
 * already writes to it.
 */
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using testkit::Trace;

namespace {

// Logs one entry for each hook it receives, in the form "label:Hook", so that a single string
// shows both the order of hooks and the order between objects.
class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    // Borrowed from the test. The hooks use it without a null check, so it has to be set before
    // the object is first active.
    Trace* trace = nullptr;
    std::string label = "r";
    // Off by default, so tests about activation or destruction do not have to list the entries of
    // every frame; Start is recorded either way.
    bool updateHooks = false;

protected:
    void Awake() override { trace->Add(label, "Awake"); }
    void OnEnable() override { trace->Add(label, "OnEnable"); }
    void Start() override { trace->Add(label, "Start"); }
    void Update() override {
        if (updateHooks) trace->Add(label, "Update");
    }
    void LateUpdate() override {
        if (updateHooks) trace->Add(label, "LateUpdate");
    }
    void FixedUpdate() override {
        if (updateHooks) trace->Add(label, "FixedUpdate");
    }
    void OnDisable() override { trace->Add(label, "OnDisable"); }
    void OnDestroy() override { trace->Add(label, "OnDestroy"); }
};

Recorder* AddRecorder(GameObject* go, Trace& trace, const std::string& label, bool updates = false) {
    // Awake runs inside AddComponent, so the trace must be known first: build inactive.
    bool wasActive = go->activeSelf();
    // Other components already on an active object would see a disable and an enable from this
    // round trip, which is why tests that care clear the trace after building.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->trace = &trace;
    r->label = label;
    r->updateHooks = updates;
    // On an object that was active, this is where Awake and OnEnable run, now with trace and label
    // in place. An object that was inactive stays so and its recorder remains asleep.
    go->SetActive(wasActive);
    return r;
}

class Lifecycle : public testkit::WorldFixture {};

} // namespace

TEST_F(Lifecycle, OrderOfCallsAcrossFramesAndFixedSteps) {
    auto* go = GameObject::Create("a");
    AddRecorder(go, trace, "a", true);
    // Awake and OnEnable have run before any frame; Start has not, as it waits for the first
    // frame.
    EXPECT_EQ(trace.Joined(), "a:Awake a:OnEnable");
    trace.Clear();
    Frame(0.02f);
    // Start comes before the first fixed step as well as before the first Update.
    EXPECT_EQ(trace.Joined(), "a:Start a:FixedUpdate a:Update a:LateUpdate");
    trace.Clear();
    Frame(0.01f); // not enough for a fixed step
    EXPECT_EQ(trace.Joined(), "a:Update a:LateUpdate");
    trace.Clear();
    Frame(0.05f); // 0.08 total: two more fixed steps due (0.04, 0.06, 0.08 > 0.02*3)
    // The 0.01 left from the frame before and the new 0.05 make 0.06, which is three steps of
    // 0.02. They run together ahead of the frame's single Update.
    EXPECT_EQ(trace.Joined(), "a:FixedUpdate a:FixedUpdate a:FixedUpdate a:Update a:LateUpdate");
}

TEST_F(Lifecycle, InactiveObjectsDeferAwakeUntilFirstActivation) {
    auto* go = GameObject::Create("a", false);
    // Added directly, without the helper: the object is inactive, so nothing wakes before the
    // trace is set on the next line. The label stays at its default "r".
    auto* r = go->AddComponent<Recorder>();
    r->trace = &trace;
    Frame();
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FALSE(r->HasAwoken());
    go->SetActive(true);
    EXPECT_EQ(trace.Joined(), "r:Awake r:OnEnable");
    go->SetActive(false);
    go->SetActive(true);
    Frame();
    // Awake is not repeated by the second activation, while OnEnable is. Start was still owed
    // after both activations and runs once, in the first frame that finds the object active.
    EXPECT_EQ(trace.Joined(), "r:Awake r:OnEnable r:OnDisable r:OnEnable r:Start");
}

TEST_F(Lifecycle, ChildFollowsParentActivationAndDisabledBehaviourStartsWhenEnabled) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* pr = AddRecorder(parent, trace, "p");
    auto* cr = AddRecorder(child, trace, "c");
    trace.Clear();
    parent->SetActive(false);
    // One flag change on the parent reaches the child too, parent first, though the child's own
    // flag stays set.
    EXPECT_EQ(trace.Joined(), "p:OnDisable c:OnDisable");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    trace.Clear();
    // The child is already inactive through its parent, so clearing its enabled flag sends no
    // second OnDisable.
    cr->SetEnabled(false);
    parent->SetActive(true);
    // The child's object is active again here, but its behaviour is disabled and so hears nothing.
    EXPECT_EQ(trace.Joined(), "p:OnEnable");
    trace.Clear();
    Frame();
    EXPECT_EQ(trace.Joined(), "p:Start");
    trace.Clear();
    cr->SetEnabled(true);
    Frame();
    // No frame had passed with the child enabled, so its Start was still owed and follows the late
    // OnEnable.
    EXPECT_EQ(trace.Joined(), "c:OnEnable c:Start");
    EXPECT_TRUE(pr->isActiveAndEnabled());
}

// The answer is remembered between changes: each change to a flag or a parent up the chain
// shows at once, read before and after.
TEST_F(Lifecycle, ActiveInHierarchyFollowsEveryFlagAndParentUpTheChain) {
    auto* top = GameObject::Create("top");
    auto* middle = GameObject::Create("middle");
    auto* leaf = GameObject::Create("leaf");
    // Inactive from the start, to serve as a parent that switches off whatever is hung below it.
    auto* closed = GameObject::Create("closed", false);
    middle->transform()->SetParent(top->transform());
    leaf->transform()->SetParent(middle->transform());
    EXPECT_TRUE(leaf->activeInHierarchy());
    top->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_FALSE(middle->activeInHierarchy());
    top->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    // The leaf is not touched itself: its answer has to change because its parent moved, one level
    // further up.
    middle->transform()->SetParent(closed->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(top->activeInHierarchy());
    // As a root the leaf depends on its own flag alone, which was never cleared.
    leaf->transform()->SetParent(nullptr);
    EXPECT_TRUE(leaf->activeInHierarchy());
    leaf->transform()->SetParent(middle->transform());
    EXPECT_FALSE(leaf->activeInHierarchy());
    middle->transform()->SetParent(top->transform());
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_FALSE(closed->activeInHierarchy());
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* pr = AddRecorder(parent, trace, "p", true);
    AddRecorder(child, trace, "c");
    Ref<Recorder> ref = pr;
    Ref<GameObject> childRef = child;
    // Uses up both Starts, so the trace compared below holds just the frame of the destruction.
    Frame();
    trace.Clear();

    Object::Destroy(parent);
    EXPECT_TRUE(ref.IsAlive()); // still there until the frame ends
    EXPECT_TRUE(parent->IsDestroyRequested());
    Frame();
    // The doomed object still gets its whole frame. Then both objects are disabled, parent first,
    // and after that both are destroyed in the same order. The child shows no updates because its
    // recorder was added without them.
    EXPECT_EQ(trace.Joined(), "p:FixedUpdate p:Update p:LateUpdate p:OnDisable c:OnDisable p:OnDestroy c:OnDestroy");
    EXPECT_FALSE(ref.IsAlive());
    // A reference to a destroyed object still counts as set although it compares equal to null.
    // That separates it from one that was never set, and the two throw different exceptions when
    // used.
    EXPECT_TRUE(ref.IsSet());
    EXPECT_TRUE(ref.IsDestroyed());
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(childRef);
    EXPECT_THROW((void)ref->label, MissingReferenceException);
    Ref<Recorder> never;
    EXPECT_FALSE(never.IsSet());
    EXPECT_THROW((void)never->label, NullReferenceException);
}

TEST_F(Lifecycle, DestroyRequestedDuringAFrameAndDelayedDestroy) {
    auto* go = GameObject::Create("a");
    auto* r = AddRecorder(go, trace, "a");
    Ref<Recorder> ref = r;
    // Frames of 0.02 bring the time to 0.04 after two, short of the delay of 0.05, and to 0.06
    // after the third, when the component goes.
    Object::Destroy(r, 0.05f);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_TRUE(ref.IsAlive());
    Frame(0.02f);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_TRUE(go->IsAlive()); // only the component went
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, ExceptionInAHookIsLoggedAndOthersStillRun) {
    struct Thrower : Behaviour {
        void Update() override { throw InvalidOperationException("boom"); }
    };
    GameObject::Create("t")->AddComponent<Thrower>();
    AddRecorder(GameObject::Create("a"), trace, "a", true);
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Exception, "InvalidOperationException: boom"));
    // Searches for the one entry instead of the whole trace, so the test does not depend on what
    // else the frame recorded.
    EXPECT_NE(trace.Joined().find("a:Update"), std::string::npos);
}

TEST_F(Lifecycle, RememberedLookupsFollowEveryChangeToTheComponentList) {
    // A plain base and no component, so the lookups below have to find components by an interface
    // they share. The casts in the expectations matter: with two bases, the Tagged part may lie at
    // another address than the component.
    struct Tagged {
        virtual ~Tagged() = default;
    };
    struct First : Behaviour, Tagged {};
    struct Second : Behaviour, Tagged {};
    auto* go = GameObject::Create("a");
    EXPECT_EQ(go->GetComponent<Tagged>(), nullptr); // a miss is remembered too
    auto* second = go->AddComponent<Second>();
    EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(second));
    // A second match joins behind the first one; the remembered answer must not switch to it.
    auto* first = go->AddComponent<First>();
    EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(second)) << "list order, not newest";
    EXPECT_EQ(go->GetComponent<First>(), first);
    // Takes effect at once, so the remembered answer has to change without a frame in between; the
    // plain Destroy further down needs a Frame before the lookups miss.
    Object::DestroyImmediate(second);
    EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(first));
    EXPECT_EQ(go->GetComponent<Second>(), nullptr);
    Object::Destroy(first);
    Frame();
    EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(go->GetComponent<First>(), nullptr);
}

TEST_F(Lifecycle, ComponentLookups) {
    struct Marker : Behaviour {};
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid");
    auto* leaf = GameObject::Create("leaf");
    mid->transform()->SetParent(root->transform());
    leaf->transform()->SetParent(mid->transform());
    auto* leafMarker = leaf->AddComponent<Marker>();
    auto* rootMarker = root->AddComponent<Marker>();
    // The search starts at the object itself, so the root finds its own marker before the leaf's.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), rootMarker);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), leafMarker);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leafMarker);
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), rootMarker);
    // The leaf's own flag stays set; it counts as inactive because its parent is.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), rootMarker); // inactive objects are skipped
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), leafMarker);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
    // A path below a known transform still reaches inactive objects, unlike the search by name
    // through the world.
    EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
    EXPECT_EQ(GameObject::Find("leaf"), nullptr); // inactive
    EXPECT_EQ(GameObject::Find("root"), root);
}

// A static whose making asks for others (which may grow the store) gets its slot, and each
// other keeps its own.
TEST(Worlds, AStaticMadeWhileOthersAreMadeKeepsItsOwnSlot) {
    struct Late {
        int value = 3;
    };
    struct Early {
        // Asks for another static while its own is still being made, which is the nesting under
        // test.
        Early() : late(WorldStatic<Late>()) {}
        Late& late;
        int value = 2;
    };
    World w("w");
    World::Scope s(w);
    // Find looks without making anything, unlike WorldStatic, which makes the value on first use.
    EXPECT_EQ(CurrentWorldStore().Find<Early>(), nullptr);
    Early& early = WorldStatic<Early>();
    EXPECT_EQ(&early.late, &WorldStatic<Late>());
    EXPECT_EQ(&early, &WorldStatic<Early>());
    EXPECT_EQ(CurrentWorldStore().Find<Early>(), &early);
    EXPECT_EQ(early.value + early.late.value, 5);
}

TEST(Worlds, TwoWorldsKeepSeparateStaticsAndObjects) {
    struct Counter {
        int value = 0;
    };
    World a("a"), b("b");
    {
        // The scope makes this world current for what follows in the block; statics and objects
        // made inside belong to it.
        World::Scope s(a);
        WorldStatic<Counter>().value = 5;
        GameObject::Create("only-in-a");
    }
    {
        World::Scope s(b);
        EXPECT_EQ(WorldStatic<Counter>().value, 0);
        EXPECT_EQ(GameObject::Find("only-in-a"), nullptr);
        WorldStatic<Counter>().value = 7;
    }
    // Returning to the first world must show the 5 written earlier, not the 7 written in the
    // other.
    World::Scope s(a);
    EXPECT_EQ(WorldStatic<Counter>().value, 5);
    EXPECT_NE(GameObject::Find("only-in-a"), nullptr);
    EXPECT_EQ(World::Current(), &a);
}

TEST_F(Lifecycle, ApplicationEventsReachComponentsAndQuitIsDeliveredOnce) {
    struct AppListener : Behaviour {
        std::vector<std::string>* out = nullptr;
        void OnApplicationFocus(bool f) override { out->push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { out->push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { out->push_back("quit"); }
    };
    std::vector<std::string> seen;
    auto* l = GameObject::Create("l")->AddComponent<AppListener>();
    l->out = &seen;
    Application::SetFocused(false);
    Application::SetPaused(true);
    Application::Quit();
    // Quit only leaves a request, which is taken up here. The shutdown that follows must not send
    // the quit event again, so the list ends with a single "quit".
    EXPECT_TRUE(Application::ProcessQuitRequest());
    world.Shutdown();
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "quit"}));
}

TEST_F(Lifecycle, ASystemAddedDuringAHookJoinsFromTheNextHookOnce) {
    struct Counting : WorldSystem {
        int early = 0, late = 0;
        void EarlyUpdate() override { ++early; }
        void PostLateUpdate() override { ++late; }
    };
    struct Adder : WorldSystem {
        World* w = nullptr;
        // Adds the other system in the middle of the very hook that system also implements. The
        // check for an existing one keeps later frames from adding more.
        void EarlyUpdate() override {
            if (!w->GetSystem<Counting>()) w->AddSystem<Counting>();
        }
    };
    world.AddSystem<Adder>().w = &world;
    Frame();
    auto* counting = world.GetSystem<Counting>();
    ASSERT_NE(counting, nullptr);
    // Joined too late for this frame's early hook but in time for its late one: 0 and 1 after the
    // first frame, then 1 early call after the second.
    EXPECT_EQ(counting->early, 0);
    EXPECT_EQ(counting->late, 1);
    Frame();
    EXPECT_EQ(counting->early, 1);
}
