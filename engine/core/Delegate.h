#pragma once
// Callables with identity, so that unsubscribing works with a freshly made delegate:
// - made from (object, member function): equal to any other made from the same object
//   (its most-derived address) and the same member;
// - made from a free function: equal when the function is the same;
// - made from a lambda or other functor: only equal to its own copies.
// Empty delegates are equal to each other. The delegate does not keep its object alive.
// Bound to an engine object it holds the object's liveness link: once the object is gone
// the delegate is dead (IsTargetAlive() false), calling it raises MissingReferenceException
// and events skip and drop it. Two delegates of one address but different objects (an
// address reused after a destroy) are not equal.
#include "engine/base/Exceptions.h"
#include "engine/core/Object.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {

namespace detail {

struct DelegateIdentity {
    enum class Kind : unsigned char { Empty, Function, Method, Unique };
    Kind kind = Kind::Empty;
    const void* target = nullptr;
    const std::type_info* callableType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{}; // the function or member pointer
    uint64_t unique = 0;

    friend bool operator==(const DelegateIdentity& a, const DelegateIdentity& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
        case Kind::Empty: return true;
        case Kind::Function: return *a.callableType == *b.callableType && a.bytes == b.bytes;
        case Kind::Method:
            return a.target == b.target && *a.callableType == *b.callableType && a.bytes == b.bytes;
        case Kind::Unique: return a.unique == b.unique;
        }
        return false;
    }

    template <class P>
    static DelegateIdentity Of(Kind kind, const void* target, P pointer) {
        static_assert(sizeof(P) <= sizeof(bytes), "pointer too large for a delegate identity");
        DelegateIdentity id;
        id.kind = kind;
        id.target = target;
        id.callableType = &typeid(P);
        std::memcpy(id.bytes.data(), &pointer, sizeof(P));
        return id;
    }

    static DelegateIdentity Fresh() {
        static std::atomic<uint64_t> next{1};
        DelegateIdentity id;
        id.kind = Kind::Unique;
        id.unique = next.fetch_add(1, std::memory_order_relaxed);
        return id;
    }
};

// The address identifying an object: the most-derived one, so a delegate made through a
// base pointer equals one made through the derived pointer.
template <class T>
const void* IdentityAddress(const T* object) {
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(object);
    else
        return object;
}

template <class F>
inline constexpr bool IsFunctionPointer =
    std::is_pointer_v<std::decay_t<F>> && std::is_function_v<std::remove_pointer_t<std::decay_t<F>>>;

} // namespace detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    Delegate(R (*function)(Args...)) { BindFunction(function); }

    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<C, Obj> && std::is_invocable_r_v<R, MR (C::*)(MArgs...), Obj*, Args...>
    Delegate(Obj* object, MR (C::*method)(MArgs...)) {
        if (!object || !method) return;
        fn_ = [object, method](Args... args) -> R { return std::invoke(method, object, std::forward<Args>(args)...); };
        id_ = detail::DelegateIdentity::Of(detail::DelegateIdentity::Kind::Method, detail::IdentityAddress(object),
                                           method);
        HoldLink(object);
    }

    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<C, Obj> &&
                 std::is_invocable_r_v<R, MR (C::*)(MArgs...) const, const Obj*, Args...>
    Delegate(const Obj* object, MR (C::*method)(MArgs...) const) {
        if (!object || !method) return;
        fn_ = [object, method](Args... args) -> R { return std::invoke(method, object, std::forward<Args>(args)...); };
        id_ = detail::DelegateIdentity::Of(detail::DelegateIdentity::Kind::Method, detail::IdentityAddress(object),
                                           method);
        HoldLink(object);
    }

    // Any other callable: a free function keeps its identity; a functor gets a new one.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    Delegate(F&& callable) {
        if constexpr (detail::IsFunctionPointer<F>) {
            BindFunction(static_cast<std::decay_t<F>>(callable));
        } else {
            fn_ = std::forward<F>(callable);
            if (fn_) id_ = detail::DelegateIdentity::Fresh();
        }
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }

    // False once the engine object it is bound to has been destroyed; true otherwise.
    bool IsTargetAlive() const { return !link_ || link_->object != nullptr; }

    // NullReferenceException when empty, MissingReferenceException when its object is gone.
    template <class... A>
    R operator()(A&&... args) const {
        if (!fn_) throw NullReferenceException("The delegate is empty.");
        if (!IsTargetAlive())
            throw MissingReferenceException("The object of this delegate has been destroyed "
                                            "but you are still trying to call it.");
        return fn_(std::forward<A>(args)...);
    }
    template <class... A>
    R Invoke(A&&... args) const {
        return (*this)(std::forward<A>(args)...);
    }

    // The bound object of a member delegate, else null.
    const void* Target() const { return id_.kind == detail::DelegateIdentity::Kind::Method ? id_.target : nullptr; }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.id_ == b.id_ && a.link_ == b.link_; }

private:
    template <class Obj>
    void HoldLink(const Obj* object) {
        if constexpr (std::is_base_of_v<Object, Obj>) link_ = static_cast<const Object*>(object)->link();
    }

    template <class P>
    void BindFunction(P function) {
        if (!function) return;
        fn_ = function;
        id_ = detail::DelegateIdentity::Of(detail::DelegateIdentity::Kind::Function, nullptr, function);
    }

    std::function<R(Args...)> fn_;
    detail::DelegateIdentity id_;
    std::shared_ptr<const ObjectLink> link_;
};

template <class... Args>
using Action = Delegate<void(Args...)>;
template <class R, class... Args>
using Func = Delegate<R(Args...)>;

} // namespace engine
