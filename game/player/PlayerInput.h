/*
 * Packs one tick's move and buttons into a value that can be compared and replicated, and finds
 * button edges by comparing two such values. The struct keeps no history, so callers pass both the
 * current and the previous record to the edge helpers.
 */
#pragma once
// The game's network input: the move in the player's local frame and a set of buttons whose
// bit numbers are the PlayerInputAction values.
#include "engine/math/Vector2.h"
#include "engine/net/NetworkButtons.h"

#include <cstdint>
#include <tuple>

namespace Orvane::Player {

// Each value is a bit position, not a mask: Drop = 3 means the bit worth 8. Renumbering changes
// what already agreed input data means to the other peer.
enum class PlayerInputAction : std::int32_t { Jump = 0, Sprint = 1, Interact = 2, Drop = 3, Exit = 4, Item = 5 };

struct PlayerInput {
    engine::Vector2 MoveDirection;
    engine::net::NetworkButtons Actions;

    bool Jump() const { return Actions.IsSet(PlayerInputAction::Jump); }
    bool Sprint() const { return Actions.IsSet(PlayerInputAction::Sprint); }
    bool Interact() const { return Actions.IsSet(PlayerInputAction::Interact); }
    bool Drop() const { return Actions.IsSet(PlayerInputAction::Drop); }
    bool Exit() const { return Actions.IsSet(PlayerInputAction::Exit); }
    bool Item() const { return Actions.IsSet(PlayerInputAction::Item); }
    void SetJump(bool v) { Actions.Set(PlayerInputAction::Jump, v); }
    void SetSprint(bool v) { Actions.Set(PlayerInputAction::Sprint, v); }
    void SetInteract(bool v) { Actions.Set(PlayerInputAction::Interact, v); }
    void SetDrop(bool v) { Actions.Set(PlayerInputAction::Drop, v); }
    void SetExit(bool v) { Actions.Set(PlayerInputAction::Exit, v); }
    void SetItem(bool v) { Actions.Set(PlayerInputAction::Item, v); }

    friend bool operator==(const PlayerInput& a, const PlayerInput& b) {
        // The move compares exactly, with no tolerance, so a NaN component makes a record unequal
        // even to itself.
        return a.MoveDirection.x == b.MoveDirection.x && a.MoveDirection.y == b.MoveDirection.y && a.Actions == b.Actions;
    }
    // A field added to the struct must be added here and in operator==, since neither finds
    // members by itself.
    static constexpr auto NetworkFields() { return std::tuple{&PlayerInput::MoveDirection, &PlayerInput::Actions}; }
};

namespace PlayerInputActionExtensions {
inline bool IsActive(PlayerInputAction action, const PlayerInput& input) { return input.Actions.IsSet(action); }
// Up before and down now gives true; a button held in both records gives false.
inline bool WasActivated(PlayerInputAction action, const PlayerInput& current, const PlayerInput& previous) {
    return current.Actions.IsSet(action) && !previous.Actions.IsSet(action);
}
inline bool WasDeactivated(PlayerInputAction action, const PlayerInput& current, const PlayerInput& previous) {
    return !current.Actions.IsSet(action) && previous.Actions.IsSet(action);
}
} // namespace PlayerInputActionExtensions

} // namespace Orvane::Player
