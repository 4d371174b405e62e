#pragma once
// A headless world with its input system, and helpers that add devices and run input
// updates the way a frame does.
#include "engine/input/Gamepad.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Joystick.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"
#include "tests/support/WorldFixture.h"

#include <cstdlib>
#include <string>

namespace input_test {

inline engine::input::InputDeviceDescription Native(std::string product = {}) {
    engine::input::InputDeviceDescription d;
    d.product = std::move(product);
    d.interfaceName = "Test";
    d.native = true;
    return d;
}

inline std::string ContentPath(const std::string& relative) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    return std::string(dir ? dir : "content") + "/" + relative;
}

class InputFixture : public testkit::WorldFixture {
public:
    engine::input::InputSystem& input = engine::input::InputSystem::Of(world);

    template <class T>
    std::shared_ptr<T> Add(std::string name = {}) {
        return input.AddDevice<T>(std::move(name), Native());
    }
    // One input update without a whole frame.
    void Update() { input.Update(); }
};

} // namespace input_test
