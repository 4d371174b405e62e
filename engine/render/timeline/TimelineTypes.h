#pragma once
// Registers the timeline and spline components, the signal asset and the built-in track
// types (once per program).
namespace engine::render {
void RegisterTimelineTypes();
}
