/*
 * Holds visibility and lock mode until they are set again, but a warp request only until it is
 * taken.
 */
#include "engine/input/Cursor.h"

#include "engine/base/WorldLocal.h"

namespace engine::input {

namespace {
struct CursorState {
    bool visible = true;
    CursorLockMode lockState = CursorLockMode::None;
    // Empty means no request, so a warp to (0, 0) still counts as one.
    std::optional<Vector2> warp;
};
CursorState& State() { return WorldStatic<CursorState>(); }
} // namespace

bool Cursor::visible() { return State().visible; }
void Cursor::SetVisible(bool value) { State().visible = value; }
CursorLockMode Cursor::lockState() { return State().lockState; }
void Cursor::SetLockState(CursorLockMode mode) { State().lockState = mode; }
void Cursor::RequestWarp(Vector2 position) { State().warp = position; }
// Leaves the request in place for TakeWarpRequest.
std::optional<Vector2> Cursor::pendingWarp() { return State().warp; }

std::optional<Vector2> Cursor::TakeWarpRequest() {
    auto& s = State();
    // Copied before the reset; a second take without a new request returns empty.
    auto out = s.warp;
    s.warp.reset();
    return out;
}

} // namespace engine::input
