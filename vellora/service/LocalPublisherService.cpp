/*
 * Serves a small account service over HTTP: anonymous signup, token refresh, device approval, one
 * cloud save per account, QR images and event logging. Open loads the stored tables and fills a
 * route list; Start also binds a port and runs the listener on its own thread, while Handle runs
 * the same handlers without a socket. A request that changes accounts or tokens edits the
 * in-memory tables and the journal together under one mutex, and is answered only after Persist
 * has committed. Device codes, signup buckets and QR images live in memory alone and end with the
 * process.
 */
#include "vellora/service/LocalPublisherService.h"

#include "engine/io/AtomicFile.h"
#include "engine/io/MalformedFile.h"
#include "engine/log/Log.h"
#include "engine/core/Guid.h"
#include "engine/io/RotatingFile.h"
#include "engine/io/Sha256.h"
#include "vellora/service/AccountJournal.h"
#include "vellora/service/GuardedServer.h"
#include "vellora/service/QrCodeImage.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <list>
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
// The tables hold tokens and device codes only as this digest, and lookups hash what the caller
// presents, so neither accounts.json nor the journal contains a token that could be used.
std::string Digest(const std::string& token) { return engine::Sha256::HexDigest(token); }

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::string IsoNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // The time is UTC, as the Z says; with a four-digit year the text is 20 characters, which fits
    // the buffer with its end mark.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Account ids are made here; only this shape ever names a file.
bool IsSafeId(const std::string& id) {
    // The pattern is compiled once, on first use. regex_match needs the whole string to fit, so an
    // id with a dot or a slash, such as "../x", is refused, and so is an empty one.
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
    // rfind from position 0 only tests the start of the value. A missing header, another scheme or
    // a different case of "Bearer " gives an empty string, which AccountOf treats as not signed
    // in.
    if (value.rfind(prefix, 0) != 0) return {};
    return value.substr(prefix.size());
}

std::optional<json> BodyObject(const httplib::Request& req) {
    // Parsing without exceptions turns bad input, an empty body included, into a discarded value,
    // so the handler can answer 400 itself. Valid JSON that is not an object, such as an array, is
    // refused the same way.
    auto parsed = json::parse(req.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string Text(const json& o, const char* key) {
    auto it = o.find(key);
    // A key that is missing and one that holds a number or an object look the same to the caller:
    // empty text. Checking the type first keeps get from throwing on what a client sent.
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One pending sign-in of a device. /user/device-auth makes it, ApproveLocked sets approved, and
// the next poll that finds it approved in time erases it and hands out tokens. Persist does not
// write these, so a restart forgets them.
struct DeviceAuth {
    std::string userCode;
    std::string account; // the account that asked
    std::int64_t expiresAt = 0;
    bool approved = false;
    bool consumed = false;
};

} // namespace

// State and handlers behind the public class. The member mutex guards the account tables, devices,
// signup buckets and telemetry; qrMutex guards the image cache, and joinMutex the join of the
// thread. AccountOf, IssueTokens, Persist, TakeSignup and the prune methods take no lock
// themselves and expect the caller to hold mutex, which is not recursive.
struct LocalPublisherService::Impl {
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    struct Route {
        std::string method, path;
        Handler handler;
    };

    explicit Impl(LocalPublisherOptions o)
        : options(std::move(o)),
          server(GuardedServerLimits{.idleTimeout = std::chrono::milliseconds(options.idleTimeoutMs),
                                     .readTimeout = std::chrono::milliseconds(options.readTimeoutMs),
                                     .maxConnections = options.maxConnections,
                                     .maxConnectionsPerAddress = options.maxConnectionsPerAddress,
                                     .workers = options.workers}),
          journal(AccountsFile(), JournalFile(), options.journalMinChanges) {}

    // Must stay declared before server and journal: members are initialised in this order, and
    // both of those read options while being built.
    LocalPublisherOptions options;
    GuardedServer server;
    AccountJournal journal;
    // Filled once by Routes. Open also reads it as its "already open" mark, so it has to stay
    // empty until loading has succeeded.
    std::vector<Route> routes;
    std::thread thread;
    std::mutex joinMutex;
    // Set by the listener thread when its loop returns. Without it, Start would wait forever for a
    // server that ended before it was seen running.
    std::atomic<bool> listenEnded{false};
    // Zero until Start binds, then the real port, or -1 when binding failed.
    int port = 0;
    std::mutex mutex;
    engine::RotatingFile telemetry;
    // accounts: id -> {email, verified}; refresh: token digest -> account id;
    // access: token digest -> {account, expires_at}.
    json accounts = json::object();
    json refresh = json::object();
    json access = json::object();
    // refresh-token digest -> the digest issued for it that has not been presented yet.
    json successor = json::object();
    std::map<std::string, DeviceAuth> devices; // by digest of the device code

    // Signup tokens left per address, and when they were counted.
    struct Bucket {
        // Fractions matter: at 6 signups an hour a second adds about 0.0017 of a token, which a
        // whole number would round away on each refill.
        double tokens = 0;
        std::int64_t at = 0;
    };
    std::map<std::string, Bucket> signups;

    // Rendered QR images, the latest used first.
    std::mutex qrMutex;
    // Pairs of request key and PNG bytes. A list lets a hit move to the front by relinking its
    // node, without copying the image.
    std::list<std::pair<std::string, std::string>> qrCache;
    // Renders under way now, counted under qrMutex although the drawing itself runs outside it.
    size_t qrRendering = 0;

    // Whole seconds, from the caller's clock when options gives one. The token and code lifetimes
    // are added to this value, so they are in seconds too.
    std::int64_t Now() const { return options.clock ? options.clock() : SystemNow(); }
    std::string PublicUrl() const;

    std::filesystem::path AccountsFile() const { return options.dataDir / "accounts.json"; }
    std::filesystem::path JournalFile() const { return options.dataDir / "accounts.journal"; }
    // The id becomes part of a path, so callers check it with IsSafeId first; both cloud-save
    // handlers do.
    std::filesystem::path SaveFile(const std::string& id) const { return options.dataDir / "saves" / (id + ".json"); }

    // Fills the tables from accounts.json and the journal. False means the service must not start,
    // with the reason in error; a missing accounts.json is not a failure but an empty service.
    bool Load(std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir / "saves", ec);
        if (ec) {
            error = "cannot create the data folder: " + ec.message();
            return false;
        }
        std::ifstream in(AccountsFile());
        json parsed = json::object(); // a fresh folder
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            parsed = json::parse(text.str(), nullptr, false);
            auto readable = [&] {
                if (parsed.is_discarded() || !parsed.is_object()) return false;
                // A part may be absent, so {} is readable, but one of the wrong kind, such as
                // "accounts": [], makes the whole file count as malformed. The code below relies
                // on each part being an object.
                for (const char* part : {"accounts", "refresh", "access", "successor"})
                    if (parsed.contains(part) && !parsed[part].is_object()) return false;
                return true;
            };
            if (!readable()) {
                // Its accounts cannot be served, but they are kept for whoever mends the file,
                // with the journal of changes made to them.
                std::string why;
                if (!engine::KeepMalformedFile(AccountsFile(), why) ||
                    (std::filesystem::exists(JournalFile()) && !engine::KeepMalformedFile(JournalFile(), why))) {
                    error = "accounts.json is not readable and " + why;
                    return false;
                }
                engine::Debug::LogWarning("Local publisher service: accounts.json is not readable; it was kept as '" +
                                          engine::MalformedFilePath(AccountsFile()).string() +
                                          "' and the service starts with no accounts.");
                // Recover is not run on this path, so the tables keep their empty starting values.
                return true;
            }
        }
        // Recover gets the parsed document before any table is taken from it, so whatever it
        // changes there reaches the tables below.
        if (!journal.Recover(parsed, error)) return false;
        accounts = parsed.value("accounts", json::object());
        refresh = parsed.value("refresh", json::object());
        access = json::object();
        // Folders from before tokens ran out name only the account: those get a fresh lifetime.
        const json stored = parsed.value("access", json::object());
        // The loop runs over a named copy because items() only refers to its object; calling it on
        // the temporary that value() returns would leave it dangling. Entries that are neither a
        // string nor an object with a text account and a whole-number expiry are dropped.
        for (auto& [digest, entry] : stored.items()) {
            if (entry.is_string())
                access[digest] = {{"account", entry}, {"expires_at", Now() + options.accessTokenLifetime}};
            else if (entry.is_object() && entry.value("account", json()).is_string() && entry.value("expires_at", json()).is_number_integer())
                access[digest] = entry;
        }
        successor = parsed.value("successor", json::object());
        PruneAccess();
        return true;
    }
    bool OpenTelemetry(std::string& error) {
        telemetry.SetRotation(options.telemetryMaxBytes, options.telemetryKeep);
        if (!telemetry.Open((options.dataDir / "telemetry.jsonl").string(), false, 0600)) {
            error = "cannot open telemetry.jsonl";
            return false;
        }
        return true;
    }
    // Expired access tokens leave the folder too (through the journal); looked for once a
    // second at most, as a scan costs as much as there are tokens.
    void PruneAccess() {
        const auto now = Now();
        // Time is in whole seconds, so the commits made within one second share a single scan.
        if (now == lastPrune) return;
        lastPrune = now;
        for (auto it = access.begin(); it != access.end();)
            if (it->value("expires_at", std::int64_t{0}) <= now) {
                // The journal call comes first because it.key() belongs to the entry that the next
                // line destroys. An entry ending exactly now is already expired, the same rule as
                // in AccountOf.
                journal.Erase("access", it.key());
                it = access.erase(it);
            } else {
                ++it;
            }
    }
    std::int64_t lastPrune = 0;
    // An entry stays one lifetime past its end, so a late poll still hears "expired".
    void PruneDevices() {
        const auto now = Now();
        // With a lifetime of 600, a code made at 1000 expires at 1600 and is dropped once the
        // clock passes 2200. A poll from 1601 to 2200 hears "expired"; a later one hears that the
        // code is unknown, if it comes at all.
        std::erase_if(devices, [&](const auto& entry) {
            return entry.second.consumed || entry.second.expiresAt + options.deviceCodeLifetime < now;
        });
    }
    bool Persist() {
        // Pruning first puts the expired tokens into the same commit as the caller's change.
        PruneAccess();
        std::string error;
        // The full state is passed as a function, so it is copied only if Commit calls for it.
        // Single changes must already be in the journal through SetEntry and EraseEntry; a table
        // edited directly would be missing from it.
        return journal.Commit([this] {
            return json{{"accounts", accounts}, {"refresh", refresh}, {"access", access}, {"successor", successor}};
        }, error);
    }
    void SetEntry(json& table, const char* name, const std::string& key, json value) {
        // The journal is told first, as the next line moves the value away.
        journal.Set(name, key, value);
        table[key] = std::move(value);
    }
    void EraseEntry(json& table, const char* name, const std::string& key) {
        // Only a key that was really there is journalled. The key is read again after the erase,
        // so it must not refer to text inside the erased entry.
        if (table.erase(key)) journal.Erase(name, key);
    }

    // The account of a bearer access token, empty when unknown.
    std::string AccountOf(const httplib::Request& req) {
        auto token = Bearer(req);
        if (token.empty()) return {};
        auto it = access.find(Digest(token));
        // Expiry is tested here as well, because pruning runs only on loading and on commits, and
        // a service that just reads would otherwise honour an old token.
        if (it == access.end() || it->value("expires_at", std::int64_t{0}) <= Now()) return {};
        return it->value("account", std::string());
    }

    // Adds a fresh pair for the account without removing older ones. The raw tokens exist only in
    // the returned answer, and expires_in speaks of the access token; a refresh token has no end
    // time. The caller still has to Persist.
    json IssueTokens(const std::string& id) {
        auto a = NewToken(), r = NewToken();
        SetEntry(access, "access", Digest(a), {{"account", id}, {"expires_at", Now() + options.accessTokenLifetime}});
        SetEntry(refresh, "refresh", Digest(r), id);
        return {{"access_token", a}, {"refresh_token", r}, {"expires_in", options.accessTokenLifetime}};
    }

    void On(const std::string& method, const std::string& path, Handler inner) {
        // A handler's own time is not the client's: the read time-out waits meanwhile.
        Handler handler = [inner = std::move(inner)](const httplib::Request& req, httplib::Response& res) {
            GuardedServer::HandlerStarted();
            // A handler that answers early returns from inner only, so the wrapper still reaches
            // HandlerEnded.
            inner(req, res);
            GuardedServer::HandlerEnded();
        };
        // Kept in a list rather than given to the server at once, so that Handle can run the same
        // handlers when nothing listens.
        routes.push_back({method, path, std::move(handler)});
    }

    std::string NewAccount() {
        std::string id = engine::Guid::NewGuid().ToString("N");
        SetEntry(accounts, "accounts", id, {{"email", ""}, {"verified", false}});
        return id;
    }

    void Routes() {
        server.set_payload_max_length(kMaxBody);
        // One request per connection: stopping never waits for an idle keep-alive.
        server.set_keep_alive_max_count(1);

        On("POST", "/user/unverified/signup", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Asked before anything is created, so a refused signup leaves no account or token
            // behind.
            if (!TakeSignup(req.remote_addr)) return Fail(res, 429, "too many signups from this address; try again later");
            auto tokens = IssueTokens(NewAccount());
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, tokens);
        });

        On("POST", "/auth/refresh", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = BodyObject(req);
            if (!body) return Fail(res, 400, "a JSON object is expected");
            std::lock_guard lock(mutex);
            auto it = refresh.find(Digest(Text(*body, "refresh_token")));
            if (it == refresh.end()) return Fail(res, 401, "unknown refresh token");
            std::string id = it->get<std::string>();
            // A copy, as it is used as a key in several table changes below.
            const std::string used = it.key();
            // A token stays good until its successor is presented, so an answer lost on the
            // way (the game quit mid-request) never loses the account; once the successor is
            // used, the token is spent. Presenting it again drops the successor it never got.
            if (auto child = successor.find(used); child != successor.end()) {
                const std::string spent = child->get<std::string>();
                EraseEntry(refresh, "refresh", spent);
                EraseEntry(successor, "successor", used);
            }
            for (auto p = successor.begin(); p != successor.end(); ++p)
                if (p->get<std::string>() == used) {
                    // The copy is needed because EraseEntry reads the key after erasing, and p
                    // points into the entry that goes. The break must follow, since p is no longer
                    // valid after that.
                    const std::string parent = p.key();
                    EraseEntry(refresh, "refresh", parent);
                    EraseEntry(successor, "successor", parent);
                    break;
                }
            auto tokens = IssueTokens(id);
            // Links the presented token to its replacement; both stay usable until one of them is
            // presented again.
            SetEntry(successor, "successor", used, Digest(tokens["refresh_token"].get<std::string>()));
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, tokens);
        });

        On("GET", "/user/profile", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            // The contains test also protects the next line: indexing a json object with an
            // unknown key would add a null account.
            if (id.empty() || !accounts.contains(id)) return Fail(res, 401, "not signed in");
            const auto& a = accounts[id];
            Reply(res, 200, {{"id", id}, {"email", a.value("email", "")}, {"verified", a.value("verified", false)}});
        });

        On("POST", "/user/device-auth", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            if (id.empty()) return Fail(res, 401, "not signed in");
            PruneDevices();
            std::string code = NewToken();
            std::string user = engine::Guid::NewGuid().ToString("N").substr(0, 8);
            // Upper case is what ApproveLocked compares with, since TypedCode raises the case of
            // what a person enters.
            for (auto& c : user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The device code is stored as its digest and leaves only in this answer. The approved
            // flag keeps its default of false.
            devices[Digest(code)] = {user, id, Now() + options.deviceCodeLifetime};
            const std::string base = PublicUrl();
            Reply(res, 200,
                  {{"device_code", code},
                   {"user_code", user},
                   {"verification_url", base + "/device"},
                   {"verification_url_complete", base + "/device?user_code=" + user},
                   {"expires_in", options.deviceCodeLifetime},
                   {"polling_interval", 5}});
        });

        On("POST", "/user/device-auth/access-token", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            PruneDevices();
            // The bearer value on this route is the device code, not an access token, because the
            // device has yet to receive its new tokens.
            auto it = devices.find(Digest(Bearer(req)));
            if (it == devices.end() || it->second.consumed) return Fail(res, 401, "unknown device code");
            auto& d = it->second;
            // Tested before the approval, so a code approved in time but polled too late still
            // ends as expired.
            if (Now() > d.expiresAt) return Reply(res, 200, {{"state", "expired"}, {"interval", 5}});
            if (!d.approved) return Reply(res, 200, {{"state", "pending"}, {"interval", 5}});
            // The approval verifies the account that asked, which keeps its id and saves.
            if (!accounts.contains(d.account)) {
                devices.erase(it);
                return Fail(res, 401, "the account that asked is gone");
            }
            // Copied because d refers into the entry erased next. Erasing it makes the code good
            // for one answer; a repeated poll hears 401.
            const std::string id = d.account;
            devices.erase(it);
            // Changed as a copy and stored through SetEntry, so the journal receives the whole new
            // entry.
            json account = accounts[id];
            account["verified"] = true;
            if (account.value("email", "").empty()) account["email"] = "player@local";
            SetEntry(accounts, "accounts", id, std::move(account));
            auto tokens = IssueTokens(id);
            if (!Persist()) return Fail(res, 500, "storage failed");
            Reply(res, 200, {{"state", "complete"}, {"interval", 5}, {"auth", tokens}});
        });

        // The approval page the verification link opens: a form, approved only by its POST.
        On("GET", "/device", [](const httplib::Request& req, httplib::Response& res) {
            std::string code = req.get_param_value("user_code");
            // The code is put back into the form only when it is all letters and digits, since a
            // quote or angle bracket would end the attribute and become markup. "3FA9C01B" is
            // filled in; "3FA9-C01B" leaves the field empty.
            bool plain = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            std::string page = "<!doctype html><title>Approve device</title><form method=post action=/device/approve>"
                               "<label>The code the game shows <input name=user_code autocomplete=off value=\"" +
                               (plain ? code : std::string()) + "\"></label><button>Approve</button></form>";
            res.set_content(page, "text/html");
        });
        On("POST", "/device/approve", [this](const httplib::Request& req, httplib::Response& res) {
            // No lock is taken here: ApproveLocked takes the mutex itself, and locking it twice on
            // one thread would be an error.
            bool ok = ApproveLocked(req.get_param_value("user_code"));
            res.status = ok ? 200 : 404;
            res.set_content(ok ? "Device approved; you can go back to the game." : "Unknown or expired code.", "text/plain");
        });

        On("GET", "/user/cloud-save", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto id = AccountOf(req);
            if (id.empty() || !IsSafeId(id)) return Fail(res, 401, "not signed in");
            std::ifstream in(SaveFile(id));
            if (!in) {
                // No file means the account has not saved yet, which is told apart from an error
                // by an empty 204.
                res.status = 204;
                return;
            }
            std::stringstream text;
            text << in.rdbuf();
            res.status = 200;
            // The file goes out as it was written, so a reader gets the same JSON that the PUT was
            // answered with.
            res.set_content(text.str(), kJson);
        });

        On("PUT", "/user/cloud-save", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = BodyObject(req);
            if (!body) return Fail(res, 400, "a JSON object is expected");
            std::string payload = Text(*body, "payload");
            if (payload.empty()) return Fail(res, 400, "payload missing");
            // Parsing and hashing come before the lock, so a large save does not hold up other
            // requests. The comparison is exact, so the client's hex digits must have the same
            // case as HexDigest writes.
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
            // Replaces the account's single save. It runs under the same mutex as the GET, so a
            // read through this service does not meet a write halfway.
            if (!engine::WriteFileAtomically(SaveFile(id), snapshot.dump(), 0600, error)) return Fail(res, 500, "storage failed");
            Reply(res, 201, snapshot);
        });

        // The media host's QR image of a text (the verification link); no account needed.
        On("GET", "/qrcode", [this](const httplib::Request& req, httplib::Response& res) {
            QrCodeImageRequest qr;
            qr.data = req.get_param_value("data");
            if (req.has_param("background")) qr.background = req.get_param_value("background");
            if (req.has_param("color")) qr.color = req.get_param_value("color");
            qr.correctionLevel = req.get_param_value("correctionLevel");
            if (req.has_param("canvasSize")) {
                const std::string size = req.get_param_value("canvasSize");
                // At most five digits keeps the number at 99999 or below, so stoi can neither
                // overflow nor meet text it cannot read. "512" passes; "", "-5", "1e3" and
                // "100000" are answered 400.
                if (size.empty() || size.size() > 5 ||
                    !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return Fail(res, 400, "canvasSize is not a number");
                qr.canvasSize = std::stoi(size);
            }
            if (qr.canvasSize > options.qrMaxCanvas)
                return Fail(res, 400, "canvasSize is outside " + std::to_string(kMinQrCanvas) + ".." + std::to_string(options.qrMaxCanvas));
            std::string png, error;
            const int status = QrImage(qr, png, error);
            if (status != 200) return Fail(res, status, error);
            res.status = 200;
            res.set_content(png, "image/png");
        });

        On("POST", "/events", [this](const httplib::Request& req, httplib::Response& res) {
            // Each line is checked, then kept as it came: writing the parsed value out again
            // would recurse once per nesting level of whatever a caller sent.
            std::vector<std::string_view> events;
            // The views in events point into req.body, which outlives the handler, so no line is
            // copied.
            std::string_view rest(req.body);
            while (!rest.empty()) {
                auto end = rest.find('\n');
                auto line = rest.substr(0, end);
                // The last line may lack a newline. Then end is npos, and npos + 1 wraps to 0, so
                // without this case rest would never shrink and the loop would not end.
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                if (line.empty()) continue;
                auto parsed = json::parse(line, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("event_name"))
                    return Fail(res, 400, "line " + std::to_string(events.size() + 1) + " is not an event");
                events.push_back(line);
            }
            std::lock_guard lock(mutex);
            if (!telemetry.IsOpen()) return Fail(res, 500, "storage failed");
            // Writing starts only after each line has passed, so a batch with one bad line stores
            // nothing.
            for (auto line : events) telemetry.WriteLine(line);
            const size_t count = events.size();
            Reply(res, 200, {{"message", "stored " + std::to_string(count) + " events"}});
        });
    }

    // A signup token of `address`'s bucket, false when it has none left.
    bool TakeSignup(const std::string& address) {
        // A token bucket per address. With 6 signups an hour and a burst of 3, a new address may
        // sign up three times at once; after that a token comes back about every ten minutes.
        const auto now = Now();
        const double perSecond = options.signupsPerHour / 3600.0, burst = options.signupBurst;
        auto refill = [&](Bucket& b) {
            // Capped at the burst, so a long quiet spell does not save up more than that.
            b.tokens = std::min(burst, b.tokens + static_cast<double>(now - b.at) * perSecond);
            b.at = now;
        };
        // Full buckets say nothing a fresh one would not: dropping them bounds the map.
        if (signups.size() > 4096)
            for (auto it = signups.begin(); it != signups.end();) {
                // Refilled before it is judged: a bucket emptied long ago may be full by now, and
                // its stored count would not show it.
                refill(it->second);
                it = it->second.tokens >= burst ? signups.erase(it) : std::next(it);
            }
        // A new address starts with a full bucket; a known one keeps its own, as try_emplace does
        // not overwrite, and needs the refill instead.
        auto [it, fresh] = signups.try_emplace(address, Bucket{burst, now});
        if (!fresh) refill(it->second);
        // A part of a token is not enough, but it stays: 0.8 is refused now and grows on towards
        // 1.
        if (it->second.tokens < 1) return false;
        it->second.tokens -= 1;
        return true;
    }

    // The PNG of `qr`: from the cache, or rendered when fewer than the bound render at once.
    int QrImage(const QrCodeImageRequest& qr, std::string& png, std::string& error) {
        // Encoding the fields as a JSON array keeps them apart, so "ab","c" and "a","bc" give
        // different keys. The replace handler keeps dump from throwing when the text is not valid
        // UTF-8.
        const std::string key = json{qr.data, qr.background, qr.color, qr.correctionLevel, qr.canvasSize}.dump(
            -1, ' ', false, json::error_handler_t::replace);
        {
            std::lock_guard lock(qrMutex);
            for (auto it = qrCache.begin(); it != qrCache.end(); ++it)
                if (it->first == key) {
                    // Moves the hit to the front, so the entry at the back is the one unused the
                    // longest. The iterator stays valid after a splice.
                    qrCache.splice(qrCache.begin(), qrCache, it);
                    png = it->second;
                    return 200;
                }
            // Looked at only after the cache missed, so known images are still served while the
            // render slots are full.
            if (qrRendering >= options.qrConcurrentRenders) {
                error = "too many images are being drawn; try again shortly";
                return 503;
            }
            ++qrRendering;
        }
        std::vector<std::uint8_t> bytes;
        // Drawn with qrMutex released, so other requests can read the cache meanwhile. The slot
        // was taken under the lock above and is given back below, whether or not the drawing
        // succeeded.
        const bool ok = RenderQrCodePng(qr, bytes, error);
        std::lock_guard lock(qrMutex);
        --qrRendering;
        if (!ok) return 400;
        png.assign(bytes.begin(), bytes.end());
        // Zero entries turns the cache off. Failed renders have already returned and are not kept.
        if (options.qrCacheEntries == 0) return 200;
        qrCache.emplace_front(key, png);
        if (qrCache.size() > options.qrCacheEntries) qrCache.pop_back();
        return 200;
    }

    // The listener's routes, only when it listens: each is a pattern compiled once.
    void Listen() {
        // A route with any other method would be left out here without notice, although Handle
        // could still reach it; a new method needs its own branch.
        for (const auto& route : routes)
            if (route.method == "GET") server.Get(route.path, route.handler);
            else if (route.method == "POST") server.Post(route.path, route.handler);
            else if (route.method == "PUT") server.Put(route.path, route.handler);
    }

    // A code as a person types it off the screen: any case, with spaces or dashes between.
    static std::string TypedCode(const std::string& typed) {
        // "3fa9-c01b" and "3FA9 C01B" both become "3FA9C01B".
        std::string code;
        for (char c : typed) {
            if (c == ' ' || c == '-' || c == '\t') continue;
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return code;
    }

    // Takes the mutex itself, so the caller must not hold it. It walks all entries because the map
    // is keyed by the digest of the device code, not by the code a person types. Input of only
    // spaces or dashes matches nothing.
    bool ApproveLocked(const std::string& typed) {
        const std::string userCode = TypedCode(typed);
        std::lock_guard lock(mutex);
        for (auto& [digest, d] : devices)
            if (!userCode.empty() && d.userCode == userCode && !d.consumed && Now() <= d.expiresAt) {
                d.approved = true;
                return true;
            }
        return false;
    }
};

LocalPublisherService::LocalPublisherService(LocalPublisherOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

std::string LocalPublisherService::Impl::PublicUrl() const {
    // The configured address wins, for when the bind address is not one a browser can reach.
    // Otherwise the link uses the bound port, which is known only after Start.
    if (!options.publicUrl.empty()) return options.publicUrl;
    return "http://" + options.bind + ":" + std::to_string(port);
}

// The thread uses impl_, and destroying a std::thread that is still joinable ends the program, so
// it is joined first.
LocalPublisherService::~LocalPublisherService() { Stop(); }

// Enough on its own for Handle, with no port opened. Routes are filled last, so an Open that
// failed while loading can be tried again.
bool LocalPublisherService::Open(std::string& error) {
    if (impl_->options.dataDir.empty()) {
        error = "no data folder given";
        return false;
    }
    if (!impl_->routes.empty()) {
        error = "already open";
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Load(error) || !impl_->OpenTelemetry(error)) return false;
    impl_->Routes();
    return true;
}

bool LocalPublisherService::Start(std::string& error) {
    if (!Open(error)) return false;
    impl_->Listen();
    auto& o = impl_->options;
    if (o.port == 0) {
        // Port 0 lets the system choose a free one; the chosen number is kept for port, BaseUrl
        // and the links.
        impl_->port = impl_->server.bind_to_any_port(o.bind);
    } else {
        impl_->port = impl_->server.bind_to_port(o.bind, o.port) ? o.port : -1;
    }
    if (impl_->port <= 0) {
        error = "cannot listen on " + o.bind + ":" + std::to_string(o.port);
        return false;
    }
    impl_->server.WidenBacklog();
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->listenEnded = true;
    });
    // The server only hears a stop once its accept loop runs: wait for it, so Stop right
    // after Start ends the loop instead of missing it.
    while (!impl_->server.is_running() && !impl_->listenEnded) std::this_thread::yield();
    if (impl_->listenEnded) {
        // The loop has already returned, so this join is short; it leaves the thread unjoinable
        // and a later Stop with nothing to join.
        impl_->thread.join();
        error = "the listener on " + o.bind + ":" + std::to_string(impl_->port) + " ended at once";
        return false;
    }
    return true;
}

// Stop may run while another thread waits in Wait: the join happens once, under a lock,
// after the listener was told to end.
void LocalPublisherService::Stop() {
    // Told to end before the lock is taken: Wait holds joinMutex for as long as the listener runs,
    // so in the other order Stop would wait on a thread nobody had stopped.
    impl_->server.stop();
    std::lock_guard lock(impl_->joinMutex);
    if (impl_->thread.joinable()) impl_->thread.join();
}

void LocalPublisherService::Wait() {
    // Held until the listener ends. When it was never started or is already joined, Wait returns
    // at once.
    std::lock_guard lock(impl_->joinMutex);
    if (impl_->thread.joinable()) impl_->thread.join();
}

// Builds the request by hand and runs the matching route on the caller's thread. Only the status
// and body come back; the content type is dropped.
LocalPublisherAnswer LocalPublisherService::Handle(const LocalPublisherRequest& request) {
    httplib::Request req;
    httplib::Response res;
    req.method = request.method;
    req.target = request.target;
    auto query = request.target.find('?');
    // Without a query, find gives npos and substr takes the whole target. The false leaves a plus
    // sign in the path as it is.
    req.path = httplib::detail::decode_url(request.target.substr(0, query), false);
    if (query != std::string::npos) httplib::detail::parse_query_text(request.target.substr(query + 1), req.params);
    for (const auto& [name, value] : request.headers) req.headers.emplace(name, value);
    req.body = request.body;
    req.remote_addr = request.remoteAddress;
    // Form bodies carry their fields as parameters, as the listener reads them.
    if (req.get_header_value("Content-Type") == "application/x-www-form-urlencoded")
        httplib::detail::parse_query_text(req.body, req.params);
    for (const auto& route : impl_->routes)
        if (route.method == req.method && route.path == req.path) {
            // A fresh httplib response does not start at 200, so it is set here, and a handler
            // overwrites it when it answers otherwise.
            res.status = 200;
            route.handler(req, res);
            return {res.status, res.body};
        }
    // An unknown path and a known path with the wrong method get the same 404.
    return {404, {}};
}

int LocalPublisherService::port() const { return impl_->port; }
std::string LocalPublisherService::BaseUrl() const {
    // Built from the bind address even when publicUrl is set; only the verification links use that
    // one.
    return "http://" + impl_->options.bind + ":" + std::to_string(impl_->port);
}

bool LocalPublisherService::ApproveUserCode(const std::string& userCode) { return impl_->ApproveLocked(userCode); }

} // namespace Vellora::Service
