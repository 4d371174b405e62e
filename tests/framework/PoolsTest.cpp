/*
 * Exercises two kinds of object pool inside a test world: one that queues despawned instances and
 * hands out the oldest first, and one that hands back the most recently released and keeps only a
 * limited number. Clones of the template carry a Probe that writes a line to a shared trace
 * whenever a hook fires, and tests compare the whole trace to check the order of calls. Destroyed
 * objects go away only when the world steps, so tests call Frame() before checking the effect of a
 * Destroy. The last test checks that content can find the framework types by name.
 */
#include "framework/pools/Pools.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Instantiate.h"
#include "framework/async/MainThreadDispatcher.h"
#include "framework/services/RuntimeAppServicesInitializer.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace AdvanceObjectpool;
using namespace AdvanceObjectpool::Events;
using engine::GameObject;

namespace {

// One list serves all probes and outlives each test, so it has to be cleared before a test relies
// on its contents.
std::vector<std::string>& Trace() {
    static std::vector<std::string> lines;
    return lines;
}

// Hears every hook a pooled instance can have.
class Probe : public engine::Behaviour,
              public IPoolObjectSpawnedEvent,
              public IPoolObjectDespawnedEvent,
              public ISelfSpawner,
              public ISelfDespawner {
    ENGINE_COMPONENT(Probe)

public:
    // Writes both the listener and the instance the event is about, because a pooled instance also
    // hears the spawns of others.
    void OnSpawned(GameObject* target, ObjectPool*) override { Trace().push_back(Who() + " heard spawn of " + Id(target)); }
    void OnDespawned(GameObject* target, ObjectPool*) override { Trace().push_back(Who() + " heard despawn of " + Id(target)); }
    void OnSelfSpawn() override { Trace().push_back(Who() + " self spawn"); }
    void OnSelfDespawn() override { Trace().push_back(Who() + " self despawn"); }

    static std::string Id(const GameObject* go) { return std::to_string(go->GetInstanceID()); }
    std::string Who() const { return Id(gameObject()); }
};

class PoolTest : public testkit::WorldFixture {
protected:
    PoolTest() {
        Trace().clear();
        // Created inactive, so an active instance in a test shows that Spawn switched it on.
        templateObject = GameObject::Create("Spark", false);
        templateObject->AddComponent<Probe>();
        // A scale other than the usual 1 lets tests see whether the template's own pose was
        // applied.
        templateObject->transform()->SetLocalScale({2, 2, 2});
    }
    GameObject* templateObject;
};

TEST_F(PoolTest, PreallocatedInstancesAreSpawnedOldestFirst) {
    ObjectPool pool(templateObject, 3);
    EXPECT_EQ(pool.CountInactive(), 3);
    EXPECT_EQ(pool.Count(), 0);
    // Must be read before spawning, since Spawn takes this entry off the front of the queue.
    auto* oldest = pool.DespawnedElements().front().Get();
    auto* spawned = pool.Spawn({1, 2, 3}, engine::Quaternion::identity);
    EXPECT_EQ(spawned, oldest);
    EXPECT_TRUE(spawned->activeSelf());
    EXPECT_EQ(spawned->transform()->position(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(pool.CountInactive(), 2);
    EXPECT_EQ(pool.Count(), 1);
    // One active and two waiting: spawning moves an instance between the two groups and leaves the
    // total alone.
    EXPECT_EQ(pool.CountAll(), 3);
    EXPECT_THROW(ObjectPool(nullptr), engine::NullReferenceException);
}

TEST_F(PoolTest, SpawnEventsReachEveryHookButNeverADestroyedOne) {
    ObjectPool pool(templateObject);
    auto* a = pool.Spawn();
    auto* b = pool.Spawn();
    const auto A = Probe::Id(a), B = Probe::Id(b);
    // An instance's own hook runs first, then the event goes to listeners in the order they
    // joined. A new instance joins before the event is raised, so it hears its own spawn, and the
    // earlier A hears B's too.
    EXPECT_EQ(Trace(), (std::vector<std::string>{A + " self spawn", A + " heard spawn of " + A, B + " self spawn",
                                                 A + " heard spawn of " + B, B + " heard spawn of " + B}));
    int outside = 0;
    // Counts only when the sender is this very pool, so the value 1 checks both the number of
    // calls and the argument.
    pool.OnObjectSpawn += engine::Unowned([&](GameObject*, ObjectPool* sender) { outside += sender == &pool; });

    engine::Object::Destroy(a); // by other code, while its hook is subscribed
    Frame();
    Trace().clear();
    auto* c = pool.Spawn();
    const auto C = Probe::Id(c);
    // The destroyed instance no longer appears, while B and the new C still hear the event in the
    // same order as before.
    EXPECT_EQ(Trace(), (std::vector<std::string>{C + " self spawn", B + " heard spawn of " + C,
                                                 C + " heard spawn of " + C}));
    EXPECT_EQ(outside, 1);
    // The three are a, b and c. Despawning c also clears out the dead a, which leaves only b and
    // explains the drop from 3 to 1.
    EXPECT_EQ(pool.Count(), 3) << "the destroyed one stays counted until a despawn clears it";
    EXPECT_TRUE(pool.Despawn(c));
    EXPECT_EQ(pool.Count(), 1);
}

TEST_F(PoolTest, AQueuedInstanceDestroyedElsewhereIsReplaced) {
    ObjectPool pool(templateObject, 1);
    auto* queued = pool.DespawnedElements().front().Get();
    engine::Object::Destroy(queued);
    Frame();
    auto* spawned = pool.Spawn();
    EXPECT_NE(spawned, nullptr);
    // The dead entry left the queue without being handed out, and the new instance is the only one
    // counted.
    EXPECT_EQ(pool.CountAll(), 1);
}

TEST_F(PoolTest, DespawnQueuesOnceAndDestroyingDespawnsNeverQueue) {
    ObjectPool pool(templateObject);
    int despawns = 0;
    pool.OnObjectDeSpawn += engine::Unowned([&](GameObject* target, ObjectPool*) {
        ++despawns;
        Trace().push_back("despawn event " + Probe::Id(target));
    });
    auto* kept = pool.Spawn();
    EXPECT_TRUE(pool.Despawn(kept));
    // The instance is already back in the queue, so it is no longer one the pool can despawn.
    // Accepting it would queue it twice and let two callers receive the same object.
    EXPECT_FALSE(pool.Despawn(kept));
    EXPECT_EQ(despawns, 1) << "the second despawn raises nothing";
    EXPECT_FALSE(kept->activeSelf());
    EXPECT_TRUE(pool.ContainsInactive(kept));

    auto* doomed = pool.Spawn();
    // The queue holds just this one instance, so it is handed out again rather than a new clone.
    EXPECT_EQ(doomed, kept);
    auto* probe = doomed->GetComponent<Probe>();
    // The probe is named as the listener's owner, which lets the pool remove this entry when it
    // destroys the instance. The lambda above has no owner and stays, hence the count of 1 below.
    pool.OnObjectDeSpawn += {probe, static_cast<IPoolObjectDespawnedEvent*>(probe), &IPoolObjectDespawnedEvent::OnDespawned};
    Trace().clear();
    // The reference can be asked whether its object still exists after the frame, when the raw
    // pointer must not be used any more.
    engine::Ref<GameObject> watch(doomed);
    // The second argument destroys the instance instead of queueing it; the third would move it
    // back under the pool's parent.
    EXPECT_TRUE(pool.Despawn(doomed, true, false));
    const auto D = Probe::Id(doomed);
    // On despawn the event goes out first and the instance's own hook runs last, the reverse of a
    // spawn.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"despawn event " + D, D + " heard despawn of " + D, D + " self despawn"}));
    EXPECT_EQ(pool.OnObjectDeSpawn.Count(), 1u) << "the destroyed instance's listener is unsubscribed";
    EXPECT_EQ(pool.CountAll(), 0) << "never queued";
    Frame();
    EXPECT_FALSE(watch.IsAlive());
}

TEST_F(PoolTest, ParentsPosesAndDespawnAll) {
    auto* home = GameObject::Create("Home");
    // Away from the origin, so the position check below can tell the parent's position from a
    // default one.
    home->transform()->SetPosition({10, 0, 0});
    auto* elsewhere = GameObject::Create("Elsewhere");
    ObjectPool pool(templateObject, home->transform(), 1);
    auto* first = pool.Spawn();
    EXPECT_EQ(first->transform()->parent(), home->transform());
    EXPECT_EQ(first->transform()->position(), engine::Vector3(10, 0, 0)) << "at the parent without a position";
    EXPECT_EQ(first->transform()->localScale(), engine::Vector3(2, 2, 2)) << "with the template's local pose";

    first->transform()->SetParent(elsewhere->transform());
    pool.Despawn(first);
    EXPECT_EQ(first->transform()->parent(), elsewhere->transform()) << "the one-argument form leaves the parent";
    // The pool's only instance is waiting, so this call hands out `first` again.
    pool.Spawn();
    first->transform()->SetParent(elsewhere->transform());
    first->transform()->SetLocalScale({5, 5, 5});
    pool.ResetObjectScale(first);
    EXPECT_EQ(first->transform()->localScale(), engine::Vector3(2, 2, 2));
    // With true as the third argument the instance returns to the pool's parent, although it was
    // moved elsewhere while in use.
    pool.Despawn(first, false, true);
    EXPECT_EQ(first->transform()->parent(), home->transform());

    std::vector<GameObject*> order;
    // Subscribed only now, so the earlier despawns do not end up in `order`.
    pool.OnObjectDeSpawn += engine::Unowned([&](GameObject* t, ObjectPool*) { order.push_back(t); });
    auto* a = pool.Spawn();
    auto* b = pool.Spawn();
    // Instances are despawned in the order they were spawned: a, the reused one, and then b, a new
    // clone.
    EXPECT_TRUE(pool.DespawnAllActiveObjects());
    EXPECT_EQ(order, (std::vector<GameObject*>{a, b}));
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(PoolTest, NamedPoolsTakeTheFirstOfAName) {
    DictionaryObjectPool pools;
    auto first = pools.AddObjectPool("Spark", templateObject);
    auto second = pools.AddObjectPool("Spark", templateObject, 1);
    EXPECT_EQ(pools["Spark"], first.get());
    EXPECT_EQ(pools["none"], nullptr);
    // Two pools have the positions 0 and 1. A position out of range raises, whereas an unknown
    // name gives null.
    EXPECT_THROW(pools[2], engine::ArgumentOutOfRangeException);
    auto* spawned = pools["Spark"]->Spawn();
    EXPECT_TRUE(pools.RemoveObjectPool("Spark"));
    // Only the first match was removed, so the second pool of that name now answers the lookup.
    EXPECT_EQ(pools["Spark"], second.get());
    EXPECT_THROW(pools.RemoveObjectPool(-1), engine::ArgumentOutOfRangeException);
    // Removing by position treats the two ends differently: a negative one raises, one past the
    // end just returns false.
    EXPECT_FALSE(pools.RemoveObjectPool(5));
    pools.RemoveAllObjectPools();
    EXPECT_EQ(pools.Count(), 0);
    EXPECT_TRUE(spawned->activeSelf()) << "instances stay where they are";
}

TEST_F(PoolTest, DataAssetPoolsBuildOnceUnderSubParents) {
    auto* target = engine::Asset::CreateInstance<ObjectPoolTarget>();
    target->template_ = templateObject;
    target->preallocateAmount = 2;
    auto* asset = engine::Asset::CreateInstance<DataAssetObjectPool>();
    asset->SetName("Effects");
    asset->_serilizableObject.push_back({"Sparks", target});
    asset->_serilizableObject.push_back({"", target});
    auto* root = GameObject::Create("Pools");
    asset->Init(root->transform());
    // A second build would leave four pools and four sub-parents instead of two of each.
    asset->Init(root->transform());
    ASSERT_EQ(asset->ObjectPool()->Count(), 2) << "built once";
    EXPECT_EQ(root->transform()->childCount(), 2);
    EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "Sparks");
    EXPECT_EQ(root->transform()->GetChild(1)->gameObject()->name(), "Spark") << "named after the template";
    EXPECT_EQ((*asset)["Sparks"]->CountInactive(), 2);

    auto* broken = engine::Asset::CreateInstance<DataAssetObjectPool>();
    broken->SetName("Broken");
    broken->_serilizableObject.push_back({"ok", target});
    // This target has no template. The entry before it keeps its pool, and the one after it is
    // never reached.
    broken->_serilizableObject.push_back({"missing", engine::Asset::CreateInstance<ObjectPoolTarget>()});
    broken->_serilizableObject.push_back({"after", target});
    broken->Init(false);
    EXPECT_EQ(broken->ObjectPool()->Count(), 1) << "stops at the entry without a template";
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Object pool Broken was not initialized correctly!"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    // Looking up a pool before Init raises, because the set of pools does not exist yet.
    EXPECT_THROW((*engine::Asset::CreateInstance<DataAssetObjectPool>())["x"], engine::NullReferenceException);
}

class ZrtPoolTest : public testkit::WorldFixture {
protected:
    Vellora::ZRT::ObjectPool& MakePool(GameObject* templateObject, int maxSize) {
        // The host stays inactive until the template and the limit are set. Added to an active
        // object, the component would start up while those fields were still unset.
        auto* host = GameObject::Create("Pool", false);
        auto* pool = host->AddComponent<Vellora::ZRT::ObjectPool>();
        pool->_ObjectTemplate = templateObject;
        pool->_MaxSize = maxSize;
        host->SetActive(true);
        return *pool;
    }
};

TEST_F(ZrtPoolTest, ReusesTheLastReleasedAndDestroysBeyondTheLimit) {
    auto* star = GameObject::Create("Star", false);
    star->AddComponent<Vellora::ZRT::PoolableObject>();
    auto& pool = MakePool(star, 2);
    std::vector<Vellora::ZRT::IPoolableObject*> taken;
    // Three instances are taken from a pool with a limit of 2, so the limit does not restrict how
    // many can be in use.
    for (int i = 0; i < 3; ++i) taken.push_back(pool.GetObject());
    EXPECT_TRUE(taken[0]->gameObject()->activeSelf());
    // A clone is renamed after its poolable component's type, not after the template "Star".
    EXPECT_EQ(taken[0]->gameObject()->name(), "Vellora::ZRT::PoolableObject");
    EXPECT_EQ(taken[0]->ObjectPool(), pool._ObjectPool);

    // The first two fill the free places; the third finds none left and is destroyed, which logs
    // the single warning.
    for (auto* o : taken) pool.ReleaseObject(o);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "OnDestroyPooledObject"));
    EXPECT_FALSE(taken[0]->gameObject()->activeSelf());
    EXPECT_EQ(pool._ObjectPool->CountInactive(), 2);
    EXPECT_THROW(pool.ReleaseObject(taken[1]), engine::InvalidOperationException) << "released twice";
    EXPECT_EQ(pool.GetObject(), taken[1]) << "the most recently released first";

    // taken[1] is in use again, so this was the only free instance. The pool has to pass over it
    // and create a new one.
    engine::Object::DestroyImmediate(taken[0]->gameObject()); // gone while free
    auto* next = pool.GetObject();
    EXPECT_NE(next, nullptr);
    EXPECT_NE(next, taken[1]);
}

TEST_F(ZrtPoolTest, ATemplateWithoutAPoolableComponentGivesNothing) {
    auto* plain = GameObject::Create("Plain", false);
    auto& pool = MakePool(plain, 100);
    EXPECT_EQ(pool.GetObject(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Plain must have the IPoolableObject interface inplemented."));
    // The failed creation is not counted, so the pool's numbers stay right after a null result.
    EXPECT_EQ(pool._ObjectPool->CountAll(), 0);
}

TEST(FrameworkTypes, ContentCanNameTheFrameworkComponentsAndAssets) {
    RegisterPoolTypes();
    KestrumGames::Services::RegisterServicesTypes();
    KestrumGames::Async::RegisterAsyncTypes();
    // The names are looked up with their full namespaces, except MainThreadDispatcher, which is
    // registered without one.
    for (const char* name : {"MainThreadDispatcher", "KestrumGames::Services::RuntimeAppServicesInitializer",
                             "Vellora::ZRT::ObjectPool", "Vellora::ZRT::PoolableObject"})
        EXPECT_TRUE(engine::TypeRegistry::IsComponent(name)) << name;
    for (const char* name : {"AdvanceObjectpool::DataAssetObjectPool", "AdvanceObjectpool::ObjectPoolTarget"})
        EXPECT_TRUE(engine::TypeRegistry::IsAsset(name)) << name;
}

} // namespace
