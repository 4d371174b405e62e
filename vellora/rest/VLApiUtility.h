#pragma once
// Builds every request to the publisher's three hosts (API, telemetry, media) and shows
// the network-down popup whose only button retries. It sends nothing itself: callers run
// the request loop (RunRequest) and read the outcome.
//
// Hosts are settings: "https://" + label + VLPPREFIX + domain. With no domain set the
// publisher is "not configured" and the game points the hosts at its embedded local
// service through `loopbackBaseUrl`, which only ever accepts a 127.0.0.1 address, so a
// production host is never silently downgraded to plain http.
//
// Nothing built here writes a token or a body to the log.
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/web/WebRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vellora::Common {

struct VLApiSettings {
    std::string apiLabel = "api";
    std::string telemetryLabel = "telemetry";
    std::string mediaLabel = "media";
    // Starts with "." (".publisher.example"); empty means no publisher host is configured.
    std::string domain;
    // "http://127.0.0.1:PORT" (or https); used for all three hosts when set.
    std::string loopbackBaseUrl;
    // Names the publisher an account belongs to, where the address does not (the embedded
    // service listens on a new port each run); empty: the API host's address.
    std::string accountScope;
    // Every publisher request gets this time-out unless its caller sets another.
    int defaultTimeoutSeconds = 30;
};

// The standard popup of a failed step: title, body, and one confirm that retries.
using RetryPopupPresenter =
    std::function<void(const std::string& title, const std::string& body, std::function<void()> onConfirm)>;

class VLApiUtility {
public:
    // Per world; set before the first request.
    static std::string& VLPPREFIX();
    static VLApiSettings& Settings();
    // True when the hosts lead somewhere: a domain or a loopback base address.
    static bool IsConfigured();
    // False (with an error) for anything but an http(s) address on 127.0.0.1.
    static bool SetLoopbackBaseUrl(const std::string& url);
    // The game's own embedded service at `url`: it listens on another port each run, so the
    // account belongs to it by name ("embedded"), not by address.
    static bool UseEmbeddedService(const std::string& url);

    static std::string VLAPIBaseUrl();
    static std::string VLAPIBaseUrlTelemetry();
    static std::string VLAPIBaseUrlMedia();
    // Whether a link handed out by the publisher may be opened in the browser: https on one
    // of the configured hosts, or the embedded service's own loopback address. Links come
    // from web answers, so anything else is refused.
    static bool IsPublisherLink(const std::string& url);

    // `data` null: no body and no Content-Type. A body is dropped for GET and HEAD.
    // Null members of `data` are left out of the JSON.
    static std::unique_ptr<engine::web::WebRequest> CreateRequest(const std::string& endpoint, const std::string& method,
                                                                  const std::optional<nlohmann::json>& data);
    static std::unique_ptr<engine::web::WebRequest> CreateAuthenticatedRequest(
        const std::string& endpoint, const std::string& authorizationHeader, const std::string& method,
        const std::optional<nlohmann::json>& data);
    // The same on any base address (telemetry, media).
    static std::unique_ptr<engine::web::WebRequest> CreateRequestAt(const std::string& baseUrl,
                                                                    const std::string& endpoint,
                                                                    const std::string& method,
                                                                    const std::optional<nlohmann::json>& data);

    static void ShowFailedDialogWithRetryButton(std::function<void()> actionOnRetry);
    static void ShowFailedDialogWithRetryButtonAndCustomText(std::function<void()> actionOnRetry,
                                                             const std::string& title, const std::string& body);
    // Per world; without one the popup is logged and confirmed at once (headless runs).
    static void SetRetryPopupPresenter(RetryPopupPresenter presenter);

    // The JSON of `data` with null members removed (recursively).
    static nlohmann::json WithoutNulls(const nlohmann::json& data);
};

// The request loop: sends `request`, looks once per frame until it is done, aborts it
// when `token` fires (the task then ends canceled). The caller keeps the request and
// reads its outcome; it is disposed when the caller drops it.
engine::Task<> RunRequest(engine::web::WebRequest& request, engine::CancellationToken token = {});

// Parses a JSON answer; an empty or broken text gives none.
std::optional<nlohmann::json> ParseJson(const std::string& text);
// The text member `key` of an object, empty when absent or not text.
std::string JsonText(const nlohmann::json& object, const char* key);

} // namespace Vellora::Common
