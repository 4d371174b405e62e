// The per-frame hooks reach exactly the components whose type implements them, once each,
// in enable order, with the rules for components enabled, disabled, added or destroyed
// during a pass.
#include "engine/core/Behaviour.h"
#include "engine/core/Instantiate.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using engine::Behaviour;
using engine::GameObject;
using testkit::Trace;

namespace {

// Records Start and every frame hook its type implements, and runs `duringUpdate` once, from
// inside its own Update.
class FrameHookRecorder : public Behaviour {
public:
    Trace* trace = nullptr;
    std::string label;
    std::function<void()> duringUpdate;

protected:
    void Note(const char* hook) {
        if (trace) trace->Add(label, hook);
    }
    void Start() override { Note("Start"); }
};

class UpdateOnly : public FrameHookRecorder {
    ENGINE_COMPONENT(UpdateOnly)
protected:
    void Update() override {
        Note("Update");
        if (auto action = std::move(duringUpdate)) {
            duringUpdate = nullptr;
            action();
        }
    }
};

class LateUpdateOnly : public FrameHookRecorder {
    ENGINE_COMPONENT(LateUpdateOnly)
protected:
    void LateUpdate() override { Note("LateUpdate"); }
};

class FixedUpdateOnly : public FrameHookRecorder {
    ENGINE_COMPONENT(FixedUpdateOnly)
protected:
    void FixedUpdate() override { Note("FixedUpdate"); }
};

class EveryFrameHook : public FrameHookRecorder {
    ENGINE_COMPONENT(EveryFrameHook)
protected:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

class NoFrameHook : public FrameHookRecorder {
    ENGINE_COMPONENT(NoFrameHook)
};

// Its Update is its base's.
class InheritedUpdate : public UpdateOnly {
    ENGINE_COMPONENT(InheritedUpdate)
};

// Without a factory of its own: what its base's factory says of the hooks must not hide its
// LateUpdate.
class UnlistedLateUpdate : public UpdateOnly {
protected:
    void LateUpdate() override { Note("LateUpdate"); }
};

// A hook declared public.
class PublicUpdate : public FrameHookRecorder {
    ENGINE_COMPONENT(PublicUpdate)
public:
    void Update() override { Note("Update"); }
};

template <class T>
T* Labelled(T* c, Trace& trace, const std::string& label) {
    c->trace = &trace;
    c->label = label;
    return c;
}

template <class T>
T* AddRecorded(GameObject* go, Trace& trace, const std::string& label) {
    return Labelled(go->AddComponent<T>(), trace, label);
}

class FrameHookOrder : public testkit::WorldFixture {};

} // namespace

TEST_F(FrameHookOrder, EachHookReachesTheTypesThatImplementItInEnableOrder) {
    auto* first = GameObject::Create("first");
    AddRecorded<UpdateOnly>(first, trace, "u1");
    AddRecorded<LateUpdateOnly>(first, trace, "l1");
    auto* second = GameObject::Create("second");
    AddRecorded<EveryFrameHook>(second, trace, "e2");
    AddRecorded<NoFrameHook>(second, trace, "n2");
    AddRecorded<FixedUpdateOnly>(second, trace, "f2");
    auto* third = GameObject::Create("third");
    AddRecorded<InheritedUpdate>(third, trace, "i3");
    Labelled(static_cast<UnlistedLateUpdate*>(third->AddComponent(std::make_unique<UnlistedLateUpdate>())), trace,
             "x3");
    AddRecorded<UnlistedLateUpdate>(third, trace, "y3");
    AddRecorded<PublicUpdate>(third, trace, "p3");
    // A copy's components come from their types' factories.
    auto* copy = engine::Instantiate(first);
    Labelled(copy->GetComponent<UpdateOnly>(), trace, "u1c");
    Labelled(copy->GetComponent<LateUpdateOnly>(), trace, "l1c");

    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "u1:Start l1:Start e2:Start n2:Start f2:Start i3:Start x3:Start y3:Start p3:Start "
                              "u1c:Start l1c:Start "
                              "e2:FixedUpdate f2:FixedUpdate "
                              "u1:Update e2:Update i3:Update x3:Update y3:Update p3:Update u1c:Update "
                              "l1:LateUpdate e2:LateUpdate x3:LateUpdate y3:LateUpdate l1c:LateUpdate");
    trace.Clear();
    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "e2:FixedUpdate f2:FixedUpdate "
                              "u1:Update e2:Update i3:Update x3:Update y3:Update p3:Update u1c:Update "
                              "l1:LateUpdate e2:LateUpdate x3:LateUpdate y3:LateUpdate l1c:LateUpdate");
}

// Within a pass, a component disabled before its turn is skipped, one enabled (again) waits
// for the next pass (and one never started for the next frame), one destroyed still runs
// until the end of the frame; the next frame keeps the new enable order.
TEST_F(FrameHookOrder, ChangesDuringAPassFollowTheEnableOrder) {
    auto* go = GameObject::Create("crew");
    auto* a = AddRecorded<UpdateOnly>(go, trace, "a");
    auto* b = AddRecorded<EveryFrameHook>(go, trace, "b");
    auto* c = AddRecorded<EveryFrameHook>(go, trace, "c");
    auto* d = AddRecorded<EveryFrameHook>(go, trace, "d");
    AddRecorded<LateUpdateOnly>(go, trace, "e");
    auto* group = GameObject::Create("group");
    AddRecorded<UpdateOnly>(group, trace, "g1");
    AddRecorded<LateUpdateOnly>(group, trace, "g2");
    auto* z = AddRecorded<EveryFrameHook>(go, trace, "z");

    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "a:Start b:Start c:Start d:Start e:Start g1:Start g2:Start z:Start "
                              "b:FixedUpdate c:FixedUpdate d:FixedUpdate z:FixedUpdate "
                              "a:Update b:Update c:Update d:Update g1:Update z:Update "
                              "b:LateUpdate c:LateUpdate d:LateUpdate e:LateUpdate g2:LateUpdate z:LateUpdate");
    z->SetEnabled(false);
    a->duringUpdate = [&] {
        b->SetEnabled(false);
        z->SetEnabled(true);
        AddRecorded<EveryFrameHook>(go, trace, "n");
        c->SetEnabled(false);
        c->SetEnabled(true);
        engine::Object::Destroy(d);
        group->SetActive(false);
    };
    trace.Clear();
    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "b:FixedUpdate c:FixedUpdate d:FixedUpdate "
                              "a:Update d:Update "
                              "d:LateUpdate e:LateUpdate z:LateUpdate c:LateUpdate");
    trace.Clear();
    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "n:Start z:FixedUpdate n:FixedUpdate c:FixedUpdate "
                              "a:Update z:Update n:Update c:Update "
                              "e:LateUpdate z:LateUpdate n:LateUpdate c:LateUpdate");
    // Enabled again later, a component runs after the others, once.
    b->SetEnabled(true);
    trace.Clear();
    Frame(0.02f);
    EXPECT_EQ(trace.Joined(), "z:FixedUpdate n:FixedUpdate c:FixedUpdate b:FixedUpdate "
                              "a:Update z:Update n:Update c:Update b:Update "
                              "e:LateUpdate z:LateUpdate n:LateUpdate c:LateUpdate b:LateUpdate");
}
