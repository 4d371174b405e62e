#pragma once
// Switches scene objects by whether the account is verified: the first list shows only
// while it is, the second only while it is not.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <vector>

namespace Vellora::Common {

class VLAuthenticationGameObjectController : public engine::Behaviour {
    ENGINE_COMPONENT(VLAuthenticationGameObjectController)
public:
    std::vector<engine::Ref<engine::GameObject>> listGameObjectsIfAuth;
    std::vector<engine::Ref<engine::GameObject>> listGameObjectsIfNonAuth;

    void Reflect(engine::FieldVisitor& v) override;

    void Refresh();

protected:
    void Awake() override { Refresh(); }
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Vellora::Common
