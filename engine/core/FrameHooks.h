#pragma once
// The per-frame hooks a component type implements. The world keeps one list per hook of
// the enabled components whose type implements it, so its loops visit no component whose
// hook would do nothing; the network runner passes by behaviours that leave its hooks.
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;

// The world's own three come first. The network runner's tick and render step call the
// other two on network behaviours, which name their base as NetworkHookBase.
enum class FrameHook : std::uint8_t { FixedUpdate, Update, LateUpdate, FixedUpdateNetwork, Render };
inline constexpr int kWorldFrameHookCount = 3;
inline constexpr int kFrameHookCount = 5;
using FrameHookMask = std::uint8_t;
inline constexpr FrameHookMask kAllFrameHooks = (1u << kFrameHookCount) - 1;

constexpr FrameHookMask FrameHookBit(FrameHook hook) { return FrameHookMask(1u << static_cast<int>(hook)); }

namespace detail {

// A friend of Component, so that a hook T inherits from it untouched can be named through T.
struct FrameHookProbe {
    // A hook counts as left empty only when naming it through T finds the base's own
    // member (Component's, or NetworkHookBase's); one T (or a base between) declares, or
    // one out of reach from here, counts as implemented.
    template <class T>
    static constexpr FrameHookMask Of() {
        FrameHookMask mask = 0;
        if (!LeavesFixedUpdate<T>()) mask |= FrameHookBit(FrameHook::FixedUpdate);
        if (!LeavesUpdate<T>()) mask |= FrameHookBit(FrameHook::Update);
        if (!LeavesLateUpdate<T>()) mask |= FrameHookBit(FrameHook::LateUpdate);
        if constexpr (requires { typename T::NetworkHookBase; }) {
            if (!LeavesFixedUpdateNetwork<T>()) mask |= FrameHookBit(FrameHook::FixedUpdateNetwork);
            if (!LeavesRender<T>()) mask |= FrameHookBit(FrameHook::Render);
        }
        return mask;
    }
    // For an object made as T: exact when it is a T itself, every hook when it is of a type
    // derived from T (one that does not declare its own factory).
    template <class T>
    static FrameHookMask For(const T* self) {
        return typeid(*self) == typeid(T) ? Of<T>() : kAllFrameHooks;
    }

private:
// Leaves<hook>() for one hook first declared in `Base`.
#define ENGINE_FRAME_HOOK_LEFT(hook, Base)                                                  \
    template <class T>                                                                      \
    static constexpr bool Leaves##hook() {                                                  \
        using HookBase = Base;                                                              \
        if constexpr (requires { &T::hook; })                                               \
            return std::is_same_v<decltype(&T::hook), void (HookBase::*)()>;                \
        else                                                                                \
            return false;                                                                   \
    }
    ENGINE_FRAME_HOOK_LEFT(FixedUpdate, Component)
    ENGINE_FRAME_HOOK_LEFT(Update, Component)
    ENGINE_FRAME_HOOK_LEFT(LateUpdate, Component)
    // The network hooks are public in their base, so one T leaves is always in reach.
    ENGINE_FRAME_HOOK_LEFT(FixedUpdateNetwork, typename T::NetworkHookBase)
    ENGINE_FRAME_HOOK_LEFT(Render, typename T::NetworkHookBase)
#undef ENGINE_FRAME_HOOK_LEFT
};

} // namespace detail
} // namespace engine
