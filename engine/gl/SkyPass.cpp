/*
 * Reads a sky material into a plain description and draws it as one triangle over the viewport at
 * the far plane. SkyLook::Of picks the kind of sky and fills in colours the material leaves out;
 * Draw maps that kind to one of three shader variants, has Ready build it on first use, and sets
 * its uniforms. The opaque surfaces must already be in the depth buffer, since their depth is what
 * rejects covered pixels. Programs and the vertex array last until the destructor, which needs the
 * GL context current.
 */
#include "engine/gl/SkyPass.h"

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

#include <string>

namespace engine::gl {

namespace {

// One triangle covering the viewport at the far plane; each pixel turns its clip position
// into a direction.
const char* const kSkyVertex = R"(
uniform mat4 uInverse;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverse * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The defines Ready puts in front choose the branch. The gradient goes by d.y: 0 gives the horizon
// colour, 1 the zenith. With uStars at 1, step passes cells whose hash is at least 0.994, about
// 0.6 % of them, and smoothstep fades them out around the horizon. In the panoramic branch a
// direction along +z with no rotation gives atan 0 and so u 0.5; straight up gives v 1.
const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec4 uZenith, uHorizon, uGround, uTint;
uniform float uStars, uRotation, uExposure;
uniform sampler2D uTex;
out vec4 fragColour;
const float PI = 3.14159265;
void main() {
    vec3 d = normalize(vDirection);
    vec3 c;
#ifdef PROCEDURAL
    float up = d.y;
    c = up >= 0.0 ? mix(uHorizon.rgb, uZenith.rgb, pow(up, 0.6)) : mix(uHorizon.rgb, uGround.rgb, pow(-up, 0.4));
#ifdef STARS
    vec3 cell = floor(d * 300.0);
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    float star = step(1.0 - 0.006 * uStars, h) * smoothstep(-0.05, 0.2, up);
    c += vec3(star);
#endif
#else
    float a = atan(d.x, d.z) - radians(uRotation);
    vec2 uv = vec2(fract(a / (2.0 * PI) + 0.5), asin(clamp(d.y, -1.0, 1.0)) / PI + 0.5);
    c = texture(uTex, uv).rgb * uTint.rgb;
#endif
    fragColour = vec4(c * uExposure, 1.0);
}
)";

// Channels are not clamped and may pass 1; alpha becomes 1 whatever it was.
Color Scaled(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, 1); }

Color ColourOr(const render::Material& m, const char* name, Color otherwise) {
    return m.HasProperty(name) ? m.GetColor(name) : otherwise;
}

} // namespace

// A null material, another shader or a panoramic one without a texture leaves the kind at None,
// and Draw then returns at once.
SkyLook SkyLook::Of(const render::Material* sky) {
    SkyLook look;
    if (!sky) return look;
    const std::string& shader = sky->shader();
    look.exposure = sky->HasProperty("_Exposure") ? std::max(sky->GetFloat("_Exposure"), 0.0f) : 1.0f;
    if (shader == "Skybox/Procedural") {
        look.kind = Kind::Procedural;
        // The zenith is settled first because the fallbacks below derive from it: a channel of 0.5
        // gives 0.9 at the horizon and 0.175 for the ground.
        look.zenith = ColourOr(*sky, "_SkyTint", sky->color());
        look.horizon = ColourOr(*sky, "_HorizonColor", Scaled(look.zenith, 1.8f));
        look.ground = ColourOr(*sky, "_GroundColor", Scaled(look.zenith, 0.35f));
        look.stars = sky->HasProperty("_StarDensity") ? Mathf::Clamp01(sky->GetFloat("_StarDensity")) : 0.0f;
    } else if (shader == "Skybox/Panoramic" && sky->mainTexture()) {
        look.kind = Kind::Panoramic;
        look.texture = sky->mainTexture();
        look.tint = ColourOr(*sky, "_Tint", Color::white);
        look.rotationDegrees = sky->HasProperty("_Rotation") ? sky->GetFloat("_Rotation") : 0.0f;
    }
    return look;
}

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (const Program& program : programs_)
        if (program.name) glDeleteProgram(program.name);
}

SkyPass::Program* SkyPass::Ready(int variant) {
    Program& program = programs_[variant];
    // A variant that failed to build stays marked as tried, so it is logged once rather than
    // compiled again each frame.
    if (program.tried) return program.name ? &program : nullptr;
    program.tried = true;
    static const char* const kDefines[] = {"#version 330 core\n#define PROCEDURAL 1\n",
                                           "#version 330 core\n#define PROCEDURAL 1\n#define STARS 1\n",
                                           "#version 330 core\n"};
    // GLSL wants the version line first, so the defines lead the shared source.
    const std::string vertex = std::string(kDefines[variant]) + kSkyVertex;
    const std::string fragment = std::string(kDefines[variant]) + kSkyFragment;
    std::string error;
    program.name = BuildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!program.name) {
        // The world still draws over the clear colour.
        Debug::LogError("The sky is not drawn: " + error);
        return nullptr;
    }
    // A uniform the variant does not use gets location -1, which glUniform ignores, so Draw can
    // set the same list for each variant.
    auto at = [&](const char* name) { return glGetUniformLocation(program.name, name); };
    program.uInverse = at("uInverse");
    program.uZenith = at("uZenith");
    program.uHorizon = at("uHorizon");
    program.uGround = at("uGround");
    program.uStars = at("uStars");
    program.uRotation = at("uRotation");
    program.uTex = at("uTex");
    program.uTint = at("uTint");
    program.uExposure = at("uExposure");
    if (!vao_) glGenVertexArrays(1, &vao_);
    return &program;
}

void SkyPass::Draw(const SkyLook& look, const Matrix4x4& worldToCamera, const Matrix4x4& projection) {
    if (look.kind == SkyLook::Kind::None) return;
    // These numbers index kDefines in Ready and programs_; the three must keep the same order.
    const int variant = look.kind == SkyLook::Kind::Panoramic ? 2 : (look.stars > 0 ? 1 : 0);
    Program* program = Ready(variant);
    if (!program) return;
    // Directions only: the sky is infinitely far, so the camera's position does not move it.
    Matrix4x4 view = worldToCamera;
    view.m03 = view.m13 = view.m23 = 0;
    const Matrix4x4 inverse = (projection * view).inverse();
    GLuint texture = look.texture ? device_.TextureFor(look.texture) : device_.whiteTexture();

    // At the far plane it passes only where the depth is still the cleared one.
    glEnable(GL_DEPTH_TEST);
    // The triangle lies at depth 1 exactly, so GL_LESS would reject it against a buffer cleared to
    // 1.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program->name);
    glUniformMatrix4fv(program->uInverse, 1, GL_FALSE, &inverse.m00);
    glUniform4f(program->uZenith, look.zenith.r, look.zenith.g, look.zenith.b, 1);
    glUniform4f(program->uHorizon, look.horizon.r, look.horizon.g, look.horizon.b, 1);
    glUniform4f(program->uGround, look.ground.r, look.ground.g, look.ground.b, 1);
    glUniform4f(program->uTint, look.tint.r, look.tint.g, look.tint.b, 1);
    glUniform1f(program->uStars, look.stars);
    glUniform1f(program->uRotation, look.rotationDegrees);
    glUniform1f(program->uExposure, look.exposure);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program->uTex, 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes go back on because a later clear of the depth buffer obeys this mask too.
    glDepthMask(GL_TRUE);
    ++device_.drawCalls;
}

} // namespace engine::gl
