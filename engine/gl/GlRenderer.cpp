#include "engine/gl/GlRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/OffscreenTarget.h"
#include "engine/gl/PostPass.h"
#include "engine/render/PostProcessing.h"
#include "engine/core/Transform.h"
#include "engine/gl/UiPass.h"
#include "engine/gl/WorldPass.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace engine::gl {

GlRenderer::GlRenderer() = default;

// The order matters because the world and UI passes were built on a reference to the device.
// Members that were never created, as after a failed install, are null and their reset does
// nothing.
GlRenderer::~GlRenderer() {
    // The passes hold GL objects; they go before the device's.
    ui_.reset();
    post_.reset();
    world_.reset();
    offscreen_.reset();
    device_.reset();
}

// Nothing is registered with the window system until the device has built its program, so each
// failing return leaves the window's current drawer in place.
GlRenderer* GlRenderer::Install(platform::WindowSystem& windowSystem, std::string& error) {
    if (!windowSystem.window().hasGLContext()) {
        error = "the window has no OpenGL context";
        return nullptr;
    }
    // epoxy packs the version as major times ten plus minor: 33 is 3.3, and a driver reporting 21
    // is named as "2.1" in the message.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    std::shared_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->device_ = std::make_unique<GlDevice>();
    if (!renderer->device_->Init(error)) return nullptr;
    renderer->world_ = std::make_unique<WorldPass>(*renderer->device_);
    renderer->ui_ = std::make_unique<UiPass>(*renderer->device_);
    renderer->offscreen_ = std::make_unique<OffscreenTarget>();
    renderer->post_ = std::make_unique<PostPass>();
    // A failure here is not fatal: the pass is dropped, and each later use tests the pointer
    // first.
    if (std::string why; !renderer->post_->Init(why)) {
        Debug::LogWarning("Post-processing is off: " + why);
        renderer->post_.reset();
    }
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Debug::Log(std::string("Drawing with OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
               (vendor ? vendor : "?") + ")");
    // The callback below holds the owning pointer. The one returned does not own, so it must not
    // be deleted or used after the window system drops the callback.
    GlRenderer* raw = renderer.get();
    // The window system owns the renderer: it drops it before closing the context.
    windowSystem.SetFrameDrawer([renderer](platform::Window& window) { renderer->DrawFrame(window); });
    return raw;
}

void GlRenderer::ApplySwapInterval(platform::Window& window) {
    const int wanted = render::QualitySettings::vSyncCount();
    if (wanted == swapInterval_) return;
    swapInterval_ = wanted;
    swapAccepted_ = window.SetSwapInterval(wanted);
    intervalsSeen_ = 0;
    averageInterval_ = 0;
    if (!swapAccepted_ && wanted > 0) Debug::LogWarning("The driver refused vsync; the frame loop paces itself.");
}

bool GlRenderer::vsyncPacesFrames() const {
    if (!swapAccepted_ || swapInterval_ <= 0) return false;
    // Some drivers accept an interval and do not wait (virtual displays): frames much
    // faster than any display's refresh show it.
    return intervalsSeen_ < 30 || averageInterval_ > 1.0 / 250.0;
}

void GlRenderer::DrawFrame(platform::Window& window) {
    ApplySwapInterval(window);
    stats_ = {};
    device_->drawCalls = 0;
    if (post_) post_->drawCalls = 0;
    device_->BeginFrame();
    world_->BeginFrame();
    ui_->BeginFrame();

    const int width = std::max(1, render::Screen::width()), height = std::max(1, render::Screen::height());
    auto clear = [](int w, int h) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    };
    // The cameras draw at the quality level's sample count and render scale; the overlay
    // canvases always at the window's own size.
    const auto pipeline = render::QualitySettings::renderPipeline();
    const int samples = pipeline ? OffscreenTarget::SupportedSamples(pipeline->msaaSampleCount) : 1;
    const float scale = pipeline ? OffscreenTarget::ClampScale(pipeline->renderScale) : 1.0f;
    const int targetWidth = std::max(1, int(std::lround(float(width) * scale)));
    const int targetHeight = std::max(1, int(std::lround(float(height) * scale)));
    const bool offscreen = (samples > 1 || targetWidth != width || targetHeight != height) &&
                           offscreen_->Bind(targetWidth, targetHeight, samples);
    const float scaleX = offscreen ? float(targetWidth) / float(width) : 1.0f;
    const float scaleY = offscreen ? float(targetHeight) / float(height) : 1.0f;
    // A stretched picture covers the whole window, so the window's own clear would be drawn over.
    if (offscreen)
        clear(targetWidth, targetHeight);
    else
        clear(width, height);
    stats_.samples = offscreen ? samples : 1;
    stats_.targetWidth = offscreen ? targetWidth : width;
    stats_.targetHeight = offscreen ? targetHeight : height;

    const FrameLighting lighting = SceneLighting();
    const CanvasLists canvases = UiPass::Collect();
    auto cameras = render::Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const render::Camera* a, const render::Camera* b) { return a->depth < b->depth; });
    std::vector<std::pair<const render::Camera*, Rect>> drawing;
    for (const render::Camera* camera : cameras) {
        if (!camera->isActiveAndEnabled()) continue;
        Rect viewport = camera->pixelRect();
        viewport = Rect::MinMaxRect(std::max(0.0f, viewport.xMin()), std::max(0.0f, viewport.yMin()),
                                    std::min(float(width), viewport.xMax()), std::min(float(height), viewport.yMax()));
        if (viewport.width < 1 || viewport.height < 1) continue;
        drawing.emplace_back(camera, Rect(viewport.x * scaleX, viewport.y * scaleY, viewport.width * scaleX, viewport.height * scaleY));
    }
    // A multisampled picture of the window's size is resolved by a pass onto the window; the
    // effects of the camera drawn last over the whole of it, with nothing after them, are
    // drawn in that pass rather than over every sample.
    const int pixelSamples = offscreen ? offscreen_->pixelSamples() : 1;
    stats_.pixelSamples = pixelSamples;
    const bool resolvesOnto = post_ && pixelSamples > 1 && targetWidth == width && targetHeight == height &&
                              post_->CanResolve(pixelSamples, PostSettings{});
    PostSettings resolved;
    for (size_t n = 0; n < drawing.size(); ++n) {
        const auto& [camera, viewport] = drawing[n];
        world_->Draw(*camera, viewport, lighting);
        std::vector<ui::Canvas*> seen;
        if (auto it = canvases.camera.find(camera); it != canvases.camera.end()) seen = it->second;
        for (auto* c : canvases.world)
            if (camera->cullingMask & (1 << (c->gameObject()->layer & 31))) seen.push_back(c);
        const bool base = camera->clearFlags == render::CameraClearFlags::Skybox || camera->clearFlags == render::CameraClearFlags::SolidColor;
        if (post_ && base) {
            const PostSettings effects = PostSettings::Of(render::VolumeManager::Evaluate(camera->transform()->position()));
            // Over the whole target an effect that reads the picture reads it where it
            // is; else a copy of the viewport, a multisampled target's from its resolved
            // picture. One that does not is blended over the picture as it is.
            const bool whole = offscreen && GLint(viewport.x) == 0 && GLint(viewport.y) == 0 &&
                               GLsizei(viewport.width) == targetWidth && GLsizei(viewport.height) == targetHeight;
            if (effects.active() && resolvesOnto && whole && n + 1 == drawing.size() && seen.empty() &&
                post_->CanResolve(pixelSamples, effects)) {
                resolved = effects;
            } else if (effects.active()) {
                glDisable(GL_SCISSOR_TEST);
                const bool reads = effects.readsPicture();
                const GLuint picture = reads && whole ? offscreen_->BeginEffect() : 0;
                if (reads && !picture && offscreen) offscreen_->PrepareCopy();
                post_->Draw(viewport, effects, picture, targetWidth, targetHeight);
                if (reads && offscreen) offscreen_->Rebind();
            }
        }
        const Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        const int before = device_->drawCalls;
        ui_->Draw(seen, viewProjection, viewport, true, lighting);
        stats_.uiDrawCalls += device_->drawCalls - before;
        ++stats_.cameras;
    }
    if (offscreen) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (const GLuint picture = resolvesOnto ? offscreen_->BeginResolvingPass(width, height) : 0)
            post_->Resolve(picture, pixelSamples, width, height, resolved);
        else
            offscreen_->Present(width, height);
    }
    // Overlay canvases: canvas world space is the drawable's pixels.
    glViewport(0, 0, width, height);
    Matrix4x4 overlay = Matrix4x4::identity;
    overlay.m00 = 2.0f / float(width);
    overlay.m03 = -1;
    overlay.m11 = 2.0f / float(height);
    overlay.m13 = -1;
    overlay.m22 = -1.0f / 10000.0f;
    const int beforeOverlay = device_->drawCalls;
    ui_->Draw(canvases.overlay, overlay, Rect(0, 0, float(width), float(height)), false, lighting);
    // The immediate-mode GUI over everything: its pass runs here, once a drawn frame.
    ui_->DrawGui(ui::GUI::RunPass(), width, height, lighting);
    stats_.uiDrawCalls += device_->drawCalls - beforeOverlay;
    stats_.glyphUploads = ui_->atlas().uploadsThisFrame();
    stats_.atlasPagesCleared = ui_->atlas().clearsThisFrame();

    stats_.renderers = world_->renderersDrawn;
    stats_.graphics = ui_->graphicsDrawn;
    stats_.drawCalls = device_->drawCalls + (post_ ? post_->drawCalls : 0);
    if (capture_) Capture(width, height);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        static bool told = false;
        if (!told) Debug::LogWarning("OpenGL reported error " + std::to_string(e) + " while drawing a frame.");
        told = true;
    }
    window.SwapBuffers();
    device_->Collect();

    const double now = Time::realtimeSinceStartupAsDouble();
    if (lastSwap_ >= 0) {
        const double interval = now - lastSwap_;
        averageInterval_ = intervalsSeen_ == 0 ? interval : averageInterval_ * 0.9 + interval * 0.1;
        ++intervalsSeen_;
    }
    lastSwap_ = now;
}

void GlRenderer::Capture(int width, int height) {
    // The kept frame is opaque: the drawable's alpha is set to one where the frame is read
    // (the driver does it at once, where a loop over every pixel is dear in a checked build).
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    captured_.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // Rows come bottom up, as the texture keeps them.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, captured_.data());
    if (!lastFrame_ || lastFrame_->width != width || lastFrame_->height != height)
        lastFrame_ = std::make_shared<render::Texture2D>(width, height);
    lastFrame_->LoadRawTextureData(captured_);
}

bool GlRenderer::WriteLastFrame(const std::string& path, std::string& error) const {
    if (!lastFrame_) {
        error = "no frame was drawn";
        return false;
    }
    const auto png = lastFrame_->EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Covers both a file that did not open and a write that failed.
    if (!out || !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()))) {
        error = "'" + path + "' could not be written";
        return false;
    }
    return true;
}

} // namespace engine::gl
