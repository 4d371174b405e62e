#pragma once
// Registers the player character's component types for content. Calling it again does
// nothing. The ape prefab is networked through the content's list of network prefabs.
namespace Orvane::Player {

inline constexpr const char* kApePrefab = "prefabs/Ape.prefab.json";

void RegisterPlayerTypes();

} // namespace Orvane::Player
