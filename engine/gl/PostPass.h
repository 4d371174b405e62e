#pragma once
// Post-processing of a camera's view by the volumes around it: after the camera's world is
// drawn, its pixels are copied and drawn back through the effects the blended volume stack
// holds (colour adjustments, chromatic aberration, vignette); a vignette alone is blended
// over them where they are. Only cameras that clear their colour are processed, so a camera
// stacked on another does not apply the effects twice; a stack with every effect at rest
// costs nothing.
#include "engine/gl/GlDevice.h"
#include "engine/math/Rect.h"

#include <map>
#include <string>

namespace engine::render {
class VolumeStack;
}

namespace engine::gl {

// What the effects do to a frame, read from a volume stack.
struct PostSettings {
    float exposure = 1;   // multiplier (2 to the post exposure)
    float contrast = 1;   // 1 keeps it
    float saturation = 1; // 0 grey, 1 keeps it
    Color filter = Color::white;
    float aberration = 0; // 0..1
    Color vignetteColour = Color::black;
    float vignetteIntensity = 0; // 0..1
    float vignetteSmoothness = 0.2f;
    bool vignetteRounded = false;
    // Whether any effect changes the frame.
    bool active() const;
    // Whether the effects read the frame so far: a vignette alone is blended over it instead.
    bool readsPicture() const;
    static PostSettings Of(const render::VolumeStack& stack);
};

class PostPass {
public:
    bool Init(std::string& error);
    ~PostPass();
    // Redraws the viewport of the current frame buffer through the effects: from `picture`
    // (a texture of `pictureWidth` x `pictureHeight` holding the frame so far) where given,
    // else from a copy of the viewport. Effects that do not read the picture are blended over
    // the viewport as it is.
    void Draw(Rect viewport, const PostSettings& settings, GLuint picture = 0, int pictureWidth = 0, int pictureHeight = 0);

    // Whether a multisampled picture with `samples` a pixel can be resolved through `settings`
    // (none drift red and blue, which read between pixels); builds the programs it needs.
    bool CanResolve(int samples, const PostSettings& settings);
    // Draws `picture`, a multisampled texture of the bound framebuffer's `width` x `height`,
    // into it: each pixel the average of its samples, through the effects (none at rest).
    void Resolve(GLuint picture, int samples, int width, int height, const PostSettings& settings);

    int drawCalls = 0;

private:
    // A program for each mix of the effects that cost per pixel: drifting red and blue, and
    // the vignette; and the vignette blended over the picture. Resolving ones average a
    // multisampled picture's samples, leaving colours as they are where no adjustment is set.
    enum { kAberration = 1, kVignette = 2, kOver = 4, kResolve = 8, kKeep = 16 };
    struct Program {
        GLuint name = 0;
        bool tried = false;
        GLint uScene = -1, uExposure = -1, uContrast = -1, uSaturation = -1, uFilter = -1, uAberration = -1,
              uVignetteColour = -1, uVignette = -1, uAspect = -1, uSource = -1, uOrigin = -1;
    };
    // The program of a variant (resolving ones for the samples given), built on first use;
    // null with `error` set when the driver refuses it.
    Program* ProgramFor(unsigned variant, int samples, std::string& error);
    void Run(const Program& p, const PostSettings& s, GLsizei width, GLsizei height, const float source[4], GLint originX,
             GLint originY);
    std::map<unsigned, Program> programs_; // by variant and samples
    GLuint vao_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace engine::gl
