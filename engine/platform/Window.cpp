/*
 * Runs the one SDL window of the process: opens it, turns system events into input and screen
 * state, applies cursor and display requests, and shows frames. Open builds either a GL context or
 * a 2D renderer, and later calls pick their path by which of the two exists. Each pump passes
 * events through the translator, which forwards input to the sink and returns notices handled
 * here. The open controllers, the translator's scale and the time of the last pump are shared by
 * these steps. The destructor also cleans up after an Open that failed half way, so it copes with
 * handles that are still null.
 */
#include "engine/platform/Window.h"

#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/SdlEventTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>

namespace engine::platform {

namespace {

// The same mask starts and stops SDL. SDL counts the users of each subsystem, so the two calls
// must stay matched.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;

// True from the start of a successful claim in Open until the destructor has finished with SDL,
// which keeps a second window from sharing the global cursor, clipboard and event queue.
std::atomic<bool> g_windowOpen{false};

class SdlClipboard : public ClipboardBackend {
public:
    // SDL hands over an allocated string that must be released with SDL_free, so it is copied
    // first. An empty clipboard and a failed read both give an empty string.
    std::string GetText() override {
        if (!SDL_HasClipboardText()) return {};
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    bool SetText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
};

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 and so 128, 1.5 is clamped to 255. NaN and
// infinities become 0, since converting them to an integer has no defined result.
Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }

} // namespace

// Owns the open controller handles, which are closed on detach or in the window's destructor. The
// key is SDL's instance id, which stays with a connected device, while a device index can shift as
// others come and go.
struct Window::Devices {
    SdlEventTranslator translator;
    std::map<SDL_JoystickID, SDL_GameController*> gamepads;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks;
};

Window::Window() : devices_(std::make_unique<Devices>()) {}

SdlEventTranslator& Window::translator() { return devices_->translator; }

// A variable that is set but empty counts as not set.
bool Window::DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // The exchange claims the flag and tests it in one atomic step, so two callers can't both get
    // past it.
    if (g_windowOpen.exchange(true)) {
        error = "a window is already open";
        return nullptr;
    }
    // The program handles its own signals; the clipboard and controllers need nothing more.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No Window exists yet at this point, so the flag is cleared by hand. After the next step each
    // early return leaves that to the destructor.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("SDL could not start its video: ") + SDL_GetError();
        g_windowOpen = false;
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    // Without a reachable display SDL falls back to drivers that show nothing; those count
    // only when asked for by name (tests use the dummy driver).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
    // With SDL_VIDEODRIVER unset and the dummy driver chosen, opening fails; with it set to
    // "dummy", in any letter case, it goes on. A null driver gives an empty name, so the
    // comparison never sees a null pointer.
    if ((name == "offscreen" || name == "dummy") && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        error = "no display could be reached (SDL fell back to its " + name + " driver)";
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    // SDL reads the GL attributes while creating the window and the context, so they have to be
    // set before both.
    if (options.openGL) {
        flags |= SDL_WINDOW_OPENGL;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    }
    // A width or height of zero or less is raised to 1.
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(options.width, 1), std::max(options.height, 1), flags);
    if (window->window_ && options.openGL) {
        window->context_ = SDL_GL_CreateContext(window->window_);
        if (window->context_) SDL_GL_MakeCurrent(window->window_, window->context_);
    } else if (window->window_) {
        window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
    }
    // Both are null when the window itself failed too, so this one test covers each failure. SDL's
    // error text is copied before the return, because the destructor makes further SDL calls.
    if (!window->renderer_ && !window->context_) {
        error = std::string(window->window_ && options.openGL ? "no OpenGL 3.3 core context: "
                                                              : "the window could not be opened: ") +
                SDL_GetError();
        return nullptr; // the destructor undoes what was done
    }
    // Needs the renderer or context made above, since the pixel size is read from it.
    window->UpdateSurface();
    ScreenInfo::SetResolutions(window->ReadResolutions());
    Clipboard::SetBackend(std::make_shared<SdlClipboard>());
    // No sink is set yet, so the translator just remembers the two devices and reports them when
    // SetInputSink is called.
    window->devices_->translator.AddKeyboardAndMouse(0);
    // Controllers connected before start-up arrive as attach events in the first pump.
    return window;
}

Window::~Window() {
    // Comes first so that the sink hears of the devices leaving. The sink must therefore still be
    // alive here, or have been replaced by null.
    devices_->translator.RemoveAll(lastTime_);
    for (auto& [instance, controller] : devices_->gamepads) SDL_GameControllerClose(controller);
    for (auto& [instance, joystick] : devices_->joysticks) SDL_JoystickClose(joystick);
    if (window_) {
        // Relative mode and cursor visibility belong to SDL as a whole and not to the window, so
        // they are put back, but just when ApplyCursor has changed them.
        if (cursorApplied_) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_ShowCursor(SDL_ENABLE);
        }
        Clipboard::SetBackend(nullptr);
    }
    // The renderer and the context depend on the window and go before it; SDL's subsystems stop
    // after all three.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
    // Cleared last, so that a new Open can't start while this window is still shutting SDL down.
    g_windowOpen = false;
}

// The translator keeps the bare pointer and does not own the sink. Devices are announced with the
// time of the last pump, or 0 before the first.
void Window::SetInputSink(IInputSink* sink) { devices_->translator.SetSink(sink, lastTime_); }

// SDL's GL call returns no status, so a size that isn't positive stands for failure there; the
// renderer call reports its own. Callers must handle false.
bool Window::PixelSize(int& width, int& height) const {
    if (context_) {
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return width > 0 && height > 0;
    }
    return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0;
}

// Gives the translator the ratio between points and pixels. It must run after each size or display
// change, or pointer positions would be converted with the old scale. When the pixel size can't be
// read, points are taken as pixels.
void Window::UpdateSurface() {
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (!PixelSize(pixelWidth, pixelHeight)) {
        pixelWidth = windowWidth;
        pixelHeight = windowHeight;
    }
    devices_->translator.SetSurfaceSize(windowWidth, windowHeight, pixelWidth, pixelHeight);
}

// Width and height are at least 1, so dividing by them is possible even when the window reports no
// area. A dpi of 0 means unknown.
ScreenMetrics Window::ReadMetrics() const {
    ScreenMetrics m;
    int w = 0, h = 0;
    if (!PixelSize(w, h)) SDL_GetWindowSize(window_, &w, &h);
    m.width = std::max(w, 1);
    m.height = std::max(h, 1);
    float dpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) dpi = 0;
    m.dpi = dpi;
    m.safeArea = Rect(0, 0, float(m.width), float(m.height));
    return m;
}

void Window::ApplyToApplication(const WindowNotice& notice) {
    using Kind = WindowNotice::Kind;
    switch (notice.kind) {
    case Kind::QuitRequested: Application::Quit(); break;
    case Kind::FocusGained: Application::SetFocused(true); break;
    case Kind::FocusLost: Application::SetFocused(false); break;
    case Kind::Minimized: Application::SetPaused(true); break;
    case Kind::Restored: Application::SetPaused(false); break;
    // Kinds without an effect on the application, None among them, are ignored.
    default: break;
    }
}

// Handles what needs the window or SDL's controllers, and passes the rest to ApplyToApplication.
void Window::HandleNotice(const WindowNotice& notice, double time) {
    using Kind = WindowNotice::Kind;
    switch (notice.kind) {
    case Kind::DisplayChanged:
        // The list of modes belongs to a display, so it is read again before the surface and
        // metrics, which may have changed as well.
        ScreenInfo::SetResolutions(ReadResolutions());
        [[fallthrough]];
    case Kind::Resized:
        UpdateSurface();
        ScreenInfo::Set(ReadMetrics());
        break;
    case Kind::GamepadAttached: {
        // The notice carries a device index, so it is turned into an instance id to see whether
        // this gamepad is already open. Without the check a repeated event would open and announce
        // it twice.
        if (devices_->translator.IsGamepad(SDL_JoystickGetDeviceInstanceID(notice.index))) break;
        SDL_GameController* controller = SDL_GameControllerOpen(notice.index);
        if (!controller) {
            Debug::LogWarning(std::string("A gamepad could not be opened: ") + SDL_GetError());
            break;
        }
        SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        devices_->gamepads[instance] = controller;
        const char* name = SDL_GameControllerName(controller);
        devices_->translator.AddGamepad(instance, name ? name : "", GamepadStyleOf(SDL_GameControllerGetType(controller)),
                                        time);
        break;
    }
    case Kind::JoystickAttached: {
        // SDL announces a gamepad as a joystick too; taking both would give one device two ids.
        if (SDL_IsGameController(notice.index)) break; // comes as a gamepad
        if (devices_->translator.IsJoystick(SDL_JoystickGetDeviceInstanceID(notice.index))) break;
        SDL_Joystick* joystick = SDL_JoystickOpen(notice.index);
        if (!joystick) {
            Debug::LogWarning(std::string("A joystick could not be opened: ") + SDL_GetError());
            break;
        }
        SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        devices_->joysticks[instance] = joystick;
        const char* name = SDL_JoystickName(joystick);
        devices_->translator.AddJoystick(instance, name ? name : "", time);
        break;
    }
    case Kind::ControllerDetached:
        // An instance sits in one map or in neither, so both lookups must accept a miss. The
        // handle is closed before its entry goes, and the translator is told last.
        if (auto it = devices_->gamepads.find(notice.instance); it != devices_->gamepads.end()) {
            SDL_GameControllerClose(it->second);
            devices_->gamepads.erase(it);
        }
        if (auto it = devices_->joysticks.find(notice.instance); it != devices_->joysticks.end()) {
            SDL_JoystickClose(it->second);
            devices_->joysticks.erase(it);
        }
        devices_->translator.RemoveController(notice.instance, time);
        break;
    default:
        ApplyToApplication(notice);
        break;
    }
}

// Each event is handled before the next is translated, so a resize already affects the scale used
// for mouse events later in the same batch. They all carry the same time.
void Window::PumpEvents(double time) {
    lastTime_ = time;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleNotice(devices_->translator.Translate(event, time), time);
    // Read each frame: the first frame needs it, and a display's DPI setting can change without an event.
    ScreenInfo::Set(ReadMetrics());
}

// Calls SDL just for what changed since the last call; the first call applies everything, whatever
// the stored values say.
void Window::ApplyCursor() {
    const bool visible = input::Cursor::visible();
    const input::CursorLockMode lock = input::Cursor::lockState();
    if (!cursorApplied_ || visible != cursorVisible_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    if (!cursorApplied_ || lock != cursorLock_) {
        // Locked uses relative mode and Confined uses the grab. Both are written on each change,
        // so going from Locked to Confined turns the first off and the second on.
        SDL_SetRelativeMouseMode(lock == input::CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowMouseGrab(window_, lock == input::CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    }
    cursorApplied_ = true;
    cursorVisible_ = visible;
    cursorLock_ = lock;
    // Done after the lock state is applied. The request is in screen pixels from the bottom left,
    // which FromScreen turns into SDL's points from the top left.
    if (auto warp = input::Cursor::TakeWarpRequest()) {
        Vector2 at = devices_->translator.FromScreen(*warp);
        SDL_WarpMouseInWindow(window_, int(std::lround(at.x)), int(std::lround(at.y)));
    }
}

// Empty when the window's display is unknown. A size can appear more than once, for instance with
// different refresh rates, and a mode that can't be read is left out.
std::vector<Resolution> Window::ReadResolutions() const {
    std::vector<Resolution> list;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) return list;
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0) list.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    return list;
}

void Window::ApplyDisplay() {
    if (auto request = ScreenInfo::TakeDisplayRequest()) {
        // Sizes are asked for in pixels; SDL sizes windows in points.
        int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
        SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
        PixelSize(pixelWidth, pixelHeight);
        // Pixels per point: 2560 pixels over 1280 points give 2, so a request for 1920 x 1080
        // becomes 960 x 540 points. If either width is unknown the scale is 1, which also avoids
        // dividing by zero.
        const float scale = windowWidth > 0 && pixelWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1.0f;
        const int width = std::max(1, int(std::lround(float(request->width) / scale)));
        const int height = std::max(1, int(std::lround(float(request->height) / scale)));
        switch (request->mode) {
        case FullScreenMode::ExclusiveFullScreen: {
            // The refresh rate and format stay zero, which leaves their choice to SDL. If no mode
            // is large enough, the window keeps the full-screen mode it had.
            SDL_DisplayMode wanted{};
            wanted.w = request->width;
            wanted.h = request->height;
            SDL_DisplayMode closest;
            int display = SDL_GetWindowDisplayIndex(window_);
            if (display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest))
                SDL_SetWindowDisplayMode(window_, &closest);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
                Debug::LogWarning(std::string("Full screen was refused: ") + SDL_GetError());
            break;
        }
        case FullScreenMode::FullScreenWindow:
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                Debug::LogWarning(std::string("Full screen was refused: ") + SDL_GetError());
            break;
        case FullScreenMode::MaximizedWindow:
            SDL_SetWindowFullscreen(window_, 0);
            SDL_MaximizeWindow(window_);
            break;
        case FullScreenMode::Windowed:
            // Full screen and maximising are undone before resizing, because the size applies to a
            // normal window.
            SDL_SetWindowFullscreen(window_, 0);
            SDL_RestoreWindow(window_);
            SDL_SetWindowSize(window_, width, height);
            break;
        }
        // What the display made of it comes back with the next events; read it now too.
        UpdateSurface();
        ScreenInfo::Set(ReadMetrics());
    }
    const bool allowed = ScreenInfo::sleepTimeout() != SleepTimeout::NeverSleep;
    // The stored value starts empty and an empty optional differs from both true and false, so the
    // first call always sets SDL's state.
    if (screenSaverAllowed_ != allowed) {
        if (allowed)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
        screenSaverAllowed_ = allowed;
    }
}

void Window::Present(Color colour) {
    // A GL window has no renderer; its frames are shown by SwapBuffers.
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, Channel(colour.r), Channel(colour.g), Channel(colour.b), 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void Window::SwapBuffers() {
    if (context_) SDL_GL_SwapWindow(window_);
}

bool Window::SetSwapInterval(int interval) {
    if (!context_) return false;
    // Values are limited to 0..4: -1 becomes 0 and 10 becomes 4. SDL sets the interval on the
    // current context, so this window's context must be current.
    return SDL_GL_SetSwapInterval(std::clamp(interval, 0, 4)) == 0;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

} // namespace engine::platform
