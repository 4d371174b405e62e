#pragma once
// What the game wants of the operating system's pointer: shown or hidden, free, locked
// (held in place, only motion reported) or confined to the window, and warps to a point.
// Game code writes it; the window applies it once per frame. Per world, so headless
// peers keep their own state and nothing touches a real pointer.
#include "engine/core/Vector2.h"

#include <optional>

namespace engine::platform {

enum class CursorLockMode { None, Locked, Confined };

class CursorState {
public:
    static bool visible();
    static void SetVisible(bool value);
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode value);

    // Moves the pointer to `position` (screen pixels, origin bottom left) at the window's
    // next update; a later warp in the same frame replaces an earlier one.
    static void Warp(Vector2 position);
    // The warp still to apply, cleared by taking it.
    static std::optional<Vector2> TakePendingWarp();
};

} // namespace engine::platform
