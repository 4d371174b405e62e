#pragma once
// The publisher's hosts for this run: the configured domain, an explicit loopback
// address, or (when neither is given) the local publisher service embedded on
// 127.0.0.1 with its data under the persistent data folder.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace Vellora::Service {
class LocalPublisherService;
}

namespace Orvane::Setup {

struct PublisherOptions {
    std::string domain;
    std::string prefix;
    std::string loopbackUrl;
    // Development: research points granted once the saved progress has loaded (0: none).
    int addResearch = 0;
    // Tests and bots: once the saved progress has loaded, its research opens the first this
    // many rooms after the cockpit (-1: left as saved).
    int openRooms = -1;
};

void AddPublisherOptions(CLI::App& cli, PublisherOptions& options);

class PublisherSetup {
public:
    PublisherSetup();
    ~PublisherSetup();
    // In the world's scope, before its first scene; false with `why` for options that name
    // no usable publisher. An embedded service that cannot start leaves the game offline.
    bool Install(const PublisherOptions& options, std::string& why);
    // The services root and the cloud save, once the first scene is loaded.
    void StartServices();

private:
    PublisherOptions options_;
    std::unique_ptr<Vellora::Service::LocalPublisherService> local_;
};

} // namespace Orvane::Setup
