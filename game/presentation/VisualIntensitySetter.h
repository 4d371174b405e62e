#pragma once
// Lets gameplay code fade a screen-effect volume: the weight of the post-processing volume on
// the same object, taken when the component wakes. Without a volume it sets nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine::render {
class Volume;
}

namespace Orvane::Presentation {

class VisualIntensitySetter : public engine::Behaviour {
    ENGINE_COMPONENT(VisualIntensitySetter)
public:
    engine::Ref<engine::render::Volume> volume;

    void SetIntensity(float value);
    // The volume's weight now; 0 without a volume.
    float Intensity() const;

protected:
    void Awake() override;
};

} // namespace Orvane::Presentation
