/*
 * Exercises a registry that hands out shared services by the type they were registered under,
 * either at once or through a task that waits for a later registration. Waiters for one type share
 * a single task: registering completes it, a null marker makes it fail, and it is cancelled when
 * the registry is destroyed. Registering returns a handle that withdraws the entry and disposes
 * the service. The last test covers the static AppServices access point, which a component fills
 * while it is enabled.
 */
#include "framework/services/Services.h"

#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace KestrumGames;
using namespace KestrumGames::Services;
using KestrumGames::Services::Exceptions::ServiceFailedInitializationException;

namespace {

struct IAuth {
    virtual ~IAuth() = default;
};
struct Auth : IAuth, IDisposable {
    // A counter rather than a flag, so a second disposal would show.
    int disposed = 0;
    void Dispose() override { ++disposed; }
};
struct CloudSave {};

class ServiceRegistryTest : public testkit::WorldFixture {
protected:
    DynamicServiceRegistry registry;
};

TEST_F(ServiceRegistryTest, EntriesAreKeyedByTheTypeTheCallerNames) {
    auto auth = std::make_shared<Auth>();
    registry.Register<IAuth>(auth);
    std::shared_ptr<Auth> asClass;
    // The object is an Auth, but it was registered as IAuth, and the lookup uses only the
    // registered type.
    EXPECT_FALSE(registry.TryGet<Auth>(asClass));
    EXPECT_EQ(asClass, nullptr);
    EXPECT_EQ(registry.Get<IAuth>().get(), static_cast<IAuth*>(auth.get()));
    EXPECT_EQ(registry.Get<CloudSave>(), nullptr);
}

TEST_F(ServiceRegistryTest, OneWaitersCancellationCancelsTheSharedTaskUntilTheTypeRegisters) {
    engine::CancellationTokenSource a, b;
    auto first = registry.GetAsync<CloudSave>(a.Token());
    auto second = registry.GetAsync<CloudSave>(b.Token());
    EXPECT_TRUE(first == second) << "waiters of one type share one task";

    // The shared task belongs to the first caller's token, so cancelling b has no effect while
    // cancelling a ends the wait for both callers.
    b.Cancel();
    EXPECT_FALSE(first.IsCompleted()) << "a later caller's token is ignored";
    a.Cancel();
    EXPECT_TRUE(first.IsCanceled());
    auto third = registry.GetAsync<CloudSave>();
    EXPECT_TRUE(third == first) << "the stale cancelled task is handed out again";

    auto save = std::make_shared<CloudSave>();
    // Registration drops the stale task as well, so the next caller gets a completed one while
    // holders of the old task still see it cancelled.
    registry.Register<CloudSave>(save);
    auto fourth = registry.GetAsync<CloudSave>();
    ASSERT_TRUE(fourth.IsCompletedSuccessfully());
    EXPECT_EQ(fourth.Result(), save);
    EXPECT_TRUE(first.IsCanceled()) << "completing a cancelled source changes nothing";
}

TEST_F(ServiceRegistryTest, AnAlreadyCancelledTokenGivesACancelledTaskThatStaysUntilRegistration) {
    engine::CancellationToken cancelled(true);
    auto first = registry.GetAsync<CloudSave>(cancelled);
    EXPECT_TRUE(first.IsCanceled());
    engine::CancellationTokenSource fresh;
    // A fresh token does not bring the wait back to life; only registering the type does.
    EXPECT_TRUE(registry.GetAsync<CloudSave>(fresh.Token()) == first);
    registry.Register<CloudSave>(std::make_shared<CloudSave>());
    EXPECT_TRUE(registry.GetAsync<CloudSave>().IsCompletedSuccessfully());
}

TEST_F(ServiceRegistryTest, TheNullMarkerFailsWaitersAndRaisesUntilItsHandleIsDisposed) {
    auto waiting = registry.GetAsync<CloudSave>();
    auto handle = registry.RegisterNullService<CloudSave>();
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Register NULL service: " +
                                                      std::string(engine::TypeName<CloudSave>())));
    ASSERT_TRUE(waiting.IsFaulted());
    try {
        std::rethrow_exception(waiting.Exception());
    } catch (const ServiceFailedInitializationException& e) {
        EXPECT_EQ(std::string(e.what()), std::string(engine::TypeName<CloudSave>()) + " failed to initialize");
    }
    // With the marker in place no task is returned at all, so a caller has to expect the exception
    // from the call itself and not only from awaiting.
    EXPECT_THROW(registry.GetAsync<CloudSave>(), ServiceFailedInitializationException) << "raised at the call";
    EXPECT_THROW(registry.Get<CloudSave>(), ServiceFailedInitializationException);

    // Disposing removes the marker, and the type counts as merely not registered again: lookups
    // find nothing and waits stay pending.
    handle->Dispose();
    std::shared_ptr<CloudSave> none;
    EXPECT_FALSE(registry.TryGet<CloudSave>(none));
    EXPECT_FALSE(registry.GetAsync<CloudSave>().IsCompleted()) << "pends again";
}

TEST_F(ServiceRegistryTest, AHandleWithdrawsOnlyItsOwnEntryButAlwaysDisposesItsService) {
    auto a = std::make_shared<Auth>(), b = std::make_shared<Auth>();
    auto handleA = registry.Register<IAuth>(a);
    auto handleB = registry.Register<IAuth>(b);
    // The entry now belongs to b, so this handle must leave it alone; removing by type only would
    // withdraw the wrong service.
    handleA->Dispose();
    EXPECT_EQ(a->disposed, 1);
    EXPECT_EQ(registry.Get<IAuth>().get(), static_cast<IAuth*>(b.get())) << "the replacement stays";
    handleB->Dispose();
    handleB->Dispose();
    EXPECT_EQ(b->disposed, 1) << "a second dispose does nothing";
    EXPECT_EQ(registry.Get<IAuth>(), nullptr);
}

TEST_F(ServiceRegistryTest, CombinedWaitPendsForAMissingTypeAndFailsWithItsNullMarker) {
    registry.Register<IAuth>(std::make_shared<Auth>());
    auto both = ServiceRegistryExtensions::GetAsync<IAuth, CloudSave>(registry);
    Frame();
    EXPECT_FALSE(both.IsCompleted());
    registry.RegisterNullService<CloudSave>();
    // Gives the combined task a frame to resume after the marker has failed one of its waits.
    Frame();
    ASSERT_TRUE(both.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(both.Exception()), ServiceFailedInitializationException);

    // Already null-marked: the raise at the call ends the returned task, not the caller.
    auto again = ServiceRegistryExtensions::GetAsync<CloudSave, IAuth>(registry);
    EXPECT_TRUE(again.IsFaulted());
}

TEST_F(ServiceRegistryTest, CombinedWaitYieldsTheServicesInTypeOrder) {
    auto save = std::make_shared<CloudSave>();
    auto auth = std::make_shared<Auth>();
    auto both = ServiceRegistryExtensions::GetAsync<CloudSave, IAuth, Auth>(registry);
    // Registered in a different order from the type list, to show that the result follows the
    // list. The same object under two types makes two separate entries.
    registry.Register<Auth>(auth);
    registry.Register<CloudSave>(save);
    registry.Register<IAuth>(auth);
    Frame();
    ASSERT_TRUE(both.IsCompletedSuccessfully());
    auto [s, i, a] = both.Result();
    EXPECT_EQ(s, save);
    EXPECT_EQ(i.get(), static_cast<IAuth*>(auth.get()));
    EXPECT_EQ(a, auth);
}

TEST(ServiceRegistryLifetime, ARegistryThatGoesAwayCancelsItsPendingWaits) {
    // Declared outside the block so that the task outlives the registry it came from.
    engine::Task<std::shared_ptr<CloudSave>> waiting;
    {
        DynamicServiceRegistry registry;
        waiting = registry.GetAsync<CloudSave>();
    }
    EXPECT_TRUE(waiting.IsCanceled());
}

TEST_F(ServiceRegistryTest, TheInitializerPublishesWhileEnabledAndResetDisposesNoService) {
    EXPECT_FALSE(AppServices::IsInitialized());
    EXPECT_THROW(AppServices::Instance(), Exceptions::AppServicesUninitializedException);

    auto* go = engine::GameObject::Create("Services");
    go->AddComponent<RuntimeAppServicesInitializer>();
    ASSERT_TRUE(AppServices::IsInitialized());
    auto first = AppServices::Instance();
    auto auth = std::make_shared<Auth>();
    // The returned handle is dropped, and the zero count below shows that letting go of a handle
    // does not dispose its service.
    first->Register<IAuth>(auth);

    go->SetActive(false);
    EXPECT_FALSE(AppServices::IsInitialized());
    EXPECT_EQ(auth->disposed, 0);
    go->SetActive(true);
    // Services registered before the object was disabled do not carry over and have to be
    // registered again.
    EXPECT_NE(AppServices::Instance(), first) << "each enable publishes a fresh registry";
    EXPECT_EQ(AppServices::Instance()->Get<IAuth>(), nullptr);

    // The start-up stage before the first scene withdraws whatever was published.
    world.Start();
    EXPECT_FALSE(AppServices::IsInitialized());
}

} // namespace
