#pragma once
// Internal: one transfer as the web worker sees it, and the worker itself. A transfer
// is prepared on the sending thread, then owned by the worker until it ends; its
// outcome goes back through the sender's main-thread context.
#include "engine/async/MainThreadContext.h"
#include "engine/web/WebRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine::web::detail {

struct Progress {
    // As on the wire (a compressed answer counts its compressed bytes).
    std::atomic<std::uint64_t> uploadNow{0}, uploadTotal{0}, downloadNow{0}, downloadTotal{0};
    // Body bytes taken in after content decoding.
    std::atomic<std::uint64_t> bodyBytes{0};
    std::atomic<bool> finished{false};
};

struct Outcome {
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    HeaderMap headers;
    std::vector<std::uint8_t> data;
};

struct TransferSpec {
    std::string url;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    bool hasBody = false;
    std::vector<std::uint8_t> body;
    int timeoutSeconds = 0;
    size_t maxResponseBytes = 0;
    int redirectLimit = 0;
};

class Transfer {
public:
    using Done = std::function<void(Outcome)>;
    // Done runs on the worker thread, once, unless the transfer is cancelled first.
    Transfer(TransferSpec spec, std::shared_ptr<Progress> progress, Done done);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void* handle() const { return easy_; }
    bool cancelled() const { return cancelled_.load(); }
    // Finished (its Done has run or is running) or cancelled: nothing of it is left on the wire.
    bool ended() const { return cancelled_.load() || progress_->finished.load(); }
    void MarkCancelled() { cancelled_ = true; }
    // Called by the worker when curl reports the end (`code` is a CURLcode).
    void Finish(int code);

private:
    friend struct TransferCallbacks;

    TransferSpec spec_;
    std::shared_ptr<Progress> progress_;
    Done done_;
    void* easy_ = nullptr; // CURL*
    void* headerList_ = nullptr; // curl_slist*
    std::atomic<bool> cancelled_{false};
    bool overCap_ = false;
    std::string statusLine_;
    HeaderMap headers_;
    std::vector<std::uint8_t> data_;
};

// The one thread that runs every transfer of the process on a curl multi handle.
class WebWorker {
public:
    static WebWorker& Instance();
    ~WebWorker();

    void Start(std::shared_ptr<Transfer> transfer);
    // The transfer stops without calling its Done.
    void Cancel(const std::shared_ptr<Transfer>& transfer);
    // Waits until each of `transfers` has ended or `deadline` passed; true when all ended.
    bool WaitForEnd(const std::vector<std::weak_ptr<Transfer>>& transfers, std::chrono::steady_clock::time_point deadline);

private:
    WebWorker();
    void Run();

    void* multi_ = nullptr; // CURLM*
    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> toStart_;
    std::vector<std::shared_ptr<Transfer>> toCancel_;
    bool stop_ = false;
    std::unordered_map<void*, std::shared_ptr<Transfer>> running_;
    std::mutex endMutex_;
    std::condition_variable ended_;
    std::thread thread_;
};

} // namespace engine::web::detail
