#pragma once
// Settings shared by a subtree: an alpha that multiplies into every graphic below,
// whether the controls below can be used, and whether the graphics below take
// pointer hits. Groups combine up the hierarchy until one ignores its parents.
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class CanvasGroup : public UIBehaviour {
    ENGINE_COMPONENT(CanvasGroup)
public:
    void Reflect(FieldVisitor& v) override;
    // Designer events may set the alpha, the interactable and the raycast flags.
    void Methods(MethodList& m) override;
    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void SetAlpha(float value);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    // Enabled groups on `go` and above allow its controls to be used.
    static bool GroupsAllowInteraction(const GameObject* go);
    // Enabled groups on `go` and above let its graphics take pointer hits.
    static bool GroupsAllowRaycasts(const GameObject* go);
    // The product of the enabled groups' alphas on `go` and above.
    static float InheritedAlpha(const GameObject* go);

protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

private:
    void Changed();
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

} // namespace engine::ui
