#include "engine/gl/PostPass.h"

#include "engine/render/PostProcessing.h"

#include <algorithm>
#include <cmath>

namespace engine::render::gl {

namespace {

// One triangle over the whole viewport, made from the vertex index.
const char* kVertexShader = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uScene;
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uFilter;
uniform float uAberration;
uniform vec3 uVignetteColour;
uniform vec3 uVignette; // intensity, smoothness, rounded
uniform float uAspect;
uniform vec4 uSource; // the viewport's corner and size in the picture's texture
out vec4 fragColour;
void main() {
    vec2 fromCentre = vUV - 0.5;
    vec2 uv = uSource.xy + vUV * uSource.zw;
    // Red and blue drift apart towards the edges.
    vec2 shift = fromCentre * uAberration * 0.05 * uSource.zw;
    vec3 c = vec3(texture(uScene, uv - shift).r, texture(uScene, uv).g, texture(uScene, uv + shift).b);
    c *= uExposure;
    c = (c - 0.5) * uContrast + 0.5;
    c = max(c, 0.0) * uFilter;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uSaturation);
    if (uVignette.x > 0.0) {
        vec2 d = abs(fromCentre) * uVignette.x * 3.0;
        if (uVignette.z > 0.5) d.x *= uAspect;
        float keep = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), max(uVignette.y * 5.0, 0.01));
        c = mix(uVignetteColour, c, keep);
    }
    fragColour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

} // namespace

bool PostSettings::active() const {
    return exposure != 1 || contrast != 1 || saturation != 1 || filter != Color::white || aberration > 0 ||
           vignetteIntensity > 0;
}

PostSettings PostSettings::Of(const VolumeStack& stack) {
    PostSettings s;
    const auto& colour = stack.Get<ColorAdjustments>();
    if (colour.active) {
        s.exposure = std::exp2(colour.postExposure.value);
        // Contrast and saturation run from -100 to 100 around their rest at 0.
        s.contrast = std::max(1.0f + std::clamp(colour.contrast.value, -100.0f, 100.0f) / 100.0f, 0.0f);
        s.saturation = std::max(1.0f + std::clamp(colour.saturation.value, -100.0f, 100.0f) / 100.0f, 0.0f);
        s.filter = colour.colorFilter.value;
    }
    const auto& aberration = stack.Get<ChromaticAberration>();
    if (aberration.active) s.aberration = std::clamp(aberration.intensity.value, 0.0f, 1.0f);
    const auto& vignette = stack.Get<Vignette>();
    if (vignette.active) {
        s.vignetteColour = vignette.color.value;
        s.vignetteIntensity = std::clamp(vignette.intensity.value, 0.0f, 1.0f);
        s.vignetteSmoothness = std::clamp(vignette.smoothness.value, 0.0f, 1.0f);
        s.vignetteRounded = vignette.rounded.value;
    }
    return s;
}

bool PostPass::Init(std::string& error) {
    program_ = BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    uScene_ = at("uScene");
    uExposure_ = at("uExposure");
    uContrast_ = at("uContrast");
    uSaturation_ = at("uSaturation");
    uFilter_ = at("uFilter");
    uAberration_ = at("uAberration");
    uVignetteColour_ = at("uVignetteColour");
    uVignette_ = at("uVignette");
    uAspect_ = at("uAspect");
    uSource_ = at("uSource");
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

PostPass::~PostPass() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void PostPass::Draw(Rect viewport, const PostSettings& s, GLuint picture, int pictureWidth, int pictureHeight) {
    const GLint x = GLint(viewport.x), y = GLint(viewport.y);
    const GLsizei w = GLsizei(viewport.width), h = GLsizei(viewport.height);
    if (w <= 0 || h <= 0) return;
    glActiveTexture(GL_TEXTURE0);
    float source[4] = {0, 0, 1, 1};
    if (picture && pictureWidth > 0 && pictureHeight > 0) {
        glBindTexture(GL_TEXTURE_2D, picture);
        const float pw = float(pictureWidth), ph = float(pictureHeight);
        source[0] = float(x) / pw;
        source[1] = float(y) / ph;
        source[2] = float(w) / pw;
        source[3] = float(h) / ph;
    } else {
        glBindTexture(GL_TEXTURE_2D, texture_);
        if (w != width_ || h != height_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            width_ = w;
            height_ = h;
        }
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
    }

    glViewport(x, y, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program_);
    glUniform1i(uScene_, 0);
    glUniform1f(uExposure_, s.exposure);
    glUniform1f(uContrast_, s.contrast);
    glUniform1f(uSaturation_, s.saturation);
    glUniform3f(uFilter_, s.filter.r, s.filter.g, s.filter.b);
    glUniform1f(uAberration_, s.aberration);
    glUniform3f(uVignetteColour_, s.vignetteColour.r, s.vignetteColour.g, s.vignetteColour.b);
    glUniform3f(uVignette_, s.vignetteIntensity, s.vignetteSmoothness, s.vignetteRounded ? 1.0f : 0.0f);
    glUniform1f(uAspect_, float(w) / float(h));
    glUniform4fv(uSource_, 1, source);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    ++drawCalls;
}

} // namespace engine::render::gl
