/*
 * Checks who becomes the instance of a singleton, when that record clears, and what happens to
 * duplicates, for plain and networked singletons; the finder registry is covered at the end. The
 * probe classes write their hooks into a trace reached through one global pointer, which the
 * fixture sets before any probe exists. The first component of a type is recorded, and a later one
 * logs a warning and loses its whole object when the frame ends. Because destruction is deferred,
 * the tests run a frame before they look for its effects. The networked fixture builds on the
 * plain one and adds a local session.
 */
#include "engine/net/Networked.h"
#include "game/utilities/FinderManager.h"
#include "game/utilities/NetworkedSingleton.h"
#include "game/utilities/RecorderDetector.h"
#include "game/utilities/Singleton.h"
#include "tests/support/LocalSession.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

using namespace engine;
using testkit::Trace;

namespace {

// Probes are created by AddComponent and by scene builders, neither of which can hand them a
// trace, so they reach it here. It is null until a Singletons fixture has been constructed, and
// the hooks use it unchecked.
Trace* g_trace = nullptr;

class SceneManagerProbe : public Utils::Singleton<SceneManagerProbe> {
    ENGINE_COMPONENT(SceneManagerProbe)
public:
    bool IsPersistentSingleton() const override { return false; }

protected:
    void OnAwake() override { g_trace->Add(gameObject()->name(), "OnAwake"); }
    void OnOnDestroy() override { g_trace->Add(gameObject()->name(), "OnOnDestroy"); }
};

// Unlike the scene probe it does not trace its destruction, so its removal has to be checked by
// finding objects and not through the trace.
class PersistentProbe : public Utils::Singleton<PersistentProbe> {
    ENGINE_COMPONENT(PersistentProbe)
public:
    bool IsPersistentSingleton() const override { return true; }

protected:
    void OnAwake() override { g_trace->Add(gameObject()->name(), "OnAwake"); }
};

// A deriving class that extends creation through its hook.
class ExtendingProbe : public Utils::Singleton<ExtendingProbe> {
    ENGINE_COMPONENT(ExtendingProbe)
public:
    bool IsPersistentSingleton() const override { return false; }
    bool extended = false;

protected:
    void OnAwake() override { extended = true; }
};

GameObject* Spawn(const char* name) {
    auto* go = GameObject::Create(name);
    return go;
}

class Singletons : public testkit::GameWorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    Singletons() {
        g_trace = &trace;
        // Both scenes hold one singleton of each kind and differ only in the name prefix, so a
        // trace entry tells which scene's copy ran its hook.
        SceneRegistry::Register("scenes/A.scene.json", [](World&, Scene&) {
            Spawn("a-manager")->AddComponent<SceneManagerProbe>();
            Spawn("a-persistent")->AddComponent<PersistentProbe>();
        });
        SceneRegistry::Register("scenes/B.scene.json", [](World&, Scene&) {
            Spawn("b-manager")->AddComponent<SceneManagerProbe>();
            Spawn("b-persistent")->AddComponent<PersistentProbe>();
        });
    }
};

} // namespace

TEST_F(Singletons, FirstOneStaysAndADuplicateDestroysItsWholeObjectAtTheEndOfTheFrame) {
    auto* first = Spawn("first")->AddComponent<SceneManagerProbe>();
    auto* dupObject = Spawn("second");
    // An unrelated component on the same object, there to show that the duplicate takes the entire
    // object with it and not just itself.
    auto* sibling = dupObject->AddComponent<Behaviour>();
    dupObject->AddComponent<SceneManagerProbe>();
    EXPECT_EQ(SceneManagerProbe::Instance(), first);
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{"Instance of (anonymous namespace)::SceneManagerProbe already exists!"});
    EXPECT_EQ(trace.Joined(), "first:OnAwake");
    Ref<Behaviour> siblingRef = sibling;
    // The duplicate has been refused already, but its object lives on until the frame ends.
    EXPECT_TRUE(siblingRef.IsAlive());
    Frame();
    EXPECT_FALSE(siblingRef.IsAlive());
    EXPECT_EQ(SceneManagerProbe::Instance(), first);
    EXPECT_TRUE(SceneManagerProbe::IsInstantiated());
    // The duplicate leaves no entry at all: it gets neither the creation hook nor the destruction
    // hook, so a deriving class need not undo in one what it never did in the other.
    EXPECT_EQ(trace.Joined(), "first:OnAwake");
}

TEST_F(Singletons, ADuplicateInALaterFrameIsRefusedAndTheRecordClearsWithTheFirst) {
    auto* first = Spawn("first")->AddComponent<SceneManagerProbe>();
    Frames(3);
    Spawn("late")->AddComponent<SceneManagerProbe>();
    Frame();
    EXPECT_EQ(SceneManagerProbe::Instance(), first);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    // Destroying the recorded instance is what frees the place; the refused duplicate's
    // destruction before it left the record alone.
    Object::Destroy(first->gameObject());
    EXPECT_TRUE(SceneManagerProbe::IsInstantiated()); // destruction waits for the end of the frame
    Frame();
    EXPECT_FALSE(SceneManagerProbe::IsInstantiated());
    EXPECT_EQ(SceneManagerProbe::Instance(), nullptr);
    EXPECT_EQ(trace.Joined(), "first:OnAwake first:OnOnDestroy");
    // Once it has gone, a newcomer is recorded without a warning.
    auto* next = Spawn("next")->AddComponent<SceneManagerProbe>();
    EXPECT_EQ(SceneManagerProbe::Instance(), next);
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

TEST_F(Singletons, SceneLoadsReplaceSceneSingletonsAndKeepPersistentOnes) {
    ASSERT_TRUE(world.Start("scenes/A.scene.json"));
    auto* persistent = PersistentProbe::Instance();
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(persistent->gameObject()->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SceneManagerProbe::Instance()->gameObject()->name(), "a-manager");
    // Drops what loading scene A produced, so the exact comparisons below describe scene B's load
    // by itself.
    log.Clear();
    trace.Clear();

    SceneManager::LoadScene("scenes/B.scene.json");
    Frame();
    // The scene singleton was unloaded first, so B's copy is recorded quietly; B's persistent
    // copy is the duplicate.
    EXPECT_EQ(SceneManagerProbe::Instance()->gameObject()->name(), "b-manager");
    EXPECT_EQ(PersistentProbe::Instance(), persistent);
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{"Instance of (anonymous namespace)::PersistentProbe already exists!"});
    // The persistent copy from B was refused before its hook, so it is absent here, and the old
    // scene singleton is gone before the new one awakes.
    EXPECT_EQ(trace.Joined(), "a-manager:OnOnDestroy b-manager:OnAwake");
    EXPECT_EQ(GameObject::Find("b-persistent"), nullptr);
    EXPECT_EQ(GameObject::Find("a-persistent"), persistent->gameObject());
}

TEST_F(Singletons, InstancesArePerWorldAndDerivedClassesCanExtendCreation) {
    auto* here = Spawn("here")->AddComponent<ExtendingProbe>();
    EXPECT_TRUE(here->extended);
    {
        World other("other");
        // Makes the second world current for this block. It is declared after the world, so it is
        // left first and the outer world is current again when Instance() is read below.
        World::Scope scope(other);
        EXPECT_FALSE(ExtendingProbe::IsInstantiated());
        auto* there = Spawn("there")->AddComponent<ExtendingProbe>();
        EXPECT_EQ(ExtendingProbe::Instance(), there);
    }
    EXPECT_EQ(ExtendingProbe::Instance(), here);
    // Two components of one type existed at once, but in different worlds, so neither counted as a
    // duplicate.
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(Singletons, RecorderDetectorIsAPersistentFlagHolder) {
    auto* recorder = Spawn("recorder")->AddComponent<Orvane::Utilities::RecorderDetector>();
    EXPECT_EQ(Orvane::Utilities::RecorderDetector::Instance(), recorder);
    EXPECT_EQ(recorder->gameObject()->scene().name(), "DontDestroyOnLoad");
    EXPECT_FALSE(recorder->IsRecordingActive());
    recorder->SetIsRecordingActive(true);
    EXPECT_TRUE(recorder->IsRecordingActive());
}

// ---- networked singletons

namespace {

class ScoreSystem : public Utils::NetworkedSingleton<ScoreSystem> {
    ENGINE_COMPONENT(ScoreSystem)
public:
    // The last argument is the authored start value, the one Reset() returns to: 5 here and false
    // below.
    engine::net::Networked<int> Score{this, "Score", 5};
    engine::net::Networked<bool> Started{this, "Started", false};

protected:
    // The networked hooks are spelled with a small first letter, unlike those of the plain probes,
    // and the trace keeps that spelling.
    void onAwake() override { g_trace->Add(gameObject()->name(), "onAwake"); }
    void onReset() override { g_trace->Add(gameObject()->name(), "onReset"); }
    void onDestroy() override {
        // Records whether the object was still spawned when the hook ran, which is how the tests
        // observe the order of despawn and destruction.
        g_trace->Add(gameObject()->name(), IsValid() ? "onDestroy(spawned)" : "onDestroy(despawned)");
    }
};

class NetworkedSingletons : public Singletons {
protected:
    // The flag selects which of the two components is added first. Either way both are in place
    // before the object is spawned.
    ScoreSystem* SpawnNetworked(const char* name, bool singletonFirst = false) {
        auto* go = GameObject::Create(name);
        ScoreSystem* system = singletonFirst ? go->AddComponent<ScoreSystem>() : nullptr;
        go->AddComponent<engine::net::NetworkObject>();
        if (!system) system = go->AddComponent<ScoreSystem>();
        session.Spawn(go);
        return system;
    }

    testkit::LocalSession session;
};

} // namespace

TEST_F(NetworkedSingletons, TheFirstIsRecordedAndDuplicatesAreRefused) {
    auto* first = SpawnNetworked("first");
    // The duplicate is created and spawned like the first one; it is refused all the same and gone
    // after the next frame.
    SpawnNetworked("second");
    EXPECT_EQ(ScoreSystem::Instance(), first);
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{"Instance of (anonymous namespace)::ScoreSystem already exists!"});
    Frame();
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    EXPECT_EQ(ScoreSystem::Instance(), first);
    Object::Destroy(first->gameObject());
    Frame();
    EXPECT_EQ(ScoreSystem::Instance(), nullptr);
    // The engine's clean-up (the despawn of the destroyed object) runs before the hook.
    EXPECT_EQ(trace.Joined(), "first:onAwake first:onDestroy(despawned)");
}

TEST_F(NetworkedSingletons, TheDespawnPrecedesTheHookWhateverTheComponentOrder) {
    for (bool singletonFirst : {false, true}) {
        SCOPED_TRACE(singletonFirst ? "singleton before its NetworkObject" : "NetworkObject first");
        // Both rounds use the same object name, so the trace has to start empty. Each round also
        // destroys its instance, or the next one would be refused as a duplicate.
        trace.Clear();
        auto* system = SpawnNetworked("scores", singletonFirst);
        ASSERT_EQ(ScoreSystem::Instance(), system);
        Object::Destroy(system->gameObject());
        Frame();
        EXPECT_EQ(ScoreSystem::Instance(), nullptr);
        EXPECT_EQ(trace.Joined(), "scores:onAwake scores:onDestroy(despawned)");
    }
}

TEST_F(NetworkedSingletons, ResetRestoresAuthoredStartValuesWhileResetStateOnlyWarns) {
    auto* system = SpawnNetworked("scores");
    system->Score = 42;
    system->Started = true;
    system->ResetState();
    // ResetState() left the changed values in place; its whole effect is the warning compared
    // below.
    EXPECT_EQ(system->Score.Get(), 42);
    EXPECT_TRUE(system->Started.Get());
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{"ResetState() is not supported for NetworkedSingletons. Use Reset() instead."});
    system->Reset();
    EXPECT_EQ(system->Score.Get(), 5);
    EXPECT_FALSE(system->Started.Get());
    // The single onReset entry belongs to Reset(); ResetState() did not reach the hook.
    EXPECT_EQ(trace.Joined(), "scores:onAwake scores:onReset");
}

// ---- finder manager

namespace {
struct Marker : Behaviour {
    ENGINE_COMPONENT(Marker)
};
// Neither a component nor named, so its report gives the type alone, where a Marker's report puts
// the object's name in front of the type.
struct Plain {};
} // namespace

TEST_F(Singletons, FinderManagerReportsDoubleRegistrationAndUnregistration) {
    auto& finder = FinderManager<Marker>::instance();
    EXPECT_EQ(&finder, &FinderManager<Marker>::instance());
    auto* a = GameObject::Create("a")->AddComponent<Marker>();
    auto* b = GameObject::Create("b")->AddComponent<Marker>();
    finder.Register(a);
    finder.Register(b);
    finder.Register(a);
    // The repeated registration is reported but not stored, so one Unregister is enough to remove
    // the object and the next one is an error.
    EXPECT_EQ(finder.All().size(), 2u);
    EXPECT_EQ(finder.FirstOrDefault(), a);
    finder.Unregister(a);
    finder.Unregister(a);
    EXPECT_EQ(log.Messages(LogType::Error),
              (std::vector<std::string>{"Double registration of a ((anonymous namespace)::Marker)",
                                        "Double unregistration of a ((anonymous namespace)::Marker)"}));
    // With the first entry gone, the one registered after it moves up.
    EXPECT_EQ(finder.FirstOrDefault(), b);
    // A registered object that goes reads as none and matches nothing.
    Object::Destroy(b->gameObject());
    Frame();
    EXPECT_EQ(finder.FirstOrDefault(), nullptr);

    Plain p;
    auto& plain = FinderManager<Plain>::instance();
    plain.Register(&p);
    EXPECT_TRUE(plain.IsRegistered(&p));
    plain.Register(&p);
    EXPECT_TRUE(log.Contains(LogType::Error, "Double registration of (anonymous namespace)::Plain"));
}
