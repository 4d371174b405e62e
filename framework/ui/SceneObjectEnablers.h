#pragma once
// Small components that switch lists of scene objects: with this object's own enabled
// state, or by the platform the build runs on.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace KestrumGames::UI::Common {

class LinkSceneObjectState : public engine::Behaviour {
    ENGINE_COMPONENT(LinkSceneObjectState)
public:
    bool enableLinkedObjectsOnEnable = false;
    bool disableLinkedObjectsOnDisable = false;
    std::vector<engine::Ref<engine::GameObject>> linkedObjects;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class PlatformBasedEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(PlatformBasedEnabler)
public:
    bool enabledOnIos = false;
    bool enabledOnAndroid = false;
    bool enabledOnWindows = false;
    bool enabledOnMac = false;
    bool enabledOnPS5 = false;
    bool enabledOnSwitch = false;
    bool enabledOnSteam = false;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileOnSelectedPlatforms;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileNotOnSelectedPlatforms;
    void Reflect(engine::FieldVisitor& v) override;

    // This build's flag: the native desktop build counts as the Steam build.
    bool IsOnSelectedPlatform() const { return enabledOnSteam; }

protected:
    void OnEnable() override;
};

} // namespace KestrumGames::UI::Common
