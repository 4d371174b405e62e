/*
 * Runs HTTP transfers on one background thread with a curl multi handle. Constructing a Transfer
 * configures its easy handle; Start queues it and wakes the thread, and Run adds it to the multi
 * handle, where curl feeds status line, headers and body into the Transfer through
 * TransferCallbacks. When curl reports the end, Finish turns the collected state into an Outcome
 * and passes it to Done on the worker thread. Callers hand over starts and cancels through two
 * queues under mutex_, while endMutex_ and ended_ serve threads that wait for transfers to end.
 */
#include "engine/web/WebTransfer.h"

#include "engine/log/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <strings.h>

namespace engine::web::detail {

namespace {

// Also takes off the line ending curl leaves on each header line. The casts matter because isspace
// is undefined for negative char values; blank input gives an empty string.
std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

bool StartsWithHttp(std::string_view line) { return line.size() >= 5 && line.substr(0, 5) == "HTTP/"; }

// Texts that say what failed without naming the address.
std::string ConnectionErrorText(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_GOT_NOTHING: return "Received no data in response";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "Connection closed before the answer was complete";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "Unable to complete SSL connection";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    // curl_easy_strerror gives a fixed text per code, so the address does not appear here either.
    default: return std::string("Connection error: ") + curl_easy_strerror(code);
    }
}

} // namespace

// curl takes plain function pointers, so these are static and get their Transfer back through the
// user pointer set in its constructor. They run on the worker thread, inside the curl calls Run
// makes, and so touch the Transfer's unguarded fields without a lock.
struct TransferCallbacks {
    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        size_t n = size * count;
        // Reaching the cap exactly is allowed: with a cap of 100 and 60 bytes held, 40 more are
        // taken, while 41 stop the transfer. The size here is after decoding, so a compressed
        // answer whose Content-Length passed in OnHeader can still be stopped.
        if (t.data_.size() + n > t.spec_.maxResponseBytes) {
            t.overCap_ = true;
            return 0; // stops the transfer with a write error
        }
        t.data_.insert(t.data_.end(), data, data + n);
        t.progress_->bodyBytes += n;
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        size_t n = size * count;
        std::string_view line(data, n);
        if (StartsWithHttp(line)) {
            // A new answer (after a redirect or an interim 100): its headers replace the last.
            t.statusLine_ = Trim(line);
            t.headers_.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            std::string name = Trim(line.substr(0, colon));
            std::string value = Trim(line.substr(colon + 1));
            // An answer announced as too large stops before any of its body is taken in.
            if (strcasecmp(name.c_str(), "Content-Length") == 0 && t.spec_.method != "HEAD") {
                unsigned long long length = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
                // A length that does not parse is let through, as OnBody still counts the real
                // bytes.
                if (ec == std::errc() && length > t.spec_.maxResponseBytes) {
                    t.overCap_ = true;
                    return 0;
                }
            }
            auto [it, added] = t.headers_.emplace(name, value);
            // A repeated header is joined in order of arrival: "a" followed by "b" is kept as "a,
            // b".
            if (!added) it->second += ", " + value;
        }
        // Any count other than n would make curl abort, so lines that are not stored, such as the
        // blank one ending the headers, are also reported as consumed.
        return n;
    }

    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
        auto& t = *static_cast<Transfer*>(self);
        // The totals stay 0 while curl does not know them; the clamp keeps a negative count from
        // turning into a huge unsigned one.
        t.progress_->downloadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(dlTotal, 0));
        t.progress_->downloadNow = static_cast<std::uint64_t>(std::max<curl_off_t>(dlNow, 0));
        t.progress_->uploadTotal = static_cast<std::uint64_t>(std::max<curl_off_t>(ulTotal, 0));
        t.progress_->uploadNow = static_cast<std::uint64_t>(std::max<curl_off_t>(ulNow, 0));
        // A nonzero answer makes curl abort the transfer, so a cancel can take effect before Run
        // gets to the cancel queue.
        return t.cancelled() ? 1 : 0;
    }
};

Transfer::Transfer(TransferSpec spec, std::shared_ptr<Progress> progress, Done done)
    : spec_(std::move(spec)), progress_(std::move(progress)), done_(std::move(done)) {
    CURL* easy = curl_easy_init();
    easy_ = easy;
    // The handle stays null; Run checks for that and ends the transfer with CURLE_FAILED_INIT.
    if (!easy) return;
    curl_easy_setopt(easy, CURLOPT_URL, spec_.url.c_str());
    // Keeps curl from using signals for timeouts, which act on the whole process and do not fit a
    // program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, a redirect may not fall back to plain http.
    bool secure = spec_.url.size() >= 6 && std::equal(spec_.url.begin(), spec_.url.begin() + 6, "https:",
                                                       [](char a, char b) { return std::tolower(a) == b; });
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a limit of 0 a 3xx answer is not followed and reaches Finish as it is, where a status
    // below 400 counts as success.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, spec_.redirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(spec_.redirectLimit));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvane");
    // Zero or less sets no overall time limit; 30 becomes 30000 ms.
    if (spec_.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, spec_.timeoutSeconds * 1000L);

    const std::string& m = spec_.method;
    if (m == "GET" && !spec_.hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // CUSTOMREQUEST replaces only the verb. A PUT with a body is set up like a POST and sent
        // as PUT; a DELETE without one keeps curl's default GET form. A GET that has a body also
        // comes through here.
        if (m != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m.c_str());
        if (spec_.hasBody || m == "POST") {
            // The size is given explicitly because the body may hold zero bytes, at which curl
            // would otherwise end it.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec_.body.size()));
            // curl keeps this pointer and does not copy the bytes, so spec_.body must stay
            // unchanged until the transfer is over.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             spec_.body.empty() ? "" : reinterpret_cast<const char*>(spec_.body.data()));
        }
    }

    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (const auto& [name, value] : spec_.headers) {
        if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
        // curl takes "X-A:" as an order to leave the header out, and "X-A;" as one to send it with
        // no value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // curl would add a form content type to bodies the caller did not type, and ask for
    // "100-continue" before large ones.
    if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    // curl does not copy the list either, so it is kept here for the destructor to free.
    headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferCallbacks::OnBody);
    // curl holds the raw address of this object from here on. That is why a Transfer cannot be
    // copied and why running_ keeps a shared_ptr to it while curl works on it.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferCallbacks::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    // curl calls the progress function only when NOPROGRESS is off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
}

Transfer::~Transfer() {
    // The easy handle goes first because it still refers to the header list. By now it must have
    // been removed from the multi handle.
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

// Sorts the end of a transfer into one result and hands it on. It moves the body and headers out
// of the object, so it may run only once per transfer.
void Transfer::Finish(int code) {
    // A cancelled transfer reports nothing; ended() already counts it as over.
    if (cancelled()) return;
    auto rc = static_cast<CURLcode>(code);
    Outcome out;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    out.responseCode = status;
    // The progress callback may last have run before the final bytes moved.
    curl_off_t up = 0, down = 0;
    if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_SIZE_UPLOAD_T, &up) == CURLE_OK && up >= 0)
        progress_->uploadNow = static_cast<std::uint64_t>(up);
    if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_SIZE_DOWNLOAD_T, &down) == CURLE_OK && down >= 0)
        progress_->downloadNow = static_cast<std::uint64_t>(down);
    // Must be tested before the curl code: a callback that stops at the cap makes curl report
    // CURLE_WRITE_ERROR, which the next branch would call a decoding failure.
    if (overCap_) {
        out.result = WebRequestResult::DataProcessingError;
        out.error = "The answer exceeds the size limit";
    } else if (rc == CURLE_BAD_CONTENT_ENCODING || rc == CURLE_WRITE_ERROR) {
        out.result = WebRequestResult::DataProcessingError;
        out.error = "The answer could not be decoded";
    } else if (rc != CURLE_OK) {
        out.result = WebRequestResult::ConnectionError;
        out.error = ConnectionErrorText(rc);
    } else if (status >= 400) {
        out.result = WebRequestResult::ProtocolError;
        out.error = statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine_;
    } else {
        out.result = WebRequestResult::Success;
    }
    // In effect the body is dropped only when the cap was passed. Error pages and the part
    // received before a broken connection are handed on.
    if (out.result != WebRequestResult::DataProcessingError || !overCap_) out.data = std::move(data_);
    out.headers = std::move(headers_);
    // Set before Done runs, so ended() can already be true while Done is still at work.
    progress_->finished = true;
    if (done_) done_(std::move(out));
}

// ---- worker

WebWorker& WebWorker::Instance() {
    static WebWorker worker;
    return worker;
}

WebWorker::WebWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Started last, since Run uses multi_ and the queues at once.
    thread_ = std::thread([this] { Run(); });
}

WebWorker::~WebWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Without this the join could wait out the rest of Run's poll, up to a second.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    thread_.join();
    // After the join no other thread uses running_, so it needs no lock. Handles leave the multi
    // handle before clear() may destroy their Transfers, and the multi handle is cleaned up after
    // that. Transfers dropped here do not get their Done called.
    for (auto& [easy, transfer] : running_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    running_.clear();
    toStart_.clear();
    toCancel_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void WebWorker::Start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        toStart_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebWorker::Cancel(const std::shared_ptr<Transfer>& transfer) {
    // Marked before it is queued, so a transfer still waiting in toStart_ is skipped by Run.
    transfer->MarkCancelled();
    {
        std::lock_guard lock(mutex_);
        toCancel_.push_back(transfer);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    // Taking the lock after the flag is set closes a gap: a waiter that has just seen the transfer
    // as running cannot miss this notice before it sleeps.
    std::lock_guard lock(endMutex_);
    ended_.notify_all();
}

bool WebWorker::WaitForEnd(const std::vector<std::weak_ptr<Transfer>>& transfers, std::chrono::steady_clock::time_point deadline) {
    auto allEnded = [&] {
        return std::all_of(transfers.begin(), transfers.end(), [](const std::weak_ptr<Transfer>& weak) {
            auto t = weak.lock();
            // A Transfer already destroyed counts as ended, and an empty list is satisfied at
            // once.
            return !t || t->ended();
        });
    };
    std::unique_lock lock(endMutex_);
    // Tests once more when the deadline passes and returns that answer.
    return ended_.wait_until(lock, deadline, allEnded);
}

// Each round takes over the queued starts and cancels, lets curl move data, finishes what is done,
// then sleeps. Only this thread changes running_ while the loop is active.
void WebWorker::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> starting, cancelling;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // The queues are swapped out so mutex_ is not held during curl calls or Done, which
            // may therefore call Start or Cancel itself.
            starting.swap(toStart_);
            cancelling.swap(toCancel_);
        }
        // Starts come before cancels, so a transfer found in both batches is either skipped here
        // or already in running_ when its cancel is handled. One cancelled just after this test is
        // removed in a later round.
        for (auto& t : starting) {
            if (t->cancelled()) continue;
            if (!t->handle() || curl_multi_add_handle(multi, static_cast<CURL*>(t->handle())) != CURLM_OK) {
                t->Finish(CURLE_FAILED_INIT);
                std::lock_guard ended(endMutex_);
                ended_.notify_all();
                continue;
            }
            running_[t->handle()] = t;
        }
        for (auto& t : cancelling) {
            auto it = running_.find(t->handle());
            // A transfer that has already finished, or was never added, is no longer in the map
            // and needs nothing.
            if (it == running_.end() || it->second != t) continue;
            curl_multi_remove_handle(multi, static_cast<CURL*>(t->handle()));
            running_.erase(it);
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = running_.find(msg->easy_handle);
            if (it == running_.end()) continue;
            // Both copies are needed: erasing the map entry could destroy the Transfer, and the
            // message is invalid once its handle is removed.
            std::shared_ptr<Transfer> t = it->second;
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            running_.erase(it);
            // An exception from Done is logged, as leaving the thread function would terminate the
            // process.
            try {
                t->Finish(code);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
            std::lock_guard ended(endMutex_);
            ended_.notify_all();
        }
        // Returns on socket activity, on a wakeup or after one second. A wakeup sent before the
        // poll begins makes it return at once, so work queued during this round does not wait.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace engine::web::detail
