#pragma once
// A small HTTP service that answers every publisher endpoint the game calls, so the game
// starts, signs in and saves on a machine with no outside service: unverified signup,
// refresh, profile, device authorisation (with a local approval page and the link's QR
// image), cloud-save snapshots with checksums, and telemetry uploads. Its data lives in one folder:
// "accounts.json" (tokens only as SHA-256 digests), "saves/<account>.json" and
// "telemetry.jsonl", each replaced atomically except the append-only telemetry log.
//
// It listens on 127.0.0.1 unless told otherwise. Request bodies are capped; every answer
// that carries a token goes only to the caller that asked for it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Vellora::Service {

struct LocalPublisherOptions {
    std::string bind = "127.0.0.1";
    // 0 picks a free port.
    int port = 0;
    std::filesystem::path dataDir;
    // Lifetime of a device code, seconds.
    int deviceCodeLifetime = 600;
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
    void Stop();
    // Blocks until Stop (for the stand-alone program).
    void Wait();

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
