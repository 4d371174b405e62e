/*
 * Checks the guards that say whether a networked object or behaviour may be used right now, the
 * waits built on them, and two dictionary lookups. An answer depends on the object being spawned,
 * on a game manager being linked through SessionLink, and on that manager's leaving flag. The fake
 * manager makes the link when it awakes and removes it when destroyed, so the fixture starts and
 * ends a session just by creating or destroying it. Crates are spawned separately, so either
 * condition can change while the other holds. The dictionary cases need no session.
 */
#include "game/utilities/NetworkDictionaryExtensions.h"
#include "game/utilities/NetworkExtensions.h"
#include "game/utilities/NetworkedSingleton.h"
#include "game/utilities/SessionLink.h"
#include "tests/support/LocalSession.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

using namespace engine;
using Orvane::Extensions::NetworkBehaviourExtensions;
using Orvane::Extensions::NetworkDictionaryExtensions;
using Orvane::Extensions::NetworkObjectExtensions;
using engine::net::NetworkBehaviour;
using engine::net::NetworkDictionary;
using engine::net::NetworkObject;

namespace {

// The session's game manager as the session code will link it.
class FakeGameManager : public Utils::NetworkedSingleton<FakeGameManager> {
    ENGINE_COMPONENT(FakeGameManager)
public:
    // Read through the linked closure at query time, so flipping it changes the guards' next
    // answer without linking again.
    bool IsLeavingGame = false;

protected:
    void onAwake() override {
        // The closure captures this, so the link must not outlive the component; onDestroy removes
        // it.
        Orvane::Utilities::SessionLink::LinkGameManager(this, [this] { return IsLeavingGame; });
    }
    void onDestroy() override { Orvane::Utilities::SessionLink::UnlinkGameManager(this); }
};

struct Crate : NetworkBehaviour {
    ENGINE_COMPONENT(Crate)
};

class Guards : public testkit::GameWorldFixture {
protected:
    // The session's game manager comes up with its networked object.
    FakeGameManager* StartSession() {
        auto* go = GameObject::Create("GameManager");
        go->AddComponent<NetworkObject>();
        auto* manager = go->AddComponent<FakeGameManager>();
        session.Spawn(go);
        return manager;
    }
    // A crate on a child of its networked object; spawned unless asked otherwise.
    Crate* SpawnCrate(bool spawn = true) {
        auto* root = GameObject::Create("crate");
        root->AddComponent<NetworkObject>();
        auto* child = GameObject::Create("lid");
        child->transform()->SetParent(root->transform());
        auto* crate = child->AddComponent<Crate>();
        if (spawn) session.Spawn(root);
        return crate;
    }

    // A member of the derived fixture, so it is destroyed before the base fixture's own members.
    testkit::LocalSession session;
};

} // namespace

TEST_F(Guards, AnswerFromObjectValiditySessionAndLeavingFlag) {
    auto* crate = SpawnCrate();
    auto* object = crate->Object();
    ASSERT_NE(object, nullptr);
    // Main menu: no game manager.
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    EXPECT_FALSE(NetworkObjectExtensions::IsValidAndNotUnloading(object));
    // The crate was spawned before any manager existed; linking one is enough to turn the same two
    // calls true.
    auto* manager = StartSession();
    EXPECT_TRUE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    EXPECT_TRUE(NetworkObjectExtensions::IsValidAndNotUnloading(object));
    manager->IsLeavingGame = true;
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    EXPECT_FALSE(NetworkObjectExtensions::IsValidAndNotUnloading(object));
    // Put back before the despawn, so that the last two answers can be false only because of the
    // object.
    manager->IsLeavingGame = false;
    session.Despawn(object);
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    EXPECT_FALSE(NetworkObjectExtensions::IsValidAndNotUnloading(object));
}

TEST_F(Guards, MissingLinksAnswerFalseWithoutRaising) {
    // With a session running, the false answers below come from the missing object and not from a
    // missing manager.
    StartSession();
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(static_cast<const NetworkBehaviour*>(nullptr)));
    EXPECT_FALSE(NetworkObjectExtensions::IsValidAndNotUnloading(static_cast<const NetworkObject*>(nullptr)));
    // No networked object on it or above it, so the behaviour has nothing to ask about being
    // spawned.
    auto* loose = GameObject::Create("loose")->AddComponent<Crate>();
    EXPECT_EQ(loose->Object(), nullptr);
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(loose));
    // A stored handle to a destroyed behaviour.
    auto* crate = SpawnCrate();
    Ref<NetworkBehaviour> handle = crate;
    EXPECT_TRUE(NetworkBehaviourExtensions::IsValidAndNotUnloading(handle));
    // Destroys the root, which takes the child and its crate along. Destruction is carried out by
    // the next frame, hence the Frame() before the handle is asked again.
    Object::Destroy(crate->gameObject()->transform()->parent()->gameObject());
    Frame();
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(handle));
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(Ref<NetworkBehaviour>()));
}

TEST_F(Guards, TheSessionEndingClearsTheGameManager) {
    auto* manager = StartSession();
    auto* crate = SpawnCrate();
    EXPECT_TRUE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    Object::Destroy(manager->gameObject());
    Frame();
    EXPECT_FALSE(Orvane::Utilities::SessionLink::HasGameManager());
    EXPECT_FALSE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
    // The next session's manager.
    StartSession();
    // The crate stayed spawned throughout, so a new manager alone makes it valid again.
    EXPECT_TRUE(NetworkBehaviourExtensions::IsValidAndNotUnloading(crate));
}

TEST_F(Guards, DoAfterValidRunsAtOnceWhenValidElseInTheFirstFrameItHolds) {
    StartSession();
    auto* ready = SpawnCrate();
    int calls = 0;
    NetworkBehaviourExtensions::DoAfterValid(ready, [&] { ++calls; });
    // No frame has run yet: with a valid behaviour the callback runs inside the call itself.
    EXPECT_EQ(calls, 1);

    auto* later = SpawnCrate(false);
    std::vector<int> ranAt;
    auto task = NetworkBehaviourExtensions::DoAfterValidAsync(later, [&] { ranAt.push_back(Time::frameCount()); });
    Frames(2);
    EXPECT_FALSE(task.IsCompleted());
    session.Spawn(later->transform()->parent()->gameObject()); // between frames 2 and 3
    // Runs frames 3, 4 and 5. The single entry 3 shows both that the wait ends in the first frame
    // after the spawn and that the callback is not repeated in the later ones.
    Frames(3);
    EXPECT_EQ(ranAt, std::vector<int>{3});
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

TEST_F(Guards, DoAfterValidStopsWaitingOnceTheBehaviourIsDestroyed) {
    StartSession();
    auto* crate = SpawnCrate(false);
    bool ran = false;
    auto task = NetworkBehaviourExtensions::DoAfterValidAsync(crate, [&] { ran = true; });
    NetworkBehaviourExtensions::DoAfterValid(crate, [&] { ran = true; });
    Frame();
    // Removes just the child holding the behaviour; the root with its networked object stays.
    // Losing the behaviour is enough to end both waits, and the shared flag shows that neither
    // callback ran.
    Object::Destroy(crate->gameObject());
    Frames(3);
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(ran);
    // A cancelled wait is not a failure.
    EXPECT_EQ(log.Count(LogType::Exception), 0u);
}

// The crate is already spawned, so both callbacks throw during the call. DoAfterValidAsync keeps
// the error in the task it returns; DoAfterValid hands back no task, so its error goes to the
// exception log instead.
TEST_F(Guards, ACallbackErrorFaultsTheTaskOrReachesTheExceptionLog) {
    StartSession();
    auto* crate = SpawnCrate();
    auto task =
        NetworkBehaviourExtensions::DoAfterValidAsync(crate, [] { throw InvalidOperationException("callback broke"); });
    EXPECT_TRUE(task.IsFaulted());
    NetworkBehaviourExtensions::DoAfterValid(crate, [] { throw InvalidOperationException("forgotten failure"); });
    EXPECT_TRUE(log.Contains(LogType::Exception, "forgotten failure"));
}

TEST_F(Guards, DoAfterValidRefusesToWaitOffTheMainThread) {
    StartSession();
    auto* crate = SpawnCrate(false);
    Task<> task;
    // The crate is not spawned, so the call would have to wait. The refusal must arrive as a
    // faulted task: an exception leaving the thread's function would terminate the process.
    // Joining first makes the read of task below well ordered.
    std::thread([&] { task = NetworkBehaviourExtensions::DoAfterValidAsync(crate, [] {}); }).join();
    EXPECT_TRUE(task.IsFaulted());
}

TEST(NetworkDictionaries, GetOrDefaultLeavesTheDictionaryAlone) {
    // Five slots: room for four entries.
    NetworkDictionary<std::uint16_t, std::uint16_t, 5> tasks;
    auto get = [&](std::uint16_t key, std::uint16_t fallback) {
        return NetworkDictionaryExtensions::GetOrDefault(tasks, key, fallback);
    };
    EXPECT_EQ(get(3, 9), 9);
    EXPECT_FALSE(tasks.ContainsKey(3));
    tasks.Add(3, 1);
    EXPECT_EQ(get(3, 9), 1);
}

TEST(NetworkDictionaries, GetOrInsertStoresTheDefaultAndReportsAFullDictionary) {
    // GetOrInsert logs when the dictionary is full, so this case sets up a world and a log capture
    // by hand in place of the fixture.
    engine::World world;
    engine::World::Scope scope(world);
    engine::LogCapture log;
    NetworkDictionary<std::uint16_t, std::uint16_t, 3> tasks;
    auto get = [&](std::uint16_t key, std::uint16_t fallback) {
        return NetworkDictionaryExtensions::GetOrInsert(tasks, key, fallback);
    };
    EXPECT_EQ(get(7, 1), 1);
    tasks.Set(7, 5);
    EXPECT_EQ(get(7, 1), 5);
    // Three slots hold two entries: key 7 took the first place and key 8 takes the last, still
    // without an error.
    EXPECT_EQ(get(8, 2), 2);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    // Full: the default still comes back, but the caller is told nothing was stored.
    EXPECT_EQ(get(9, 3), 3);
    EXPECT_FALSE(tasks.ContainsKey(9));
    EXPECT_EQ(log.Messages(LogType::Error),
              std::vector<std::string>{
                  "GetOrInsert could not store key <b>9</b>: the networked dictionary is full (2 of 2 entries)."});
}
