#pragma once
// Name labels floating in the world over the other apes, and a billboard that keeps a
// world-space object facing the way the camera faces. The manager makes a label for an
// ape's head point on request and hands every other ape of the crew one; a label follows its
// point after all updates and outlives it by 3 s at most, unless the point comes back.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/TextComponent.h"
#include "game/utilities/Singleton.h"

#include <string>
#include <vector>

namespace Player {
class PlayerController;
}

namespace Orvane::Hud {

class PlayerWorldHUDUIController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerWorldHUDUIController)
public:
    engine::Ref<engine::ui::TextComponent> worldNicknameText;
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0, 0, 0};
    bool destroying = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void LateUpdate() override;

private:
    engine::Routine DestroyUnlessTargetReturns();
};

// An ape's label: made on first use at the ape's label point, then renamed. Names are
// shown as plain text.
class PlayerHUDView {
public:
    engine::Ref<engine::Transform> uiPoint;
    engine::Ref<PlayerWorldHUDUIController> nicknameUI;

    void SetNickname(const std::string& nickname);
};

class WorldUIManager : public Utils::Singleton<WorldUIManager> {
    ENGINE_COMPONENT(WorldUIManager)
public:
    engine::Ref<engine::Transform> worldUIRoot;
    engine::Ref<PlayerWorldHUDUIController> playerPlayerWorldHUDPrefab;
    // The child of an ape's object whose position its label follows.
    static constexpr const char* kLabelPoint = "LabelPoint";

    bool IsPersistentSingleton() const override { return false; }

    // A label at the target's position, without rotation, under the root, following the target.
    PlayerWorldHUDUIController* CreatePlayerWorldHUD(engine::Transform* uiTarget);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Every ape of the crew but this peer's own gets its label, renamed when its name changes.
    void Update() override;

private:
    struct ApeLabel {
        engine::Ref<::Player::PlayerController> ape;
        PlayerHUDView view;
        std::string shownName;
    };
    std::vector<ApeLabel> apeLabels;
};

class BillboardController : public engine::Behaviour {
    ENGINE_COMPONENT(BillboardController)
protected:
    void LateUpdate() override;
};

} // namespace Orvane::Hud
