#pragma once
// Shows one of two object sets by an integer preference (non-zero: the first set), and keeps
// following the preference while it runs.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Orvane::Frontend {

class UIPlayerPrefToggle : public engine::Behaviour {
    ENGINE_COMPONENT(UIPlayerPrefToggle)

public:
    std::string playerPref;
    std::vector<engine::Ref<engine::GameObject>> objectsWhenTrue, objectsWhenFalse;
    bool cachedValue = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
};

} // namespace Orvane::Frontend
