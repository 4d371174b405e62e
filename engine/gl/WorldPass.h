#pragma once
// Draws what one camera sees: its clear (colour or depth only), then the opaque mesh
// and skinned mesh renderers, the sky where they left the far depth, then the blended ones (transparent materials, sprites, lines,
// particle systems as camera-facing quads) from back to front within their sorting layer and order. Renderers are taken when enabled, active and
// on a layer in the camera's culling mask. New kinds of renderer add a Collect step that
// appends draw items; the loop draws whatever the items hold.
//
// Sub-meshes that share a mesh, texture and look draw as one instanced call, each
// renderer's matrix and colour an instance: opaque ones within their queue (batches in
// the order of their nearest member, front to back inside), blended ones where they
// follow each other in the back-to-front order, so blending stays as it was. Mesh
// renderers whose bounds lie wholly outside the camera's view are left out.
#include "engine/gl/GlDevice.h"
#include "engine/gl/SkyPass.h"

#include <functional>
#include <vector>

namespace engine::render {
class Camera;
class Material;
class LineRenderer;
class MeshRenderer;
class ParticleSystemRenderer;
class Renderer;
class SkinnedMeshRenderer;
class SpriteRenderer;
} // namespace engine::render

namespace engine::gl {

// How a material draws: lit or unlit, blended or opaque, from its shader name and queue.
struct MaterialLook {
    bool lit = true;
    bool transparent = false;
};
MaterialLook LookOf(const render::Material& material);

// How a material's pass meets depth and stencil: "_ZTest" (a compare code), "_ZWrite",
// "_Cull" (0 off, 1 front, 2 back), "_ColorMask" (0 writes no colour), "_StencilComp",
// "_StencilRef" and "_StencilPass" (2 replaces) where it sets them, over what its shader
// does. The outline shaders: "Custom/Outline Mask" marks the surface in the stencil
// without colour; "Custom/Outline Fill" draws "_OutlineColor" pushed out by
// "_OutlineWidth" where the mask is not. Blended passes write no depth.
PassState PassOf(const render::Material& material, bool transparent);

// The sky's colour: the sky material's tint (or colour) at its exposure.
Color SkyColour();

// How far a flickering light drops at `time` (0 none .. 1 out), a new draw every tenth of a second.
float FlickerDip(float time);

// The scene's lighting for a frame: ambient and fog from the render settings, the main
// light from the global shader values "_MainLightDirection" and "_MainLightColor" when set,
// dimmed by the flicker the global "_FlickerAmount" (0..1) asks for.
FrameLighting SceneLighting();

class WorldPass {
public:
    explicit WorldPass(GlDevice& device) : device_(device), sky_(device) {}

    // Once at the start of each frame, before its first Draw.
    void BeginFrame();
    // `viewport` in pixels of the drawable; `clearColour` first when asked by the camera.
    void Draw(const render::Camera& camera, Rect viewport, const FrameLighting& lighting);

    int renderersDrawn = 0;

private:
    // A sub-mesh to draw; items with equal keys may share a call.
    struct MeshPart {
        const render::Mesh* mesh = nullptr;
        std::shared_ptr<render::Mesh> owner;
        int subMesh = 0;
        MeshLook look;
        MeshInstance instance;
        int palette = -1; // into palettes_ for a mesh its bones bend; such parts draw alone
        bool SameBatch(const MeshPart& o) const {
            return palette < 0 && o.palette < 0 && mesh == o.mesh && subMesh == o.subMesh && look == o.look;
        }
    };
    struct Item {
        const render::Renderer* renderer = nullptr;
        int sortingLayer = 0, sortingOrder = 0, queue = 2000;
        float distance = 0;
        int part = -1; // into parts_, or -1 when `draw` draws it
        std::function<void()> draw;
    };
    void DrawOpaque();
    // The sky the camera's clear asks for, once: after the opaque surfaces that write colour
    // and depth, so it is computed only where none covers it, and before any that write one
    // of them alone.
    void DrawSky();
    void DrawBlended();
    void Flush(const MeshPart& first, const PassState& phase);
    // One item per material slot: slot n draws sub-mesh n, and slots past the last sub-mesh
    // draw the last one again (appended passes such as an outline); sub-meshes past the last
    // slot are not drawn.
    void AddMeshItems(const render::Renderer& renderer, const std::shared_ptr<render::Mesh>& mesh, const Matrix4x4& model, Vector3 eye,
                      int palette = -1);
    // The joint matrices of a skinned renderer (bone space to its own space); -1 when its bones
    // do not bend its mesh (no weights, no bind poses).
    int AddPalette(const render::SkinnedMeshRenderer& renderer);
    // The frame's enabled renderers of each kind, found at its first Draw.
    void Gather();
    void CollectMeshes(const render::Camera& camera, Vector3 eye);
    void CollectSkinnedMeshes(const render::Camera& camera, Vector3 eye);
    void CollectParticles(const render::Camera& camera, Vector3 eye);
    void CollectSprites(const render::Camera& camera, Vector3 eye);
    void CollectLines(const render::Camera& camera, Vector3 eye);

    struct Found {
        std::vector<render::MeshRenderer*> meshes;
        std::vector<render::SkinnedMeshRenderer*> skinned;
        std::vector<render::ParticleSystemRenderer*> particles;
        std::vector<render::SpriteRenderer*> sprites;
        std::vector<render::LineRenderer*> lines;
    };
    GlDevice& device_;
    Found found_;
    bool gathered_ = false;
    SkyPass sky_;
    bool skyPending_ = false;
    const render::Camera* camera_ = nullptr; // of the Draw under way
    Matrix4x4 viewProjection_;
    std::vector<Item> opaque_;
    std::vector<Item> blended_;
    std::vector<Geometry> built_; // geometry of this camera's sprites, lines and particles
    std::vector<MeshPart> parts_;
    std::vector<MeshInstance> instances_; // of the batch being gathered
    std::vector<std::vector<Matrix4x4>> palettes_;
};

} // namespace engine::gl
