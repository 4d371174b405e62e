#pragma once
// The operating system's cursor as the game wants it: visible or hidden, free, locked to
// the window centre or confined to the window, and warp requests. This is a state holder
// of the current world; the window applies it every frame (headless it is only kept).
#include "engine/math/Vector2.h"

#include <optional>

namespace engine::input {

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
public:
    static bool visible();
    static void SetVisible(bool value);
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode mode);

    // Asks for the OS cursor at `position` (screen pixels, origin bottom-left); the latest
    // request wins.
    static void RequestWarp(Vector2 position);
    // For the window: the pending warp, cleared by taking it.
    static std::optional<Vector2> TakeWarpRequest();
    static std::optional<Vector2> pendingWarp();
};

} // namespace engine::input
