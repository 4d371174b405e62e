#pragma once
// Designer-bound event lists with no argument, one or more. Listeners authored in assets
// ("persistent" ones, set by the loader) run first, then the listeners added in code, each
// group in the order added. Code cannot remove persistent listeners.
#include "engine/core/Event.h"

#include <functional>
#include <vector>

namespace engine {

namespace detail {

template <class... Args>
class EventListBase {
public:
    using Listener = OwnedDelegate<void(Args...)>;
    using PersistentListener = std::function<void(Args...)>;

    void AddListener(Listener listener) { runtime_.Add(std::move(listener)); }
    // Removes every runtime listener equal to `listener`.
    void RemoveListener(const Listener& listener) { runtime_.RemoveAll(listener); }
    // Removes the runtime listeners; persistent ones stay.
    void RemoveAllListeners() { runtime_.Clear(); }

    void Invoke(Args... args) const {
        auto persistent = Persistent();
        for (const auto& listener : *persistent)
            if (listener) listener(args...);
        runtime_.Invoke(args...);
    }

    bool HasListeners() const { return GetPersistentEventCount() > 0 || runtime_.Count() > 0; }
    size_t GetListenerCount() const { return runtime_.Count(); }
    size_t GetPersistentEventCount() const { return Persistent()->size(); }
    std::vector<PersistentListener> GetPersistentListeners() const { return *Persistent(); }

    // For the asset loader.
    void SetPersistentListeners(std::vector<PersistentListener> listeners) {
        auto next = std::make_shared<const std::vector<PersistentListener>>(std::move(listeners));
        std::lock_guard lock(mutex_);
        persistent_ = std::move(next);
    }
    void AddPersistentListener(PersistentListener listener) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<std::vector<PersistentListener>>(*persistent_);
        next->push_back(std::move(listener));
        persistent_ = std::move(next);
    }

    EventListBase() = default;
    EventListBase(const EventListBase& other) : runtime_(other.runtime_), persistent_(other.Persistent()) {}
    EventListBase& operator=(const EventListBase& other) {
        if (this != &other) {
            runtime_ = other.runtime_;
            auto persistent = other.Persistent();
            std::lock_guard lock(mutex_);
            persistent_ = std::move(persistent);
        }
        return *this;
    }

private:
    std::shared_ptr<const std::vector<PersistentListener>> Persistent() const {
        std::lock_guard lock(mutex_);
        return persistent_;
    }

    DelegateList<Args...> runtime_;
    mutable std::mutex mutex_;
    std::shared_ptr<const std::vector<PersistentListener>> persistent_ =
        std::make_shared<const std::vector<PersistentListener>>();
};

} // namespace detail

// EventList<> and EventList<void> take no argument; EventList<int, std::string> two.
template <class... Args>
class EventList : public detail::EventListBase<Args...> {};

template <>
class EventList<void> : public detail::EventListBase<> {};

} // namespace engine
