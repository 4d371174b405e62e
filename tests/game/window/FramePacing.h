#pragma once
// Which frames a play-test's window draws. A play-test spends most of its frames waiting on the
// simulation (a task's timer, a round of a station's game, the flight) while the software
// driver draws every one, and nothing reads those pictures. The window draws the frames at and
// after a device's event (what a player sees as they press), every frame while a check reads
// the picture, and one frame in `every` otherwise, so the picture still moves. The game's
// frame is the same either way: drawing only reads the world.
#include "engine/platform/WindowSystem.h"

#include <algorithm>
#include <memory>

namespace window_test {

class FramePacing {
public:
    // Frames drawn after a device's event, the event's own included.
    static constexpr int kAfterInput = 3;

    explicit FramePacing(int every) : every_(std::max(1, every)) {}

    // Paces the frames of `windows` by the returned pacing, which the window's drawer keeps
    // (and the renderer's drawer it calls).
    static std::shared_ptr<FramePacing> Install(engine::platform::WindowSystem& windows, int every) {
        auto pacing = std::make_shared<FramePacing>(every);
        windows.SetFrameDrawer([pacing, draw = windows.frameDrawer()](engine::platform::Window& window) {
            if (pacing->Next() && draw) draw(window);
        });
        return pacing;
    }

    // A device's event was made.
    void Input() { due_ = std::max(due_, kAfterInput); }

    // Every frame is drawn while it lives: a check reads the pictures.
    class EveryFrame {
    public:
        explicit EveryFrame(FramePacing* p) : p_(p) {
            if (p_) ++p_->everyFrame_;
        }
        ~EveryFrame() {
            if (p_) --p_->everyFrame_;
        }
        EveryFrame(const EveryFrame&) = delete;
        EveryFrame& operator=(const EveryFrame&) = delete;

    private:
        FramePacing* p_;
    };

    // Whether the frame now starting is drawn; once a frame.
    bool Next() {
        const bool draw = everyFrame_ > 0 || due_ > 0 || ++since_ >= every_;
        if (due_ > 0) --due_;
        if (draw) since_ = 0;
        return draw;
    }

private:
    int every_;
    int due_ = 0;
    int since_ = 0;
    int everyFrame_ = 0;
};

} // namespace window_test
