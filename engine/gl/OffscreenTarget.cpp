/*
 * Keeps the cameras' picture in a framebuffer of its own and brings it to the window. Bind makes
 * or reuses the target, PrepareCopy and BeginEffect let passes read what was drawn so far, and the
 * frame ends through Present or BeginResolvingPass. With samples, a resolve framebuffer of the
 * same size holds the averaged picture; without them, a spare picture is made at the first effect
 * and swapped with the main one, so the two extra framebuffers never exist together. A GL context
 * must be current for all of it except ClampScale.
 */
#include "engine/gl/OffscreenTarget.h"

#include "engine/gl/GlDevice.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <utility>

namespace engine::gl {

OffscreenTarget::~OffscreenTarget() { Release(); }

// Takes the largest step that both the request and the two limits allow: a request of 6 under a
// limit of 8 passes 2 and 4 but not 8, and gives 4.
int OffscreenTarget::SupportedSamples(int requested) {
    // The colour picture with samples is a texture, the depth and stencil a renderbuffer.
    GLint limit = 1, textureLimit = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &limit);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &textureLimit);
    limit = std::min(limit, textureLimit);
    int samples = 1;
    for (int s : {2, 4, 8})
        if (requested >= s && s <= limit) samples = s;
    return samples;
}

float OffscreenTarget::ClampScale(float requested) {
    // Written as a negation so that NaN is caught along with zero and negatives. These give the
    // full size, while a small positive scale such as 0.1 is raised to 0.25.
    if (!(requested > 0)) return 1.0f;
    return std::clamp(requested, 0.25f, 2.0f);
}

void OffscreenTarget::Release() {
    for (GLuint* framebuffer : {&framebuffer_, &spareFramebuffer_, &resolveFramebuffer_})
        if (*framebuffer) glDeleteFramebuffers(1, framebuffer);
    for (GLuint* texture : {&colour_, &resolveColour_, &spareColour_})
        if (*texture) glDeleteTextures(1, texture);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    // Zeroed names make a second Release harmless and tell Bind and BeginEffect that everything
    // has to be made anew.
    framebuffer_ = spareFramebuffer_ = resolveFramebuffer_ = colour_ = spareColour_ = depthStencil_ = resolveColour_ = 0;
    width_ = height_ = samples_ = pixelSamples_ = 0;
    // A refusal held for the old size and samples only, so the next target may try again.
    spareRefused_ = false;
}

bool OffscreenTarget::Bind(int width, int height, int samples) {
    // Compares the count asked for, not pixelSamples_: a driver that rounds the count up would
    // otherwise cause a new target at every call.
    if (framebuffer_ && width == width_ && height == height_ && samples == samples_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    Release();
    // The count has to match the colour texture's, since attachments with different sample counts
    // leave the framebuffer incomplete.
    auto storage = [&](GLuint& buffer, GLenum format, int count) {
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (count > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (samples > 1) {
        // Fixed sample locations, as the depth and stencil renderbuffer has them.
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colour_);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colour_, 0);
    } else {
        colour_ = MakePictureTexture(width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    }
    storage(depthStencil_, GL_DEPTH24_STENCIL8, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 1) {
        // Samples resolve at the target's own size; the stretch happens from there.
        glGenFramebuffers(1, &resolveFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
        resolveColour_ = MakePictureTexture(width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColour_, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // After Release no size is remembered, so the next Bind tries again from the start.
    if (!complete) {
        Debug::LogWarning("The driver refused an offscreen target of " + std::to_string(width) + " x " +
                          std::to_string(height) + " with " + std::to_string(samples) + " samples; drawing without it.");
        Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    width_ = width;
    height_ = height;
    samples_ = samples;
    // Making the resolve framebuffer left that one bound. The target has to be bound again both
    // for drawing and because GL_SAMPLES is asked of the bound framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLint given = samples;
    glGetIntegerv(GL_SAMPLES, &given);
    // A framebuffer without multisampling reports 0 samples, which counts as one per pixel here.
    pixelSamples_ = std::max(1, int(given));
    return true;
}

// Leaves reading and drawing on different framebuffers, which Rebind joins again. Without samples
// it does nothing, as the target can be read directly.
void OffscreenTarget::PrepareCopy() {
    if (!resolveFramebuffer_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    // Both rectangles are equal, as a blit that resolves samples may not scale.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
}

GLuint OffscreenTarget::BeginEffect() {
    if (!framebuffer_) return 0;
    // With samples there is no swap: the effect reads the resolved copy and draws into the
    // multisampled picture, so it never samples what it draws to.
    if (resolveFramebuffer_) {
        PrepareCopy();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return resolveColour_;
    }
    if (spareRefused_) return 0;
    if (!spareFramebuffer_) {
        glGenFramebuffers(1, &spareFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, spareFramebuffer_);
        spareColour_ = MakePictureTexture(width_, height_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spareColour_, 0);
        // The same depth and stencil hang on both framebuffers, so they outlast the swap.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            glDeleteFramebuffers(1, &spareFramebuffer_);
            glDeleteTextures(1, &spareColour_);
            spareFramebuffer_ = spareColour_ = 0;
            // Remembered so that later effects do not build and drop the spare each time.
            spareRefused_ = true;
            return 0;
        }
    }
    // The spare becomes the picture; the picture so far is what the effect reads.
    std::swap(framebuffer_, spareFramebuffer_);
    // Successive effects alternate: the first reads A and draws B, the second reads B and draws A.
    // The picture drawn into still holds older content, so an effect has to cover all of it.
    std::swap(colour_, spareColour_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return spareColour_;
}

void OffscreenTarget::Rebind() {
    if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenTarget::Present(int windowWidth, int windowHeight) {
    GLuint source = framebuffer_;
    if (resolveFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolveFramebuffer_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal sizes each pixel is copied exactly; filtering is needed only for a stretch.
    const bool sameSize = width_ == windowWidth && height_ == windowHeight;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLuint OffscreenTarget::BeginResolvingPass(int windowWidth, int windowHeight) {
    // Tested before anything is bound, so after a 0 the caller can still go to Present.
    if (!resolveFramebuffer_ || width_ != windowWidth || height_ != windowHeight) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // This is the multisampled texture, not the resolved one, so it has to be bound as
    // GL_TEXTURE_2D_MULTISAMPLE.
    return colour_;
}

} // namespace engine::gl
