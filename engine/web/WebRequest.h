#pragma once
// An asynchronous web request. It is built and read on the thread of a world (whose
// main-thread context is current when it is sent); the transfer itself runs on the web
// worker thread, and its outcome is handed back through that context, so `isDone`,
// `result` and the response change only between frames, in the world's pump.
//
// Security: TLS peers are always verified (certificate chain and host name) and there
// is no switch to turn that off. Only http and https are spoken, redirects included,
// and a redirect never leaves https. Nothing of a request (address, headers, body) is
// written to the log; the error texts name the failure, never the address or a body.
//
// Outcome: Success; ConnectionError when no complete answer came (host not found,
// refused, time-out, aborted, connection dropped); ProtocolError for an answer with a
// status of 400 or more; DataProcessingError when the answer could not be taken in
// (over the response size cap, a broken content encoding).
#include "engine/core/Routine.h"
#include "engine/web/Uri.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::web {

namespace detail {
struct RequestState;
}

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebRequestResultName(WebRequestResult result);

// Done when the request ends, whatever its outcome (read that on the request).
class WebRequestAsyncOperation : public AsyncOperation {};

// Response header names compared without case.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

class WebRequest {
public:
    static constexpr const char* kHttpVerbGET = "GET";
    static constexpr const char* kHttpVerbHEAD = "HEAD";
    static constexpr const char* kHttpVerbPOST = "POST";
    static constexpr const char* kHttpVerbPUT = "PUT";
    static constexpr const char* kHttpVerbDELETE = "DELETE";

    // A world shutting down waits at most this long for the transfers its requests started,
    // so what was sent at quit reaches its server; a request still running then is aborted.
    static constexpr std::chrono::milliseconds kShutdownWait{2000};
    // Unless set otherwise, a response may hold at most this many bytes.
    static constexpr size_t kDefaultMaxResponseBytes = 64u * 1024u * 1024u;
    // A texture download stops at this many bytes, before anything is decoded.
    static constexpr size_t kDefaultMaxTextureBytes = 8u * 1024u * 1024u;

    WebRequest(std::string url, std::string method);
    // Disposes (aborting a transfer still running).
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::unique_ptr<WebRequest> Get(std::string url);
    // A body with its content type (the JSON bodies use "application/json").
    static std::unique_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);
    // The fields form-encoded, as "application/x-www-form-urlencoded".
    static std::unique_ptr<WebRequest> PostForm(std::string url, const FormFields& fields);
    static std::unique_ptr<WebRequest> Put(std::string url, std::vector<std::uint8_t> body, std::string contentType);
    static std::unique_ptr<WebRequest> Delete(std::string url);
    // A GET whose answer is an image to decode: its bytes stop at `maxBytes`, a larger
    // answer ends as DataProcessingError with nothing kept.
    static std::unique_ptr<WebRequest> GetTexture(std::string url, size_t maxBytes = kDefaultMaxTextureBytes);

    // ---- before sending (InvalidOperationException once sent)
    const std::string& url() const;
    void SetUrl(std::string url);
    const std::string& method() const;
    void SetMethod(std::string method);
    // Replaces a header of the same name (case-insensitive). A name that is not a
    // token or a value holding CR, LF or NUL is an ArgumentException.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Empty when not set.
    std::string GetRequestHeader(const std::string& name) const;
    // The raw body. A content type given here is sent unless a "Content-Type" header
    // was set; an empty body still sends an empty body.
    void SetUploadData(std::vector<std::uint8_t> body, std::string contentType = {});
    void SetUploadData(std::string_view body, std::string contentType = {});
    bool hasUploadData() const;
    // Whole seconds for the whole exchange; 0 means none.
    int timeout() const;
    void SetTimeout(int seconds);
    size_t maxResponseBytes() const;
    void SetMaxResponseBytes(size_t bytes);
    // Redirects followed; 0 follows none (the redirect answer is then the answer).
    int redirectLimit() const;
    void SetRedirectLimit(int limit);

    // Starts the transfer. Needs a current main-thread context (InvalidOperationException
    // without one, or when already sent or disposed). An address that is not absolute
    // http or https goes nowhere: the request ends in the next pump as ConnectionError.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Ends a running request now as ConnectionError "Request aborted"; the transfer
    // stops on the worker. Nothing happens when it has ended.
    void Abort();
    // Aborts, then drops the buffers. Reading the response afterwards gives nothing.
    void Dispose();

    // ---- outcome (changes only in the world's pump)
    bool isDone() const;
    WebRequestResult result() const;
    // The HTTP status, 0 when none arrived.
    long responseCode() const;
    // Empty on success.
    const std::string& error() const;
    std::string GetResponseHeader(const std::string& name) const;
    const HeaderMap& GetResponseHeaders() const;
    std::span<const std::uint8_t> downloadData() const;
    std::string downloadText() const;

    // ---- progress (any moment, from any thread)
    // Shares of what was announced (0 until a size is known, 1 once done).
    float uploadProgress() const;
    float downloadProgress() const;
    std::uint64_t uploadedBytes() const;
    // Body bytes received so far, after content decoding (what downloadData will hold).
    std::uint64_t downloadedBytes() const;

private:
    void RequireNotSent(const char* what) const;
    std::shared_ptr<detail::RequestState> state_;
};

} // namespace engine::web
