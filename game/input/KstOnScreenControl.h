#pragma once
// The base of the HUD's touch controls: an on-screen control (it writes one control of a
// virtual device) that can tell whether a finger touches it. Of overlapping on-screen
// controls only the front-most is touched; other UI in front (labels, icons) does not block.
#include "engine/input/OnScreenControl.h"
#include "engine/ui/EventData.h"

#include <memory>
#include <vector>

namespace engine::input {
class Finger;
}

namespace Orvane::Input {

class KstOnScreenControl : public engine::input::OnScreenControl {
public:
    bool IsFingerTouchingControl(const engine::input::Finger* finger);

protected:
    void Start() override;

    std::vector<engine::ui::RaycastResult> raycastResults;
    std::unique_ptr<engine::ui::PointerEventData> pointerEventData;
};

} // namespace Orvane::Input
