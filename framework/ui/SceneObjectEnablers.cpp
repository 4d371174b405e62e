/*
 * Both components pass their lists to one shared helper when they are enabled; only the linking
 * one also acts when it is disabled.
 */
#include "framework/ui/SceneObjectEnablers.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/FieldCodecs.h"

namespace KestrumGames::UI::Common {

namespace {

// Empty references are skipped, so a list may have gaps.
void SetAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& ref : objects)
        if (auto* go = ref.Get()) go->SetActive(active);
}

} // namespace

void LinkSceneObjectState::Reflect(engine::FieldVisitor& v) {
    v("enableLinkedObjectsOnEnable", enableLinkedObjectsOnEnable);
    v("disableLinkedObjectsOnDisable", disableLinkedObjectsOnDisable);
    v("linkedObjects", linkedObjects);
}

void LinkSceneObjectState::OnEnable() {
    // The two flags are independent: with only this one set, the linked objects stay active after
    // this component is disabled.
    if (enableLinkedObjectsOnEnable) SetAll(linkedObjects, true);
}

void LinkSceneObjectState::OnDisable() {
    if (disableLinkedObjectsOnDisable) SetAll(linkedObjects, false);
}

void PlatformBasedEnabler::Reflect(engine::FieldVisitor& v) {
    v("enabledOnIos", enabledOnIos);
    v("enabledOnAndroid", enabledOnAndroid);
    v("enabledOnWindows", enabledOnWindows);
    v("enabledOnMac", enabledOnMac);
    v("enabledOnPS5", enabledOnPS5);
    v("enabledOnSwitch", enabledOnSwitch);
    v("enabledOnSteam", enabledOnSteam);
    v("objectsWhileOnSelectedPlatforms", objectsWhileOnSelectedPlatforms);
    v("objectsWhileNotOnSelectedPlatforms", objectsWhileNotOnSelectedPlatforms);
}

void PlatformBasedEnabler::OnEnable() {
    const bool selected = IsOnSelectedPlatform();
    SetAll(objectsWhileOnSelectedPlatforms, selected);
    // Runs second, so an object in both lists ends with this list's state: inactive on a selected
    // platform, active otherwise.
    SetAll(objectsWhileNotOnSelectedPlatforms, !selected);
}

} // namespace KestrumGames::UI::Common
