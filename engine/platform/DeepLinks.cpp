/*
 * Remembers the last link of each world and raises an event for it.
 */
#include "engine/platform/DeepLinks.h"

#include "engine/base/WorldLocal.h"

#include <mutex>

namespace engine::platform {

namespace {

struct DeepLinkState {
    ApplicationEvent<void(const std::string&)> activated;
    std::mutex mutex;
    std::string last;
};

} // namespace

ApplicationEvent<void(const std::string&)>& DeepLinks::deepLinkActivated() {
    return WorldStatic<DeepLinkState>().activated;
}

std::string DeepLinks::absoluteURL() {
    auto& state = WorldStatic<DeepLinkState>();
    std::lock_guard lock(state.mutex);
    return state.last;
}

void DeepLinks::Activate(const std::string& url) {
    if (url.empty()) return;
    auto& state = WorldStatic<DeepLinkState>();
    {
        // The link is stored before the event, so a handler that calls absoluteURL sees this one.
        // The lock is released first because the mutex is not recursive and that call would
        // deadlock.
        std::lock_guard lock(state.mutex);
        state.last = url;
    }
    state.activated.Invoke(url);
}

} // namespace engine::platform
