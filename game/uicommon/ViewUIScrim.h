#pragma once
// The one dimming layer of the world, placed directly behind the most recent view that
// asks for it. It fades in over AnimDuration when the first view pushes it and out when
// the last one pops it, on unscaled time, so it also fades while the game is paused. A
// second scrim coming into existence destroys the first one's object.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

#include <vector>

namespace Orvane::UICommon {

class ViewUIScrim : public engine::Behaviour {
    ENGINE_COMPONENT(ViewUIScrim)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Color ScrimColor{0, 0, 0, 0.99215686f};
    float AnimDuration = 0.2f;
    engine::Ref<engine::ui::Image> image;
    std::vector<engine::Ref<engine::Transform>> transformStack;
    float duration = 0.0f;
    engine::Ref<engine::Transform> originalParent;
    int originalSiblingIndex = 0;

    bool IsActive() const { return !transformStack.empty(); }
    void Push(engine::Transform* trans);
    void Pop(engine::Transform* trans);
    void Reset();

protected:
    void Awake() override;
    void Update() override;

private:
    void MoveBehind(engine::Transform* trans);
    void MoveBack();
};

} // namespace Orvane::UICommon
