#pragma once
// An HTTP server on 127.0.0.1 and an ephemeral port for tests of web clients. Each
// endpoint (method and path) answers from a script: status, body, headers, a delay, or
// a connection dropped in the middle of the answer. Every request is recorded with its
// method, path, query, headers and body. An endpoint without a script answers 404.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct ScriptedAnswer {
    int status = 200;
    std::string body{};
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Waits this long before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    // Sends the status line and headers announcing the body, then closes the connection.
    bool dropConnection = false;
};

// An answer with a JSON body.
inline ScriptedAnswer Json(int status, std::string body) {
    return {.status = status, .body = std::move(body), .contentType = "application/json"};
}

struct RecordedRequest {
    std::string method;
    std::string path;
    // The raw query text without "?" (still escaped).
    std::string query;
    // Names as sent; several values of one name kept in order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of a header (name compared without case); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

enum class LoopbackTls {
    None,
    // https with a certificate made for this run, signed by itself: no client trusts it.
    SelfSigned,
};

class LoopbackHttpServer {
public:
    // Listening when constructed (std::runtime_error when it cannot bind).
    explicit LoopbackHttpServer(LoopbackTls tls = LoopbackTls::None);
    // Ends delayed answers at once and waits for the server thread.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://" with TLS)
    std::string BaseUrl() const;
    std::string Url(const std::string& pathAndQuery) const { return BaseUrl() + pathAndQuery; }

    // The answer of `method` `path` from now on.
    void Answer(const std::string& method, const std::string& path, ScriptedAnswer answer);
    // Answers in turn, one per request; the last one stays.
    void AnswerInTurn(const std::string& method, const std::string& path, std::vector<ScriptedAnswer> answers);

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    // Waits until `count` requests have arrived; false when `timeout` (a failure guard)
    // passes first.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Waits until `count` answers have been handed over for sending (after their delays).
    bool WaitForAnswers(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool tls_ = false;
};

} // namespace testkit
