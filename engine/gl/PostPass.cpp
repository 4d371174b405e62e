/*
 * Applies colour adjustments, chromatic aberration and a vignette by drawing one triangle over the
 * viewport. PostSettings::Of turns the volume stack into plain numbers, from which Draw and
 * Resolve choose a shader variant; ProgramFor builds and caches the variants, and Run sets the
 * uniforms and draws. Draw works on a picture with one sample per pixel, on a copy of the
 * framebuffer, or by blending alone, while Resolve averages a multisampled picture in the same
 * pass. Init has to succeed first, as it makes the vertex array and the copy's texture.
 */
#include "engine/gl/PostPass.h"

#include "engine/log/Log.h"
#include "engine/render/PostProcessing.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

namespace {

// One triangle over the whole viewport, made from the vertex index.
const char* kVertexShader = R"(
out vec2 vUV;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Where the red and blue do not drift, a pixel reads its own texel once; where no vignette
// darkens, nothing else is computed for it (variants, as a software driver runs both sides
// of a branch).
const char* kFragmentShader = R"(
in vec2 vUV;
#ifndef RESOLVE
uniform sampler2D uScene;
#endif
uniform float uExposure;
uniform float uContrast;
uniform float uSaturation;
uniform vec3 uFilter;
uniform float uAberration;
uniform vec3 uVignetteColour;
uniform vec3 uVignette; // intensity, smoothness, rounded
uniform float uAspect;
uniform vec4 uSource; // the viewport's corner and size in the picture's texture
uniform ivec2 uOrigin; // the texel of the viewport's first pixel, less that pixel
out vec4 fragColour;
#ifdef RESOLVE
uniform sampler2DMS uSamples;
// The pixel's samples averaged, as a resolve leaves them.
vec3 Resolved(ivec2 at) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < RESOLVE; ++i) sum += texelFetch(uSamples, at, i).rgb;
    return sum * (1.0 / float(RESOLVE));
}
#endif
#ifdef VIGNETTE
// The share of the picture the vignette leaves at a pixel.
float Keep(vec2 fromCentre) {
    vec2 d = abs(fromCentre) * uVignette.x * 3.0;
    if (uVignette.z > 0.5) d.x *= uAspect;
    return pow(clamp(1.0 - dot(d, d), 0.0, 1.0), max(uVignette.y * 5.0, 0.01));
}
#endif
void main() {
    vec2 fromCentre = vUV - 0.5;
#ifdef OVER
    // The vignette alone is blended over the picture where it lies: nothing is copied or read.
    fragColour = vec4(uVignetteColour, 1.0 - Keep(fromCentre));
#else
#ifdef RESOLVE
    vec3 c = Resolved(ivec2(gl_FragCoord.xy) - uOrigin);
#elif defined(ABERRATION)
    vec2 uv = uSource.xy + vUV * uSource.zw;
    // Red and blue drift apart towards the edges.
    vec2 shift = fromCentre * uAberration * 0.05 * uSource.zw;
    vec3 c = vec3(texture(uScene, uv - shift).r, texture(uScene, uv).g, texture(uScene, uv + shift).b);
#else
    vec3 c = texelFetch(uScene, ivec2(gl_FragCoord.xy) - uOrigin, 0).rgb;
#endif
#ifndef KEEP
    c *= uExposure;
    c = (c - 0.5) * uContrast + 0.5;
    c = max(c, 0.0) * uFilter;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uSaturation);
#endif
#ifdef VIGNETTE
    c = mix(uVignetteColour, c, Keep(fromCentre));
#endif
    fragColour = vec4(clamp(c, 0.0, 1.0), 1.0);
#endif
}
)";

} // namespace

// The exact comparisons hold because Of yields exactly 1 for settings at rest: exp2(0) is 1, and
// so is 1 + 0 / 100.
bool PostSettings::active() const {
    return exposure != 1 || contrast != 1 || saturation != 1 || filter != Color::white || aberration > 0 ||
           vignetteIntensity > 0;
}

// The same test without the vignette, which can be blended over the frame without reading it. Draw
// skips the copy on the strength of this, so a new effect that needs the picture's colours has to
// be added here as well as in active().
bool PostSettings::readsPicture() const {
    return exposure != 1 || contrast != 1 || saturation != 1 || filter != Color::white || aberration > 0;
}

// An override that is not active leaves its settings at their defaults.
PostSettings PostSettings::Of(const render::VolumeStack& stack) {
    PostSettings s;
    const auto& colour = stack.Get<render::ColorAdjustments>();
    if (colour.active) {
        // Exposure counts in stops: 1 doubles the light, -1 halves it.
        s.exposure = std::exp2(colour.postExposure.value);
        // Contrast and saturation run from -100 to 100 around their rest at 0.
        s.contrast = std::max(1.0f + std::clamp(colour.contrast.value, -100.0f, 100.0f) / 100.0f, 0.0f);
        // A value of 50 gives a factor of 1.5. At -100 the factor is 0, which leaves only the luma
        // for saturation and an even 0.5 grey for contrast.
        s.saturation = std::max(1.0f + std::clamp(colour.saturation.value, -100.0f, 100.0f) / 100.0f, 0.0f);
        s.filter = colour.colorFilter.value;
    }
    const auto& aberration = stack.Get<render::ChromaticAberration>();
    if (aberration.active) s.aberration = std::clamp(aberration.intensity.value, 0.0f, 1.0f);
    const auto& vignette = stack.Get<render::Vignette>();
    if (vignette.active) {
        s.vignetteColour = vignette.color.value;
        s.vignetteIntensity = std::clamp(vignette.intensity.value, 0.0f, 1.0f);
        s.vignetteSmoothness = std::clamp(vignette.smoothness.value, 0.0f, 1.0f);
        s.vignetteRounded = vignette.rounded.value;
    }
    return s;
}

// Returns null when the variant does not build. A failure is cached like a success, so the shader
// is compiled once and `error` is filled at the first try only; later calls return null and leave
// it untouched.
PostPass::Program* PostPass::ProgramFor(unsigned variant, int samples, std::string& error) {
    // The sample count sits above the low eight bits, since RESOLVE is compiled in as the loop's
    // length: 4 samples add 4 << 8 = 1024. The variant flags have to stay below 256 to keep the
    // keys apart.
    const unsigned key = variant & kResolve ? variant | unsigned(samples) << 8 : variant;
    Program& program = programs_[key];
    if (program.tried) return program.name ? &program : nullptr;
    program.tried = true;
    // GLSL wants the version ahead of everything but comments and blank space, so the defines
    // follow it and the shader's text comes last.
    std::string defines = "#version 330 core\n";
    if (variant & kAberration) defines += "#define ABERRATION 1\n";
    if (variant & kVignette) defines += "#define VIGNETTE 1\n";
    if (variant & kOver) defines += "#define OVER 1\n";
    if (variant & kResolve) defines += "#define RESOLVE " + std::to_string(samples) + "\n";
    if (variant & kKeep) defines += "#define KEEP 1\n";
    program.name = BuildProgram((defines + kVertexShader).c_str(), (defines + kFragmentShader).c_str(), error);
    if (!program.name) return nullptr;
    // A uniform that a variant does not use gets location -1, which glUniform calls ignore. Run
    // can therefore set the full list for every variant.
    auto at = [&](const char* name) { return glGetUniformLocation(program.name, name); };
    // Both kinds of sampler share one field, so Run need not know which one the program has.
    program.uScene = at(variant & kResolve ? "uSamples" : "uScene");
    program.uExposure = at("uExposure");
    program.uContrast = at("uContrast");
    program.uSaturation = at("uSaturation");
    program.uFilter = at("uFilter");
    program.uAberration = at("uAberration");
    program.uVignetteColour = at("uVignetteColour");
    program.uVignette = at("uVignette");
    program.uAspect = at("uAspect");
    program.uSource = at("uSource");
    program.uOrigin = at("uOrigin");
    return &program;
}

bool PostPass::Init(std::string& error) {
    // These are the five variants Draw can choose, so a shader that fails to build shows up here
    // and not in the middle of a frame.
    for (unsigned variant : {0u, unsigned(kAberration), unsigned(kVignette), unsigned(kAberration | kVignette), unsigned(kOver | kVignette)})
        if (!ProgramFor(variant, 1, error)) return false;
    // Holds no attributes, but a core profile does not draw without a vertex array bound.
    glGenVertexArrays(1, &vao_);
    texture_ = MakePictureTexture(0, 0); // sized at the first copy
    return true;
}

// To be asked before Resolve. Aberration reads beside the pixel with filtering, while the
// resolving shader fetches only the samples of its own pixel, so that effect rules it out. The
// four variants built here are the ones Resolve can choose.
bool PostPass::CanResolve(int samples, const PostSettings& settings) {
    if (samples < 2 || settings.aberration > 0) return false;
    std::string error;
    for (unsigned variant : {unsigned(kResolve | kKeep), unsigned(kResolve), unsigned(kResolve | kVignette),
                             unsigned(kResolve | kKeep | kVignette)})
        if (!ProgramFor(variant, samples, error)) {
            // The text is empty once the failure is cached, so the warning is not repeated at each
            // call.
            if (!error.empty()) Debug::LogWarning("Samples are resolved by copies: " + error);
            return false;
        }
    return true;
}

PostPass::~PostPass() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (const auto& [key, program] : programs_)
        if (program.name) glDeleteProgram(program.name);
}

void PostPass::Draw(Rect viewport, const PostSettings& s, GLuint picture, int pictureWidth, int pictureHeight) {
    const GLint x = GLint(viewport.x), y = GLint(viewport.y);
    const GLsizei w = GLsizei(viewport.width), h = GLsizei(viewport.height);
    if (w <= 0 || h <= 0) return;
    // With only the vignette on, its colour is blended over the frame and nothing is copied.
    const bool over = !s.readsPicture();
    glActiveTexture(GL_TEXTURE0);
    float source[4] = {0, 0, 1, 1};
    // A picture without a proper size is dropped before its size is divided by, and the copy below
    // is used instead.
    if (over || (picture && (pictureWidth <= 0 || pictureHeight <= 0))) picture = 0;
    if (picture) {
        glBindTexture(GL_TEXTURE_2D, picture);
        const float pw = float(pictureWidth), ph = float(pictureHeight);
        // The viewport as a share of the picture: a width of 400 at x = 200 in a picture 800 wide
        // gives a corner of 0.25 and a size of 0.5.
        source[0] = float(x) / pw;
        source[1] = float(y) / ph;
        source[2] = float(w) / pw;
        source[3] = float(h) / ph;
    } else if (!over) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Storage is made anew only when the viewport's size changes; otherwise the copy
        // overwrites it.
        if (w != width_ || h != height_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            width_ = w;
            height_ = h;
        }
        // Reads from the framebuffer bound for reading and puts the viewport's corner at texel 0,
        // 0.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
    }

    glViewport(x, y, w, h);
    // The shader gives 1 - Keep as alpha, so this blend equals the mix of the other variants. At
    // zero intensity Keep is 1 and the frame stays unchanged.
    if (over) {
        // The frame's alpha stays as it is.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    std::string error;
    const unsigned variant = over ? kOver | kVignette : (s.aberration > 0 ? kAberration : 0) | (s.vignetteIntensity > 0 ? kVignette : 0);
    // gl_FragCoord counts from the framebuffer's corner. For a viewport at x = 200, its first
    // pixel reads texel 200 of a whole picture, but texel 200 - 200 = 0 of the copy.
    if (const Program* p = ProgramFor(variant, 1, error)) Run(*p, s, w, h, source, picture ? 0 : x, picture ? 0 : y);
    ++drawCalls;
}

// Expects a multisampled texture of this width and height, and the framebuffer to draw into
// already bound.
void PostPass::Resolve(GLuint picture, int samples, int width, int height, const PostSettings& s) {
    if (width <= 0 || height <= 0) return;
    std::string error;
    // kKeep leaves out the colour arithmetic when it would change nothing. Aberration has no
    // variant here and would not be drawn.
    const unsigned variant = kResolve | (s.readsPicture() ? 0 : kKeep) | (s.vignetteIntensity > 0 ? kVignette : 0);
    const Program* p = ProgramFor(variant, samples, error);
    if (!p) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, picture);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // Only aberration reads the source rectangle, so the full range merely fills the argument.
    const float whole[4] = {0, 0, 1, 1};
    Run(*p, s, width, height, whole, 0, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    // Effects at rest leave a plain resolve, which is no draw of the effects'.
    if (s.active()) ++drawCalls;
}

// The caller has already bound the picture on unit 0, set the viewport and chosen the blending,
// which stays untouched until the triangle is drawn.
void PostPass::Run(const Program& p, const PostSettings& s, GLsizei w, GLsizei h, const float source[4], GLint originX,
                   GLint originY) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // A mask left by earlier drawing would keep channels from being written.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(p.name);
    glUniform1i(p.uScene, 0);
    glUniform1f(p.uExposure, s.exposure);
    glUniform1f(p.uContrast, s.contrast);
    glUniform1f(p.uSaturation, s.saturation);
    glUniform3f(p.uFilter, s.filter.r, s.filter.g, s.filter.b);
    glUniform1f(p.uAberration, s.aberration);
    glUniform3f(p.uVignetteColour, s.vignetteColour.r, s.vignetteColour.g, s.vignetteColour.b);
    glUniform3f(p.uVignette, s.vignetteIntensity, s.vignetteSmoothness, s.vignetteRounded ? 1.0f : 0.0f);
    // Both callers return early on an empty size, so h is not 0. A rounded vignette scales its x
    // distance by this, which makes it a circle on a wide viewport.
    glUniform1f(p.uAspect, float(w) / float(h));
    glUniform4fv(p.uSource, 1, source);
    glUniform2i(p.uOrigin, originX, originY);
    glBindVertexArray(vao_);
    // Vertex indices 0, 1 and 2 give the corners (0,0), (2,0) and (0,2), in clip space -1 to 3.
    // Clipping leaves the viewport covered once, with vUV running from 0 to 1 and no diagonal
    // seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Blending ends off, depth writes and the depth test on. Culling and the stencil test stay
    // off, so later drawing that needs them has to enable them.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

} // namespace engine::gl
