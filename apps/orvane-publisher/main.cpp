// The local publisher service as its own program, for several clients on one machine.
#include "vellora/service/LocalPublisherService.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

// Returns 0 after a stop by signal or a listener that ended by itself, and 1 when the service
// cannot start.
int main(int argc, char** argv) {
    Vellora::Service::LocalPublisherOptions options;
    std::string dataDir = "publisher-data";
    CLI::App cli{"Orvane local publisher service"};
    cli.add_option("--port", options.port, "The port (0 picks a free one)")->default_val(8750);
    cli.add_option("--bind", options.bind, "The address to listen on")->default_val("127.0.0.1");
    cli.add_option("--data-dir", dataDir, "The folder of accounts, saves and telemetry")->default_val("publisher-data");
    cli.add_option("--public-url", options.publicUrl,
                   "The address players reach this service on, for the links it hands out (default: http://<bind>:<port>)");
    // For these options capture_default_str only copies the field's present value into the help
    // text, so their defaults come from LocalPublisherOptions. The defaults passed to default_val
    // above are set here instead.
    cli.add_option("--idle-timeout-ms", options.idleTimeoutMs, "Close a connection silent this long")->capture_default_str();
    cli.add_option("--read-timeout-ms", options.readTimeoutMs, "Close a connection whose request is not whole this soon")
        ->capture_default_str();
    cli.add_option("--max-connections", options.maxConnections, "Open connections, all addresses")->capture_default_str();
    cli.add_option("--max-connections-per-address", options.maxConnectionsPerAddress, "Open connections per address")
        ->capture_default_str();
    cli.add_option("--workers", options.workers, "Threads serving requests")->capture_default_str();
    cli.add_option("--qr-max-canvas", options.qrMaxCanvas, "The largest QR image side")->capture_default_str();
    cli.add_option("--qr-concurrent-renders", options.qrConcurrentRenders, "QR images drawn at once")->capture_default_str();
    cli.add_option("--qr-cache-entries", options.qrCacheEntries, "QR images kept")->capture_default_str();
    cli.add_option("--signup-burst", options.signupBurst, "Signups per address at once")->capture_default_str();
    cli.add_option("--signups-per-hour", options.signupsPerHour, "Signups per address an hour, after the burst")
        ->capture_default_str();
    // On a bad flag or --help this macro returns from main with CLI11's exit code, before the
    // service exists.
    CLI11_PARSE(cli, argc, argv);
    options.dataDir = dataDir;

    // SIGINT and SIGTERM are taken by a waiting thread, not a handler: stopping the server
    // joins its thread, which no handler may do, and the main thread is joining it already.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask must be set before any thread starts, because new threads inherit it. A thread with
    // these signals unblocked could take one with its default action, which ends the process
    // before Stop runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Vellora::Service::LocalPublisherService service(options);
    std::string error;
    // A failed start returns before the stopper thread is created, so there is nothing to join on
    // this path.
    if (!service.Start(error)) {
        std::cerr << "orvane-publisher: " << error << "\n";
        return 1;
    }
    std::atomic<bool> signalled{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Set before Stop, so that when Stop makes Wait return, the main thread already sees true
        // and sends no second signal.
        signalled = true;
        service.Stop();
    });
    std::cout << "Listening on " << service.BaseUrl() << std::endl;
    service.Wait();
    // A listener that ended by itself still releases the waiting thread.
    if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread uses service, signalled and stopSignals by reference, so it must end before they
    // are destroyed. Destroying a std::thread that is still joinable would also terminate the
    // process.
    stopper.join();
    std::cout << "Stopped." << std::endl;
    return 0;
}
