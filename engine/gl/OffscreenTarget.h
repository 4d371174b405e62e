#pragma once
// Where the cameras draw when the quality level asks for multisampling or a render scale: a
// framebuffer of the scaled size with that many samples (colour, depth and stencil), resolved
// and stretched onto the window's framebuffer before the overlay canvases draw at full size.
// Its pictures are textures, so an effect reads them where they are: a copy out of a
// framebuffer makes a software driver wait for all drawing so far. The multisampled picture
// is a texture too, so a pass can average its samples as it draws onto the window: one pass
// over the window rather than a resolve and a copy, each a pass of a software driver's.
#include <epoxy/gl.h>

namespace engine::gl {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // The samples a quality level may ask for, as the driver allows: 1, 2, 4 or 8, at most
    // its limit.
    static int SupportedSamples(int requested);
    // A render scale kept to 0.25 .. 2.
    static float ClampScale(float requested);

    // Binds a target of `width` x `height` with `samples` (remade when either changed); false
    // when the driver refuses it (the frame then draws straight to the window).
    bool Bind(int width, int height, int samples);
    // For a pass that copies what the cameras drew so far: the samples are resolved and the
    // copy reads the resolved picture, while drawing still goes to the target.
    void PrepareCopy();
    // For an effect redrawn over the whole picture: the texture holding what the cameras drew
    // so far (the samples resolved), with the target bound to draw the effect into. Without
    // samples the effect draws into a second picture, which shares the depth and stencil and
    // holds the frame from then on. 0 when the driver refused the second picture.
    GLuint BeginEffect();
    // Reading and drawing on the target again.
    void Rebind();
    // Resolves the samples and stretches the picture over the window's framebuffer, which is
    // bound afterwards.
    void Present(int windowWidth, int windowHeight);
    // For a pass that averages the samples as it draws the picture onto a window of the
    // target's own size: the multisampled picture's texture, with the window's framebuffer
    // bound to draw into. 0 (nothing bound) without samples or at another size.
    GLuint BeginResolvingPass(int windowWidth, int windowHeight);

    int width() const { return width_; }
    int height() const { return height_; }
    // The samples asked for, and those the driver gave each pixel (it may round a count up).
    int samples() const { return samples_; }
    int pixelSamples() const { return pixelSamples_; }

private:
    void Release();

    // The picture drawn into (a multisampled texture with samples), and without samples the
    // second one an effect draws into.
    GLuint framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
    GLuint spareFramebuffer_ = 0, spareColour_ = 0;
    GLuint resolveFramebuffer_ = 0, resolveColour_ = 0; // a texture
    bool spareRefused_ = false;
    int width_ = 0, height_ = 0, samples_ = 0, pixelSamples_ = 0;
};

} // namespace engine::gl
