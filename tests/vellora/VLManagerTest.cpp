/*
 * Runs the publisher root in a simulated world, with time moved by hand, and checks what it
 * raises, logs and opens. A test puts a root in place, changes an outside condition such as
 * reachability, a deep link or the loaded scene, steps frames, then compares a trace, a counter or
 * the log with the expected result. The registered root and the first-launch switch belong to the
 * world, so the test that runs through several cases destroys its root before it starts the next.
 * The warning, verification and sign-in service components are covered here too.
 */
#include "vellora/VLManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/ScopedRegistries.h"
#include "engine/platform/DeepLinks.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/services/DynamicServiceRegistry.h"
#include "tests/vellora/VelloraFixture.h"
#include "vellora/AuthenticationService.h"
#include "vellora/NetworkingEvents.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/ui/ReachabilityWarning.h"
#include "vellora/ui/VLAuthenticationGameObjectController.h"
#include "vellora/user/VelloraUserManager.h"

#include <gtest/gtest.h>

using namespace Vellora::Common;
using Vellora::Events::NetworkingEvents;
using engine::NetworkReachability;

namespace {

class VLManagerTest : public vellora_test::VelloraFixture {
protected:
    VLManagerTest() {
        // Comes before a root exists: offline equals the initial lastNetworkReachability, so the
        // first poll sees no change and the trace starts empty.
        engine::Application::SetInternetReachability(NetworkReachability::NotReachable);
        server.Answer("POST", "/user/unverified/signup", {.status = 500});
        // Both handlers write to one trace, so the tests check the order of the events as well as
        // their number.
        NetworkingEvents::OnNetworkWentUp() += engine::Unowned([this] { trace.Add("net", "up"); });
        NetworkingEvents::OnNetworkWentDown() += engine::Unowned([this] { trace.Add("net", "down"); });
    }
    // Call this only while no root is registered: a second one destroys its own object, and the
    // returned reference would dangle.
    VLManager& StartRoot() {
        auto* root = engine::GameObject::Create("VLManager")->AddComponent<VLManager>();
        Frame();
        return *root;
    }
    void Seconds(float s) {
        // Quarter steps are exact in binary, so no rounding adds a frame: 5 gives 20 frames and
        // 2.25 gives 9, one more than the 8 that fill a 2 s poll interval.
        for (float t = 0; t < s; t += 0.25f) Frame(0.25f);
    }
};

TEST_F(VLManagerTest, TakeOverAddsAccountAndTelemetryAndASecondRootGoes) {
    auto& root = StartRoot();
    ASSERT_NE(root.GetVelloraUserManager(), nullptr);
    ASSERT_NE(root.GetTelemetryManager(), nullptr);
    EXPECT_EQ(VelloraUserManager::Instance(), root.GetVelloraUserManager());
    auto* second = engine::GameObject::Create("VLManager 2");
    second->AddComponent<VLManager>();
    // The second root only asks for its object to be destroyed, so the lookup by name waits until
    // a frame has run.
    Frame();
    EXPECT_EQ(VLManager::Instance(), &root);
    EXPECT_EQ(engine::GameObject::Find("VLManager 2"), nullptr);
}

TEST_F(VLManagerTest, ReachabilityChangesRaiseTheNetworkEventsEveryTwoSeconds) {
    StartRoot();
    Seconds(5);
    EXPECT_EQ(trace.Joined(), ""); // starting offline: nothing until the network comes
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Longer than the poll interval, so at least one poll falls after the change wherever the
    // running interval stood.
    Seconds(2.25f);
    EXPECT_EQ(trace.Joined(), "net:up");
    // From local network to carrier data is still a change, and a value other than NotReachable
    // counts as up, so a second net:up follows with no net:down between.
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Seconds(2.25f);
    engine::Application::SetInternetReachability(NetworkReachability::NotReachable);
    Seconds(2.25f);
    Seconds(4);
    EXPECT_EQ(trace.Joined(), "net:up net:up net:down");
}

TEST_F(VLManagerTest, WarningShowsOnlyWhileOfflineAndObjectsFollowVerification) {
    auto& root = StartRoot();
    auto* holder = engine::GameObject::Create("warning");
    auto* indicator = engine::GameObject::Create("indicator");
    auto* pulse = engine::GameObject::Create("pulse");
    // The holder stays inactive until both canvas groups are assigned, so the component is not
    // enabled with null references.
    holder->SetActive(false);
    auto* warning = holder->AddComponent<ReachabilityWarning>();
    warning->canvasGroup = indicator->AddComponent<engine::ui::CanvasGroup>();
    warning->canvasSubGroupAnimated = pulse->AddComponent<engine::ui::CanvasGroup>();
    holder->SetActive(true);
    Frames(10, 0.1f);
    EXPECT_TRUE(indicator->activeSelf());
    EXPECT_NEAR(warning->canvasGroup->alpha(), 1.0f, 1e-4f);
    engine::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(5, 0.1f);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_EQ(warning->canvasGroup->alpha(), 0.0f);

    auto* onIfVerified = engine::GameObject::Create("verified only");
    auto* onIfNot = engine::GameObject::Create("unverified only");
    auto* controllerObject = engine::GameObject::Create("controller", false);
    auto* controller = controllerObject->AddComponent<VLAuthenticationGameObjectController>();
    controller->listGameObjectsIfAuth = {onIfVerified};
    controller->listGameObjectsIfNonAuth = {onIfNot};
    // No frame runs before the checks below, so the controller has to switch both lists during the
    // activation itself.
    controllerObject->SetActive(true);
    EXPECT_FALSE(onIfVerified->activeSelf());
    EXPECT_TRUE(onIfNot->activeSelf());
    auto* account = root.GetVelloraUserManager();
    account->SetAuthenticationStatus(AuthenticationStatus::Authenticated);
    // Again no frame follows: the controller must react to the status change within the call.
    account->SetVerificationStatus(VerificationStatus::Verified);
    EXPECT_TRUE(onIfVerified->activeSelf());
    EXPECT_FALSE(onIfNot->activeSelf());

    root.ShowVelloraIdLoginModal("badge");
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "-- ShowVelloraIdLoginModal -- Aborted, already authed"));
    // The abort comes before the counter is raised, so a verified account leaves it at 0.
    EXPECT_EQ(root.timeShownVelloraFirstBoot, 0);
}

TEST_F(VLManagerTest, AuthDeepLinksAreParsedAndLoggedWithoutTheirValues) {
    auto& root = StartRoot();
    int seen = 0;
    root.OnAuthDeepLink += engine::Unowned([&](const std::string&, const std::vector<std::pair<std::string, std::string>>&) { ++seen; });
    // One link with every parsing case: state is first "a b!" from the query and then "late" from
    // the fragment, the empty piece and "=x" are skipped, and extra has no equals sign, so its
    // value is empty. Scheme and host are in mixed case to show that the match ignores case.
    engine::platform::DeepLinks::Activate("ZRT://Auth?code=c0de-secret&state=a+b%21&&=x#state=late&extra");
    Frame();
    EXPECT_EQ(seen, 1);
    using Params = std::vector<std::pair<std::string, std::string>>;
    // Checked before the further links, because an accepted one replaces these parameters.
    EXPECT_EQ(root.LastAuthDeepLinkParams, (Params{{"code", "c0de-secret"}, {"state", "late"}, {"extra", ""}}));
    root.HandleDeepLinkActivated("ZRT://Auth?code=c0de-secret&state=a+b%21&&=x#state=late&extra");
    // With no host the trimmed path decides: "/auth/" becomes "auth", so this is a new auth link
    // and raises the event a second time.
    root.HandleDeepLinkActivated("zrt:/auth/?code=2");
    root.HandleDeepLinkActivated("zrt://other?code=3");
    EXPECT_EQ(seen, 2); // the same link twice counts once; another host is no auth link
    // This covers the repeated link as well, which is parsed and logged before it is dropped as a
    // duplicate.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("c0de-secret"), std::string::npos) << e.message;
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Params=[code,state,extra]"));
}

TEST_F(VLManagerTest, AuthenticationServiceIsRegisteredUnderItsOwnType) {
    KestrumGames::Services::DynamicServiceRegistry registry;
    auto* go = engine::GameObject::Create("initializer");
    auto* initializer = go->AddComponent<Services::Initializers::AuthenticationServiceInitializer>();
    go->SetActive(false); // before InitializeAsync: nothing to dispose
    go->SetActive(true);
    auto task = initializer->InitializeAsync(registry, {});
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    std::shared_ptr<Orvane::Meta::IAuthenticationService> byInterface;
    // The lookup by interface must fail although the service implements it: the registration
    // counts for the concrete type alone.
    EXPECT_FALSE(registry.TryGet(byInterface));
    std::shared_ptr<Services::DebugAuthenticationService> service;
    ASSERT_TRUE(registry.TryGet(service));
    EXPECT_TRUE(service->IsSignedIn());
    go->SetActive(false);
    EXPECT_FALSE(registry.TryGet(service));
}

} // namespace

namespace {

// The main menu's first load asks a player whose account is not verified to sign in, once
// a run, where the run allows it and unless the player dismissed the modal for good.
TEST_F(VLManagerTest, TheMenusFirstLoadOpensTheFirstLaunchModalOnce) {
    testkit::ScopedSceneRegistry scenes;
    engine::SceneRegistry::Register("scenes/Menu.scene.json", [](engine::World&, engine::Scene&) {});
    engine::SceneRegistry::Register("scenes/Main.scene.json", [](engine::World&, engine::Scene&) {});
    struct Case {
        bool allowed, dismissed;
        int opened;
    };
    // The first case is stopped by the run's switch, the second by the player's dismissal; only
    // the third passes both and opens the modal.
    for (const Case k : {Case{false, false, 0}, Case{true, true, 0}, Case{true, false, 1}}) {
        // Each case needs a fresh root, since the flag that the modal was shown lives in the root
        // and would carry over.
        auto& root = StartRoot();
        VLManager::SetOpensFirstLaunchModal(k.allowed);
        int opened = 0;
        root.viewRefVelloraFirstBoot = [&] { ++opened; };
        root.firstLaunchModalDismissed = [&] { return k.dismissed; };
        // Menu comes up twice, so a modal that opened on each load would count 2; the loads of
        // Main must not open it at all.
        for (const char* scene : {"Main", "Menu", "Main", "Menu"}) {
            engine::SceneManager::LoadScene(scene);
            Frames(2);
        }
        EXPECT_EQ(opened, k.opened) << "allowed " << k.allowed << ", dismissed " << k.dismissed;
        if (k.opened) {
            // The scene handler passes an empty entry point, which is stored as "unknown".
            EXPECT_EQ(root.firstBootEntryPoint, "unknown");
        }
        // Going at once clears the registered instance, so the next StartRoot can take over. It
        // also drops the callbacks, which refer to this round's locals.
        engine::Object::DestroyImmediate(root.gameObject());
    }
    // The switch is kept per world and not in the root, so destroying the roots does not reset it.
    VLManager::SetOpensFirstLaunchModal(false);
}

} // namespace
