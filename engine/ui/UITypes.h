#pragma once
// Registers the UI components with the type registry, so content files can name them.
// The program calls it once at start-up.
namespace engine::ui {

void RegisterUITypes();

} // namespace engine::ui
