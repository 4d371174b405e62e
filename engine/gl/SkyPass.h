#pragma once
// The sky behind the world: the scene's sky material drawn over the whole viewport by view
// direction, after the clear and before anything else, so it never hides the world.
//   "Skybox/Procedural": a gradient by height from `_GroundColor` below the horizon through
//     `_HorizonColor` to `_SkyTint` overhead, with stars where `_StarDensity` (0..1) is above 0.
//   "Skybox/Panoramic": `_MainTex` as a latitude-longitude image, turned by `_Rotation` degrees
//     about up and tinted by `_Tint`.
// Both are scaled by `_Exposure` (1 when missing). Other shaders draw nothing: the camera's
// clear colour stays. The colours a procedural sky leaves out follow from its tint.
#include "engine/gl/GlDevice.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"

#include <epoxy/gl.h>

namespace engine::render::gl {

// What a sky material draws, read once per frame.
struct SkyLook {
    enum class Kind { None, Procedural, Panoramic };
    Kind kind = Kind::None;
    Color zenith, horizon, ground;
    float stars = 0;
    float rotationDegrees = 0;
    std::shared_ptr<Texture> texture;
    Color tint = Color::white;
    float exposure = 1;
    static SkyLook Of(const Material* sky);
};

class SkyPass {
public:
    explicit SkyPass(GlDevice& device) : device_(device) {}
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    // Draws into the bound viewport; `worldToCamera` and `projection` of the drawing camera.
    void Draw(const SkyLook& look, const Matrix4x4& worldToCamera, const Matrix4x4& projection);

private:
    bool Ready();

    GlDevice& device_;
    bool tried_ = false;
    GLuint program_ = 0, vao_ = 0;
    GLint uInverse_ = -1, uKind_ = -1, uZenith_ = -1, uHorizon_ = -1, uGround_ = -1, uStars_ = -1, uRotation_ = -1,
          uTex_ = -1, uTint_ = -1, uExposure_ = -1;
};

} // namespace engine::render::gl
