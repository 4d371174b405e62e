#pragma once
// Multicast events of delegates. Adding and removing are thread-safe; Invoke calls a
// snapshot in order, so changes made while it runs take effect from the next Invoke. An
// exception from a handler leaves Invoke and the later handlers do not run. Handlers are
// OwnedDelegates: one whose engine object is gone is skipped and dropped from the list.
#include "engine/core/Delegate.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace detail {

// A copy-on-write list of delegates.
template <class... Args>
class DelegateList {
public:
    using Handler = OwnedDelegate<void(Args...)>;
    using Snapshot = std::shared_ptr<const std::vector<Handler>>;

    DelegateList() = default;
    DelegateList(const DelegateList& other) : items_(other.Items()) {}
    DelegateList& operator=(const DelegateList& other) {
        if (this != &other) {
            auto items = other.Items();
            std::lock_guard lock(mutex_);
            items_ = std::move(items);
        }
        return *this;
    }

    void Add(Handler handler) {
        if (!handler || !handler.IsTargetAlive()) return;
        std::lock_guard lock(mutex_);
        auto next = items_ ? std::make_shared<std::vector<Handler>>(*items_) : std::make_shared<std::vector<Handler>>();
        next->push_back(std::move(handler));
        items_ = std::move(next);
    }
    bool RemoveLast(const Handler& handler) {
        std::lock_guard lock(mutex_);
        if (!items_) return false;
        auto it = std::find(items_->rbegin(), items_->rend(), handler);
        if (it == items_->rend()) return false;
        auto next = std::make_shared<std::vector<Handler>>(*items_);
        next->erase(next->begin() + (std::distance(it, items_->rend()) - 1));
        items_ = std::move(next);
        return true;
    }
    size_t RemoveAll(const Handler& handler) {
        std::lock_guard lock(mutex_);
        if (!items_) return 0;
        auto next = std::make_shared<std::vector<Handler>>(*items_);
        size_t removed = std::erase(*next, handler);
        if (removed) items_ = std::move(next);
        return removed;
    }
    bool Contains(const Handler& handler) const {
        auto items = Items();
        return items && std::find(items->begin(), items->end(), handler) != items->end();
    }
    void Clear() {
        Snapshot old;
        std::lock_guard lock(mutex_);
        old.swap(items_);
    }
    size_t Count() const {
        auto items = Items();
        return items ? items->size() : 0;
    }
    Snapshot Items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    void Invoke(Args... args) const {
        auto items = Items();
        if (!items) return;
        if (std::any_of(items->begin(), items->end(), [](const Handler& h) { return !h.IsTargetAlive(); }))
            items = DropDead();
        if (!items) return;
        // A handler may destroy the object of a later one: each is checked when its turn comes.
        for (const auto& handler : *items)
            if (handler.IsTargetAlive()) handler(args...);
    }

private:
    Snapshot DropDead() const {
        std::lock_guard lock(mutex_);
        if (!items_) return items_;
        auto next = std::make_shared<std::vector<Handler>>(*items_);
        std::erase_if(*next, [](const Handler& h) { return !h.IsTargetAlive(); });
        items_ = std::move(next);
        return items_;
    }

    mutable std::mutex mutex_;
    mutable Snapshot items_; // Invoke, though const, drops dead handlers
};

} // namespace detail

template <class... Args>
class Event {
public:
    using Handler = OwnedDelegate<void(Args...)>;

    void Add(Handler handler) { list_.Add(std::move(handler)); }
    // Removes the last occurrence of an equal handler; false when there is none.
    bool Remove(const Handler& handler) { return list_.RemoveLast(handler); }
    Event& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    void Invoke(Args... args) const { list_.Invoke(args...); }
    void operator()(Args... args) const { list_.Invoke(args...); }

    size_t Count() const { return list_.Count(); }
    bool IsEmpty() const { return Count() == 0; }
    bool Contains(const Handler& handler) const { return list_.Contains(handler); }
    void Clear() { list_.Clear(); }

private:
    detail::DelegateList<Args...> list_;
};

} // namespace engine
