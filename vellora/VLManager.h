#pragma once
// The persistent root of the publisher services: one per world, kept across scene loads.
// At take-over it adds the account and then the telemetry manager to its own object; while
// enabled it checks the device's internet reachability every 2 s and raises the
// NetworkingEvents on each change, and it receives the platform's deep links.
// A second root destroys its own object at once.
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vellora::Telemetry {
class TelemetryManager;
}

namespace Vellora::Common {

class PlatformManager;
class VelloraUserManager;

// The build's own numbers; telemetry sends the changeset as the game build.
struct BuildTimeInfoManifest {
    int PlasticChangesetNumber = 0;
};

class VLManager : public engine::Behaviour {
    ENGINE_COMPONENT(VLManager)
public:
    // The registered root, null before one has taken over (or after it went).
    static VLManager* Instance();
    // A playtest build (a setting of the build; false unless set).
    static bool BuildIsPlaytest();
    static void SetBuildIsPlaytest(bool value);
    // Whether the main menu's first load opens the first-launch modal for an account that is
    // not verified (per world; a run with a window turns it on, where a player can answer it).
    static bool OpensFirstLaunchModal();
    static void SetOpensFirstLaunchModal(bool value);
    static constexpr const char* kMainMenuSceneName = "Menu";

    VelloraUserManager* GetVelloraUserManager() const;
    PlatformManager* GetPlatformManager() const;
    Telemetry::TelemetryManager* GetTelemetryManager() const;

    void ShowVelloraIdLoginModal(const std::string& entryPoint);

    engine::Ref<VelloraUserManager> velloraUserManager;
    engine::Ref<Telemetry::TelemetryManager> telemetryManager;
    engine::Ref<PlatformManager> platformManager;
    std::shared_ptr<BuildTimeInfoManifest> buildInfoManifest;
    engine::NetworkReachability lastNetworkReachability = engine::NetworkReachability::NotReachable;
    engine::Coroutine routineNetworkReachability;
    int timeShownVelloraFirstBoot = 0;
    // Pushes the first-launch login modal; set by the front end.
    std::function<void()> viewRefVelloraFirstBoot;
    // Whether the player dismissed the first-launch modal for good (set by the game).
    std::function<bool()> firstLaunchModalDismissed;
    // Shows (true) or hides (false) the full-screen spinner of the logout.
    std::function<void(bool)> viewRefOverlaySpinner;

    // The last auth link handled and its parameters (nobody reads them yet).
    std::string lastAuthDeepLink;
    std::vector<std::pair<std::string, std::string>> LastAuthDeepLinkParams;
    // Logs only the link's scheme, host and parameter names.
    void HandleDeepLinkActivated(const std::string& url);
    engine::Event<const std::string&, const std::vector<std::pair<std::string, std::string>>&> OnAuthDeepLink;
    // The entry point the first-launch modal was last opened from.
    std::string firstBootEntryPoint;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    engine::Routine CoCheckNetworkReachability();
    void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
    bool registered_ = false;
    bool firstLaunchModalShown_ = false;
    std::uint64_t deepLinkSubscription_ = 0;
};

} // namespace Vellora::Common
