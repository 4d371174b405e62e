/*
 * Gives each other ape a floating name label and keeps it in place. WorldUIManager walks the
 * active players, and through PlayerHUDView creates or renames their labels; each label then
 * follows its target by itself in LateUpdate and removes itself when the target stays away.
 * BillboardController is independent of this and only turns its own object.
 */
#include "game/hud/WorldLabels.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/session/PlayerNetworkData.h"

#include <algorithm>

namespace Orvane::Hud {

// ---- label

void PlayerWorldHUDUIController::Reflect(engine::FieldVisitor& v) {
    v("worldNicknameText", worldNicknameText);
    v("target", target);
    v("offset", offset);
}

void PlayerWorldHUDUIController::LateUpdate() {
    if (auto* t = target.Get()) {
        auto* camera = engine::render::Camera::main();
        // Taking the camera's rotation keeps the text parallel to the screen; without a main
        // camera the label keeps its own rotation.
        transform()->SetPositionAndRotation(t->position() + offset,
                                            camera ? camera->transform()->rotation() : transform()->rotation());
        return;
    }
    // Keeps a new countdown from starting on every frame without a target.
    if (destroying) return;
    destroying = true;
    StartCoroutine(DestroyUnlessTargetReturns());
}

engine::Routine PlayerWorldHUDUIController::DestroyUnlessTargetReturns() {
    co_yield engine::WaitForSeconds(3);
    // Tested again after the wait, so a target that came back in the meantime keeps the label.
    if (!target.IsAlive()) engine::Object::Destroy(gameObject());
}

void PlayerHUDView::SetNickname(const std::string& nickname) {
    // Also covers a label that has been destroyed: the next name makes a new one.
    if (!nicknameUI.IsAlive())
        if (auto* manager = WorldUIManager::Instance()) nicknameUI = manager->CreatePlayerWorldHUD(uiPoint.Get());
    if (auto* label = nicknameUI.Get())
        if (auto* text = label->worldNicknameText.Get()) text->SetPlainText(nickname);
}

// ---- manager

void WorldUIManager::Reflect(engine::FieldVisitor& v) {
    v("worldUIRoot", worldUIRoot);
    v("playerPlayerWorldHUDPrefab", playerPlayerWorldHUDPrefab);
}

PlayerWorldHUDUIController* WorldUIManager::CreatePlayerWorldHUD(engine::Transform* uiTarget) {
    auto* prefab = playerPlayerWorldHUDPrefab.Get();
    if (!prefab || !uiTarget) return nullptr;
    auto* label = engine::Instantiate(prefab, worldUIRoot.Get());
    if (!label) return nullptr;
    // Sets the place at once; the offset and the camera's rotation follow in the label's
    // LateUpdate.
    label->transform()->SetPositionAndRotation(uiTarget->position(), engine::Quaternion::identity);
    label->target = uiTarget;
    label->gameObject()->SetActive(true);
    return label;
}

void WorldUIManager::Update() {
    // Drops the entry alone; the label notices the loss of its target and ends itself.
    std::erase_if(apeLabels, [](const ApeLabel& l) { return !l.ape.IsAlive(); });
    auto* players = PlayerSystem::Instance();
    if (!players) return;
    for (const auto& ref : players->ActivePlayers()) {
        auto* ape = ref.Get();
        auto* data = ape ? ape->NetworkData.Get() : nullptr;
        if (!data || !data->IsValid() || ape == ::Player::PlayerController::Local()) continue;
        auto it = std::find_if(apeLabels.begin(), apeLabels.end(), [&](const ApeLabel& l) { return l.ape.Get() == ape; });
        if (it == apeLabels.end()) {
            // An ape without that child gets its label at its own transform.
            auto* point = ape->transform()->Find(kLabelPoint);
            apeLabels.push_back({ape, PlayerHUDView{point ? point : ape->transform(), nullptr}, std::string()});
            it = std::prev(apeLabels.end());
        }
        const std::string name = data->Nickname.Get().Value();
        // An unchanged name is skipped only while the label lives, so a label that was lost or
        // could not be made is tried again on the next frame.
        if (name == it->shownName && it->view.nicknameUI.IsAlive()) continue;
        it->shownName = name;
        it->view.SetNickname(name);
    }
}

// ---- billboard

void BillboardController::LateUpdate() {
    auto* camera = engine::render::Camera::main();
    if (!camera) return;
    auto* cam = camera->transform();
    // Looks along the camera's direction, not at the camera: from (2, 0, 0) with a forward of (0,
    // 0, 1) it looks at (2, 0, 1), wherever the camera stands. The camera's up makes it follow
    // roll too.
    transform()->LookAt(transform()->position() + cam->forward(), cam->up());
}

} // namespace Orvane::Hud
