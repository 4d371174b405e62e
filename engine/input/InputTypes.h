#pragma once
// The component types of the input module that content files can name. The program
// calls this once at start-up.
namespace engine::input {

void RegisterInputTypes();

} // namespace engine::input
