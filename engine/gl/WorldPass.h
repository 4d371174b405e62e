#pragma once
// Draws what one camera sees: its clear (sky, colour or depth only), then the opaque mesh
// and skinned mesh renderers, then the blended ones (transparent materials, sprites, lines,
// particle systems as camera-facing quads) from back to front within their sorting layer and order. Renderers are taken when enabled, active and
// on a layer in the camera's culling mask. New kinds of renderer add a Collect step that
// appends draw items; the loop draws whatever the items hold.
#include "engine/gl/GlDevice.h"

#include <functional>
#include <vector>

namespace engine::render {
class Camera;
class Material;
class Renderer;
} // namespace engine::render

namespace engine::render::gl {

// How a material draws: lit or unlit, blended or opaque, from its shader name and queue.
struct MaterialLook {
    bool lit = true;
    bool transparent = false;
};
MaterialLook LookOf(const Material& material);

// The sky's colour: the sky material's tint (or colour) at its exposure.
Color SkyColour();

// The scene's lighting for a frame: ambient and fog from the render settings, the main
// light from the global shader values "_MainLightDirection" and "_MainLightColor" when set.
FrameLighting SceneLighting();

class WorldPass {
public:
    explicit WorldPass(GlDevice& device) : device_(device) {}

    // `viewport` in pixels of the drawable; `clearColour` first when asked by the camera.
    void Draw(const Camera& camera, Rect viewport, const FrameLighting& lighting);

    int renderersDrawn = 0;

private:
    struct Item {
        const Renderer* renderer = nullptr;
        int sortingLayer = 0, sortingOrder = 0, queue = 2000;
        float distance = 0;
        std::function<void()> draw;
    };
    // One item per sub-mesh, with the renderer's material for that slot.
    void AddMeshItems(const Renderer& renderer, const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, Vector3 eye);
    void CollectMeshes(const Camera& camera, Vector3 eye);
    void CollectSkinnedMeshes(const Camera& camera, Vector3 eye);
    void CollectParticles(const Camera& camera, Vector3 eye);
    void CollectSprites(const Camera& camera, Vector3 eye);
    void CollectLines(const Camera& camera, Vector3 eye);

    GlDevice& device_;
    std::vector<Item> opaque_;
    std::vector<Item> blended_;
    std::vector<Geometry> built_; // geometry of this camera's sprites, lines and particles
};

} // namespace engine::render::gl
