/*
 * Keeps the pointer wishes of each world in one State, where setters overwrite the last value and
 * a warp waits to be taken.
 */
#include "engine/platform/CursorState.h"

#include "engine/core/WorldLocal.h"

namespace engine::platform {

namespace {
struct State {
    bool visible = true;
    CursorLockMode lockState = CursorLockMode::None;
    std::optional<Vector2> warp;
};
State& Current() { return WorldStatic<State>(); }
} // namespace

bool CursorState::visible() { return Current().visible; }
void CursorState::SetVisible(bool value) { Current().visible = value; }
CursorLockMode CursorState::lockState() { return Current().lockState; }
void CursorState::SetLockState(CursorLockMode value) { Current().lockState = value; }
void CursorState::Warp(Vector2 position) { Current().warp = position; }

std::optional<Vector2> CursorState::TakePendingWarp() {
    // Copied before the reset, so a warp is handed out once; later calls return an empty optional
    // until Warp runs again.
    auto warp = Current().warp;
    Current().warp.reset();
    return warp;
}

} // namespace engine::platform
