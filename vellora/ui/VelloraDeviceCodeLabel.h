#pragma once
// Shows, on its text, the approval page and the short code the player types there while a
// device authorisation waits for approval; empty otherwise. The code is meant to be read off
// the screen, so it is shown here and nowhere in the log.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <string>

namespace engine::ui {
class TextComponent;
}

namespace Vellora::Common {

class VelloraUserManager;

class VelloraDeviceCodeLabel : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraDeviceCodeLabel)
public:
    engine::Ref<engine::ui::TextComponent> label;

    void Reflect(engine::FieldVisitor& v) override;
    // What the label shows for `account` (none: nothing).
    static std::string TextFor(const VelloraUserManager* account);

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};

} // namespace Vellora::Common
