/*
 * Settles which publisher hosts VLApiUtility talks to, then starts the services that use them.
 * Install writes the prefix and domain first and then takes the first choice that applies:
 * loopback address, configured domain, embedded local service. StartServices runs later and reads
 * the options Install copied; called first, it would see only the defaults. The embedded service
 * lives as long as its PublisherSetup.
 */
#include "game/setup/PublisherSetup.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/scripting/ScriptedResearchGrant.h"
#include "vellora/VLManager.h"
#include "vellora/cloudsave/CloudSaveSystem.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/service/LocalPublisherService.h"

#include <filesystem>

namespace Orvane::Setup {

using Vellora::Common::VLApiUtility;

void AddPublisherOptions(CLI::App& cli, PublisherOptions& options) {
    cli.add_option("--publisher-domain", options.domain, "The publisher's domain (\".example.org\"); none runs the local service");
    cli.add_option("--publisher-prefix", options.prefix, "The environment prefix of the publisher's hosts");
    cli.add_option("--publisher-url", options.loopbackUrl, "A local publisher service (http://127.0.0.1:PORT) for all hosts");
    cli.add_option("--add-research", options.addResearch,
                   "Development: grant research points once the saved progress has loaded");
    // The range refuses -1 on the command line, so "left as saved" is reached only by leaving the
    // option out.
    cli.add_option("--open-rooms", options.openRooms,
                   "Tests and bots: once the saved progress has loaded, research opens the first N rooms after the cockpit")
        ->check(CLI::Range(0, 7));
}

// Constructor and destructor are defined here because the header only forward-declares
// LocalPublisherService, and the unique_ptr needs the complete type to delete it.
PublisherSetup::PublisherSetup() = default;
PublisherSetup::~PublisherSetup() = default;

bool PublisherSetup::Install(const PublisherOptions& options, std::string& why) {
    options_ = options;
    VLApiUtility::VLPPREFIX() = options.prefix;
    VLApiUtility::Settings().domain = options.domain;
    if (!options.loopbackUrl.empty()) {
        if (!VLApiUtility::SetLoopbackBaseUrl(options.loopbackUrl)) {
            why = "--publisher-url must be an address on 127.0.0.1";
            return false;
        }
        // A loopback address wins over a domain given with it, and no embedded service is started.
        return true;
    }
    if (!options.domain.empty()) return true;

    Vellora::Service::LocalPublisherOptions local;
    local.dataDir = std::filesystem::path(engine::Application::persistentDataPath()) / "publisher";
    local_ = std::make_unique<Vellora::Service::LocalPublisherService>(local);
    if (std::string error; !local_->Start(error)) {
        // As with a publisher that is away: the game plays offline, its progress kept locally.
        local_.reset();
        engine::Debug::LogError("Publisher: the local publisher service did not start (" + error + "); playing offline.");
        return true;
    }
    VLApiUtility::UseEmbeddedService(local_->BaseUrl());
    engine::Debug::Log("Local publisher service on " + local_->BaseUrl());
    return true;
}

void PublisherSetup::StartServices() {
    if (!Vellora::Common::VLManager::Instance())
        engine::GameObject::Create("VLManager")->AddComponent<Vellora::Common::VLManager>();
    if (!Vellora::CloudSave::CloudSaveSystem::Instance())
        engine::GameObject::Create("CloudSaveSystem")->AddComponent<Vellora::CloudSave::CloudSaveSystem>();
    // Zero rooms is a real request, hence >= 0 and not != 0: the defaults 0 and -1 start nothing,
    // while --open-rooms 0 starts the grant with 0 points and 0 rooms.
    if (options_.addResearch != 0 || options_.openRooms >= 0)
        Scripting::StartScriptedResearchGrant(options_.addResearch, options_.openRooms);
}

} // namespace Orvane::Setup
