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
//
// Events take an OwnedDelegate: one bound to the engine object that owns the call (its
// member, or a callable given with its owner), or one marked Unowned on purpose. A bare
// lambda, free function or member of a plain object does not convert, so nothing is left
// in an event by an object that has gone.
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

// A callable that has no owner on purpose: a free function, or a lambda whose captures
// outlive every event it is added to (process-wide hooks, a test's locals).
template <class F>
struct UnownedCallable {
    F callable;
};
template <class F>
UnownedCallable<std::decay_t<F>> Unowned(F&& callable) {
    return {std::forward<F>(callable)};
}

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

    // A member of `object` whose liveness is `owner`'s: an object seen through an interface
    // that is part of an engine object.
    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<C, Obj> && std::is_invocable_r_v<R, MR (C::*)(MArgs...), Obj*, Args...>
    Delegate(const Object* owner, Obj* object, MR (C::*method)(MArgs...)) : Delegate(object, method) {
        if (!*this) return;
        if (!owner) throw ArgumentNullException("A delegate needs the object that owns it.", "owner");
        link_ = owner->link();
    }

    // A callable owned by an engine object: dead (skipped, never called) once it is gone.
    // Each such delegate is its own; keep a copy to remove it.
    template <class Owner, class F>
        requires std::is_base_of_v<Object, Owner> && (!std::is_member_pointer_v<std::decay_t<F>>) &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>
    Delegate(const Owner* owner, F&& callable) {
        if (!owner) throw ArgumentNullException("A delegate needs the object that owns it.", "owner");
        fn_ = std::forward<F>(callable);
        if (!fn_) return;
        id_ = detail::DelegateIdentity::Fresh();
        link_ = static_cast<const Object*>(owner)->link();
    }

    // Any other callable: a free function keeps its identity; a functor gets a new one.
    template <class F>
        requires(!std::is_base_of_v<Delegate, std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    Delegate(F&& callable) {
        Bind(std::forward<F>(callable));
    }

    template <class F>
        requires std::is_invocable_r_v<R, F&, Args...>
    Delegate(UnownedCallable<F> unowned) {
        Bind(std::move(unowned.callable));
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

    template <class F>
    void Bind(F&& callable) {
        if constexpr (detail::IsFunctionPointer<F>) {
            BindFunction(static_cast<std::decay_t<F>>(callable));
        } else {
            fn_ = std::forward<F>(callable);
            if (fn_) id_ = detail::DelegateIdentity::Fresh();
        }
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

template <class Signature>
class OwnedDelegate;

template <class R, class... Args>
class OwnedDelegate<R(Args...)> : public Delegate<R(Args...)> {
    using Base = Delegate<R(Args...)>;

public:
    OwnedDelegate() = default;
    OwnedDelegate(std::nullptr_t) {}

    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<Object, Obj> && std::is_base_of_v<C, Obj> &&
                 std::is_invocable_r_v<R, MR (C::*)(MArgs...), Obj*, Args...>
    OwnedDelegate(Obj* object, MR (C::*method)(MArgs...)) : Base(object, method) {}

    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<Object, Obj> && std::is_base_of_v<C, Obj> &&
                 std::is_invocable_r_v<R, MR (C::*)(MArgs...) const, const Obj*, Args...>
    OwnedDelegate(const Obj* object, MR (C::*method)(MArgs...) const) : Base(object, method) {}

    template <class Obj, class C, class MR, class... MArgs>
        requires std::is_base_of_v<C, Obj> && std::is_invocable_r_v<R, MR (C::*)(MArgs...), Obj*, Args...>
    OwnedDelegate(const Object* owner, Obj* object, MR (C::*method)(MArgs...)) : Base(owner, object, method) {}

    template <class Owner, class F>
        requires std::is_base_of_v<Object, Owner> && (!std::is_member_pointer_v<std::decay_t<F>>) &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>
    OwnedDelegate(const Owner* owner, F&& callable) : Base(owner, std::forward<F>(callable)) {}

    template <class F>
        requires std::is_invocable_r_v<R, F&, Args...>
    OwnedDelegate(UnownedCallable<F> unowned) : Base(std::move(unowned)) {}
};

template <class... Args>
using Action = Delegate<void(Args...)>;
template <class R, class... Args>
using Func = Delegate<R(Args...)>;

} // namespace engine
