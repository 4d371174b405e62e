/*
 * Addresses are worked out from per-world settings, and requests are built on them but left
 * unsent. The three base-address getters share one rule, and the link check uses their results, so
 * a link is judged against the same hosts the requests go to. Request creation narrows down to
 * CreateRequestAt, which settles the body and time-out; the authenticated variant then adds its
 * header. The caller passes the finished request to RunRequest and reads the answer with ParseJson
 * and JsonText. Settings are read at each call, so a change affects later requests only.
 */
#include "vellora/rest/VLApiUtility.h"

#include <nlohmann/json.hpp>

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/web/Uri.h"
#include "engine/base/WorldLocal.h"
#include "engine/localization/LocalizationManager.h"
#include "vellora/rest/DevLog.h"

namespace Vellora::Common {

using engine::web::WebRequest;

namespace {
struct ApiState {
    std::string prefix;
    VLApiSettings settings;
    RetryPopupPresenter presenter;
};
ApiState& State() { return engine::WorldStatic<ApiState>(); }

std::string Base(const std::string& label) {
    auto& s = State().settings;
    if (!s.loopbackBaseUrl.empty()) return s.loopbackBaseUrl;
    return "https://" + label + State().prefix + s.domain;
}
} // namespace

std::string& VLApiUtility::VLPPREFIX() { return State().prefix; }
VLApiSettings& VLApiUtility::Settings() { return State().settings; }
bool VLApiUtility::IsConfigured() { return !Settings().domain.empty() || !Settings().loopbackBaseUrl.empty(); }

bool VLApiUtility::SetLoopbackBaseUrl(const std::string& url) {
    auto uri = engine::web::Uri::TryParse(url);
    // Endpoints are appended to this base as plain text, so a path, query or fragment in it would
    // corrupt each address; only a lone "/" is tolerated.
    bool ok = uri && (uri->scheme == "http" || uri->scheme == "https") && uri->host == "127.0.0.1" &&
              (uri->path.empty() || uri->path == "/") && !uri->hasQuery && !uri->hasFragment;
    if (!ok) {
        engine::Debug::LogError("VLApiUtility - the local publisher address must be http(s) on 127.0.0.1");
        return false;
    }
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    Settings().loopbackBaseUrl = base;
    return true;
}

// The scope changes only once the address is accepted; a refused one leaves both settings as they
// were.
bool VLApiUtility::UseEmbeddedService(const std::string& url) {
    if (!SetLoopbackBaseUrl(url)) return false;
    Settings().accountScope = "embedded";
    return true;
}

std::string VLApiUtility::VLAPIBaseUrl() { return Base(Settings().apiLabel); }
std::string VLApiUtility::VLAPIBaseUrlTelemetry() { return Base(Settings().telemetryLabel); }
std::string VLApiUtility::VLAPIBaseUrlMedia() { return Base(Settings().mediaLabel); }

bool VLApiUtility::IsPublisherLink(const std::string& url) {
    if (!IsConfigured()) return false;
    auto link = engine::web::Uri::TryParse(url);
    if (!link || link->host.empty() || !link->userInfo.empty()) return false;
    for (const std::string& base : {VLAPIBaseUrl(), VLAPIBaseUrlTelemetry(), VLAPIBaseUrlMedia()}) {
        auto host = engine::web::Uri::TryParse(base);
        if (!host || host->host.empty()) continue;
        const bool secure = host->scheme == "https" || (host->scheme == "http" && host->host == "127.0.0.1");
        if (secure && link->scheme == host->scheme && link->host == host->host && link->port == host->port)
            return true;
    }
    return false;
}

// Only object members are dropped; array elements keep their positions, nulls included.
// {"a":null,"b":[1,null]} becomes {"b":[1,null]}, and an object with nothing left stays {}.
nlohmann::json VLApiUtility::WithoutNulls(const nlohmann::json& data) {
    if (data.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!it->is_null()) out[it.key()] = WithoutNulls(*it);
        return out;
    }
    if (data.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& v : data) out.push_back(WithoutNulls(v));
        return out;
    }
    return data;
}

std::unique_ptr<WebRequest> VLApiUtility::CreateRequestAt(const std::string& baseUrl, const std::string& endpoint,
                                                          const std::string& method,
                                                          const std::optional<nlohmann::json>& data) {
    std::string address = baseUrl + endpoint;
    DevLog::Verbose("Body URL request: " + address + " and method " + method);
    auto request = std::make_unique<WebRequest>(address, method);
    if (data) {
        if (method == "GET" || method == "HEAD") {
            DevLog::Verbose("Ignoring request body for " + method + " request: " + address);
        } else {
            // dump() throws on text that is not valid UTF-8, so strings in the data must already
            // be UTF-8.
            request->SetUploadData(WithoutNulls(*data).dump());
            request->SetRequestHeader("Content-Type", "application/json");
        }
    }
    request->SetTimeout(Settings().defaultTimeoutSeconds);
    return request;
}

std::unique_ptr<WebRequest> VLApiUtility::CreateRequest(const std::string& endpoint, const std::string& method,
                                                        const std::optional<nlohmann::json>& data) {
    return CreateRequestAt(VLAPIBaseUrl(), endpoint, method, data);
}

std::unique_ptr<WebRequest> VLApiUtility::CreateAuthenticatedRequest(const std::string& endpoint,
                                                                     const std::string& authorizationHeader,
                                                                     const std::string& method,
                                                                     const std::optional<nlohmann::json>& data) {
    auto request = CreateRequest(endpoint, method, data);
    // Callers pass the bare token, since the scheme word is added here.
    request->SetRequestHeader("Authorization", "Bearer " + authorizationHeader);
    return request;
}

namespace {
std::string Translate(const std::string& term) {
    // An untranslated term is shown as its own key rather than as an empty text.
    return engine::localization::LocalizationManager::GetTranslation(term).value_or(term);
}
} // namespace

void VLApiUtility::ShowFailedDialogWithRetryButton(std::function<void()> actionOnRetry) {
    ShowFailedDialogWithRetryButtonAndCustomText(std::move(actionOnRetry), Translate("popup_network_down_title"),
                                                 Translate("popup_network_down_body"));
}

void VLApiUtility::ShowFailedDialogWithRetryButtonAndCustomText(std::function<void()> actionOnRetry,
                                                                const std::string& title, const std::string& body) {
    // Calling a copy lets the presenter replace or clear itself through SetRetryPopupPresenter
    // while it is still running.
    auto presenter = State().presenter;
    if (presenter) {
        presenter(title, body, std::move(actionOnRetry));
        return;
    }
    engine::Debug::LogWarning("Network popup: " + title);
    // With no presenter the retry runs inside this call, before it returns to the caller.
    if (actionOnRetry) actionOnRetry();
}

void VLApiUtility::SetRetryPopupPresenter(RetryPopupPresenter presenter) { State().presenter = std::move(presenter); }

// The request is held by reference across frames, so it must outlive the task. A failed request
// ends the loop just as a successful one does; only cancellation throws here.
engine::Task<> RunRequest(WebRequest& request, engine::CancellationToken token) {
    token.ThrowIfCancellationRequested();
    request.SendWebRequest();
    while (!request.isDone()) {
        if (token.IsCancellationRequested()) {
            request.Abort();
            throw engine::OperationCanceledException();
        }
        co_await engine::Task<>::Yield();
    }
    // Done in the frame its owner was cancelled (or destroyed): the caller must not go on.
    token.ThrowIfCancellationRequested();
}

std::optional<nlohmann::json> ParseJson(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // The false turns off exceptions, so broken text comes back as a discarded value. The text
    // "null" is valid JSON and yields a null value, not an empty optional.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// A missing key, a value of another type and a stored "" all look alike to the caller: {"id":5}
// gives "" for "id".
std::string JsonText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

} // namespace Vellora::Common
