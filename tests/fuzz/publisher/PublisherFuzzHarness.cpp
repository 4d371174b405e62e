#include "tests/fuzz/publisher/PublisherFuzzHarness.h"

#include "vellora/service/LocalPublisherService.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzzing {

namespace {

using Vellora::Service::LocalPublisherAnswer;
using Vellora::Service::LocalPublisherRequest;
using Vellora::Service::LocalPublisherService;

struct Target {
    std::filesystem::path folder;
    std::unique_ptr<LocalPublisherService> service;
    std::string access, refresh;
    ~Target() {
        service.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "publisher contract broken: %s\n", what.c_str());
    std::abort();
}

// One service for the whole run; its folder goes when the process ends.
Target& Service() {
    static Target target;
    static const bool ready = [] {
        char folder[] = "/tmp/orvane-publisher-fuzz-XXXXXX";
        if (!::mkdtemp(folder)) Broken("no temporary folder");
        target.folder = folder;
        target.service = std::make_unique<LocalPublisherService>(Vellora::Service::LocalPublisherOptions{
            .dataDir = folder, .telemetryMaxBytes = 256u * 1024u, .telemetryKeep = 1});
        std::string error;
        if (!target.service->Open(error)) Broken("the service did not open: " + error);
        auto signup = target.service->Handle({.method = "POST", .target = "/user/unverified/signup"});
        auto tokens = nlohmann::json::parse(signup.body, nullptr, false);
        if (signup.status != 200 || !tokens.is_object()) Broken("signup failed");
        target.access = tokens.value("access_token", "");
        target.refresh = tokens.value("refresh_token", "");
        return true;
    }();
    (void)ready;
    return target;
}

struct Route {
    const char* method;
    const char* path;
    const char* field; // the body field the route reads, if any
    bool json;         // its answers are JSON
};
constexpr Route kRoutes[] = {
    {"POST", "/events", "event_name", true},
    {"POST", "/user/unverified/signup", nullptr, true},
    {"POST", "/auth/refresh", "refresh_token", true},
    {"GET", "/user/profile", nullptr, true},
    {"POST", "/user/device-auth", "redirect_uri", true},
    {"POST", "/user/device-auth/access-token", nullptr, true},
    {"GET", "/device", nullptr, false},
    {"POST", "/device/approve", nullptr, false},
    {"GET", "/user/cloud-save", nullptr, true},
    {"PUT", "/user/cloud-save", "payload", true},
    {"GET", "/qrcode", nullptr, false},
    {"POST", "/unknown", nullptr, false},
};
constexpr size_t kRouteCount = sizeof kRoutes / sizeof kRoutes[0];

std::string Nested(const std::string& bytes) {
    size_t depth = 0;
    for (unsigned char c : bytes.substr(0, 3)) depth = depth * 256 + c;
    depth %= 250001;
    std::string line = R"({"event_name":"deep","value":)";
    line.append(depth, '[');
    line.append(depth, ']');
    if (depth == 0) line += "0";
    return line + "}";
}

std::string Body(unsigned shape, const Route& route, const std::string& bytes) {
    switch (shape) {
    case 0: return bytes;
    case 1: return Nested(bytes) + "\n" + bytes;
    case 2: {
        std::string run;
        while (run.size() < 512u * 1024u && !bytes.empty()) run += bytes;
        return run;
    }
    default: {
        nlohmann::json o = nlohmann::json::object();
        o[route.field ? route.field : "field"] = bytes; // invalid UTF-8 is replaced below
        return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    }
}

void Check(const Route& route, const LocalPublisherAnswer& answer) {
    switch (answer.status) {
    case 200: case 201: case 204: case 400: case 401: case 404: case 413: break;
    default: Broken(std::string(route.path) + " answered " + std::to_string(answer.status));
    }
    if (route.json && !answer.body.empty() && nlohmann::json::parse(answer.body, nullptr, false).is_discarded())
        Broken(std::string(route.path) + " answered text that is not JSON");
}

} // namespace

void PublisherRequests(const std::uint8_t* data, size_t size) {
    auto& target = Service();
    size_t at = 0;
    while (at + 3 <= size) {
        const unsigned selector = data[at];
        const size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        std::string bytes(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
        at += bytes.size();

        const Route& route = kRoutes[(selector & 0x0F) % kRouteCount];
        LocalPublisherRequest request{.method = route.method, .target = route.path};
        request.body = Body((selector >> 4) & 3, route, bytes);
        if (route.path == std::string("/qrcode") || route.path == std::string("/device")) request.target += "?" + bytes;
        if (selector & 0x40) request.headers["Authorization"] = "Bearer " + target.access;
        else if (selector & 0x80) request.headers["Authorization"] = "Bearer " + bytes;
        if (route.path == std::string("/device/approve"))
            request.headers["Content-Type"] = "application/x-www-form-urlencoded";
        Check(route, target.service->Handle(request));
    }
}

} // namespace fuzzing
