#pragma once
// The player's account with the publisher. At first start it silently creates an
// unverified account and keeps its refresh token; every later start trades that token
// for a new access token. One per world, kept across scene loads.
//
// Secrets: the refresh token lives only in the credential store ("kVLAuthRefreshTokenX"),
// the access token and device code only in memory; none of them, and no answer body that
// carries one, is ever written to the log.
//
// A refresh counts as rejected (the stored token is deleted and a new unverified account
// made) only for 400, 401 and 403. No connection, 5xx, 429, a broken answer or an answer
// without tokens take the retry path and keep the account. No request waits for ever:
// every call has a time-out (10 s for the refresh).
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/text/DateTime.h"
#include "engine/core/Event.h"
#include "engine/async/Task.h"
#include "engine/web/WebRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Vellora::Common {

enum class AuthenticationStatus : std::int32_t { Unauthenticated = 0, Pending = 1, Authenticated = 2 };
enum class VerificationStatus : std::int32_t { Unverified = 0, Requested = 1, Pending = 2, Expired = 3, Declined = 4, Verified = 5 };

struct UserData {
    std::string id;
    std::string email = "Unknown";
    bool verified = false;
};

struct AuthenticationTokenResponse {
    std::string access_token;
    std::string refresh_token;
    std::int64_t expires_in = 0;
    std::string message;
    static AuthenticationTokenResponse FromJson(const nlohmann::json& json);
};

class VelloraUserManager : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraUserManager)
public:
    static constexpr const char* kPrefsKeyForAuthVerification = "kVLAuthVerificationX";
    static constexpr const char* kPrefsKeyForAuthRefreshToken = "kVLAuthRefreshTokenX";

    // The live instance; when there is none, a new object "VelloraUserManager" with one.
    static VelloraUserManager* Instance();
    // The live instance or null, without creating one.
    static VelloraUserManager* Find();
    // Raised once per status change, after the new state is in place (per world).
    static engine::Event<>& OnAccountStatusChangeEvent();

    bool IsAuthenticated() const { return authenticationStatus == AuthenticationStatus::Authenticated; }
    bool IsVerified() const { return IsAuthenticated() && verificationStatus == VerificationStatus::Verified; }
    bool IsVerificationOnHoldUntilUserAction() const;
    bool IsVerificationBusyOnRequestedState() const { return verificationStatus == VerificationStatus::Requested; }
    static bool IsVerifiedLocallyOnPlayerPrefs();

    const UserData& CurrentUser() const { return currentUser; }
    const std::string& AccessToken() const { return currentAuthToken; }
    // The refresh token is kept per data folder and publisher address, so runs with another
    // --data-dir or publisher never take each other's account. An entry stored before that
    // (under the bare key) is taken over by the first folder that reads it.
    static std::string RefreshToken();
    static std::string RefreshTokenKey();
    const std::string& DeviceCodeToken() const { return currentDeviceCodeToken; }
    const std::string& VerificationUrl() const { return verificationUrl; }
    // The short code the player types on the approval page and the page itself (without the
    // code); both empty when no device authorisation waits. Shown on screen, never logged.
    const std::string& UserCode() const { return userCode; }
    const std::string& VerificationPage() const { return verificationPage; }
    engine::CancellationToken cancelToken() const { return cancelTokenSource ? cancelTokenSource->Token() : engine::CancellationToken(); }

    void SetAccessToken(const std::string& token) { currentAuthToken = token; }
    void SetDeviceCodeToken(const std::string& token) { currentDeviceCodeToken = token; }
    static void SetRefreshToken(const std::string& token);
    void SetAuthenticationStatus(AuthenticationStatus status);
    void SetVerificationStatus(VerificationStatus status);

    // A request with the current access token as bearer.
    std::unique_ptr<engine::web::WebRequest> CreateAuthenticatedRequest(const std::string& endpoint,
                                                                        const std::string& method,
                                                                        const std::optional<nlohmann::json>& data);

    engine::Task<> AuthenticateOnStart(engine::CancellationToken token);
    // (success, error); error "NETWORK_ERROR" asks for a retry.
    engine::Task<std::pair<bool, std::string>> RefreshAuthenticationToken(std::string refreshAuthToken,
                                                                          engine::CancellationToken token);
    engine::Task<> CreateUnverifiedAccount(engine::CancellationToken token);
    void CreateUnverifiedAccountFallback();
    engine::Task<> GetProfile(engine::CancellationToken token);
    // After a failed request: the network-down popup on the first failure of an outage only,
    // then a wait that grows with each failure in a row (cut short by a press of the popup, whenever
    // it comes).
    engine::Task<> WaitBeforeRetry(engine::CancellationToken token);
    // failureDelayMs doubled per failure in a row, at most maxRetryDelayMs.
    static int RetryDelayMs(int failuresInARow, int firstDelayMs, int maxDelayMs);
    engine::Task<> LogoutFromVerifiedAccount();
    engine::Task<bool> RetrieveAccountFromBackend(std::string platformCode, std::string appId, std::string ticket,
                                                  engine::CancellationToken token);
    engine::Task<bool> TryPlatformAuthentication(engine::CancellationToken token);
    static void TelemetrySendFlowResult(bool success, const std::string& message);

    // Device authorisation: a device code and link, then a poll every recheckDelay seconds.
    engine::Task<> CreateDeviceAuth();
    engine::Task<> UpdateDeviceAuthVerification(engine::CancellationToken token);
    engine::Task<> InternalCreateDeviceAuth(engine::CancellationToken token);
    engine::Task<> CheckPendingAuth(engine::CancellationToken token);

    AuthenticationStatus authenticationStatus = AuthenticationStatus::Unauthenticated;
    VerificationStatus verificationStatus = VerificationStatus::Unverified;
    UserData currentUser;
    std::string currentAuthToken;
    bool isLoggingOut = false;
    int recheckDelay = 5;
    bool isUpdating = false;
    bool isCreatingDeviceAuth = false;
    std::string verificationUrl;
    std::string userCode;
    std::string verificationPage;
    std::string currentDeviceCodeToken;
    engine::DateTime pendingVerificationExpiration = engine::DateTime::MaxValue;
    engine::DateTime nextVerificationExpiration = engine::DateTime::UtcNow();
    // Milliseconds waited after the first failure before the retry; each failure in a row
    // doubles it up to maxRetryDelayMs. A request that succeeds starts again at the first.
    int failureDelayMs = 1000;
    int maxRetryDelayMs = 60000;
    int networkFailuresInARow = 0;
    int logoutWaitMs = 1500;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Task<> InternalLogoutFromVerifiedAccount(engine::CancellationToken token);
    // Set by a press of the open network-down popup; null once a press closed it.
    std::shared_ptr<bool> retryPressed_;
    // Stores both tokens of an answer; false (nothing stored) when either is empty.
    bool StoreTokens(const AuthenticationTokenResponse& answer);

    std::shared_ptr<engine::CancellationTokenSource> cancelTokenSource;
    bool registered_ = false;
};

} // namespace Vellora::Common
