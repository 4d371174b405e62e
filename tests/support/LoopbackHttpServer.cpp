#include "tests/support/LoopbackHttpServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <optional>
#include <stdexcept>
#include <strings.h>
#include <thread>

namespace testkit {

// Ignores case in the name and answers the first match. A missing header and an empty one both
// give an empty string; HasHeader tells them apart.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

namespace {

std::unique_ptr<httplib::Server> MakeSelfSignedServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts a minute in the past, so a small clock difference does not make the
    // certificate not yet valid; it ends an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Using the subject as issuer makes the certificate self-signed. Signing comes last because
    // the signature covers the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's TLS context holds its own references, so these two can be released.
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

} // namespace

struct LoopbackHttpServer::Impl {
    explicit Impl(LoopbackTls tls)
        : owned(tls == LoopbackTls::SelfSigned ? MakeSelfSignedServer() : std::make_unique<httplib::Server>()),
          server(*owned) {}
    // Must stay declared before `server`, which is bound to the object it owns; members are
    // initialised in declaration order.
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::thread thread;
    // Guards stopping, script, requests and answered.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    // Keyed by method and path without the query, so "/a?x=1" and "/a?x=2" share one list of
    // answers.
    std::map<std::pair<std::string, std::string>, std::vector<ScriptedAnswer>> script;
    std::vector<RecordedRequest> requests;
    size_t answered = 0;

    // Counts the answer once the handler has filled it in, however it returns.
    struct CountAnswer {
        Impl& impl;
        // The lock is released before the notification, so a woken waiter can take the mutex at
        // once.
        ~CountAnswer() {
            {
                std::lock_guard lock(impl.mutex);
                ++impl.answered;
            }
            impl.changed.notify_all();
        }
    };

    void Handle(const httplib::Request& req, httplib::Response& res) {
        // Made first so that the 404, the dropped connection and the normal answer are all counted
        // on return.
        CountAnswer count{*this};
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        if (auto q = req.target.find('?'); q != std::string::npos) record.query = req.target.substr(q + 1);
        for (const auto& [name, value] : req.headers) record.headers.emplace_back(name, value);
        record.body = req.body;

        std::optional<ScriptedAnswer> answer;
        {
            // Recording and choosing share one lock, so answers are handed out in the order the
            // requests are recorded.
            std::lock_guard lock(mutex);
            requests.push_back(std::move(record));
            auto it = script.find({req.method, req.path});
            if (it != script.end() && !it->second.empty()) {
                answer = it->second.front();
                // The last answer stays: with A and B scripted, three requests get A, B and B.
                if (it->second.size() > 1) it->second.erase(it->second.begin());
            }
        }
        // Sent before any delay, so WaitForRequests can return while the answer is still held
        // back.
        changed.notify_all();
        if (!answer) {
            res.status = 404;
            res.set_content("no script for this endpoint", "text/plain");
            return;
        }
        if (answer->delay.count() > 0) {
            std::unique_lock lock(mutex);
            // Wakes early when the server is stopping, so the destructor need not sit out a long
            // delay. Other notifications leave `stopping` false and the wait goes on.
            changed.wait_for(lock, answer->delay, [this] { return stopping; });
        }
        res.status = answer->status;
        for (const auto& [name, value] : answer->headers) res.set_header(name, value);
        if (answer->dropConnection) {
            // Promises more bytes than the body has, at least 65, then a provider that fails at
            // once ends the connection with the response incomplete.
            size_t length = std::max<size_t>(answer->body.size(), 1) + 64;
            res.set_content_provider(length, answer->contentType,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(answer->body, answer->contentType);
    }
};

LoopbackHttpServer::LoopbackHttpServer(LoopbackTls tls)
    : impl_(std::make_unique<Impl>(tls)), tls_(tls != LoopbackTls::None) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Patch(".*", handler);
    impl_->server.Delete(".*", handler);
    impl_->server.Options(".*", handler);
    // One request per connection: a client's idle kept-alive connection would hold up stop().
    impl_->server.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, so the port is known and a failure is thrown to
    // the caller.
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback HTTP server cannot bind");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: `stopping` is set and announced first to release delayed handlers, then the
// listener is stopped, and the join ensures the thread is done with impl_ before it is destroyed.
LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string LoopbackHttpServer::BaseUrl() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// A single answer is never used up, so it serves each later request to this endpoint.
void LoopbackHttpServer::Answer(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    AnswerInTurn(method, path, {std::move(answer)});
}

void LoopbackHttpServer::AnswerInTurn(const std::string& method, const std::string& path,
                                      std::vector<ScriptedAnswer> answers) {
    std::lock_guard lock(impl_->mutex);
    // Replaces what was left of an earlier script for this endpoint; an empty list brings back the
    // 404.
    impl_->script[{method, path}] = std::move(answers);
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy made under the lock, which later requests do not change.
    return impl_->requests;
}

size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

// Counts from the server's start, not from this call, and answers false if the timeout passes
// first.
bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

// An answer counts once the handler has filled it in, which can be before the client has received
// it.
bool LoopbackHttpServer::WaitForAnswers(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->answered >= count; });
}

} // namespace testkit
