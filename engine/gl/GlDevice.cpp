/*
 * Draws loose geometry and instanced meshes through OpenGL, choosing for each draw a shader
 * variant built from two shared sources and a set of feature bits. BeginPass stores the camera and
 * lighting and raises a pass counter; Use then sends those values to a variant the first time it
 * draws in that pass. ApplyPass comes after BeginPass, which clears the extrusion it sets. Meshes
 * and textures are cached by address with a weak link to their owner, uploaded again when they
 * change and freed by Collect. Init must run first with a GL context current, and the drawing code
 * expects texture unit 0 to be active between calls.
 */
#include "engine/gl/GlDevice.h"

#include "engine/log/Log.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <functional>

namespace engine::gl {

namespace {

// The programs' sources, after a version line and the defines of a variant's features.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColour;
// Per instance: the model matrix by columns, the colour, the normal matrix by columns.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColour;
layout(location = 9) in vec3 iNormal0;
layout(location = 10) in vec3 iNormal1;
layout(location = 11) in vec3 iNormal2;
// Meshes with bones or smoothed normals: joint indices, weights, the smoothed normal.
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
layout(location = 14) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
uniform vec4 uColour;
uniform sampler2D uJointTex;
uniform int uJointCount;
uniform float uExtrude;
uniform vec3 uEye;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
// The vertex colour times the draw's tint: one input fewer for every pixel to interpolate.
out vec4 vColour;
#ifdef SKINNED
mat4 Joint(float index) {
    int j = clamp(int(index), 0, uJointCount - 1);
    return mat4(texelFetch(uJointTex, ivec2(0, j), 0), texelFetch(uJointTex, ivec2(1, j), 0),
                texelFetch(uJointTex, ivec2(2, j), 0), texelFetch(uJointTex, ivec2(3, j), 0));
}
#endif
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normal = mat3(iNormal0, iNormal1, iNormal2);
    vec4 tint = iColour;
#else
    mat4 model = uModel;
    mat3 normal = uNormal;
    vec4 tint = uColour;
#endif
    vec4 local = vec4(aPosition, 1.0);
    vec3 n = aNormal;
    vec3 smoothed = aSmoothNormal;
#ifdef SKINNED
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    // A vertex no bone holds stays where it was bound.
    if (total > 0.0001) {
        mat4 skin = (Joint(aJoints.x) * aWeights.x + Joint(aJoints.y) * aWeights.y +
                     Joint(aJoints.z) * aWeights.z + Joint(aJoints.w) * aWeights.w) / total;
        local = skin * local;
        n = mat3(skin) * n;
        smoothed = mat3(skin) * smoothed;
    }
#endif
    vec4 world = model * local;
    vNormal = normal * n;
#ifdef EXTRUDE
    vec3 along = normal * (dot(smoothed, smoothed) > 1e-8 ? smoothed : n);
    if (dot(along, along) > 1e-12) world.xyz += normalize(along) * length(world.xyz - uEye) * uExtrude / 1000.0;
#endif
    vWorld = world.xyz;
    vUV = aUV;
    vColour = aColour * tint;
    gl_Position = uViewProj * world;
}
)";

// The order of the steps matters: tint, grayscale, override, cracks, light, fresnel, fog. An
// override colour is therefore still lit and fogged, while the fresnel glow is added after the
// light and shows on dark sides too. Linear fog with start 10 and end 50 gives (50 - 20) / 40 =
// 0.75 at distance 20, so the pixel keeps three quarters of its own colour.
const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColour;
uniform sampler2D uTex;
uniform float uGrayscale;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec4 uFogColour;
uniform vec3 uFogParams; // density, start, end
uniform vec3 uEye;
uniform vec4 uOverride;
uniform vec4 uFresnel;
uniform float uCracks;
out vec4 fragColour;
#ifdef CRACKS
vec2 Hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}
// 1 on the lines between the cells of a jittered grid whose cell is deeper (0..3) than the
// threshold, 0 elsewhere.
float Crack(vec2 uv, float threshold) {
    vec2 cell = floor(uv), f = fract(uv);
    float d1 = 8.0, d2 = 8.0;
    vec2 nearest = cell;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y));
            vec2 p = o + Hash2(cell + o) - f;
            float d = dot(p, p);
            if (d < d1) { d2 = d1; d1 = d; nearest = cell + o; }
            else if (d < d2) d2 = d;
        }
    float depth = Hash2(nearest + 17.0).x * 3.0;
    return depth > threshold ? 1.0 - smoothstep(0.03, 0.07, sqrt(d2) - sqrt(d1)) : 0.0;
}
#endif
void main() {
#ifdef TEXTURED
    vec4 texel = texture(uTex, vUV);
#else
    vec4 texel = vec4(1.0); // the white texture
#endif
#ifdef COVERAGE
    vec4 c = vec4(vColour.rgb, vColour.a * texel.r);
#else
    vec4 c = texel * vColour;
#endif
#ifdef GRAYSCALE
    c.rgb = mix(c.rgb, vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), uGrayscale);
#endif
#ifdef OVERRIDE
    c.rgb = mix(c.rgb, uOverride.rgb, clamp(uOverride.a, 0.0, 1.0));
#endif
#ifdef CRACKS
    c.a *= Crack(vUV * 4.0, uCracks);
#endif
    // Normals are scaled by one reciprocal square root, not a length and a division.
    float len2 = dot(vNormal, vNormal);
    float inverse = inversesqrt(max(len2, 1e-12));
#ifdef LIT
    // Geometry without normals is lit as if it faced the light.
    float diffuse = len2 > 1e-6 ? max(dot(vNormal, -uLightDir) * inverse, 0.0) : 1.0;
    c.rgb *= uAmbient + uLightColour * diffuse;
#endif
#ifdef FRESNEL
    if (len2 > 1e-6) {
        float facing = max(dot(vNormal * inverse, normalize(uEye - vWorld)), 0.0);
        c.rgb += uFresnel.rgb * uFresnel.a * pow(1.0 - facing, 2.0);
    }
#endif
#if FOG_MODE != 0
    vec3 toEye = vWorld - uEye;
#if FOG_MODE == 1
    float f = (uFogParams.z - length(toEye)) / max(uFogParams.z - uFogParams.y, 0.0001);
#elif FOG_MODE == 2
    float f = exp(-uFogParams.x * length(toEye));
#else
    // The squared distance needs no square root.
    float f = exp(-uFogParams.x * uFogParams.x * dot(toEye, toEye));
#endif
    c.rgb = mix(uFogColour.rgb, c.rgb, clamp(f, 0.0, 1.0));
#endif
    fragColour = c;
}
)";

// What a draw asks of the program; each combination is a variant of its own, so a pixel
// runs only the work its draw needs (a software driver runs both sides of every branch).
enum Feature : unsigned {
    // The bits are the key of the program cache as well as the input of VariantDefines, so two
    // draws share a program exactly when their bits are equal.
    kInstanced = 1u << 0,
    kSkinned = 1u << 1,
    kExtrude = 1u << 2,
    kTextured = 1u << 3,
    kCoverage = 1u << 4,
    kLit = 1u << 5,
    kFresnel = 1u << 6,
    kCracks = 1u << 7,
    kOverride = 1u << 8,
    kGrayscale = 1u << 9,
    kFogShift = 10, // two bits: the fog mode
    // Flags take bits 0 to 9 and the fog mode bits 10 and 11, which makes this 4095. A new flag
    // has to push kFogShift and this width up by one and needs its name in VariantDefines, or the
    // shader never sees it.
    kAllFeatures = (1u << 12) - 1,
};

// Packs a fog mode into the two bits above the flags: 0 gives 0, 1 gives 1024, 2 gives 2048, and 7
// or a negative mode gives 3072. Clamping to 3 keeps an odd mode from spilling past kAllFeatures.
unsigned FogFeature(int mode) {
    // Modes past the known ones fog as the last does.
    const unsigned m = mode == 0 ? 0u : (mode == 1 || mode == 2 ? unsigned(mode) : 3u);
    return m << kFogShift;
}

// Writes the text that goes before both shader sources. The version line has to come first, as
// GLSL allows nothing but space and comments ahead of it. Features 1032 (kTextured plus fog mode
// 1) give the version line, TEXTURED 1 and FOG_MODE 1.
std::string VariantDefines(unsigned features) {
    std::string defines = "#version 330 core\n";
    const std::pair<Feature, const char*> names[] = {
        {kInstanced, "INSTANCED"}, {kSkinned, "SKINNED"}, {kExtrude, "EXTRUDE"},   {kTextured, "TEXTURED"},
        {kCoverage, "COVERAGE"},   {kLit, "LIT"},         {kFresnel, "FRESNEL"},   {kCracks, "CRACKS"},
        {kOverride, "OVERRIDE"},   {kGrayscale, "GRAYSCALE"},
    };
    for (const auto& [bit, name] : names)
        if (features & bit) defines += std::string("#define ") + name + " 1\n";
    // Written even for mode 0: the fragment source compares FOG_MODE in an #if, and GLSL does not
    // take an undefined name there as 0.
    defines += "#define FOG_MODE " + std::to_string((features >> kFogShift) & 3u) + "\n";
    return defines;
}

// Returns the shader's name, or 0 with the driver's log in `error` after deleting the failed
// object. `error` is left alone on success, and the log is cut to fit the buffer with its closing
// zero.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("a shader did not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// 16 floats of model matrix, 4 of colour and 9 of normal matrix. The instance buffer is filled
// straight from a vector of these, so padding or a new field would need the layout below to change
// with it.
static_assert(sizeof(MeshInstance) == 29 * sizeof(float), "instances are packed floats");

// Instance attributes read from the bound instance buffer, one step per instance.
void BindInstanceLayout() {
    // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment in the bound
    // vertex array, so both must be bound before this is called. A matrix has no attribute type of
    // its own and goes in by columns: column 2 of the model is location 6, 32 bytes past the start
    // of the matrix.
    const auto stride = GLsizei(sizeof(MeshInstance));
    for (int column = 0; column < 4; ++column) {
        const GLuint at = GLuint(4 + column);
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshInstance, model) + size_t(column) * 4 * sizeof(float)));
        glVertexAttribDivisor(at, 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshInstance, colour)));
    glVertexAttribDivisor(8, 1);
    for (int column = 0; column < 3; ++column) {
        const GLuint at = GLuint(9 + column);
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshInstance, normal) + size_t(column) * 3 * sizeof(float)));
        glVertexAttribDivisor(at, 1);
    }
}

size_t Signature(const render::Mesh& mesh) {
    // Content meshes rarely change; a changed vertex or index count or moved first and
    // last vertices are enough to notice an edit in code.
    size_t h = std::hash<int>()(mesh.vertexCount()) ^ (std::hash<size_t>()(mesh.triangles().size()) << 1);
    h ^= std::hash<int>()(mesh.subMeshCount()) << 2;
    if (!mesh.vertices().empty()) {
        const Vector3 a = mesh.vertices().front(), b = mesh.vertices().back();
        for (float f : {a.x, a.y, a.z, b.x, b.y, b.z}) h = h * 31 + std::hash<float>()(f);
    }
    h = h * 31 + std::hash<size_t>()(mesh.colors().size());
    h = h * 31 + std::hash<size_t>()(mesh.boneWeights().size());
    h = h * 31 + std::hash<size_t>()(mesh.GetUVs(3).size());
    return h;
}

// Per vertex of a mesh with bones or smoothed normals.
struct ExtraVertex {
    // Kept as floats because the attribute is a vec4; the shader turns each one back into an int
    // and clamps it to the palette's rows.
    float joints[4];
    float weights[4];
    float smoothed[3];
};

// Needs the mesh's vertex array and its extra buffer bound, since the pointers are recorded from
// those bindings. It runs only when the extra buffer has just been created; later uploads refill
// the same buffer, and the recorded pointers stay valid.
void BindExtraLayout() {
    const auto stride = GLsizei(sizeof(ExtraVertex));
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ExtraVertex, joints)));
    glEnableVertexAttribArray(13);
    glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ExtraVertex, weights)));
    glEnableVertexAttribArray(14);
    glVertexAttribPointer(14, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ExtraVertex, smoothed)));
}

} // namespace

// Shared by the depth and stencil tests, so both use the same codes. Code 8 has no case of its own
// and passes through the default, as do 0 and unknown numbers.
GLenum CompareFunction(int code) {
    switch (code) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Sets fixed GL state that stays until the next call, for both Draw and DrawMeshInstances. With
// zTest 0 the depth test is off, and GL then writes no depth whatever the mask says; zTest 8 also
// lets every pixel through but keeps depth writes possible.
void GlDevice::ApplyPass(const PassState& pass) {
    if (pass.zTest == 0) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(pass.zTest));
    }
    glDepthMask(pass.zWrite ? GL_TRUE : GL_FALSE);
    const GLboolean colour = pass.colourWrite ? GL_TRUE : GL_FALSE;
    glColorMask(colour, colour, colour, colour);
    if (pass.cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(pass.cull == 1 ? GL_FRONT : GL_BACK);
    }
    // Comparison 8 lets everything pass, so without a replace the stencil would neither reject nor
    // change a pixel and the test can be switched off. With a replace it must stay on, since GL
    // updates the stencil only while the test is enabled.
    if (pass.stencilComp == 8 && !pass.stencilReplace) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(CompareFunction(pass.stencilComp), pass.stencilRef, 0xFF);
        // Only the third operation changes: the reference is written where both stencil and depth
        // tests pass, so hidden pixels leave no mark.
        const GLenum op = pass.stencilReplace ? GL_REPLACE : GL_KEEP;
        glStencilOp(GL_KEEP, GL_KEEP, op);
    }
    // Held for the mesh draws that follow. Both BeginPass and Apply reset it to 0, so a pass that
    // extrudes has to be applied after them.
    extrude_ = pass.extrude;
}

// Describes Vertex to the bound vertex array, reading from whichever buffer is bound to
// GL_ARRAY_BUFFER. Init uses it for the stream and Upload for each mesh, so the locations 0 to 3
// must agree with the vertex shader for both.
void BindVertexLayout() {
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
}

// Makes a texture with storage but no pixels, so its content is undefined until something is
// written to it; a width or height of 0 or less leaves it without storage. The caller owns the
// name, as the device keeps no record of it. The linear filter also matters for completeness: GL's
// default minifying filter expects mipmaps, and there are none here.
GLuint MakePictureTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (width > 0 && height > 0)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Compiles and links a pair of sources and returns the program, or 0 with the reason in `error`.
// Each failure path deletes what was made before it, so the caller has nothing to free.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program is linked by now, so the shaders are only marked here; GL frees them once the
    // program they are attached to is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("the shader program did not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Compiles one variant and looks up its uniforms. A uniform the variant does not use has location
// -1, which GL ignores when a value is set, so the drawing code can set them all without asking
// which features are on.
bool GlDevice::Build(Program& program, unsigned features, std::string& error) {
    const std::string defines = VariantDefines(features);
    const std::string vertex = defines + kVertexShader, fragment = defines + kFragmentShader;
    program.name = BuildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!program.name) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(program.name, name); };
    program.uModel = at("uModel");
    program.uViewProj = at("uViewProj");
    program.uNormal = at("uNormal");
    program.uColour = at("uColour");
    program.uTex = at("uTex");
    program.uGrayscale = at("uGrayscale");
    program.uLightDir = at("uLightDir");
    program.uLightColour = at("uLightColour");
    program.uAmbient = at("uAmbient");
    program.uFogColour = at("uFogColour");
    program.uFogParams = at("uFogParams");
    program.uEye = at("uEye");
    program.uJointTex = at("uJointTex");
    program.uJointCount = at("uJointCount");
    program.uExtrude = at("uExtrude");
    program.uOverride = at("uOverride");
    program.uFresnel = at("uFresnel");
    program.uCracks = at("uCracks");
    return true;
}

// Returns the variant for these features as the current program, building it on first demand, or
// null if it could not be built. A failed variant stays in the cache with name 0, so it is logged
// once and later draws skip it without compiling again.
GlDevice::Program* GlDevice::Use(unsigned features) {
    auto [it, added] = programs_.try_emplace(features);
    Program& program = it->second;
    if (added) {
        std::string error;
        if (!Build(program, features, error))
            Debug::LogError("A shader variant (features " + std::to_string(features) + ") is not drawn: " + error);
    }
    if (!program.name) return nullptr;
    glUseProgram(program.name);
    // BeginPass raises pass_, which makes the values in every variant stale at once; each is then
    // refreshed only if the pass really draws with it. Uniforms belong to a program, so a value
    // set in one variant is not seen by another.
    if (program.pass != pass_) {
        // The values of the pass, set in each variant the pass draws with.
        program.pass = pass_;
        glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, &viewProjection_.m00);
        glUniform3f(program.uEye, eye_.x, eye_.y, eye_.z);
        // This points the way the light travels: the fragment shader negates it before comparing
        // it with the normal. It has to be of unit length, because only the normal is scaled
        // there.
        const Vector3 d = lighting_.lightDirection.normalized();
        glUniform3f(program.uLightDir, d.x, d.y, d.z);
        // The level dims both the direct light and the ambient, but not the fog. A level of 1.5
        // counts as 1 and a negative one gives black.
        const float level = std::clamp(lighting_.lightLevel, 0.0f, 1.0f);
        const Color light = lighting_.lightColour, ambient = lighting_.ambient;
        glUniform3f(program.uLightColour, light.r * level, light.g * level, light.b * level);
        glUniform3f(program.uAmbient, ambient.r * level, ambient.g * level, ambient.b * level);
        glUniform4f(program.uFogColour, lighting_.fogColour.r, lighting_.fogColour.g, lighting_.fogColour.b, 1);
        glUniform3f(program.uFogParams, lighting_.fogDensity, lighting_.fogStart, lighting_.fogEnd);
        // Samplers take a texture unit, not a texture name: the surface texture is on unit 0 and
        // the joint palette on unit 1.
        glUniform1i(program.uTex, 0);
        glUniform1i(program.uJointTex, 1);
    }
    return &program;
}

// Creates the objects that the draws share and returns false with a reason at the first failure.
// What was made before a failure stays in the members, where the destructor finds it.
bool GlDevice::Init(std::string& error) {
    // The plainest and the fullest variant: a source the driver refuses shows here, not mid-game.
    for (unsigned features : {0u, unsigned(kAllFeatures)}) {
        // Stored under the same keys Use looks up, so neither variant is compiled a second time.
        auto [it, added] = programs_.try_emplace(features);
        if (!Build(it->second, features, error)) return false;
    }

    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamEbo_);
    // The vertex array comes first because the element buffer binding is part of its state. Draw
    // relies on this: binding streamVao_ brings streamEbo_ back with it.
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamEbo_);
    BindVertexLayout();
    glBindVertexArray(0);
    // Has to exist before the first Upload, which records this name in the vertex array of each
    // mesh. The name never changes afterwards; only the content is replaced for each draw.
    glGenBuffers(1, &instanceVbo_);

    // One opaque white texel that stands for having no texture. Draws compare against its name to
    // leave out kTextured, and TextureFor returns it for what it cannot upload.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The joint palette starts as one identity joint.
    glGenTextures(1, &joints_);
    glBindTexture(GL_TEXTURE_2D, joints_);
    // A palette holds one joint per row, with the four columns of its matrix as four RGBA texels,
    // which is how Joint in the vertex shader fetches them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, 1, 0, GL_RGBA, GL_FLOAT, &Matrix4x4::identity.m00);
    // Without a filter that needs no mipmaps the texture would be incomplete, and even texelFetch
    // would return undefined values.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

// Needs the GL context still current. Entries left by a failed build have name 0 and are skipped.
GlDevice::~GlDevice() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.extra) glDeleteBuffers(1, &m.extra);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.name);
    if (white_) glDeleteTextures(1, &white_);
    if (joints_) glDeleteTextures(1, &joints_);
    if (!palettes_.empty()) glDeleteTextures(GLsizei(palettes_.size()), palettes_.data());
    if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
    if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
    if (streamEbo_) glDeleteBuffers(1, &streamEbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    for (auto& [features, program] : programs_)
        if (program.name) glDeleteProgram(program.name);
}

// Call before the draws of each camera or target change in view. No uniform is sent here, as the
// variants the pass will use are not known yet.
void GlDevice::BeginPass(const Matrix4x4& viewProjection, Vector3 eye, const FrameLighting& lighting) {
    lighting_ = lighting;
    viewProjection_ = viewProjection;
    eye_ = eye;
    ++pass_;
    extrude_ = 0;
    // Skinned draws leave their own palette on unit 1, so it is put back to the identity joint.
    // Unit 0 is made active again last, because later texture binds do not name a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, joints_);
    glActiveTexture(GL_TEXTURE0);
}

// Prepares the program, uniforms and texture for one streamed draw and returns false if the
// variant cannot be used. Instancing, skinning and extrusion are never asked for here, so the
// model and tint come from uniforms.
bool GlDevice::Apply(const DrawState& state) {
    const GLuint texture = state.texture ? state.texture : white_;
    unsigned features = state.fog ? FogFeature(lighting_.fogMode) : 0u;
    if (texture != white_) features |= kTextured;
    if (state.coverageTexture) features |= kCoverage;
    if (state.lit) features |= kLit;
    if (state.grayscale != 0) features |= kGrayscale;
    Program* program = Use(features);
    // Cleared even when the variant failed, so an extrusion does not carry over from before this
    // draw to a later mesh draw.
    extrude_ = 0;
    if (!program) return false;
    glUniformMatrix4fv(program->uModel, 1, GL_FALSE, &state.model.m00);
    // The normal matrix: the inverse transpose of the model's upper 3x3.
    const Matrix4x4 n = state.model.inverse();
    // Listing the inverse's rows where GL expects columns does the transposing. With a scale of 2
    // along x, the normal (1, 1, 0) becomes (0.5, 1, 0), which is still at right angles to the
    // stretched surface direction (2, -1, 0); the model matrix itself would give (2, 1, 0), which
    // is not.
    const float normal[9] = {n.m00, n.m01, n.m02, n.m10, n.m11, n.m12, n.m20, n.m21, n.m22};
    glUniformMatrix3fv(program->uNormal, 1, GL_FALSE, normal);
    glUniform4f(program->uColour, state.colour.r, state.colour.g, state.colour.b, state.colour.a);
    glUniform1f(program->uGrayscale, state.grayscale);
    glBindTexture(GL_TEXTURE_2D, texture);
    return true;
}

// Sends the geometry anew on every call, which suits shapes rebuilt each frame. Replacing the
// whole store lets the driver hand out fresh memory while earlier draws still read the old one.
void GlDevice::Draw(const Geometry& geometry, const DrawState& state) {
    if (geometry.indices.empty() || !Apply(state)) return;
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry.vertices.size() * sizeof(Vertex)), geometry.vertices.data(),
                 GL_STREAM_DRAW);
    // Goes to streamEbo_ through the vertex array bound above; with another one bound, this would
    // overwrite that one's indices.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(geometry.indices.size() * sizeof(std::uint32_t)),
                 geometry.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(geometry.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
}

// Returns the GPU copy of a mesh, creating or refreshing it if needed. `owner` is kept only as a
// weak link: it tells whether the address still belongs to the same mesh, since a new one may be
// allocated where a dead one was. An empty owner counts as expired, so such a mesh is uploaded on
// each call.
GlDevice::MeshEntry& GlDevice::Upload(const render::Mesh& mesh, const std::shared_ptr<render::Mesh>& owner) {
    MeshEntry& entry = meshes_[&mesh];
    // The signature is worked out at most once per frame for a live mesh; an edit made after its
    // first draw in a frame is picked up in the next.
    if (entry.vao && entry.checkedFrame == frame_ && !entry.mesh.expired()) return entry;
    entry.checkedFrame = frame_;
    const size_t signature = Signature(mesh);
    if (entry.vao && entry.signature == signature && !entry.mesh.expired()) return entry;
    if (!entry.vao) {
        glGenVertexArrays(1, &entry.vao);
        glGenBuffers(1, &entry.vbo);
        glGenBuffers(1, &entry.ebo);
        glBindVertexArray(entry.vao);
        glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.ebo);
        BindVertexLayout();
        // Changing the array buffer does not disturb the pointers already recorded for locations 0
        // to 3, so one vertex array can read the mesh and the instances from two buffers.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        BindInstanceLayout();
    }
    entry.mesh = owner;
    entry.signature = signature;
    const auto& positions = mesh.vertices();
    const auto& normals = mesh.normals();
    const auto& colours = mesh.colors();
    const auto& uvs = mesh.GetUVs(0);
    std::vector<Vertex> vertices(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        Vertex& v = vertices[i];
        v.x = positions[i].x;
        v.y = positions[i].y;
        v.z = positions[i].z;
        // Each channel may be missing or shorter than the positions, and the defaults of Vertex
        // then stand: a zero normal, which the shader lights as if facing the light, UV 0 and
        // opaque white.
        if (i < normals.size()) {
            v.nx = normals[i].x;
            v.ny = normals[i].y;
            v.nz = normals[i].z;
        }
        if (i < uvs.size()) {
            v.u = uvs[i].x;
            v.v = uvs[i].y;
        }
        if (i < colours.size()) {
            v.r = colours[i].r;
            v.g = colours[i].g;
            v.b = colours[i].b;
            v.a = colours[i].a;
        }
    }
    std::vector<std::uint32_t> indices;
    entry.ranges.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        auto tris = mesh.GetTriangles(s);
        // First index and count of each submesh in the shared index buffer: submeshes of 6 and 3
        // indices give (0, 6) and (6, 3). Empty ones keep their entry so that positions still
        // match submesh numbers.
        entry.ranges.emplace_back(int(indices.size()), int(tris.size()));
        for (int i : tris) indices.push_back(std::uint32_t(i));
    }
    // Needed on a refresh, when the creation branch was skipped and another vertex array may be
    // bound; the index upload below follows this binding.
    glBindVertexArray(entry.vao);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);

    // Bone weights and smoothed normals ride in a buffer of their own, only where a mesh has them.
    const auto& weights = mesh.boneWeights();
    const auto& smoothed = mesh.GetUVs(3);
    // Weights count only if there is exactly one per vertex. Otherwise the mesh is drawn rigid,
    // even if a palette is passed in.
    entry.weighted = weights.size() == positions.size() && !weights.empty();
    if (entry.weighted || !smoothed.empty()) {
        std::vector<ExtraVertex> extra(positions.size(), ExtraVertex{});
        for (size_t i = 0; i < extra.size(); ++i) {
            if (entry.weighted) {
                const render::BoneWeight& w = weights[i];
                const int joints[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
                const float amounts[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
                for (int k = 0; k < 4; ++k) {
                    // Negative joint numbers and weights become 0, so an unused slot adds nothing.
                    // The weights need not add up to 1, as the shader divides by their total.
                    extra[i].joints[k] = float(std::max(joints[k], 0));
                    extra[i].weights[k] = std::max(amounts[k], 0.0f);
                }
            }
            if (i < smoothed.size()) {
                extra[i].smoothed[0] = smoothed[i].x;
                extra[i].smoothed[1] = smoothed[i].y;
                extra[i].smoothed[2] = smoothed[i].z;
            }
        }
        if (!entry.extra) {
            glGenBuffers(1, &entry.extra);
            glBindBuffer(GL_ARRAY_BUFFER, entry.extra);
            BindExtraLayout();
        }
        glBindBuffer(GL_ARRAY_BUFFER, entry.extra);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(extra.size() * sizeof(ExtraVertex)), extra.data(), GL_STATIC_DRAW);
    } else if (entry.extra) {
        // Done before the delete, since an enabled array without a buffer must not be read. A
        // disabled one supplies a constant, initially zero for the smoothed normal, and extrusion
        // then falls back to the ordinary normal.
        for (GLuint at : {12u, 13u, 14u}) glDisableVertexAttribArray(at);
        glDeleteBuffers(1, &entry.extra);
        entry.extra = 0;
    }
    return entry;
}

// Works out the normal matrix here once per instance, so the vertex shader need not invert the
// model for every vertex. The copy takes consecutive floats from m00 on, so the matrix has to be
// stored by columns without gaps.
MeshInstance MeshInstance::Of(const Matrix4x4& model, Color colour) {
    MeshInstance i;
    std::memcpy(i.model, &model.m00, sizeof i.model);
    i.colour[0] = colour.r;
    i.colour[1] = colour.g;
    i.colour[2] = colour.b;
    i.colour[3] = colour.a;
    // The normal matrix: the inverse transpose of the model's upper 3x3, by columns.
    const Matrix4x4 n = model.inverse();
    const float normal[9] = {n.m00, n.m01, n.m02, n.m10, n.m11, n.m12, n.m20, n.m21, n.m22};
    std::memcpy(i.normal, normal, sizeof i.normal);
    return i;
}

// Draws one submesh once per instance in a single call. Nothing is drawn for an empty list, a
// submesh number out of range or a submesh without indices. The look is turned into feature bits
// first, so an effect that is off costs no shader work.
void GlDevice::DrawMeshInstances(const render::Mesh& mesh, const std::shared_ptr<render::Mesh>& owner, int subMesh,
                                 const MeshLook& look, const std::vector<MeshInstance>& instances,
                                 const std::vector<Matrix4x4>* joints) {
    if (instances.empty()) return;
    MeshEntry& entry = Upload(mesh, owner);
    if (subMesh < 0 || subMesh >= int(entry.ranges.size()) || entry.ranges[subMesh].second == 0) return;
    const bool skinned = joints && !joints->empty() && entry.weighted;
    const GLuint texture = look.texture ? look.texture : white_;
    unsigned features = kInstanced | (look.fog ? FogFeature(lighting_.fogMode) : 0u);
    if (skinned) features |= kSkinned;
    if (extrude_ > 0) features |= kExtrude;
    if (texture != white_) features |= kTextured;
    if (look.lit) features |= kLit;
    // The look switches its effects off by value: an alpha of 0 for fresnel and override, a
    // negative threshold for cracks. A threshold of 0 still draws them.
    if (look.fresnelColour.a > 0) features |= kFresnel;
    if (look.crackThreshold >= 0) features |= kCracks;
    if (look.overrideColour.a > 0) features |= kOverride;
    Program* program = Use(features);
    if (!program) return;
    if (skinned) {
        // A palette texture of its own for each skinned draw of the frame: writing one that a
        // draw of this frame still reads makes a software driver finish all drawing first.
        if (palettesUsed_ == palettes_.size()) {
            // The new texture is bound to unit 0 for its setup; the bind of the draw's own texture
            // further down replaces it.
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            palettes_.push_back(texture);
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, palettes_[palettesUsed_++]);
        // Four texels wide and one row per joint, so 60 joints make a 4 by 60 texture. The
        // matrices are read as one run of floats, which relies on the vector holding them without
        // gaps.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, GLsizei(joints->size()), 0, GL_RGBA, GL_FLOAT,
                     &joints->front().m00);
        // Left on unit 1, the texture bind below would replace the palette just uploaded.
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(program->uJointCount, GLint(joints->size()));
    }
    glUniform1f(program->uExtrude, extrude_);
    const Color o = look.overrideColour, f = look.fresnelColour;
    glUniform4f(program->uOverride, o.r, o.g, o.b, o.a);
    glUniform4f(program->uFresnel, f.r, f.g, f.b, f.a);
    glUniform1f(program->uCracks, look.crackThreshold);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(MeshInstance)), instances.data(), GL_STREAM_DRAW);
    glBindVertexArray(entry.vao);
    // The start is a byte offset into the index buffer: a range of (6, 3) begins at byte 24 and
    // draws 3 indices for each instance.
    glDrawElementsInstanced(GL_TRIANGLES, entry.ranges[subMesh].second, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(std::uintptr_t(entry.ranges[subMesh].first) * sizeof(std::uint32_t)),
                            GLsizei(instances.size()));
    ++drawCalls;
}

// Returns the GL texture for an image, uploading it when it is new, its version changed or its
// address passed to another texture. A null pointer, another kind of texture, an empty size or too
// few bytes give the white texel. The store is four bytes per pixel for every format, so 2 by 3
// pixels need 24; the sizes are widened before multiplying so the product does not overflow an
// int.
GLuint GlDevice::TextureFor(const std::shared_ptr<render::Texture>& texture) {
    auto* pixels = dynamic_cast<render::Texture2D*>(texture.get());
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->rawData().size() < size_t(pixels->width) * size_t(pixels->height) * 4)
        return white_;
    TextureEntry& entry = textures_[texture.get()];
    if (entry.name && entry.version == pixels->version() && !entry.texture.expired()) return entry.name;
    if (!entry.name) glGenTextures(1, &entry.name);
    entry.texture = texture;
    entry.version = pixels->version();
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels->width, pixels->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels->rawData().data());
    // What the format says the channels mean: alpha-only draws white, colour-only is opaque.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (pixels->format() == render::TextureFormat::Alpha8) swizzle[0] = swizzle[1] = swizzle[2] = GL_ONE;
    if (pixels->format() == render::TextureFormat::RGB24) swizzle[3] = GL_ONE;
    // Set on each upload, so a texture whose format changed loses the old mapping. The swizzle
    // acts when the shader samples; the stored bytes stay as they are.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const bool mip = pixels->filterMode == render::FilterMode::Trilinear;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = pixels->filterMode == render::FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // Only trilinear textures have mipmaps built, so the others must use a filter that does not
    // ask for them, or GL treats the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : mag);
    GLint wrap = GL_REPEAT;
    if (pixels->wrapMode == render::TextureWrapMode::Clamp) wrap = GL_CLAMP_TO_EDGE;
    if (pixels->wrapMode == render::TextureWrapMode::Mirror) wrap = GL_MIRRORED_REPEAT;
    if (pixels->wrapMode == render::TextureWrapMode::MirrorOnce) wrap = GL_MIRROR_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return entry.name;
}

// Frees the GPU copies whose owner is gone, and needs the GL context current. The GL names are
// deleted before the entry is erased, as the entry holds the only record of them; erase returns
// the next element, so the loop steps forward only when it keeps one.
void GlDevice::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            if (it->second.extra) glDeleteBuffers(1, &it->second.extra);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::gl
