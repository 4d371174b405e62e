#pragma once
// A headless UI tree: a tween manager, an event system and helpers that build controls
// on inactive objects, so their fields are set before they first wake.
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/TweenManager.h"
#include "framework/ui/UIAnimationAsset.h"
#include "game/uicommon/Registration.h"
#include "tests/support/WorldFixture.h"

#include <string>

namespace uicommon_test {

class UICommonFixture : public testkit::WorldFixture {
protected:
    UICommonFixture() {
        Orvane::UICommon::RegisterViewsTypes();
        tweens = engine::GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
        eventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    }

    // An inactive UI object; activate it once its components are set up.
    static engine::GameObject* UIObject(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* rect = engine::ui::RectTransform::Create(
            name, parent ? engine::ui::RectTransform::Of(parent) : nullptr);
        rect->gameObject()->SetActive(false);
        return rect->gameObject();
    }
    static engine::GameObject* Plain(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent->transform());
        return go;
    }
    static KestrumGames::UI::Common::UIAnimationAsset* Preset(float duration) {
        using KestrumGames::UI::Common::UIAnimationAsset;
        auto* asset = engine::Asset::CreateInstance<UIAnimationAsset>();
        asset->animationType = UIAnimationAsset::AnimType::Scale;
        asset->duration = duration;
        asset->value = 1.0f;
        return asset;
    }

    KestrumGames::Tweens::TweenManager* tweens = nullptr;
    engine::ui::EventSystem* eventSystem = nullptr;
};

} // namespace uicommon_test
