#pragma once
// The sky behind the world: the scene's sky material drawn by view direction at the far
// plane, where the depth test leaves it only the pixels no opaque surface covers (the world
// draws first, so those pixels' sky is never computed).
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

namespace engine::gl {

// What a sky material draws, read once per frame.
struct SkyLook {
    enum class Kind { None, Procedural, Panoramic };
    Kind kind = Kind::None;
    Color zenith, horizon, ground;
    float stars = 0;
    float rotationDegrees = 0;
    std::shared_ptr<render::Texture> texture;
    Color tint = Color::white;
    float exposure = 1;
    static SkyLook Of(const render::Material* sky);
};

class SkyPass {
public:
    explicit SkyPass(GlDevice& device) : device_(device) {}
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    // Draws into the bound viewport where the depth is still the cleared far value;
    // `worldToCamera` and `projection` of the drawing camera.
    void Draw(const SkyLook& look, const Matrix4x4& worldToCamera, const Matrix4x4& projection);

private:
    // A program per kind of sky (a procedural one with and without stars, a panoramic one),
    // so a pixel computes only its own kind.
    struct Program {
        bool tried = false;
        GLuint name = 0;
        GLint uInverse = -1, uZenith = -1, uHorizon = -1, uGround = -1, uStars = -1, uRotation = -1, uTex = -1,
              uTint = -1, uExposure = -1;
    };
    Program* Ready(int variant);

    GlDevice& device_;
    Program programs_[3];
    GLuint vao_ = 0;
};

} // namespace engine::gl
