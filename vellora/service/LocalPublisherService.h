#pragma once
// A small HTTP service that answers every publisher endpoint the game calls, so the game
// starts, signs in and saves on a machine with no outside service: unverified signup,
// refresh, profile, device authorisation (with a local approval page and the link's QR
// image), cloud-save snapshots with checksums, and telemetry uploads. Its data lives in one folder:
// "accounts.json" (tokens only as SHA-256 digests) with its journal of later changes
// "accounts.journal", "saves/<account>.json" and "telemetry.jsonl", each replaced
// atomically except the logs, which are appended to (the telemetry log moves aside to
// "telemetry.jsonl.1" … once it passes its size). All of them are 0600.
// An "accounts.json" that cannot be read is kept as "accounts.json.malformed" and the
// service starts with no accounts (a warning says so).
//
// Access tokens and device codes run out after their lifetime and are dropped from the
// folder once they have; a refresh token stays good until its successor is used. Telemetry
// lines are stored exactly as received, once each is checked to be a JSON event.
//
// It listens on 127.0.0.1 unless told otherwise. Request bodies are capped; every answer
// that carries a token goes only to the caller that asked for it. Links it hands out
// (the verification address) are built from its own address, never from the request.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Vellora::Service {

struct LocalPublisherOptions {
    std::string bind = "127.0.0.1";
    // 0 picks a free port.
    int port = 0;
    std::filesystem::path dataDir{};
    // Lifetime of a device code, seconds.
    int deviceCodeLifetime = 600;
    // Lifetime of an access token, seconds (the "expires_in" of every token answer).
    int accessTokenLifetime = 3600;
    // The telemetry log moves aside past this size; this many old ones are kept.
    size_t telemetryMaxBytes = 8u * 1024u * 1024u;
    int telemetryKeep = 3;
    // The address players reach the service on, for the links it hands out; empty: BaseUrl().
    std::string publicUrl{};
    // Unix time in seconds; empty: the system clock.
    std::function<std::int64_t()> clock{};

    // Limits against slow, silent and greedy clients. A connection that sends nothing for
    // the idle time-out is closed, and so is one whose request is not whole within the read
    // time-out (which also bounds sending the answer).
    int idleTimeoutMs = 5000;
    int readTimeoutMs = 10000;
    // Open connections, all addresses and per address; past them a client hears 503 or 429.
    size_t maxConnections = 256;
    size_t maxConnectionsPerAddress = 32;
    // Threads that serve requests whose headers are all in.
    size_t workers = 8;
    // The largest QR image side; images rendered at once (more hear 503); images kept.
    int qrMaxCanvas = 1024;
    size_t qrConcurrentRenders = 2;
    size_t qrCacheEntries = 64;
    // Signups per address: this many at once, refilled at this many an hour (more hear 429).
    int signupBurst = 16;
    int signupsPerHour = 120;
    // Account changes are appended to "accounts.journal" and folded into accounts.json once
    // there are more of them than stored entries, and at least this many.
    size_t journalMinChanges = 256;
};

// One request answered in-process, as the listener would answer it.
struct LocalPublisherRequest {
    std::string method{};
    // Path with an optional "?query".
    std::string target{};
    std::map<std::string, std::string> headers{};
    std::string body{};
    // The caller's address, as the listener would see it.
    std::string remoteAddress{};
};
struct LocalPublisherAnswer {
    int status = 0;
    std::string body{};
};

class LocalPublisherService {
public:
    explicit LocalPublisherService(LocalPublisherOptions options);
    // Stops and waits for the server thread.
    ~LocalPublisherService();
    LocalPublisherService(const LocalPublisherService&) = delete;
    LocalPublisherService& operator=(const LocalPublisherService&) = delete;

    // Loads the folder and starts listening; false with `error` when it cannot.
    bool Start(std::string& error);
    // Loads the folder without listening (Handle answers); false with `error` when it cannot.
    bool Open(std::string& error);
    // Safe at any time after Start, from any thread but the one in Wait, and more than once.
    void Stop();
    // Blocks until Stop (for the stand-alone program).
    void Wait();

    // Runs the handler of one request without a socket; 404 for an unknown route.
    LocalPublisherAnswer Handle(const LocalPublisherRequest& request);

    int port() const;
    // "http://<bind>:<port>"
    std::string BaseUrl() const;

    // Approves a pending device authorisation by its user code, as the approval page does.
    bool ApproveUserCode(const std::string& userCode);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Vellora::Service
