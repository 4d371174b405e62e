// The pooled effect spawners: pools by template name, returns, parenting and scale, the
// lifetime of flash effects, delayed actions, clearing, and the effect asset's binding.
#include "engine/assets/AssetDatabase.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Transform.h"
#include "engine/render/effects/ParticleSystem.h"
#include "framework/pools/ObjectPool.h"
#include "game/presentation/GameUtilities.h"
#include "game/presentation/VisualFX.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using Orvane::Presentation::SpawnFxTimeOverride;
using Orvane::Presentation::VisualFXAsset;

// Frame length in seconds for the timed tests. Frame counts below translate through it, so 100
// frames are 2 s, and the timing limits are multiples of it.
constexpr float kDt = 0.02f;

class Spawners : public testkit::WorldFixture {
protected:
    // Each spawner sits on an object of its own, so a test can destroy one and keep the other.
    // They are separate pools: what one spawns is not known to the other.
    Spawners() {
        utilities = GameObject::Create("GameUtilities")->AddComponent<Orvane::Presentation::GameUtilities>();
        pool = GameObject::Create("GameObjectPool")->AddComponent<Orvane::Presentation::GameObjectPool>();
    }
    // An effect template as content makes it: outside every scene.
    static GameObject* Template(const std::string& name) { return engine::AssetDatabase::MakeTemplateObject(name, true); }
    // A particle system that lasts `duration` and is not playing.
    static void AddParticles(GameObject* go, float duration) {
        // A system that does not loop has an end to wait for. With playOnAwake off, activating the
        // object does not start it, so whoever spawns the effect has to.
        auto* ps = go->AddComponent<engine::render::ParticleSystem>();
        ps->main.duration = duration;
        ps->main.loop = false;
        ps->main.playOnAwake = false;
    }
    // Seconds until `done` holds, stepping frames; none within `limit` seconds.
    std::optional<float> SecondsUntil(const std::function<bool()>& done, float limit) {
        // The condition is checked before each frame, so one that already holds gives 0 and no
        // frame runs. Each later result is the number of frames stepped times kDt, which makes it
        // exact only to a frame.
        for (float t = 0; t <= limit; t += kDt) {
            if (done()) return t;
            Frame(kDt);
        }
        return std::nullopt;
    }
    Orvane::Presentation::GameUtilities* utilities = nullptr;
    Orvane::Presentation::GameObjectPool* pool = nullptr;
};

TEST_F(Spawners, OneInstanceOfEachPerWorldAndTheFirstStays) {
    EXPECT_EQ(Orvane::Presentation::GameUtilities::Inst(), utilities);
    EXPECT_EQ(Orvane::Presentation::GameObjectPool::Inst(), pool);
    // One object carries a duplicate of both spawners. Neither may replace the instance registered
    // first, since code that reaches a spawner through Inst would then lose the pools already
    // filled.
    auto* second = GameObject::Create("Second");
    second->AddComponent<Orvane::Presentation::GameUtilities>();
    second->AddComponent<Orvane::Presentation::GameObjectPool>();
    Frame();
    EXPECT_EQ(Orvane::Presentation::GameUtilities::Inst(), utilities);
    EXPECT_EQ(Orvane::Presentation::GameObjectPool::Inst(), pool);
    // The expected text repeats the logged wording exactly, odd grammar included, so the two have
    // to change together.
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "Cannot have two GameUtilities, destroying the this one and leaving original inst"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "Cannot have two GameObjectPools, destroying the this one and leaving original inst"));
}

TEST_F(Spawners, TemplatesOfOneNameShareAPoolAndAnInstanceGoesBackOnce) {
    // Two separate templates with one name. Only the first has the child, so finding that child on
    // an instance spawned from the second shows that the pool is keyed by name and copies the
    // template that created it.
    auto* first = Template("Spark");
    GameObject::Create("FirstOnly")->transform()->SetParent(first->transform());
    auto* second = Template("Spark");
    auto* a = utilities->Spawn(first, {1, 2, 3}, Quaternion::identity);
    auto* b = utilities->Spawn(second, Vector3::zero, Quaternion::identity);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(utilities->objectPools.Count(), 1);
    EXPECT_NE(b->transform()->Find("FirstOnly"), nullptr) << "the pool makes what its first template is";
    EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(utilities->Spawn(nullptr, Vector3::zero, Quaternion::identity), nullptr);

    AdvanceObjectpool::ObjectPool* p = utilities->objectPools["Spark"];
    // The second return must do nothing. If the instance went into the pool twice, CountInactive
    // would be 2 and two later spawns could be handed the same object.
    utilities->Despawn(a);
    utilities->Despawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(p->CountInactive(), 1);
    auto* stranger = GameObject::Create("Stranger");
    utilities->Despawn(stranger);
    EXPECT_TRUE(stranger->activeSelf()) << "not from the spawner: left alone";
    // The other instance is still out, so the returned one is the only object the pool has to
    // give.
    EXPECT_EQ(utilities->Spawn(first, Vector3::zero, Quaternion::identity), a) << "the returned one is reused";
}

TEST_F(Spawners, UnderAParentGameUtilitiesGivesUnitScaleAndTheOtherKeepsTheWorldScale) {
    auto* effect = Template("Puff");
    effect->transform()->SetLocalScale({3, 3, 3});
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetPosition({5, 0, 0});
    // Both spawners are driven through their common base, and only the local scale may differ. The
    // template's scale is 3 and the parent's is 2: one spawner resets the local scale to 1, the
    // other keeps a world scale of 3 and so needs 3 / 2 = 1.5.
    struct Case {
        Orvane::Presentation::EffectSpawner* spawner;
        Vector3 localScale;
    } cases[] = {{utilities, {1, 1, 1}}, {pool, {1.5f, 1.5f, 1.5f}}};
    for (const auto& c : cases) {
        auto* go = c.spawner->Spawn(effect, parent->transform());
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->transform()->parent(), parent->transform());
        EXPECT_EQ(go->transform()->localPosition(), Vector3::zero);
        EXPECT_EQ(go->transform()->position(), Vector3(5, 0, 0));
        EXPECT_EQ(go->transform()->localScale(), c.localScale);
    }
}

TEST_F(Spawners, AFlashEffectGoesBackAfterItsLongestTimingSource) {
    // A negative particle time means the template gets no particle system, and an empty override
    // means it gets no override. When both are present the longer one decides, so 2 s of particles
    // with a 5 s override come back after 5 s.
    struct Case {
        const char* what;
        float particles;
        std::optional<float> override;
        float expected;
    } cases[] = {{"a 2 s particle system", 2.0f, std::nullopt, 2.0f},
                 {"an override longer than the particles", 2.0f, 5.0f, 5.0f},
                 {"an override alone", -1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's text also serves as the template's name. Pools go by name, so a name used
        // twice would bring back the effect of an earlier row with the wrong timing.
        auto* effect = Template(c.what);
        if (c.particles >= 0) AddParticles(effect, c.particles);
        if (c.override) {
            // Inactive timing sources count too.
            auto* child = GameObject::Create("Timing", false);
            child->transform()->SetParent(effect->transform());
            child->AddComponent<SpawnFxTimeOverride>()->DelaySeconds = *c.override;
        }
        int completed = 0;
        auto* go = utilities->SpawnFlashFx(effect, Vector3::zero, Quaternion::identity, [&] { ++completed; });
        ASSERT_NE(go, nullptr);
        auto back = SecondsUntil([&] { return !go->activeSelf(); }, c.expected + 1);
        ASSERT_TRUE(back);
        // The return may be seen one frame early or three frames late, which leaves room for waits
        // that end on frame boundaries. By then the callback must have run exactly once.
        EXPECT_GE(*back, c.expected - kDt);
        EXPECT_LE(*back, c.expected + 3 * kDt);
        EXPECT_EQ(completed, 1);
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(Spawners, AnEffectWithoutTimingStaysAndSaysSo) {
    auto* effect = Template("Forever");
    int completed = 0;
    auto* go = utilities->SpawnFlashFx(effect, Vector3::zero, Quaternion::identity, [&] { ++completed; });
    ASSERT_NE(go, nullptr);
    // These 100 frames are 2 s. With nothing to time it by, the effect is still spawned and
    // returned to the caller, but it stays active and its callback does not run.
    Frames(100, kDt);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "Effect spawned without any time. Use either a ParticleSystem or SpawnFxTimeOveride, "
                             "prefab name: Forever"));
}

TEST_F(Spawners, AnEffectPlacedInTheSceneIsUsedItselfAndNotPooled) {
    // The object is inactive while its particle system is set up, so the settings are in place
    // before it first becomes active.
    auto* placed = GameObject::Create("Placed", false);
    AddParticles(placed, 0.5f);
    placed->SetActive(true);
    bool completed = false;
    EXPECT_EQ(utilities->SpawnFlashFx(placed, Vector3::zero, Quaternion::identity, [&] { completed = true; }), placed);
    ASSERT_TRUE(SecondsUntil([&] { return completed; }, 2));
    EXPECT_TRUE(placed->activeSelf()) << "no pool to go back to";
    EXPECT_EQ(utilities->objectPools.Count(), 0);
    // The placed object stays active, but its particle system must have come to rest.
    EXPECT_FALSE(placed->GetComponent<engine::render::ParticleSystem>()->isPlaying());
}

TEST_F(Spawners, DelayedActionsRunOnceTheirTimeIsUpUnlessTheCallerIsGone) {
    std::vector<std::string> ran;
    auto* caller = GameObject::Create("Caller");
    auto* doomed = GameObject::Create("Doomed");
    // Two actions share one delay and differ only in their caller, so the caller's fate alone
    // decides which runs. The third throws at 0.25 s, before the others are due, and its exception
    // must be logged without stopping the one at 0.5 s.
    utilities->DelayedAction([&] { ran.push_back("half"); }, caller, 0.5f);
    utilities->DelayedAction([&] { ran.push_back("doomed"); }, doomed, 0.5f);
    utilities->DelayedAction([] { throw engine::InvalidOperationException("bad"); }, caller, 0.25f);
    // Five frames are 0.1 s, so the caller is destroyed while all three delays are still running.
    Frames(5, kDt);
    engine::Object::Destroy(doomed);
    ASSERT_TRUE(SecondsUntil([&] { return !ran.empty(); }, 2));
    // Another 0.6 s gives the destroyed caller's action time to run by mistake and the finished
    // one time to run again. The list must still hold a single entry.
    Frames(30, kDt);
    EXPECT_EQ(ran, std::vector<std::string>{"half"});
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Exception calling delayed function on object Caller after time 0.25"));

    // A wait belongs to the spawner: it ends, unresumed, with it.
    bool late = false;
    utilities->DelayedAction([&] { late = true; }, caller, 0.1f);
    engine::Object::Destroy(utilities->gameObject());
    // These 0.4 s are four times the delay, so an action that outlived its spawner would have
    // shown itself.
    Frames(20, kDt);
    EXPECT_FALSE(late);
    EXPECT_EQ(Orvane::Presentation::GameUtilities::Inst(), nullptr);
}

TEST_F(Spawners, ReturnsWaitForWhatTheyWatchAndNeverCallBackForNothing) {
    bool called = false;
    // With no particle system there is nothing to wait for, and the callback is dropped, not
    // called at once. A caller that passes null must not count on hearing back.
    utilities->DespawnAfterParticleSystem(nullptr, [&] { called = true; });
    Frames(3, kDt);
    EXPECT_FALSE(called);

    auto* effect = Template("Watched");
    auto* go = utilities->Spawn(effect, Vector3::zero, Quaternion::identity);
    // The watched system belongs to an unrelated object and lasts 10 s. After 0.2 s the effect
    // must still be out, and the 1 s limit further down is far too short for the system to end by
    // itself, so only its destruction can release the effect.
    auto* watched = GameObject::Create("Burning", false);
    AddParticles(watched, 10);
    watched->SetActive(true);
    auto* ps = watched->GetComponent<engine::render::ParticleSystem>();
    ps->Play();
    utilities->Despawn(go, {ps}, {}, [&] { called = true; });
    Frames(10, kDt);
    EXPECT_TRUE(go->activeSelf()) << "the system still plays";
    engine::Object::Destroy(watched);
    ASSERT_TRUE(SecondsUntil([&] { return called; }, 1)) << "a destroyed system counts as finished";
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(Spawners, ClearingForgetsThePoolsAndWhatCameFromThem) {
    auto* effect = Template("Spark");
    auto* before = utilities->Spawn(effect, Vector3::zero, Quaternion::identity);
    // Both the pools and the record of which instance came from which pool are emptied. The
    // instance already out is not destroyed; it merely becomes a stranger, so returning it changes
    // nothing and it stays active.
    Orvane::Presentation::GameUtilities::ClearObjectPools();
    EXPECT_EQ(utilities->objectPools.Count(), 0);
    EXPECT_TRUE(utilities->objectToPoolMap.empty());
    utilities->Despawn(before);
    EXPECT_TRUE(before->activeSelf()) << "no longer known";
    auto* after = utilities->Spawn(effect, Vector3::zero, Quaternion::identity);
    EXPECT_NE(after, before);
    EXPECT_EQ(utilities->objectPools.Count(), 1);

    // DespawnAll differs from clearing: it puts the instances that are out back to inactive.
    auto* other = pool->Spawn(effect, Vector3::zero, Quaternion::identity);
    pool->DespawnAll();
    EXPECT_FALSE(other->activeSelf());
}

TEST_F(Spawners, TheEffectAssetBindsScalesAndChecksItsBindType) {
    auto* effect = Template("Flash");
    effect->AddComponent<SpawnFxTimeOverride>()->DelaySeconds = 0.2f;
    auto* source = GameObject::Create("Source");
    // The source is turned by 90 degrees so that its rotation differs from that of a plain spawn.
    // Without the turn the rotation check could not tell the bind types apart.
    source->transform()->SetPositionAndRotation({0, 1, 0}, Quaternion::Euler(0, 90, 0));
    auto* fx = engine::Asset::CreateInstance<VisualFXAsset>();
    fx->FxPrefab = engine::Ref<GameObject>(effect);
    struct Case {
        VisualFXAsset::VisualBindType bind;
        Vector3 scale;
        bool parented, rotated;
        Vector3 localScale;
    } cases[] = {{VisualFXAsset::VisualBindType::World, {2, 2, 2}, false, false, {2, 2, 2}},
                 {VisualFXAsset::VisualBindType::WorldParentRotation, {1, 1, 1}, false, true, {1, 1, 1}},
                 {VisualFXAsset::VisualBindType::Parented, {0, 0, 0}, true, false, {1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bind));
        fx->BindType = c.bind;
        fx->ScaleMultiplier = c.scale;
        int completed = 0;
        fx->Play(source->transform(), [&] { ++completed; });
        GameObject* made = nullptr;
        // Play is not asked for the instance, so it is looked up in the pool's own record. The row
        // before ended with its instance inactive, which leaves the new one as the only active
        // entry.
        for (const auto& [id, entry] : pool->objectToPoolMap)
            if (entry.instance && entry.instance->activeSelf()) made = entry.instance.Get();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->transform()->parent() == source->transform(), c.parented);
        EXPECT_EQ(made->transform()->position(), Vector3(0, 1, 0));
        // A parented effect matches the source's rotation through its parent, so it is expected to
        // agree just like the row that copies the rotation. The plain world row must not agree.
        EXPECT_EQ(made->transform()->rotation() == source->transform()->rotation(), c.rotated || c.parented);
        EXPECT_EQ(made->transform()->localScale(), c.localScale);
        ASSERT_TRUE(SecondsUntil([&] { return completed == 1; }, 1));
        EXPECT_FALSE(made->activeSelf());
    }

    // The callback waits on the owner, which may go first.
    fx->BindType = VisualFXAsset::VisualBindType::World;
    auto* owner = GameObject::Create("Owner");
    bool called = false;
    fx->PlayAtPoint(owner, {4, 0, 0}, [&] { called = true; });
    engine::Object::Destroy(owner);
    // The wait of 0.6 s is three times the effect's 0.2 s, long enough for a callback that ignored
    // its destroyed owner to show up.
    Frames(30, kDt);
    EXPECT_FALSE(called);

    // The cast makes a value that none of the rows above use, and both ways of playing have to
    // refuse it with an exception.
    fx->BindType = static_cast<VisualFXAsset::VisualBindType>(3);
    EXPECT_THROW(fx->Play(source->transform()), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(fx->PlayAtPoint(source, Vector3::zero), engine::ArgumentOutOfRangeException);
    // BindType still holds the refused value here, so a quiet return shows that Play gives up on
    // the absent pool before it looks at the bind type. The frame lets the destruction take effect
    // first.
    engine::Object::Destroy(pool->gameObject());
    Frame();
    EXPECT_NO_THROW(fx->Play(source->transform())) << "nothing to spawn with";
}

} // namespace
