#pragma once
// The backdrop zooms share this: a rect freed from its layout so that scaling and moving it
// keep where it is on screen.
namespace engine::ui {
class AspectRatioFitter;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Frontend {

// Turns the fitter off (when given), then collapses the rect's anchors to the midpoint of its
// former anchors, keeping its pivot, its width and height and its world position.
void FreeRectFromLayout(engine::ui::RectTransform& rect, engine::ui::AspectRatioFitter* fitter);

} // namespace Orvane::Frontend
