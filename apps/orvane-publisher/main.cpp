// The local publisher service as its own program, for several clients on one machine.
#include "vellora/service/LocalPublisherService.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

namespace {
Vellora::Service::LocalPublisherService* g_service = nullptr;
void OnSignal(int) {
    if (g_service) g_service->Stop();
}
} // namespace

int main(int argc, char** argv) {
    Vellora::Service::LocalPublisherOptions options;
    std::string dataDir = "publisher-data";
    CLI::App cli{"Orvane local publisher service"};
    cli.add_option("--port", options.port, "The port (0 picks a free one)")->default_val(8750);
    cli.add_option("--bind", options.bind, "The address to listen on")->default_val("127.0.0.1");
    cli.add_option("--data-dir", dataDir, "The folder of accounts, saves and telemetry")->default_val("publisher-data");
    CLI11_PARSE(cli, argc, argv);
    options.dataDir = dataDir;

    Vellora::Service::LocalPublisherService service(options);
    std::string error;
    if (!service.Start(error)) {
        std::cerr << "orvane-publisher: " << error << "\n";
        return 1;
    }
    g_service = &service;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << "Listening on " << service.BaseUrl() << std::endl;
    service.Wait();
    std::cout << "Stopped." << std::endl;
    return 0;
}
