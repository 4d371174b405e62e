#pragma once
// Weak handle to an engine object. It tells "never set" (IsSet() false) from
// "destroyed" (IsSet() true, alive false). Comparing with nullptr and testing it as
// a bool follow liveness: a destroyed object counts as absent.
#include "engine/base/Exceptions.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : link_(other.link()), ptr_(other.UncheckedPtr()) {}

    Ref& operator=(T* object) {
        Reset(object);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        link_.reset();
        ptr_ = nullptr;
        return *this;
    }

    // The plain reference test: was anything ever assigned (destroyed objects still pass).
    bool IsSet() const { return link_ != nullptr; }
    // Assigned once, gone since.
    bool IsDestroyed() const { return link_ && link_->object == nullptr; }
    bool IsAlive() const { return link_ && link_->object != nullptr; }

    T* Get() const { return IsAlive() ? ptr_ : nullptr; }
    explicit operator bool() const { return IsAlive(); }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    template <class U>
    Ref<U> As() const {
        Ref<U> out;
        if (auto* p = dynamic_cast<U*>(Get())) out = p;
        return out;
    }

    bool operator==(const Ref& other) const {
        if (!IsAlive() && !other.IsAlive()) return true;
        return link_ == other.link_;
    }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }
    bool operator==(const T* other) const { return Get() == other && (other != nullptr || !IsAlive()); }

    const std::shared_ptr<ObjectLink>& link() const { return link_; }
    T* UncheckedPtr() const { return ptr_; }

private:
    void Reset(T* object) {
        if (object) {
            link_ = static_cast<const Object*>(object)->link();
            ptr_ = object;
        } else {
            link_.reset();
            ptr_ = nullptr;
        }
    }
    T& Checked() const {
        if (IsAlive()) return *ptr_;
        if (IsSet())
            throw MissingReferenceException("The object you are trying to access has been destroyed "
                                            "but you are still trying to access it.");
        throw NullReferenceException("Object reference not set to an instance of an object.");
    }

    std::shared_ptr<ObjectLink> link_;
    T* ptr_ = nullptr;
};

// Liveness test for raw pointers handed out by the engine (alive and not destroyed).
inline bool IsAlive(const Object* obj) { return obj && obj->IsAlive(); }

} // namespace engine
