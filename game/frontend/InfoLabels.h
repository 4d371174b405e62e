#pragma once
// Labels that show what they name: the build's version and changeset, the playtest
// marker, the telemetry device id, the account's user id, and a joke label.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace BuildSupport {
class BuildTimeInfoManifest;
}
namespace engine::ui {
class TextComponent;
}

namespace Orvane::UI {

class BuildChangesetLabelSetter : public engine::Behaviour {
    ENGINE_COMPONENT(BuildChangesetLabelSetter)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<BuildSupport::BuildTimeInfoManifest> buildInfoManifest;
    engine::Ref<engine::ui::TextComponent> label;

protected:
    void OnEnable() override;
};

} // namespace Orvane::UI

namespace Vellora::UI {

class BuildSpecialLabelSetter : public engine::Behaviour {
    ENGINE_COMPONENT(BuildSpecialLabelSetter)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::ui::TextComponent> label;

protected:
    void OnEnable() override;
};

} // namespace Vellora::UI

namespace Vellora {

// Replaces its text component's text with a replacement string when one applies.
class UpdateLabelWithString : public engine::Behaviour {
    ENGINE_COMPONENT(UpdateLabelWithString)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::ui::TextComponent> text;
    bool runOnAwakeAndOnEnable = true;

    void UpdateLabel();
    virtual bool ApplyReplacement() { return true; }
    virtual std::string GetReplacementString() { return {}; }

protected:
    void Awake() override;
    void OnEnable() override;
};

class UpdateLabelWithStringDeviceId : public UpdateLabelWithString {
    ENGINE_COMPONENT(UpdateLabelWithStringDeviceId)
public:
    std::string GetReplacementString() override;
};

class UpdateLabelWithStringQuibMode : public UpdateLabelWithString {
    ENGINE_COMPONENT(UpdateLabelWithStringQuibMode)
public:
    bool ApplyReplacement() override;
    std::string GetReplacementString() override { return "QUIB MODE"; }
};

class UpdateLabelWithStringVelloraId : public UpdateLabelWithString {
    ENGINE_COMPONENT(UpdateLabelWithStringVelloraId)
public:
    std::string GetReplacementString() override;
};

} // namespace Vellora
