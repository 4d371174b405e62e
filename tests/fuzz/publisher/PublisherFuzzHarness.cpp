#include "tests/fuzz/publisher/PublisherFuzzHarness.h"

#include "engine/io/Sha256.h"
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

// The folder every input's service starts from empty; it goes when the process ends.
struct Folder {
    std::filesystem::path path;
    Folder() {
        // A memory-backed folder where there is one: the service flushes every change.
        std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/orvane-publisher-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Empty() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec)) std::filesystem::remove_all(entry.path(), ec);
    }
};

// What one input's requests share: a fresh service with one signed-up account, and the
// codes its answers handed out, so later requests can use them.
struct Target {
    std::unique_ptr<LocalPublisherService> service;
    std::string access, refresh, deviceCode, userCode;
};

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "publisher contract broken: %s\n", what.c_str());
    std::abort();
}

// A fresh service per input, so no input sees what an earlier one stored. Small QR images
// keep a run quick; larger sizes are still asked for and refused.
void Fresh(Target& target) {
    static Folder folder;
    target = Target{};
    folder.Empty();
    target.service = std::make_unique<LocalPublisherService>(Vellora::Service::LocalPublisherOptions{
        .dataDir = folder.path, .telemetryMaxBytes = 256u * 1024u, .telemetryKeep = 1, .qrMaxCanvas = 128,
        .journalMinChanges = 16});
    std::string error;
    if (!target.service->Open(error)) Broken("the service did not open: " + error);
    auto signup = target.service->Handle({.method = "POST", .target = "/user/unverified/signup"});
    auto tokens = nlohmann::json::parse(signup.body, nullptr, false);
    if (signup.status != 200 || !tokens.is_object()) Broken("signup failed");
    target.access = tokens.value("access_token", "");
    target.refresh = tokens.value("refresh_token", "");
}

// Keeps the codes an answer hands out for the requests after it.
void Remember(Target& target, const LocalPublisherAnswer& answer) {
    auto o = nlohmann::json::parse(answer.body, nullptr, false);
    if (!o.is_object()) return;
    if (auto auth = o.find("auth"); auth != o.end() && auth->is_object()) o = *auth;
    auto take = [&](const char* key, std::string& into) {
        if (auto it = o.find(key); it != o.end() && it->is_string()) into = it->get<std::string>();
    };
    take("access_token", target.access);
    take("refresh_token", target.refresh);
    take("device_code", target.deviceCode);
    take("user_code", target.userCode);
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

// With the live flag, a body the route accepts: the live refresh token, a save whose
// checksum holds, the code to approve; the bytes fill the rest.
std::string LiveBody(const Route& route, const Target& target, const std::string& bytes) {
    const std::string path = route.path;
    if (path == "/auth/refresh") return nlohmann::json{{"refresh_token", target.refresh}}.dump();
    if (path == "/user/cloud-save") {
        const std::string payload = bytes.empty() ? std::string("{}") : bytes;
        return nlohmann::json{{"payload", payload}, {"checksum", engine::Sha256::HexDigest(payload)}, {"platform", "fuzz"}}
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (path == "/device/approve") return "user_code=" + target.userCode;
    if (path == "/events") return R"({"event_name":"fuzz","value":)" + nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
    return bytes;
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
    case 200: case 201: case 204: case 400: case 401: case 404: case 413: case 429: case 503: break;
    default: Broken(std::string(route.path) + " answered " + std::to_string(answer.status));
    }
    if (route.json && !answer.body.empty() && nlohmann::json::parse(answer.body, nullptr, false).is_discarded())
        Broken(std::string(route.path) + " answered text that is not JSON");
}

} // namespace

void PublisherRequests(const std::uint8_t* data, size_t size) {
    static Target target;
    Fresh(target);
    size_t at = 0;
    while (at + 3 <= size) {
        const unsigned selector = data[at];
        const size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        std::string bytes(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
        at += bytes.size();

        const Route& route = kRoutes[(selector & 0x0F) % kRouteCount];
        LocalPublisherRequest request{.method = route.method, .target = route.path};
        const bool live = selector & 0x40;
        const std::string path = route.path;
        request.body = live ? LiveBody(route, target, bytes) : Body((selector >> 4) & 3, route, bytes);
        if (path == "/qrcode" || path == "/device") request.target += "?" + bytes;
        if (live) request.headers["Authorization"] = "Bearer " + (path == "/user/device-auth/access-token" ? target.deviceCode : target.access);
        else if (selector & 0x80) request.headers["Authorization"] = "Bearer " + bytes;
        if (route.path == std::string("/device/approve"))
            request.headers["Content-Type"] = "application/x-www-form-urlencoded";
        const auto answer = target.service->Handle(request);
        Check(route, answer);
        Remember(target, answer);
    }
}

} // namespace fuzzing
