#pragma once
// Registers the player character's component types for content and the ape prefab as a
// network prefab. Calling it again does nothing.
namespace Player {

inline constexpr const char* kApePrefab = "prefabs/Ape.prefab.json";

void RegisterPlayerTypes();

} // namespace Player
