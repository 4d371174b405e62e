#pragma once
// The UI's place in the frame. After LateUpdate it advances colour fades, sizes the
// root canvases to the screen (or their camera), and runs the queued layout rebuilds.
// Added to a world by the first UI component that needs it.
#include "engine/base/WorldSystem.h"

namespace engine::ui {

class UISystem : public WorldSystem {
public:
    UISystem() { order = 50; }
    // The current world's UI system, added when missing.
    static UISystem& Ensure();

    void PostLateUpdate() override;

    // The canvas update: scalers, root canvas rects, will-render listeners, layout.
    static void PerformCanvasUpdate();
};

} // namespace engine::ui
