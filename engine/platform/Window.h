#pragma once
// The game's window on SDL2: opening it, draining the system's events each frame,
// applying the cursor state, and showing a frame. Events become input-sink calls and
// window notices; the notices go to the application (closing asks to quit, focus and
// minimising become the focus and pause flags) and to the screen info. While open, the
// window also provides the system clipboard.
//
// The calls that touch the application or the screen info act on the current world.
#include "engine/math/Color.h"
#include "engine/input/Cursor.h"
#include "engine/platform/InputSink.h"
#include "engine/platform/ScreenInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// SDL stays behind Window.cpp; these are its opaque handles.
struct SDL_Window;
struct SDL_Renderer;
typedef void* SDL_GLContext;

namespace engine::platform {

class SdlEventTranslator;
struct WindowNotice;

struct WindowOptions {
    std::string title = "Orvane";
    // In points; a high-DPI display gives more pixels.
    int width = 1280;
    int height = 720;
    bool resizable = true;
    // An OpenGL 3.3 core context instead of SDL's own 2D renderer: the drawing module
    // draws each frame and SwapBuffers shows it.
    bool openGL = false;
};

class Window {
public:
    // Whether the environment names a display server (DISPLAY or WAYLAND_DISPLAY).
    static bool DisplayNamed();

    // Starts SDL's video and controller parts and opens the window, then reports the
    // keyboard, the mouse and the gamepads already connected. Null with `error` set when
    // SDL or the window cannot start. One window at a time.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Tells the sink of the devices already known; null drops input.
    void SetInputSink(IInputSink* sink);
    SdlEventTranslator& translator();
    SDL_Window* sdlWindow() const { return window_; }

    // Handles every pending event, stamped with `time` (real seconds since start-up).
    void PumpEvents(double time);
    // What a notice does to the current world's application.
    static void ApplyToApplication(const WindowNotice& notice);

    // Shows or hides, locks or confines the pointer as engine::input::Cursor says and performs its
    // pending warp.
    void ApplyCursor();
    // Applies what ScreenInfo asks for: a pending resolution and full-screen mode, and
    // whether the screen may sleep.
    void ApplyDisplay();
    // Fills the window with `colour` and shows it (without a GL context).
    void Present(Color colour);
    // With a GL context: shows the frame drawn into it.
    bool hasGLContext() const { return context_ != nullptr; }
    void SwapBuffers();
    // 0 no waiting for the display, 1 each swap waits for the next refresh, n every n-th;
    // false when the driver refuses (the frame loop then paces itself).
    bool SetSwapInterval(int interval);
    void SetTitle(const std::string& title);

    // The drawable's size, the display's DPI and the safe area (the whole drawable: desktop
    // windows have no unsafe edges).
    ScreenMetrics ReadMetrics() const;
    // The display modes of the window's display.
    std::vector<Resolution> ReadResolutions() const;

private:
    struct Devices; // the translator and the open SDL controllers
    Window();
    void HandleNotice(const WindowNotice& notice, double time);
    void UpdateSurface();
    // The drawable's size in pixels (more than the window's points on a high-DPI display).
    bool PixelSize(int& width, int& height) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Devices> devices_;
    double lastTime_ = 0;
    bool cursorApplied_ = false;
    bool cursorVisible_ = true;
    input::CursorLockMode cursorLock_ = input::CursorLockMode::None;
    std::optional<bool> screenSaverAllowed_;
};

} // namespace engine::platform
