/*
 * Builds a web request, starts it on the web worker and takes its outcome back on the sending
 * side. The request's data sits in a shared RequestState, which the setters change until
 * SendWebRequest copies the spec into a Transfer. The worker's outcome is posted through the
 * main-thread context and ends in RequestState::Complete, the one place that marks a request done.
 * Abort calls Complete directly, and whichever completion comes first stands. Delivery holds the
 * state weakly, so an outcome arriving after the request is gone is dropped.
 */
#include "engine/web/WebRequest.h"

#include "engine/base/Exceptions.h"
#include "engine/async/MainThreadContext.h"
#include "engine/core/World.h"
#include "engine/base/WorldSystem.h"
#include "engine/web/WebTransfer.h"

#include <algorithm>
#include <chrono>

#include <strings.h>

namespace engine::web {

namespace detail {

// Everything a WebRequest knows, kept apart so that a posted outcome can watch it weakly and Abort
// can hold it while callbacks run.
struct RequestState {
    TransferSpec spec;
    // Kept out of the headers until sending, so an explicit Content-Type wins whichever is set
    // first.
    std::string uploadContentType;
    bool sent = false;
    bool disposed = false;
    bool done = false;
    Outcome outcome;
    std::shared_ptr<WebRequestAsyncOperation> operation;
    // Null before sending, after completion, and for an address that was turned down.
    std::shared_ptr<Transfer> transfer;
    // Also handed to the transfer, so its counters can be read here without waiting for the pump.
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();

    void Complete(Outcome out) {
        // An abort and a posted result can both arrive; the first one stands.
        if (done) return;
        done = true;
        transfer.reset();
        outcome = std::move(out);
        if (disposed) outcome.data.clear();
        progress->finished = true;
        // Last, because callbacks run from here may read the outcome and progress or destroy the
        // request.
        if (operation) operation->Complete(outcome.result == WebRequestResult::Success, outcome.error);
    }
};

} // namespace detail

namespace {

// The characters HTTP allows in a token; a colon, blank or line break in a name or method would
// break the request's framing.
bool IsTokenChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A static, since GetResponseHeaders returns a reference and needs one to give before the request
// is done.
const HeaderMap& EmptyHeaders() {
    static const HeaderMap empty;
    return empty;
}

} // namespace

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

WebRequest::WebRequest(std::string url, std::string method) : state_(std::make_shared<detail::RequestState>()) {
    state_->spec.url = std::move(url);
    state_->spec.method = std::move(method);
    state_->spec.maxResponseBytes = kDefaultMaxResponseBytes;
    state_->spec.redirectLimit = 32;
}

WebRequest::~WebRequest() { Dispose(); }

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_unique<WebRequest>(std::move(url), kHttpVerbGET);
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto request = std::make_unique<WebRequest>(std::move(url), kHttpVerbPOST);
    request->SetUploadData(std::string_view(body), std::move(contentType));
    return request;
}

std::unique_ptr<WebRequest> WebRequest::PostForm(std::string url, const FormFields& fields) {
    return Post(std::move(url), EncodeForm(fields), "application/x-www-form-urlencoded");
}

std::unique_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<std::uint8_t> body, std::string contentType) {
    auto request = std::make_unique<WebRequest>(std::move(url), kHttpVerbPUT);
    request->SetUploadData(std::move(body), std::move(contentType));
    return request;
}

std::unique_ptr<WebRequest> WebRequest::Delete(std::string url) {
    return std::make_unique<WebRequest>(std::move(url), kHttpVerbDELETE);
}

std::unique_ptr<WebRequest> WebRequest::GetTexture(std::string url, size_t maxBytes) {
    auto request = Get(std::move(url));
    request->SetMaxResponseBytes(maxBytes);
    return request;
}

void WebRequest::RequireNotSent(const char* what) const {
    if (state_->disposed) throw ObjectDisposedException(std::string("The web request is disposed: ") + what);
    if (state_->sent) throw InvalidOperationException(std::string("The web request was already sent: ") + what);
}

// Still answers after sending, as the transfer gets a copy of the spec and only the body is moved
// away.
const std::string& WebRequest::url() const { return state_->spec.url; }
void WebRequest::SetUrl(std::string url) {
    RequireNotSent("url");
    state_->spec.url = std::move(url);
}
const std::string& WebRequest::method() const { return state_->spec.method; }
void WebRequest::SetMethod(std::string method) {
    RequireNotSent("method");
    if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar))
        throw ArgumentException("Not a valid request method", "method");
    state_->spec.method = std::move(method);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    RequireNotSent("headers");
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar))
        throw ArgumentException("Not a valid header name", "name");
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw ArgumentException("A header value may not hold line breaks", "value");
    // A match keeps the spelling first given: "X-Id" then "x-id" leaves one header, "X-Id", with
    // the new value.
    for (auto& [n, v] : state_->spec.headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            v = value;
            return;
        }
    state_->spec.headers.emplace_back(name, value);
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& [n, v] : state_->spec.headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

void WebRequest::SetUploadData(std::vector<std::uint8_t> body, std::string contentType) {
    RequireNotSent("upload data");
    // Marks even an empty body as present, and stays true once sending has moved the body out.
    state_->spec.hasBody = true;
    state_->spec.body = std::move(body);
    // The last call counts as a whole: without a content type it clears an earlier one.
    state_->uploadContentType = std::move(contentType);
}

void WebRequest::SetUploadData(std::string_view body, std::string contentType) {
    SetUploadData(std::vector<std::uint8_t>(body.begin(), body.end()), std::move(contentType));
}

bool WebRequest::hasUploadData() const { return state_->spec.hasBody; }
int WebRequest::timeout() const { return state_->spec.timeoutSeconds; }
void WebRequest::SetTimeout(int seconds) {
    RequireNotSent("timeout");
    if (seconds < 0) throw ArgumentOutOfRangeException("A time-out cannot be negative", "seconds");
    state_->spec.timeoutSeconds = seconds;
}
size_t WebRequest::maxResponseBytes() const { return state_->spec.maxResponseBytes; }
void WebRequest::SetMaxResponseBytes(size_t bytes) {
    RequireNotSent("response size limit");
    state_->spec.maxResponseBytes = bytes;
}
int WebRequest::redirectLimit() const { return state_->spec.redirectLimit; }
void WebRequest::SetRedirectLimit(int limit) {
    RequireNotSent("redirect limit");
    if (limit < 0) throw ArgumentOutOfRangeException("A redirect limit cannot be negative", "limit");
    state_->spec.redirectLimit = limit;
}

namespace {

// The transfers a world started. When the world shuts down (the game quits), the requests
// sent last (telemetry flushed at quit) get a bounded time to reach their server before
// the world's objects, and with them the requests, go.
class PendingTransfers final : public WorldSystem {
public:
    // Drops the entries of ended or destroyed transfers first, so the list doesn't grow over a
    // long session.
    void Track(const std::shared_ptr<detail::Transfer>& transfer) {
        std::erase_if(transfers_, [](const std::weak_ptr<detail::Transfer>& weak) {
            auto t = weak.lock();
            return !t || t->ended();
        });
        transfers_.push_back(transfer);
    }
    void Shutdown() override {
        // One deadline covers the whole list, so ten slow transfers still hold the shutdown for
        // about two seconds, not twenty.
        detail::WebWorker::Instance().WaitForEnd(transfers_, std::chrono::steady_clock::now() + WebRequest::kShutdownWait);
        transfers_.clear();
    }

private:
    std::vector<std::weak_ptr<detail::Transfer>> transfers_;
};

// Without a current world the transfer runs untracked and no shutdown waits for it. The system is
// added by the first send.
void TrackInCurrentWorld(const std::shared_ptr<detail::Transfer>& transfer) {
    World* world = World::Current();
    if (!world) return;
    auto* pending = world->GetSystem<PendingTransfers>();
    if (!pending) pending = &world->AddSystem<PendingTransfers>();
    pending->Track(transfer);
}

} // namespace

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    RequireNotSent("send");
    MainThreadContext* context = MainThreadContext::Current();
    if (!context) throw InvalidOperationException("A web request is sent from a thread with a main-thread context.");
    auto& s = *state_;
    // Set after the context check, so a send refused there leaves the request unsent and usable.
    s.sent = true;
    s.operation = std::make_shared<WebRequestAsyncOperation>();

    // The body moves to the transfer: no second copy of a large upload stays behind.
    std::vector<std::uint8_t> body = std::move(s.spec.body);
    // Copied only after the body was taken out. The Content-Type added below goes into this copy,
    // so the request's own headers don't change.
    detail::TransferSpec spec = s.spec;
    spec.body = std::move(body);
    if (spec.hasBody && !s.uploadContentType.empty() && GetRequestHeader("Content-Type").empty())
        spec.headers.emplace_back("Content-Type", s.uploadContentType);

    // Weak, so a queued outcome doesn't keep a dropped request alive.
    std::weak_ptr<detail::RequestState> weak = state_;
    MainThreadContextHandle handle = context->Handle();
    auto deliver = [weak, handle](detail::Outcome out) {
        // Shared, so copying the posted callback copies a pointer and not the response.
        auto shared = std::make_shared<detail::Outcome>(std::move(out));
        handle.Post([weak, shared] {
            if (auto state = weak.lock()) state->Complete(std::move(*shared));
        });
    };

    auto uri = Uri::TryParse(spec.url);
    // Refused addresses take the same posted route, so the caller holds the operation before it
    // ends. No transfer exists then, which is why Abort tests for one.
    if (!uri || (uri->scheme != "http" && uri->scheme != "https") || uri->host.empty()) {
        detail::Outcome out;
        out.result = WebRequestResult::ConnectionError;
        out.error = "Not an http or https address";
        deliver(std::move(out));
        return s.operation;
    }
    s.transfer = std::make_shared<detail::Transfer>(std::move(spec), s.progress, deliver);
    detail::WebWorker::Instance().Start(s.transfer);
    TrackInCurrentWorld(s.transfer);
    return s.operation;
}

void WebRequest::Abort() {
    // A completion callback may destroy this request; its state lives to the end of the call.
    auto keep = state_;
    auto& s = *keep;
    if (!s.sent || s.done) return;
    // Has to come before Complete, which lets go of the transfer.
    if (s.transfer) detail::WebWorker::Instance().Cancel(s.transfer);
    detail::Outcome out;
    out.result = WebRequestResult::ConnectionError;
    out.error = "Request aborted";
    // Runs at once, not in the pump; an outcome the worker posted meanwhile finds done set and is
    // ignored.
    s.Complete(std::move(out));
}

void WebRequest::Dispose() {
    if (!state_ || state_->disposed) return;
    // Aborting first completes an operation still running, so whoever waits on it is released
    // before the buffers are dropped.
    Abort();
    state_->disposed = true;
    state_->outcome.data.clear();
    state_->outcome.data.shrink_to_fit();
    state_->spec.body.clear();
    state_->spec.body.shrink_to_fit();
}

bool WebRequest::isDone() const { return state_->done; }
WebRequestResult WebRequest::result() const { return state_->outcome.result; }
long WebRequest::responseCode() const { return state_->outcome.responseCode; }
const std::string& WebRequest::error() const { return state_->outcome.error; }

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = state_->outcome.headers.find(name);
    return it == state_->outcome.headers.end() ? std::string{} : it->second;
}
const HeaderMap& WebRequest::GetResponseHeaders() const {
    return state_->done ? state_->outcome.headers : EmptyHeaders();
}
// A view into the state's buffer: it must not be used after Dispose or after the request is
// destroyed.
std::span<const std::uint8_t> WebRequest::downloadData() const { return state_->outcome.data; }
std::string WebRequest::downloadText() const {
    return std::string(state_->outcome.data.begin(), state_->outcome.data.end());
}

namespace {
float Ratio(std::uint64_t now, std::uint64_t total, bool finished) {
    // With a known total, 50 of 200 gives 0.25 and 300 of 200 is held at 1; without one, only
    // finishing moves it from 0 to 1.
    if (total > 0) return now >= total ? 1.0f : static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
    return finished ? 1.0f : 0.0f;
}
} // namespace

float WebRequest::uploadProgress() const {
    auto& p = *state_->progress;
    return Ratio(p.uploadNow, p.uploadTotal, p.finished);
}
float WebRequest::downloadProgress() const {
    auto& p = *state_->progress;
    return Ratio(p.downloadNow, p.downloadTotal, p.finished);
}
std::uint64_t WebRequest::uploadedBytes() const { return state_->progress->uploadNow; }
std::uint64_t WebRequest::downloadedBytes() const { return state_->progress->bodyBytes; }

} // namespace engine::web
