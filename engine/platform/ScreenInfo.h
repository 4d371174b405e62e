#pragma once
// The window's names for the screen state, which lives in one place: render::Screen.
#include "engine/render/Screen.h"

namespace engine::platform {

using ScreenMetrics = render::ScreenMetrics;
using Resolution = render::Resolution;
using FullScreenMode = render::FullScreenMode;
using SleepTimeout = render::SleepTimeout;
using DisplayRequest = render::DisplayRequest;
using ScreenInfo = render::Screen;

} // namespace engine::platform
