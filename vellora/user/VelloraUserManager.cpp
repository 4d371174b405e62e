/*
 * Signs the player in and carries the account through verification. At start a stored refresh
 * token is exchanged for new tokens; without one, or when the server rejects it, an unverified
 * account is signed up. GetProfile then fills currentUser and sets the verification status, after
 * which Update drives the device authorisation: it requests a code, publishes the link and polls
 * for the outcome. Status changes go through two setters that keep preferences, credentials and
 * device code fields in step and raise the shared event. The coroutines share one cancellation
 * token, which must be checked after a wait before members are touched.
 */
#include "vellora/user/VelloraUserManager.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/text/LogText.h"
#include "engine/io/Sha256.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"
#include "engine/platform/CredentialStore.h"
#include "vellora/PlatformManager.h"
#include "vellora/VLManager.h"
#include "vellora/ui/VelloraQRCodeBehavior.h"
#include "engine/localization/LocalizationManager.h"
#include "vellora/rest/DevLog.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/telemetry/TelemetryEventNames.h"
#include "vellora/telemetry/TelemetryManager.h"

#include <nlohmann/json.hpp>

namespace Vellora::Common {

using engine::CancellationToken;
using engine::Task;
using engine::web::WebRequestResult;

namespace {
// The event lives beside the instance, not in it, so listeners can subscribe before a manager
// exists and stay subscribed when one is replaced.
struct AccountStatics {
    engine::Ref<VelloraUserManager> instance;
    engine::Event<> statusChanged;
};
AccountStatics& AccountState() { return engine::WorldStatic<AccountStatics>(); }

// A refresh the server turned down for good: the stored token is no longer valid.
bool IsRejection(const engine::web::WebRequest& r) {
    if (r.result() != WebRequestResult::ProtocolError) return false;
    long code = r.responseCode();
    // Other error statuses, such as 429 or 500, say nothing about the token, so they count as a
    // temporary failure and the token is kept.
    return code == 400 || code == 401 || code == 403;
}

std::string ResultText(WebRequestResult result) { return engine::web::WebRequestResultName(result); }
} // namespace

AuthenticationTokenResponse AuthenticationTokenResponse::FromJson(const nlohmann::json& json) {
    AuthenticationTokenResponse r;
    r.access_token = JsonText(json, "access_token");
    r.refresh_token = JsonText(json, "refresh_token");
    r.message = JsonText(json, "message");
    // An expires_in that is absent or not an integer, such as a quoted "3600", leaves the field's
    // default in place.
    if (json.is_object() && json.contains("expires_in") && json["expires_in"].is_number_integer())
        r.expires_in = json["expires_in"].get<std::int64_t>();
    return r;
}

VelloraUserManager* VelloraUserManager::Find() { return AccountState().instance.Get(); }

// Callers that must not bring a manager to life use Find and handle null.
VelloraUserManager* VelloraUserManager::Instance() {
    if (auto* live = Find()) return live;
    auto* go = engine::GameObject::Create("VelloraUserManager");
    return go->AddComponent<VelloraUserManager>();
}

engine::Event<>& VelloraUserManager::OnAccountStatusChangeEvent() { return AccountState().statusChanged; }

bool VelloraUserManager::IsVerificationOnHoldUntilUserAction() const {
    // In these three states SetVerificationStatus drops the device code, the link and the QR text;
    // Requested and Pending keep them.
    return verificationStatus == VerificationStatus::Unverified || verificationStatus == VerificationStatus::Expired ||
           verificationStatus == VerificationStatus::Declined;
}

bool VelloraUserManager::IsVerifiedLocallyOnPlayerPrefs() {
    // SetVerificationStatus writes this flag as 1 for a verified account and removes it for any
    // other status.
    return engine::PlayerPrefs::HasKey(kPrefsKeyForAuthVerification) &&
           engine::PlayerPrefs::GetInt(kPrefsKeyForAuthVerification) == 1;
}

std::string VelloraUserManager::RefreshTokenKey() {
    const auto& settings = Common::VLApiUtility::Settings();
    // A configured accountScope takes the place of the base address, so the stored token stays
    // reachable under the same key when only the address changes.
    const std::string publisher = settings.accountScope.empty() ? Common::VLApiUtility::VLAPIBaseUrl() : settings.accountScope;
    // The data path and the publisher are hashed together, so two installs, or two publishers in
    // one install, get separate entries. The newline keeps the parts apart: "ab" with "c" and "a"
    // with "bc" give different keys.
    const std::string where = engine::Application::persistentDataPath() + "\n" + publisher;
    return std::string(kPrefsKeyForAuthRefreshToken) + "@" + engine::Sha256::HexDigest(where).substr(0, 16);
}

std::string VelloraUserManager::RefreshToken() {
    const std::string key = RefreshTokenKey();
    std::string token = engine::platform::Credentials::Read(key);
    if (!token.empty()) return token;
    // Nothing under the scoped key, so the entry under the plain key is tried. Its token is
    // returned even if the move below fails, and the move is then tried again at the next read.
    token = engine::platform::Credentials::Read(kPrefsKeyForAuthRefreshToken);
    if (token.empty()) return token;
    // Moved only once it is stored under the new key; a failed move keeps the old entry.
    if (engine::platform::Credentials::Write(key, token)) engine::platform::Credentials::Delete(kPrefsKeyForAuthRefreshToken);
    return token;
}

void VelloraUserManager::SetRefreshToken(const std::string& token) {
    // A failed write is only logged: the session goes on with its access token, but the next start
    // will not have this refresh token.
    if (!engine::platform::Credentials::Write(RefreshTokenKey(), token))
        engine::Debug::LogError("VelloraUserManager - the refresh token could not be stored");
}

void VelloraUserManager::SetAuthenticationStatus(AuthenticationStatus status) {
    authenticationStatus = status;
    // Signing out removes both tokens and resets the verification too. SetVerificationStatus
    // raises the event, so the early return keeps listeners from being called twice.
    if (status == AuthenticationStatus::Unauthenticated) {
        engine::platform::Credentials::Delete(RefreshTokenKey());
        currentAuthToken.clear();
        SetVerificationStatus(VerificationStatus::Unverified);
        return;
    }
    OnAccountStatusChangeEvent().Invoke();
}

void VelloraUserManager::SetVerificationStatus(VerificationStatus status) {
    verificationStatus = status;
    if (status == VerificationStatus::Verified) {
        engine::PlayerPrefs::SetInt(kPrefsKeyForAuthVerification, 1);
    } else {
        engine::PlayerPrefs::DeleteKey(kPrefsKeyForAuthVerification);
        // Whatever belongs to a device code goes with it. Emptying the QR text makes the QR
        // components drop their sprites at their next check.
        if (IsVerificationOnHoldUntilUserAction()) {
            currentDeviceCodeToken.clear();
            VelloraQRCodeBehavior::SetDataForQRCode("");
            verificationUrl.clear();
            userCode.clear();
            verificationPage.clear();
        }
    }
    engine::PlayerPrefs::Save();
    // Raised after fields and preferences are up to date, as listeners read them. It is also
    // raised when the status stays the same, for example at each poll that answers "pending", so
    // listeners must bear repeated calls.
    OnAccountStatusChangeEvent().Invoke();
}

std::unique_ptr<engine::web::WebRequest> VelloraUserManager::CreateAuthenticatedRequest(
    const std::string& endpoint, const std::string& method, const std::optional<nlohmann::json>& data) {
    return VLApiUtility::CreateAuthenticatedRequest(endpoint, currentAuthToken, method, data);
}

bool VelloraUserManager::StoreTokens(const AuthenticationTokenResponse& answer) {
    // Both tokens or neither: an answer with an access token but no refresh token changes nothing,
    // so the stored pair is not half replaced.
    if (answer.access_token.empty() || answer.refresh_token.empty()) return false;
    SetRefreshToken(answer.refresh_token);
    SetAccessToken(answer.access_token);
    return true;
}

void VelloraUserManager::Awake() {
    auto& statics = AccountState();
    // A second manager destroys its object before it registers. registered_ stays false, so its
    // OnDestroy neither cancels anything nor clears the live instance.
    if (statics.instance && statics.instance.Get() != this) {
        engine::Debug::Log("Instance of " + std::string(engine::TypeName<VelloraUserManager>()) + " already exists!");
        engine::Object::Destroy(gameObject());
        return;
    }
    statics.instance = this;
    registered_ = true;
    engine::Object::DontDestroyOnLoad(gameObject());
    cancelTokenSource = std::make_shared<engine::CancellationTokenSource>();
    auto start = AuthenticateOnStart(cancelToken());
    // Nobody awaits this task, so an exception in it would go unnoticed without this handler.
    start.OnCompleted([start] {
        if (start.IsFaulted()) engine::Debug::LogException(start.Exception());
    });
}

void VelloraUserManager::OnDestroy() {
    if (!registered_) return;
    // Coroutines still waiting for an answer see the cancelled token when they resume, and stop
    // before they use this object.
    cancelTokenSource->Cancel();
    AccountState().instance = nullptr;
}

Task<> VelloraUserManager::AuthenticateOnStart(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    engine::Debug::Log("-- AuthenticateOnStart --");
    if (!VLApiUtility::IsConfigured()) {
        engine::Debug::Log("AuthenticateOnStart -- no publisher host is configured; staying signed out");
        co_return;
    }
    std::string refresh = RefreshToken();
    if (refresh.empty()) {
        DevLog::Verbose("We DO NOT have a refresh token, continue");
    } else {
        DevLog::Verbose("We have a refresh token, refresh...");
        auto result = co_await RefreshAuthenticationToken(refresh, token);
        // Only a temporary failure is repeated, with the same refresh token. A rejection leaves
        // the loop and falls through to the signup below.
        while (!token.IsCancellationRequested() && !result.first && result.second == "NETWORK_ERROR") {
            co_await WaitBeforeRetry(token);
            if (token.IsCancellationRequested()) break;
            result = co_await RefreshAuthenticationToken(refresh, token);
        }
        // A cancelled refresh must not reach the signup, which would replace an account whose
        // token may still be good.
        if (result.first || token.IsCancellationRequested()) co_return;
    }
    CreateUnverifiedAccount(token);
}

// The first delay doubled for each earlier failure, up to the cap. With 2000 and 30000, failures
// 0, 1 and 3 give 2000, 4000 and 16000; 4 gives 32000, cut to 30000. Doubling happens in long long
// and only below the cap, so it cannot overflow; a negative first delay counts as 0.
int VelloraUserManager::RetryDelayMs(int failuresInARow, int firstDelayMs, int maxDelayMs) {
    long long delay = std::max(firstDelayMs, 0);
    for (int i = 0; i < failuresInARow && delay < maxDelayMs; ++i) delay *= 2;
    return static_cast<int>(std::min<long long>(delay, maxDelayMs));
}

Task<> VelloraUserManager::WaitBeforeRetry(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    // One popup per outage, up over all its waits: a press, whenever it comes, retries at once.
    // A press closes it, so the next failure shows it again.
    if (networkFailuresInARow == 0 || !retryPressed_) {
        // The dialog's callback holds only this shared flag, not the manager, so a press that
        // comes after the manager is gone does no harm.
        auto pressed = std::make_shared<bool>(false);
        VLApiUtility::ShowFailedDialogWithRetryButton([pressed] { *pressed = true; });
        // A confirm that came at once (no popup could be shown) is nobody's choice: wait anyway.
        *pressed = false;
        retryPressed_ = pressed;
    }
    const std::shared_ptr<bool> pressed = retryPressed_;
    // Computed before the counter goes up, so the first failure waits the plain first delay. The
    // counter is shared by refresh, signup and profile, and a success in one of them sets it back
    // to 0.
    const int delay = RetryDelayMs(networkFailuresInARow, failureDelayMs, maxRetryDelayMs);
    ++networkFailuresInARow;
    const double until = engine::Time::realtimeSinceStartupAsDouble() + delay / 1000.0;
    while (!*pressed && !token.IsCancellationRequested() && engine::Time::realtimeSinceStartupAsDouble() < until)
        co_await Task<>::Yield();
    if (*pressed) retryPressed_.reset();
}

// The result tells the caller what to do next. A true first value means stop: signed in, or
// cancelled while the request was out. False with "NETWORK_ERROR" means try again with the same
// token. False with an empty text means the token was rejected, or the call was cancelled before
// it began, so the caller must also look at its token.
Task<std::pair<bool, std::string>> VelloraUserManager::RefreshAuthenticationToken(std::string refreshAuthToken,
                                                                                   CancellationToken token) {
    using Result = std::pair<bool, std::string>;
    if (token.IsCancellationRequested()) co_return Result{false, ""};
    engine::Debug::Log("-- RefreshAuthenticationToken --");
    auto request = VLApiUtility::CreateRequest("/auth/refresh", "POST", nlohmann::json{{"refresh_token", refreshAuthToken}});
    request->SetTimeout(10);
    try {
        co_await RunRequest(*request, token);
        // The answer may resume this after the account was destroyed (its source is cancelled then).
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
    }
    // Both ways of being cancelled, the exception and a token cancelled while waiting, meet here,
    // which is why the handler above is empty.
    if (token.IsCancellationRequested()) {
        engine::Debug::Log("RefreshAuthenticationToken cancelled");
        co_return Result{true, ""};
    }
    DevLog::Verbose("Response status " + std::to_string(request->responseCode()) + " and result " +
                    ResultText(request->result()));

    // Any successful request ends the outage, even if its body turns out to be unusable; a retry
    // after that starts again from the first delay.
    if (request->result() == WebRequestResult::Success) networkFailuresInARow = 0;
    if (request->result() == WebRequestResult::Success) {
        engine::Debug::Log("RefreshAuthenticationToken -- refresh succeeded");
        if (IsVerified()) {
            DevLog::Verbose("User already verified by another auth flow, skipping refresh token update to avoid overwriting");
            co_return Result{true, ""};
        }
        auto parsed = ParseJson(request->downloadText());
        // A body that cannot be parsed becomes an empty object, so it fails in StoreTokens like an
        // answer without tokens.
        auto answer = AuthenticationTokenResponse::FromJson(parsed.value_or(nlohmann::json::object()));
        if (StoreTokens(answer)) {
            // The tokens are stored first because GetProfile sends the access token. Authenticated
            // follows the profile read, so Update starts no device authorisation while that is
            // under way.
            co_await GetProfile(token);
            if (token.IsCancellationRequested()) {
                engine::Debug::Log("RefreshAuthenticationToken cancelled");
                co_return Result{true, ""};
            }
            SetAuthenticationStatus(AuthenticationStatus::Authenticated);
            co_return Result{true, ""};
        }
        // An answer without tokens is the server's fault, not a lost account.
        engine::Debug::LogError("RefreshAuthenticationToken -- the answer carried no tokens");
    } else if (IsRejection(*request)) {
        engine::Debug::LogError("RefreshAuthenticationToken -- Refresh token failed: " + request->error());
        DevLog::Verbose(std::string("User was locally verified? ") + (IsVerifiedLocallyOnPlayerPrefs() ? "True" : "False"));
        if (auto parsed = ParseJson(request->downloadText())) {
            auto message = JsonText(*parsed, "message");
            if (!message.empty()) DevLog::Verbose("Provided error message " + message);
        }
        // Deletes the stored token as well, so the next start does not offer a rejected one again.
        SetAuthenticationStatus(AuthenticationStatus::Unauthenticated);
        co_return Result{false, ""};
    } else {
        engine::Debug::Log("RefreshAuthenticationToken -- Connection Error:" + request->error());
    }
    // Every failure but a rejection ends here with the stored token untouched: no connection, a
    // server error such as 500, or a success without tokens.
    co_return Result{false, "NETWORK_ERROR"};
}

Task<> VelloraUserManager::CreateUnverifiedAccount(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    engine::Debug::Log("-- CreateUnverifiedAccount --");
    auto request = VLApiUtility::CreateRequest("/user/unverified/signup", "POST", std::nullopt);
    try {
        co_await RunRequest(*request, token);
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
        engine::Debug::Log("CreateUnverifiedAccount cancelled");
        co_return;
    }
    if (request->result() == WebRequestResult::Success) networkFailuresInARow = 0;
    if (request->result() == WebRequestResult::Success) {
        auto parsed = ParseJson(request->downloadText());
        auto answer = AuthenticationTokenResponse::FromJson(parsed.value_or(nlohmann::json::object()));
        if (StoreTokens(answer)) {
            engine::Debug::Log("CreateUnverifiedAccount -- signup succeeded");
            // Setting Unverified after Authenticated also clears the device code and QR text a
            // former account may have left.
            SetAuthenticationStatus(AuthenticationStatus::Authenticated);
            SetVerificationStatus(VerificationStatus::Unverified);
            // The listeners called by the two setters may have led to a cancellation, so the token
            // is checked again.
            if (token.IsCancellationRequested()) {
                engine::Debug::Log("CreateUnverifiedAccount cancelled");
                co_return;
            }
            co_await GetProfile(token);
            co_return;
        }
        engine::Debug::Log("CreateUnverifiedAccount failed: the answer carried no tokens");
    } else if (request->result() == WebRequestResult::ConnectionError) {
        engine::Debug::Log("CreateUnverifiedAccount failed -- Connection Error:" + request->error());
    } else {
        engine::Debug::Log("CreateUnverifiedAccount failed: " + request->error());
    }
    if (token.IsCancellationRequested()) {
        engine::Debug::Log("CreateUnverifiedAccount cancelled");
        co_return;
    }
    // Every kind of failure comes to this point and is tried again, a refused request included.
    // The reference tells after the wait whether the manager still exists.
    engine::Ref<VelloraUserManager> self(this);
    co_await WaitBeforeRetry(token);
    // The next attempt is started but not awaited, so this task can end while the signup is still
    // being retried. A caller that needs the account has to watch the state, as the logout does.
    if (auto* live = self.Get(); live && !token.IsCancellationRequested()) live->CreateUnverifiedAccount(token);
}

void VelloraUserManager::CreateUnverifiedAccountFallback() {
    if (IsAuthenticated()) {
        DevLog::Verbose("Already authenticated, skipping unverified account fallback");
        return;
    }
    DevLog::Verbose("Creating unverified account as platform auth fallback");
    CreateUnverifiedAccount(cancelToken());
}

Task<> VelloraUserManager::GetProfile(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    engine::Debug::Log("-- GetProfile --");
    auto request = CreateAuthenticatedRequest("/user/profile", "GET", std::nullopt);
    try {
        co_await RunRequest(*request, token);
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
        engine::Debug::Log("GetProfile cancelled");
        co_return;
    }
    DevLog::Verbose("GetProfile Status " + std::to_string(request->responseCode()) + " Result " +
                    ResultText(request->result()));
    if (request->result() == WebRequestResult::Success) networkFailuresInARow = 0;
    if (request->result() == WebRequestResult::Success) {
        auto parsed = ParseJson(request->downloadText()).value_or(nlohmann::json::object());
        UserData user;
        user.id = JsonText(parsed, "id");
        user.email = JsonText(parsed, "email");
        // Only the JSON value true counts; a missing field, the number 1 or the text "true" leaves
        // the account unverified.
        user.verified = parsed.is_object() && parsed.contains("verified") && parsed["verified"].is_boolean() &&
                        parsed["verified"].get<bool>();
        // Stored before the status is set, because listeners called from there may read
        // currentUser.
        currentUser = user;
        SetVerificationStatus(user.verified ? VerificationStatus::Verified : VerificationStatus::Unverified);
        co_return;
    }
    // Only a lost connection is retried. Any other failure leaves currentUser and the verification
    // status as they were.
    if (request->result() != WebRequestResult::ConnectionError) {
        engine::Debug::Log("Get profile failed: " + request->error());
        co_return;
    }
    if (token.IsCancellationRequested()) {
        engine::Debug::Log("GetProfile cancelled");
        co_return;
    }
    engine::Debug::Log("GetProfile -- Connection Error:" + request->error());
    engine::Ref<VelloraUserManager> self(this);
    co_await WaitBeforeRetry(token);
    // Started without being awaited, so a caller may go on to set Authenticated before the profile
    // is known. Update covers this by waiting for a non-empty currentUser.id.
    if (auto* live = self.Get(); live && !token.IsCancellationRequested()) live->GetProfile(token);
}

Task<> VelloraUserManager::LogoutFromVerifiedAccount() { return InternalLogoutFromVerifiedAccount(cancelToken()); }

Task<> VelloraUserManager::InternalLogoutFromVerifiedAccount(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    engine::Debug::Log("-- LogoutFromVerifiedAccount --");
    if (!IsVerified()) {
        DevLog::Verbose("You are already unverified, which is the same as being logged out!");
        co_return;
    }
    // A second call during a logout returns at once, so only one replacement account is requested
    // and one spinner shown.
    if (isLoggingOut) co_return;
    isLoggingOut = true;
    auto* root = VLManager::Instance();
    auto spinner = root ? root->viewRefOverlaySpinner : std::function<void(bool)>();
    if (spinner) spinner(true);
    // Runs on every way out of the coroutine. The spinner is a copy and is switched off even after
    // a cancellation, but self is touched only while the token is live, as the manager may be gone
    // otherwise.
    struct Done {
        VelloraUserManager* self;
        CancellationToken token;
        std::function<void(bool)> spinner;
        ~Done() {
            if (spinner) spinner(false);
            if (!token.IsCancellationRequested()) self->isLoggingOut = false;
        }
    } done{this, token, spinner};

    if (token.IsCancellationRequested()) {
        engine::Debug::Log("LogoutFromVerifiedAccount cancelled");
        co_return;
    }
    // Must come before the signup: it clears the access token and the Authenticated status, so the
    // loop below cannot take the old account for the new one.
    SetAuthenticationStatus(AuthenticationStatus::Unauthenticated);
    co_await CreateUnverifiedAccount(token);
    // Bounds the wait to 20 times logoutWaitMs. The state is tested before each wait, so a signup
    // that succeeded at once costs no delay.
    constexpr int kTries = 20;
    for (int i = 1; i <= kTries; ++i) {
        if (token.IsCancellationRequested()) {
            engine::Debug::Log("LogoutFromVerifiedAccount cancelled during wait");
            co_return;
        }
        if (IsAuthenticated() && !currentAuthToken.empty()) co_return;
        try {
            co_await Task<>::Delay(logoutWaitMs, token);
        } catch (const engine::OperationCanceledException&) {
            engine::Debug::Log("LogoutFromVerifiedAccount cancelled during wait");
            co_return;
        }
        DevLog::Verbose("Waiting for authentication after logging out (" + std::to_string(i) + "/" +
                        std::to_string(kTries) + ")...");
    }
    // The loop tests only before a wait, so this looks at the state left by the last one.
    if (!(IsAuthenticated() && !currentAuthToken.empty()))
        engine::Debug::LogError(
            "LogoutFromVerifiedAccount timed out waiting for new unverified account. Dismissing spinner to prevent soft lock.");
}

Task<bool> VelloraUserManager::RetrieveAccountFromBackend(std::string platformCode, std::string appId,
                                                          std::string ticket, CancellationToken token) {
    if (token.IsCancellationRequested()) co_return false;
    engine::Debug::Log("RetrieveAccountFromBackend - Platform: " + platformCode + "...");
    if (ticket.empty()) {
        engine::Debug::LogError("RetrieveAccountFromBackend - Ticket/token is null or empty for platform: " + platformCode);
        co_return false;
    }
    if (appId.empty()) {
        engine::Debug::LogError("RetrieveAccountFromBackend - App ID is null or empty for platform: " + platformCode);
        co_return false;
    }
    // For "epic" the body carries the ticket under "token" and no app id; the other platforms send
    // both.
    nlohmann::json body = platformCode == "epic"
                              ? nlohmann::json{{"platform", platformCode}, {"token", ticket}}
                              : nlohmann::json{{"platform", platformCode}, {"app_id", appId}, {"ticket", ticket}};
    auto request = VLApiUtility::CreateRequest("/user/recover", "POST", body);
    try {
        co_await RunRequest(*request, token);
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
        co_return false;
    }
    // The order matters: a lost connection proves nothing about the account and leaves it alone,
    // while any other failed request below signs the player out and deletes the stored token.
    if (request->result() == WebRequestResult::ConnectionError) {
        engine::Debug::LogError("RetrieveAccountFromBackend failed -- Connection Error:" + request->error());
        co_return false;
    }
    if (request->result() != WebRequestResult::Success) {
        engine::Debug::LogError("RetrieveAccountFromBackend failed: " + request->error());
        SetAuthenticationStatus(AuthenticationStatus::Unauthenticated);
        co_return false;
    }
    // A success with another status, such as 204, is not taken as an answer and leaves the current
    // account in place.
    if (request->responseCode() != 200) {
        engine::Debug::LogError("RetrieveAccountFromBackend Wrong Status. We got a response " +
                                std::to_string(request->responseCode()));
        co_return false;
    }
    auto answer = AuthenticationTokenResponse::FromJson(ParseJson(request->downloadText()).value_or(nlohmann::json::object()));
    if (!StoreTokens(answer)) {
        engine::Debug::LogError("RetrieveAccountFromBackend failed: the answer carried no tokens");
        co_return false;
    }
    if (token.IsCancellationRequested()) co_return false;
    co_await GetProfile(token);
    if (token.IsCancellationRequested()) co_return false;
    SetAuthenticationStatus(AuthenticationStatus::Authenticated);
    co_return true;
}

Task<bool> VelloraUserManager::TryPlatformAuthentication(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return false;
    auto* root = VLManager::Instance();
    auto* platform = root ? root->GetPlatformManager() : nullptr;
    auto store = platform ? platform->GetPlatformStore() : PlatformStore::Steam;
    DevLog::Verbose("Current platform: " + engine::EnumName(store));
    co_return false;
}

void VelloraUserManager::TelemetrySendFlowResult(bool success, const std::string& message) {
    using Telemetry::TelemetryEventNames;
    Telemetry::TelemetryManager::AddEvent(TelemetryEventNames::VID_IDENTITY_FLOW_RESULT,
                                          {{"result", success ? "success" : "error"}, {"message", message}});
}

} // namespace Vellora::Common

namespace Vellora::Common {

namespace {
// Server texts reach the player only as terms the game knows.
bool IsKnownUserMessage(const std::string& key) { return key == "warning_merging_mismatching_steam_ids"; }
} // namespace

void VelloraUserManager::Update() {
    // Not before the profile is read: it may say the account is verified already.
    if (currentAuthToken.empty() || !IsAuthenticated() || isLoggingOut || isUpdating || currentUser.id.empty()) return;
    // One step at a time: isUpdating stays set until the step ends, and frames in between return
    // above. The task is not awaited, so its exceptions are logged here.
    auto step = UpdateDeviceAuthVerification(cancelToken());
    step.OnCompleted([step] {
        if (step.IsFaulted()) engine::Debug::LogException(step.Exception());
    });
}

Task<> VelloraUserManager::CreateDeviceAuth() { return InternalCreateDeviceAuth(cancelToken()); }

// One step of the verification. A pending code is expired or polled, and an unverified account
// gets a new code. The other states do nothing, so after Expired or Declined no new code is
// requested until something such as CreateDeviceAuth moves the status on.
Task<> VelloraUserManager::UpdateDeviceAuthVerification(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    isUpdating = true;
    // Frees the next step on every exit, but leaves the manager alone once the token is cancelled,
    // since it may no longer exist.
    struct Clear {
        VelloraUserManager* self;
        CancellationToken token;
        ~Clear() {
            if (!token.IsCancellationRequested()) self->isUpdating = false;
        }
    } clear{this, token};
    try {
        auto now = engine::DateTime::UtcNow();
        if (verificationStatus == VerificationStatus::Pending) {
            if (now > pendingVerificationExpiration) {
                SetVerificationStatus(VerificationStatus::Expired);
                co_return;
            }
            // The first limit is the code's lifetime, this one the pause between polls. Most
            // frames of a pending code pass neither.
            if (now > nextVerificationExpiration) co_await CheckPendingAuth(token);
        }
        if (token.IsCancellationRequested()) co_return;
        if (verificationStatus != VerificationStatus::Unverified) co_return;
        if (currentDeviceCodeToken.empty()) {
            co_await InternalCreateDeviceAuth(token);
            co_return;
        }
        DevLog::Verbose("Unexpected state, unverified with a working DeviceToken. Clean.");
        // Setting the same status again is what clears the leftover code, so a later step can
        // request a fresh one.
        SetVerificationStatus(VerificationStatus::Unverified);
    } catch (const engine::OperationCanceledException&) {
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

Task<> VelloraUserManager::InternalCreateDeviceAuth(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    engine::Debug::Log("-- InternalCreateDeviceAuth --");
    // Both Update's step and a direct CreateDeviceAuth call lead here; the flag keeps them from
    // requesting two codes at once.
    if (isCreatingDeviceAuth) co_return;
    isCreatingDeviceAuth = true;
    // Requested keeps Update's step from asking for a code of its own while this request is out.
    SetVerificationStatus(VerificationStatus::Requested);
    auto request = CreateAuthenticatedRequest("/user/device-auth", "POST", nlohmann::json{{"redirect_uri", "zrt://auth"}});
    try {
        co_await RunRequest(*request, token);
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
        DevLog::Verbose("CreateDeviceAuth cancelled");
        co_return;
    }
    isCreatingDeviceAuth = false;
    if (verificationStatus == VerificationStatus::Verified) {
        // The account became verified meanwhile; a late answer must not undo that.
        DevLog::Verbose("CreateDeviceAuth -- the account is verified already");
        co_return;
    }
    if (request->result() != WebRequestResult::Success) {
        // Declined rather than Unverified: an unverified account would make Update send a new
        // request right away, over and over.
        SetVerificationStatus(VerificationStatus::Declined);
        engine::Debug::Log("Create device auth failed: " + request->error());
        TelemetrySendFlowResult(false, request->error());
        co_return;
    }
    auto answer = ParseJson(request->downloadText()).value_or(nlohmann::json::object());
    std::string code = JsonText(answer, "device_code");
    std::string link = JsonText(answer, "verification_url_complete");
    if (code.empty() || link.empty()) {
        DevLog::Verbose("CreateDeviceAuth -- the answer lacks the device code or the verification link");
        SetVerificationStatus(VerificationStatus::Declined);
    } else {
        // An answer with 900 lets the code live for 15 minutes from now. A missing or non-integer
        // value counts as 0, so the code is marked as expired at a following step.
        int expiresIn = answer.contains("expires_in") && answer["expires_in"].is_number_integer()
                            ? answer["expires_in"].get<int>()
                            : 0;
        // The code, link, page and user code are all filled in before Pending is set, because that
        // call raises the event and the label shows its text only in that state.
        currentDeviceCodeToken = code;
        pendingVerificationExpiration = engine::DateTime::UtcNow().AddSeconds(expiresIn);
        verificationUrl = link;
        VelloraQRCodeBehavior::SetDataForQRCode(link);
        // The player needs the page to approve this game; the log names only the page, never
        // a code (the QR image carries the full link, the first-launch modal the user code).
        std::string page = JsonText(answer, "verification_url");
        // Without a page of its own the answer's full link is used up to its query: /link?code=AB
        // becomes /link. The next line cuts a given page the same way; a text without a question
        // mark stays whole.
        if (page.empty()) page = link.substr(0, link.find('?'));
        verificationPage = page.substr(0, page.find('?'));
        userCode = JsonText(answer, "user_code");
        engine::Debug::Log("Approve this game's account at " + engine::EscapeForLog(verificationPage, 200));
        SetVerificationStatus(VerificationStatus::Pending);
    }
    // The first poll also waits recheckDelay seconds, giving the player time to approve.
    nextVerificationExpiration = engine::DateTime::UtcNow().AddSeconds(recheckDelay);
}

Task<> VelloraUserManager::CheckPendingAuth(CancellationToken token) {
    if (token.IsCancellationRequested()) co_return;
    // This request is authorised by the device code, not by the access token of the unverified
    // account, so it does not go through the member function of the same name.
    auto request = VLApiUtility::CreateAuthenticatedRequest("/user/device-auth/access-token", currentDeviceCodeToken,
                                                            "POST", std::nullopt);
    try {
        co_await RunRequest(*request, token);
        token.ThrowIfCancellationRequested();
    } catch (const engine::OperationCanceledException&) {
        DevLog::Verbose("CheckPendingAuth cancelled");
        co_return;
    }
    // Unlike the profile read, a failed poll is not repeated, a lost connection included: Declined
    // drops the code, and a new one has to be requested.
    if (request->result() != WebRequestResult::Success) {
        engine::Debug::Log("CheckPendingAuth -- Auth verification failed: " + request->error());
        SetVerificationStatus(VerificationStatus::Declined);
        TelemetrySendFlowResult(false, request->error());
        co_return;
    }
    auto answer = ParseJson(request->downloadText()).value_or(nlohmann::json::object());
    std::string state = JsonText(answer, "state");
    int interval = answer.contains("interval") && answer["interval"].is_number_integer() ? answer["interval"].get<int>() : 0;
    if (state == "pending") {
        SetVerificationStatus(VerificationStatus::Pending);
    } else if (state == "expired") {
        SetVerificationStatus(VerificationStatus::Expired);
    } else if (state == "declined") {
        SetVerificationStatus(VerificationStatus::Declined);
    } else if (state == "complete") {
        engine::Debug::Log("CheckPendingAuth -- complete!");
        // On completion the tokens sit in a nested "auth" object. Storing them replaces those of
        // the unverified account.
        auto auth = answer.contains("auth") ? AuthenticationTokenResponse::FromJson(answer["auth"]) : AuthenticationTokenResponse{};
        if (!StoreTokens(auth)) {
            // A completion without tokens would overwrite the account with nothing.
            engine::Debug::Log("CheckPendingAuth -- Auth verification failed: the answer carried no tokens");
            SetVerificationStatus(VerificationStatus::Declined);
            TelemetrySendFlowResult(false, "the answer carried no tokens");
            co_return;
        }
        if (token.IsCancellationRequested()) {
            engine::Debug::Log("CheckPendingAuth cancelled");
            co_return;
        }
        // Verified is not set here: the profile, read with the new access token, decides the
        // status.
        co_await GetProfile(token);
        if (token.IsCancellationRequested()) co_return;
        std::string message = JsonText(answer, "user_message");
        if (!message.empty()) {
            if (IsKnownUserMessage(message)) {
                // A key without a translation is shown as it is.
                auto text = engine::localization::LocalizationManager::GetTranslation(message).value_or(message);
                VLApiUtility::ShowFailedDialogWithRetryButtonAndCustomText(nullptr, "Error", text);
            } else {
                engine::Debug::LogWarning("CheckPendingAuth -- an unknown user message was not shown");
            }
        }
        TelemetrySendFlowResult(true, "");
    } else {
        // The status stays as it was, so polling goes on until the code expires or a known state
        // arrives.
        DevLog::Verbose("CheckPendingAuth -- unexpected state received: " + state);
    }
    engine::Debug::Log("CheckPendingAuth state: " + state);
    engine::Debug::Log("CheckPendingAuth interval: " + std::to_string(interval));
    // Counted from the answer, not from the request, so a slow server still gets the full pause
    // before the next poll.
    nextVerificationExpiration = engine::DateTime::UtcNow().AddSeconds(recheckDelay);
}

} // namespace Vellora::Common
