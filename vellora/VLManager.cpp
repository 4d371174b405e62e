/*
 * Keeps one registered root per world and turns outside signals into events and modal requests.
 * Taking over in Awake sets a flag that the other lifecycle methods test, so a surplus root never
 * polls, subscribes or clears the registration. While enabled, the root runs a polling coroutine
 * for reachability and listens for scene loads and deep links; disabling undoes all three. A scene
 * load can lead to the login modal, and a deep link is parsed, logged by shape and, if it is a new
 * auth link, stored and passed on.
 */
#include "vellora/VLManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"
#include "engine/platform/DeepLinks.h"
#include "engine/web/Uri.h"
#include "vellora/NetworkingEvents.h"
#include "vellora/PlatformManager.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "vellora/user/VelloraUserManager.h"

#include <algorithm>
#include <cctype>

namespace Vellora::Common {

namespace {
// Shared by all roots of a world. The two switches outlive a root, while the instance is cleared
// when the registered one is destroyed.
struct RootStatics {
    engine::Ref<VLManager> instance;
    bool playtest = false;
    bool opensFirstLaunchModal = false;
};
RootStatics& Statics() { return engine::WorldStatic<RootStatics>(); }

std::string Lower(std::string text) {
    // The cast to unsigned char is needed: tolower is undefined for negative values, which a plain
    // char above 127 can have.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "a=1&b=2" into pairs: "+" is a blank, then percent escapes; empty keys are skipped.
void ParseParams(const std::string& text, std::vector<std::pair<std::string, std::string>>& into) {
    size_t start = 0;
    // With "<=" an empty text or a trailing "&" gives one last empty piece, which is skipped;
    // start then lies past the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        // Moves on before the skips below, which would otherwise loop on the same piece forever.
        start = end + 1;
        if (piece.empty()) continue;
        // Only the first "=" splits, and decoding comes after it: "a=b=c" gives a the value "b=c",
        // and an escaped "&" or "=" stays inside its value.
        size_t eq = piece.find('=');
        std::string key = engine::web::FormUrlDecode(piece.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : engine::web::FormUrlDecode(piece.substr(eq + 1));
        if (key.empty()) continue;
        // A repeated key keeps its first position and takes the later value: "a=1&b=2&a=3" gives
        // a=3, b=2. This also holds across calls that fill the same list.
        auto it = std::find_if(into.begin(), into.end(), [&](const auto& p) { return p.first == key; });
        if (it != into.end())
            it->second = value;
        else
            into.emplace_back(key, value);
    }
}
} // namespace

VLManager* VLManager::Instance() { return Statics().instance.Get(); }
bool VLManager::BuildIsPlaytest() { return Statics().playtest; }
void VLManager::SetBuildIsPlaytest(bool value) { Statics().playtest = value; }
bool VLManager::OpensFirstLaunchModal() { return Statics().opensFirstLaunchModal; }
void VLManager::SetOpensFirstLaunchModal(bool value) { Statics().opensFirstLaunchModal = value; }

VelloraUserManager* VLManager::GetVelloraUserManager() const { return velloraUserManager.Get(); }
PlatformManager* VLManager::GetPlatformManager() const { return platformManager.Get(); }
Telemetry::TelemetryManager* VLManager::GetTelemetryManager() const { return telemetryManager.Get(); }

void VLManager::Awake() {
    auto& statics = Statics();
    if (statics.instance && statics.instance.Get() != this) {
        // Returns with registered_ still false, so the surplus root's other callbacks leave the
        // live root's state alone.
        engine::Object::Destroy(gameObject());
        return;
    }
    statics.instance = this;
    registered_ = true;
    engine::Object::DontDestroyOnLoad(gameObject());
    velloraUserManager = gameObject()->AddComponent<VelloraUserManager>();
    telemetryManager = gameObject()->AddComponent<Telemetry::TelemetryManager>();
}

void VLManager::OnDestroy() {
    // Without the check, a surplus root on its way out would unregister the live one.
    if (registered_) Statics().instance = nullptr;
}

void VLManager::OnEnable() {
    if (!registered_) return;
    // Ensures that a single poller runs; two would share lastNetworkReachability.
    if (routineNetworkReachability) StopCoroutine(routineNetworkReachability);
    routineNetworkReachability = StartCoroutine(CoCheckNetworkReachability());
    engine::SceneManager::sceneLoaded() += {this, &VLManager::OnSceneLoaded};
    // The returned id is what OnDisable needs to remove this handler. The Ref yields null once the
    // root is gone, so a late link is then ignored.
    deepLinkSubscription_ = engine::platform::DeepLinks::deepLinkActivated().Add(
        [self = engine::Ref<VLManager>(this)](const std::string& url) {
            if (auto* live = self.Get()) live->HandleDeepLinkActivated(url);
        });
}

void VLManager::OnDisable() {
    if (!registered_) return;
    if (routineNetworkReachability) StopCoroutine(routineNetworkReachability);
    routineNetworkReachability = {};
    engine::SceneManager::sceneLoaded() -= {this, &VLManager::OnSceneLoaded};
    engine::platform::DeepLinks::deepLinkActivated().Remove(deepLinkSubscription_);
}

// Stops only the polling; the scene and deep-link subscriptions stay until OnDisable.
void VLManager::OnApplicationQuit() {
    if (routineNetworkReachability) StopCoroutine(routineNetworkReachability);
    routineNetworkReachability = {};
}

void VLManager::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode) {
    engine::Debug::Log("Scene loaded: " + scene.name() + ", mode: " + engine::EnumName(mode));
    // Once per run: the main menu asks a player whose account is not verified to sign in.
    if (scene.name() != kMainMenuSceneName || firstLaunchModalShown_ || !OpensFirstLaunchModal()) return;
    auto* account = GetVelloraUserManager();
    // Either source is enough to skip the modal: the live account or the verified state kept in
    // the preferences.
    if (!account || account->IsVerified() || VelloraUserManager::IsVerifiedLocallyOnPlayerPrefs()) return;
    if (firstLaunchModalDismissed && firstLaunchModalDismissed()) return;
    // Set only after every check has passed, so a Menu load that was turned down leaves the next
    // one free to ask.
    firstLaunchModalShown_ = true;
    ShowVelloraIdLoginModal("");
}

engine::Routine VLManager::CoCheckNetworkReachability() {
    for (;;) {
        // The wait comes first, so a root that starts online reports up after about 2 s. A drop
        // that comes and goes between two polls is not noticed.
        co_yield engine::WaitForSecondsRealtime(2.0f);
        auto now = engine::Application::internetReachability();
        if (now != lastNetworkReachability) {
            if (now == engine::NetworkReachability::NotReachable)
                Events::NetworkingEvents::NetworkDidGoDown();
            else
                Events::NetworkingEvents::NetworkDidGoUp();
            // Stored after the event, so handlers still see the previous value here. It also
            // survives disabling: a change made meanwhile is reported by the first poll after
            // enabling.
            lastNetworkReachability = now;
        }
    }
}

void VLManager::ShowVelloraIdLoginModal(const std::string& entryPoint) {
    engine::Debug::Log("-- ShowVelloraIdLoginModal --");
    auto* account = GetVelloraUserManager();
    // A missing account does not abort; the modal is then requested as for an unverified one.
    if (account && account->IsVerified()) {
        engine::Debug::Log("-- ShowVelloraIdLoginModal -- Aborted, already authed");
        return;
    }
    firstBootEntryPoint = entryPoint.empty() ? "unknown" : entryPoint;
    // Counts requests, even when no front end has set the callback below.
    ++timeShownVelloraFirstBoot;
    if (viewRefVelloraFirstBoot) viewRefVelloraFirstBoot();
}

void VLManager::HandleDeepLinkActivated(const std::string& url) {
    auto uri = engine::web::Uri::TryParse(url);
    if (!uri) {
        engine::Debug::Log("Handling DeepLink: not an absolute address");
        return;
    }
    std::vector<std::pair<std::string, std::string>> params;
    ParseParams(uri->query, params);
    // The fragment is parsed second, so its values win over those of the query.
    ParseParams(uri->fragment, params);
    // Links carry sign-in codes: only the shape is logged, never a value.
    std::string names;
    for (const auto& [key, value] : params) names += (names.empty() ? "" : ",") + key;
    engine::Debug::Log("Handling DeepLink. Scheme=" + uri->scheme + " Host=" + uri->host + " Params=[" + names + "]");

    std::string path = uri->path;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    while (!path.empty() && path.back() == '/') path.pop_back();
    bool isAuth = Lower(uri->scheme) == "zrt" && (Lower(uri->host) == "auth" || (uri->host.empty() && Lower(path) == "auth"));
    if (!isAuth) return;
    // Compares the exact text with the latest auth link only, so the same link delivered twice in
    // a row raises one event.
    if (url == lastAuthDeepLink) return;
    lastAuthDeepLink = url;
    LastAuthDeepLinkParams = std::move(params);
    // Both fields are set before the event, so handlers can read them. The parameters are passed
    // by reference to the member, which the next auth link overwrites; a handler that needs them
    // longer must copy them.
    OnAuthDeepLink.Invoke(url, LastAuthDeepLinkParams);
}

} // namespace Vellora::Common
