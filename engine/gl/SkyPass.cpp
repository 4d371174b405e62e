#include "engine/gl/SkyPass.h"

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"

#include <string>

namespace engine::render::gl {

namespace {

// One triangle covering the viewport; each pixel turns its clip position into a direction.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverse;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverse * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform int uKind;
uniform vec4 uZenith, uHorizon, uGround, uTint;
uniform float uStars, uRotation, uExposure;
uniform sampler2D uTex;
out vec4 fragColour;
const float PI = 3.14159265;
void main() {
    vec3 d = normalize(vDirection);
    vec3 c;
    if (uKind == 1) {
        float up = d.y;
        c = up >= 0.0 ? mix(uHorizon.rgb, uZenith.rgb, pow(up, 0.6)) : mix(uHorizon.rgb, uGround.rgb, pow(-up, 0.4));
        if (uStars > 0.0) {
            vec3 cell = floor(d * 300.0);
            float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
            float star = step(1.0 - 0.006 * uStars, h) * smoothstep(-0.05, 0.2, up);
            c += vec3(star);
        }
    } else {
        float a = atan(d.x, d.z) - radians(uRotation);
        vec2 uv = vec2(fract(a / (2.0 * PI) + 0.5), asin(clamp(d.y, -1.0, 1.0)) / PI + 0.5);
        c = texture(uTex, uv).rgb * uTint.rgb;
    }
    fragColour = vec4(c * uExposure, 1.0);
}
)";

Color Scaled(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, 1); }

Color ColourOr(const Material& m, const char* name, Color otherwise) {
    return m.HasProperty(name) ? m.GetColor(name) : otherwise;
}

} // namespace

SkyLook SkyLook::Of(const Material* sky) {
    SkyLook look;
    if (!sky) return look;
    const std::string& shader = sky->shader();
    look.exposure = sky->HasProperty("_Exposure") ? std::max(sky->GetFloat("_Exposure"), 0.0f) : 1.0f;
    if (shader == "Skybox/Procedural") {
        look.kind = Kind::Procedural;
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
    if (program_) glDeleteProgram(program_);
}

bool SkyPass::Ready() {
    if (tried_) return program_ != 0;
    tried_ = true;
    std::string error;
    program_ = BuildProgram(kSkyVertex, kSkyFragment, error);
    if (!program_) {
        // The world still draws over the clear colour.
        Debug::LogError("The sky is not drawn: " + error);
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    uInverse_ = at("uInverse");
    uKind_ = at("uKind");
    uZenith_ = at("uZenith");
    uHorizon_ = at("uHorizon");
    uGround_ = at("uGround");
    uStars_ = at("uStars");
    uRotation_ = at("uRotation");
    uTex_ = at("uTex");
    uTint_ = at("uTint");
    uExposure_ = at("uExposure");
    glGenVertexArrays(1, &vao_);
    return true;
}

void SkyPass::Draw(const SkyLook& look, const Matrix4x4& worldToCamera, const Matrix4x4& projection) {
    if (look.kind == SkyLook::Kind::None || !Ready()) return;
    // Directions only: the sky is infinitely far, so the camera's position does not move it.
    Matrix4x4 view = worldToCamera;
    view.m03 = view.m13 = view.m23 = 0;
    const Matrix4x4 inverse = (projection * view).inverse();
    GLuint texture = look.texture ? device_.TextureFor(look.texture) : device_.whiteTexture();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glUniformMatrix4fv(uInverse_, 1, GL_FALSE, &inverse.m00);
    glUniform1i(uKind_, look.kind == SkyLook::Kind::Procedural ? 1 : 2);
    glUniform4f(uZenith_, look.zenith.r, look.zenith.g, look.zenith.b, 1);
    glUniform4f(uHorizon_, look.horizon.r, look.horizon.g, look.horizon.b, 1);
    glUniform4f(uGround_, look.ground.r, look.ground.g, look.ground.b, 1);
    glUniform4f(uTint_, look.tint.r, look.tint.g, look.tint.b, 1);
    glUniform1f(uStars_, look.stars);
    glUniform1f(uRotation_, look.rotationDegrees);
    glUniform1f(uExposure_, look.exposure);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(uTex_, 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    ++device_.drawCalls;
}

} // namespace engine::render::gl
