#pragma once
// The GL objects the passes share: the shader program (lit or unlit, fog, textures that
// are colour or coverage; built for each combination of features a draw uses), textures and
// meshes uploaded once and again after they change, and a buffer for geometry built each
// frame. Needs a current 3.3 core context; made and
// destroyed with it.
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/gl/Geometry.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::gl {

// What a draw call tells the shader beyond its geometry.
struct DrawState {
    Matrix4x4 model = Matrix4x4::identity;
    Color colour = Color::white;
    GLuint texture = 0;
    // The texture holds coverage in red (glyphs): the colour comes from the vertices.
    bool coverageTexture = false;
    bool lit = false;
    bool fog = false;
    // 0 full colour .. 1 grey (the UI material property "_Grayscale").
    float grayscale = 0;
};

// One renderer of an instanced mesh draw: its model matrix, colour and normal matrix,
// packed as the instance attributes read them.
struct MeshInstance {
    float model[16];
    float colour[4];
    float normal[9];
    static MeshInstance Of(const Matrix4x4& model, Color colour);
};

// How one material pass meets the depth and stencil buffers. Compares are in the engine's
// numbering: 0 off, 1 never, 2 less, 3 equal, 4 less or equal, 5 greater, 6 not equal,
// 7 greater or equal, 8 always.
struct PassState {
    int zTest = 4;
    bool zWrite = true;
    bool colourWrite = true;
    int cull = 2; // 0 off, 1 front faces, 2 back faces
    int stencilComp = 8;
    int stencilRef = 0;
    bool stencilReplace = false; // write the reference where the pass draws
    // Pushes the surface out along its smoothed normals (UV channel 3; the normal where that
    // is zero) by this many thousandths of its distance from the eye: an outline of steady
    // width on screen.
    float extrude = 0;
    bool operator==(const PassState&) const = default;
};

// The GL compare function of an engine compare code; GL_ALWAYS for codes outside 1..8.
GLenum CompareFunction(int code);

// What the instances of one mesh draw share.
struct MeshLook {
    GLuint texture = 0;
    bool lit = false;
    bool fog = false;
    PassState pass;
    // "_Color_Override" blended over the surface's own colour by its alpha, and
    // "_Color_Fresnel" lighting the rim by its alpha; clear where a material sets neither.
    Color overrideColour = Color::clear;
    Color fresnelColour = Color::clear;
    // For a "Custom/Cracks" material, the depth a crack must reach to show (the material value
    // "_CrackDamage", else the global one; 3 and above none): the surface draws its colour only
    // along the crack lines deeper than this, on a pattern of its UVs whose depths run from 0
    // to 3. Below 0 for other materials, which draw whole.
    float crackThreshold = -1;
    bool operator==(const MeshLook&) const = default;
};

struct FrameLighting {
    Vector3 lightDirection{0.35f, -1.0f, 0.55f}; // the way the light travels: down, away from a default view
    Color lightColour{1, 0.96f, 0.9f, 1};
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    int fogMode = 0; // 0 off, 1 linear, 2 exponential, 3 exponential squared
    Color fogColour;
    float fogDensity = 0, fogStart = 0, fogEnd = 1;
    // The share of the light (main and ambient) on lit surfaces now: 1 steady, lower while it flickers.
    float lightLevel = 1;
};

class GlDevice {
public:
    // Compiles the program; false with `error` when the driver refuses it.
    bool Init(std::string& error);
    ~GlDevice();

    // For the whole pass: the view-projection matrix, the eye and the lighting.
    void BeginPass(const Matrix4x4& viewProjection, Vector3 eye, const FrameLighting& lighting);
    // Draws built geometry (streamed).
    void Draw(const Geometry& geometry, const DrawState& state);
    // Draws one sub-mesh of an uploaded mesh once per instance, in one call. With `joints`
    // (one matrix per bind pose, bone space to the instance's model space), a mesh with bone
    // weights bends by them.
    void DrawMeshInstances(const render::Mesh& mesh, const std::shared_ptr<render::Mesh>& owner, int subMesh, const MeshLook& look,
                           const std::vector<MeshInstance>& instances, const std::vector<Matrix4x4>* joints = nullptr);
    // Sets the depth, stencil, colour-write and culling state of a pass.
    void ApplyPass(const PassState& pass);

    // The texture's GL name, uploading its pixels first when new or changed since (Apply);
    // the white texture for none.
    GLuint TextureFor(const std::shared_ptr<render::Texture>& texture);
    GLuint whiteTexture() const { return white_; }
    // Drops uploads whose textures and meshes are gone.
    void Collect();
    // Meshes are checked for edits once a frame; the palettes start over.
    void BeginFrame() {
        ++frame_;
        palettesUsed_ = 0;
    }

    int drawCalls = 0;

private:
    struct MeshEntry {
        std::weak_ptr<render::Mesh> mesh;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLuint extra = 0; // bone weights and smoothed normals, when the mesh has either
        bool weighted = false;
        std::vector<std::pair<int, int>> ranges; // first index, count per sub-mesh
        size_t signature = 0;
        unsigned checkedFrame = 0;
    };
    struct TextureEntry {
        std::weak_ptr<render::Texture> texture;
        GLuint name = 0;
        unsigned version = ~0u;
    };
    // One build of the program for a combination of features, its uniforms found once.
    struct Program {
        GLuint name = 0; // 0 when the driver refused this variant
        unsigned pass = 0; // the pass whose values it holds
        GLint uModel = -1, uViewProj = -1, uNormal = -1, uColour = -1, uTex = -1, uGrayscale = -1, uLightDir = -1,
              uLightColour = -1, uAmbient = -1, uFogColour = -1, uFogParams = -1, uEye = -1, uJointTex = -1,
              uJointCount = -1, uExtrude = -1, uOverride = -1, uFresnel = -1, uCracks = -1;
    };
    MeshEntry& Upload(const render::Mesh& mesh, const std::shared_ptr<render::Mesh>& owner);
    // Makes the variant current with the pass's values; null when it does not build.
    Program* Use(unsigned features);
    bool Build(Program& program, unsigned features, std::string& error);
    // False when the draw's variant does not build.
    bool Apply(const DrawState& state);

    std::unordered_map<unsigned, Program> programs_;
    unsigned pass_ = 0;
    Matrix4x4 viewProjection_;
    Vector3 eye_;
    float extrude_ = 0; // of the pass state applied last
    FrameLighting lighting_;
    GLuint streamVao_ = 0, streamVbo_ = 0, streamEbo_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint white_ = 0;
    GLuint joints_ = 0; // one identity joint, bound where no palette is
    std::vector<GLuint> palettes_; // of the frame's skinned draws: four texels (columns) per joint
    size_t palettesUsed_ = 0;
    unsigned frame_ = 1;
    std::unordered_map<const render::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const render::Texture*, TextureEntry> textures_;
};

// Compiles and links a program; 0 with `error` set when the driver refuses it.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// A texture for a picture of the frame: colour read with linear filtering up to its edges,
// of `width` x `height` (no storage yet where either is 0).
GLuint MakePictureTexture(int width, int height);

// Sets up the vertex layout of a bound VAO and VBO.
void BindVertexLayout();

} // namespace engine::gl
