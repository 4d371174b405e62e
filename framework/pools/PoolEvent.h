#pragma once
// A multicast event whose handlers may be guarded by an engine object: a handler whose
// guard has been destroyed is dropped instead of being called, so a pool never calls
// into an instance that is gone. Handlers run in the order they were added; removal
// takes the last equal handler.
#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <vector>

namespace AdvanceObjectpool {

template <class Handler>
class PoolEvent {
public:
    void Add(Handler handler) {
        if (handler) entries_.push_back({std::move(handler), {}});
    }
    // `guard` is the object the handler calls into.
    void Add(Handler handler, const engine::Object* guard) {
        if (handler) entries_.push_back({std::move(handler), engine::Ref<engine::Object>(const_cast<engine::Object*>(guard))});
    }
    bool Remove(const Handler& handler) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->handler == handler) {
                entries_.erase(std::next(it).base());
                return true;
            }
        return false;
    }
    PoolEvent& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    PoolEvent& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    // Calls a snapshot of the handlers; guarded ones whose object is gone are dropped.
    template <class... Args>
    void Invoke(Args&&... args) {
        std::erase_if(entries_, [](const Entry& e) { return e.guard.IsDestroyed(); });
        auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e.guard.IsDestroyed()) continue;
            e.handler(args...);
        }
    }

    size_t Count() const { return entries_.size(); }
    bool Contains(const Handler& handler) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handler == handler; });
    }

private:
    struct Entry {
        Handler handler;
        engine::Ref<engine::Object> guard; // unset: not guarded
    };
    std::vector<Entry> entries_;
};

} // namespace AdvanceObjectpool
