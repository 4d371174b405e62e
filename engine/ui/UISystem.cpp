/*
 * Finds or adds the world's UI system and, through it, runs each frame's canvas work in a fixed
 * order: fades, scalers, root canvases, will-render listeners, then layout, so rebuilds queued by
 * a listener need not wait a frame.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

UISystem& UISystem::Ensure() {
    World& world = World::Require();
    if (auto* system = world.GetSystem<UISystem>()) return *system;
    return world.AddSystem<UISystem>();
}

void UISystem::PostLateUpdate() {
    CanvasRenderer::AdvanceFades();
    PerformCanvasUpdate();
}

void UISystem::PerformCanvasUpdate() {
    CanvasScaler::HandleAll();
    Canvas::UpdateRootCanvases();
    Canvas::willRenderCanvases().Invoke();
    LayoutRebuilder::RebuildPending();
}

} // namespace engine::ui
