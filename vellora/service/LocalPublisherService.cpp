#include "vellora/service/LocalPublisherService.h"

#include "engine/io/AtomicFile.h"
#include "engine/core/Guid.h"
#include "engine/io/Sha256.h"
#include "vellora/service/QrCodeImage.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace Vellora::Service {

using nlohmann::json;

namespace {

constexpr size_t kMaxBody = 4u * 1024u * 1024u;
constexpr const char* kJson = "application/json";

std::string NewToken() { return engine::Guid::NewGuid().ToString("N") + engine::Guid::NewGuid().ToString("N"); }
std::string Digest(const std::string& token) { return engine::Sha256::HexDigest(token); }

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::string IsoNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Account ids are made here; only this shape ever names a file.
bool IsSafeId(const std::string& id) {
    static const std::regex pattern("[A-Za-z0-9_-]{1,64}");
    return std::regex_match(id, pattern);
}

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}
void Fail(httplib::Response& res, int status, const std::string& message) { Reply(res, status, {{"message", message}}); }

std::string Bearer(const httplib::Request& req) {
    auto value = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (value.rfind(prefix, 0) != 0) return {};
    return value.substr(prefix.size());
}

std::optional<json> BodyObject(const httplib::Request& req) {
    auto parsed = json::parse(req.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string Text(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct DeviceAuth {
    std::string userCode;
    std::string accessHash; // the account that asked
    std::int64_t expiresAt = 0;
    bool approved = false;
    bool consumed = false;
};

} // namespace

struct LocalPublisherService::Impl {
    LocalPublisherOptions options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    // accounts: id -> {email, verified}; refresh / access: token digest -> account id.
    json accounts = json::object();
    json refresh = json::object();
    json access = json::object();
    // refresh-token digest -> the digest issued for it that has not been presented yet.
    json successor = json::object();
    std::map<std::string, DeviceAuth> devices; // by digest of the device code

    std::filesystem::path AccountsFile() const { return options.dataDir / "accounts.json"; }
    std::filesystem::path SaveFile(const std::string& id) const { return options.dataDir / "saves" / (id + ".json"); }

    bool Load(std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir / "saves", ec);
        if (ec) {
            error = "cannot create the data folder: " + ec.message();
            return false;
        }
        std::ifstream in(AccountsFile());
        if (!in) return true; // a fresh folder
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = json::parse(text.str(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            error = "accounts.json is not readable; move it away to start afresh";
            return false;
        }
        accounts = parsed.value("accounts", json::object());
        refresh = parsed.value("refresh", json::object());
        access = parsed.value("access", json::object());
        successor = parsed.value("successor", json::object());
        return true;
    }
    bool Persist() {
        json all{{"accounts", accounts}, {"refresh", refresh}, {"access", access}, {"successor", successor}};
        std::string error;
        return engine::WriteFileAtomically(AccountsFile(), all.dump(), 0600, error);
    }

    // The account of a bearer access token, empty when unknown.
    std::string AccountOf(const httplib::Request& req) {
        auto token = Bearer(req);
        if (token.empty()) return {};
        auto it = access.find(Digest(token));
        return it == access.end() ? std::string() : it->get<std::string>();
    }

    json IssueTokens(const std::string& id) {
        auto a = NewToken(), r = NewToken();
        access[Digest(a)] = id;
        refresh[Digest(r)] = id;
        return {{"access_token", a}, {"refresh_token", r}, {"expires_in", 3600}};
    }

    std::string NewAccount(bool verified) {
        std::string id = engine::Guid::NewGuid().ToString("N");
        accounts[id] = {{"email", verified ? "player@local" : ""}, {"verified", verified}};
        return id;
    }

    void Routes() {
        server.set_payload_max_length(kMaxBody);
        // One request per connection: stopping never waits for an idle keep-alive.
        server.set_keep_alive_max_count(1);

        server.Post("/user/unverified/signup", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto tokens = IssueTokens(NewAccount(false));
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, tokens);
        });

        server.Post("/auth/refresh", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = BodyObject(req);
            if (!body) return Fail(res, 400, "a JSON object is expected");
            std::lock_guard lock(mutex);
            auto it = refresh.find(Digest(Text(*body, "refresh_token")));
            if (it == refresh.end()) return Fail(res, 401, "unknown refresh token");
            std::string id = it->get<std::string>();
            const std::string used = it.key();
            // A token stays good until its successor is presented, so an answer lost on the
            // way (the game quit mid-request) never loses the account; once the successor is
            // used, the token is spent. Presenting it again drops the successor it never got.
            if (auto child = successor.find(used); child != successor.end()) {
                refresh.erase(child->get<std::string>());
                successor.erase(child);
            }
            for (auto p = successor.begin(); p != successor.end(); ++p)
                if (p->get<std::string>() == used) {
                    refresh.erase(p.key());
                    successor.erase(p);
                    break;
                }
            auto tokens = IssueTokens(id);
            successor[used] = Digest(tokens["refresh_token"].get<std::string>());
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, tokens);
        });

        server.Get("/user/profile", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            if (id.empty() || !accounts.contains(id)) return Fail(res, 401, "not signed in");
            const auto& a = accounts[id];
            Reply(res, 200, {{"id", id}, {"email", a.value("email", "")}, {"verified", a.value("verified", false)}});
        });

        server.Post("/user/device-auth", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto token = Bearer(req);
            if (AccountOf(req).empty()) return Fail(res, 401, "not signed in");
            std::string code = NewToken();
            std::string user = engine::Guid::NewGuid().ToString("N").substr(0, 8);
            for (auto& c : user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            devices[Digest(code)] = {user, Digest(token), UnixNow() + options.deviceCodeLifetime};
            std::string base = "http://" + req.get_header_value("Host");
            Reply(res, 200,
                  {{"device_code", code},
                   {"user_code", user},
                   {"verification_url", base + "/device"},
                   {"verification_url_complete", base + "/device?user_code=" + user},
                   {"expires_in", options.deviceCodeLifetime},
                   {"polling_interval", 5}});
        });

        server.Post("/user/device-auth/access-token", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto it = devices.find(Digest(Bearer(req)));
            if (it == devices.end() || it->second.consumed) return Fail(res, 401, "unknown device code");
            auto& d = it->second;
            if (UnixNow() > d.expiresAt) return Reply(res, 200, {{"state", "expired"}, {"interval", 5}});
            if (!d.approved) return Reply(res, 200, {{"state", "pending"}, {"interval", 5}});
            d.consumed = true;
            auto tokens = IssueTokens(NewAccount(true));
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, {{"state", "complete"}, {"interval", 5}, {"auth", tokens}});
        });

        // The approval page the verification link opens: a form, approved only by its POST.
        server.Get("/device", [](const httplib::Request& req, httplib::Response& res) {
            std::string code = req.get_param_value("user_code");
            bool plain = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            std::string page = "<!doctype html><title>Approve device</title><form method=post action=/device/approve>"
                               "<input name=user_code value=\"" + (plain ? code : std::string()) +
                               "\"><button>Approve</button></form>";
            res.set_content(page, "text/html");
        });
        server.Post("/device/approve", [this](const httplib::Request& req, httplib::Response& res) {
            bool ok = ApproveLocked(req.get_param_value("user_code"));
            res.status = ok ? 200 : 404;
            res.set_content(ok ? "Device approved; you can go back to the game." : "Unknown or expired code.", "text/plain");
        });

        server.Get("/user/cloud-save", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            if (id.empty() || !IsSafeId(id)) return Fail(res, 401, "not signed in");
            std::ifstream in(SaveFile(id));
            if (!in) {
                res.status = 204;
                return;
            }
            std::stringstream text;
            text << in.rdbuf();
            res.status = 200;
            res.set_content(text.str(), kJson);
        });

        server.Put("/user/cloud-save", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = BodyObject(req);
            if (!body) return Fail(res, 400, "a JSON object is expected");
            std::string payload = Text(*body, "payload");
            if (payload.empty()) return Fail(res, 400, "payload missing");
            if (Text(*body, "checksum") != engine::Sha256::HexDigest(payload)) return Fail(res, 400, "checksum mismatch");
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            if (id.empty() || !IsSafeId(id)) return Fail(res, 401, "not signed in");
            json snapshot{{"id", engine::Guid::NewGuid().ToString()},
                          {"platform", Text(*body, "platform")},
                          {"platform_id", Text(*body, "platform_id")},
                          {"payload", payload},
                          {"checksum", Text(*body, "checksum")},
                          {"created_at", IsoNow()}};
            std::string error;
            if (!engine::WriteFileAtomically(SaveFile(id), snapshot.dump(), 0600, error)) return Fail(res, 500, "storage failed");
            Reply(res, 201, snapshot);
        });

        // The media host's QR image of a text (the verification link); no account needed.
        server.Get("/qrcode", [](const httplib::Request& req, httplib::Response& res) {
            QrCodeImageRequest qr;
            qr.data = req.get_param_value("data");
            if (req.has_param("background")) qr.background = req.get_param_value("background");
            if (req.has_param("color")) qr.color = req.get_param_value("color");
            qr.correctionLevel = req.get_param_value("correctionLevel");
            if (req.has_param("canvasSize")) {
                const std::string size = req.get_param_value("canvasSize");
                if (size.empty() || size.size() > 5 ||
                    !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return Fail(res, 400, "canvasSize is not a number");
                qr.canvasSize = std::stoi(size);
            }
            std::vector<std::uint8_t> png;
            std::string error;
            if (!RenderQrCodePng(qr, png, error)) return Fail(res, 400, error);
            res.status = 200;
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });

        server.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            std::istringstream lines(req.body);
            std::string out;
            size_t count = 0;
            for (std::string line; std::getline(lines, line);) {
                if (line.empty()) continue;
                auto parsed = json::parse(line, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("event_name"))
                    return Fail(res, 400, "line " + std::to_string(count + 1) + " is not an event");
                out += parsed.dump() + "\n";
                ++count;
            }
            std::lock_guard lock(mutex);
            std::ofstream log(options.dataDir / "telemetry.jsonl", std::ios::app);
            log << out;
            if (!log) return Fail(res, 500, "storage failed");
            Reply(res, 200, {{"message", "stored " + std::to_string(count) + " events"}});
        });
    }

    bool ApproveLocked(const std::string& userCode) {
        std::lock_guard lock(mutex);
        for (auto& [digest, d] : devices)
            if (!userCode.empty() && d.userCode == userCode && !d.consumed && UnixNow() <= d.expiresAt) {
                d.approved = true;
                return true;
            }
        return false;
    }
};

LocalPublisherService::LocalPublisherService(LocalPublisherOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

LocalPublisherService::~LocalPublisherService() { Stop(); }

bool LocalPublisherService::Start(std::string& error) {
    if (impl_->options.dataDir.empty()) {
        error = "no data folder given";
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Load(error)) return false;
    impl_->Routes();
    auto& o = impl_->options;
    if (o.port == 0) {
        impl_->port = impl_->server.bind_to_any_port(o.bind);
    } else {
        impl_->port = impl_->server.bind_to_port(o.bind, o.port) ? o.port : -1;
    }
    if (impl_->port <= 0) {
        error = "cannot listen on " + o.bind + ":" + std::to_string(o.port);
        return false;
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    return true;
}

void LocalPublisherService::Stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void LocalPublisherService::Wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

int LocalPublisherService::port() const { return impl_->port; }
std::string LocalPublisherService::BaseUrl() const {
    return "http://" + impl_->options.bind + ":" + std::to_string(impl_->port);
}

bool LocalPublisherService::ApproveUserCode(const std::string& userCode) { return impl_->ApproveLocked(userCode); }

} // namespace Vellora::Service
