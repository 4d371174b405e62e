/*
 * Sends each clipboard call to the backend installed at that moment, or to an in-process one when
 * none is.
 */
#include "engine/platform/Clipboard.h"

#include <mutex>

namespace engine::platform {

namespace {

class InProcessClipboard : public ClipboardBackend {
public:
    std::string GetText() override {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool SetText(const std::string& text) override {
        std::lock_guard lock(mutex_);
        text_ = text;
        return true;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

std::mutex g_mutex;
std::shared_ptr<ClipboardBackend> g_backend;

std::shared_ptr<ClipboardBackend> Backend() {
    static const auto inProcess = std::make_shared<InProcessClipboard>();
    std::lock_guard lock(g_mutex);
    // Returning a shared_ptr keeps the backend alive for the call, even if SetBackend replaces it
    // meanwhile, and lets GetText and SetText run on it without holding g_mutex.
    return g_backend ? g_backend : inProcess;
}

} // namespace

std::string Clipboard::GetText() { return Backend()->GetText(); }
bool Clipboard::SetText(const std::string& text) { return Backend()->SetText(text); }

void Clipboard::SetBackend(std::shared_ptr<ClipboardBackend> backend) {
    std::lock_guard lock(g_mutex);
    g_backend = std::move(backend);
}

} // namespace engine::platform
