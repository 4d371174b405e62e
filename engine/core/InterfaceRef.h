#pragma once
// Weak handle to an engine object seen through an interface it implements: the interface
// pointer together with the liveness of the object that carries it, so a destroyed object
// reads as absent instead of leaving a dangling interface pointer. Like Ref it tells
// "never set" from "destroyed".
#include "engine/base/Exceptions.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    // `target` must be part of an engine object (ArgumentException otherwise).
    InterfaceRef(I* target) { Reset(target, target ? dynamic_cast<const Object*>(target) : nullptr); }
    // An interface that lives as long as `owner` (a part of it that is no object itself).
    InterfaceRef(I* target, const Object* owner) { Reset(target, owner); }

    InterfaceRef& operator=(std::nullptr_t) {
        link_.reset();
        ptr_ = nullptr;
        return *this;
    }

    bool IsSet() const { return link_ != nullptr; }
    bool IsDestroyed() const { return link_ && link_->object == nullptr; }
    bool IsAlive() const { return link_ && link_->object != nullptr; }

    I* Get() const { return IsAlive() ? ptr_ : nullptr; }
    explicit operator bool() const { return IsAlive(); }
    I* operator->() const {
        if (IsAlive()) return ptr_;
        if (IsSet())
            throw MissingReferenceException("The object you are trying to access has been destroyed "
                                            "but you are still trying to access it.");
        throw NullReferenceException("Object reference not set to an instance of an object.");
    }
    // The engine object carrying the interface while it lives, else null.
    Object* Owner() const { return IsAlive() ? link_->object : nullptr; }
    // The pointer as set, alive or not: for matching only, never for a call.
    I* UncheckedPtr() const { return ptr_; }

    // Same live target; any two absent handles are equal.
    friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) {
        if (!a.IsAlive() && !b.IsAlive()) return true;
        return a.link_ == b.link_ && a.ptr_ == b.ptr_;
    }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }
    bool operator==(const I* other) const { return Get() == other && (other != nullptr || !IsAlive()); }

private:
    void Reset(I* target, const Object* owner) {
        if (!target) {
            *this = nullptr;
            return;
        }
        if (!owner) throw ArgumentException("The interface is not part of an engine object.", "target");
        link_ = owner->link();
        ptr_ = target;
    }

    std::shared_ptr<ObjectLink> link_;
    I* ptr_ = nullptr;
};

} // namespace engine
