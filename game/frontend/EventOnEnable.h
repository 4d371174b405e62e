#pragma once
// Components that act when their object is enabled or disabled: run a designer event
// (at once, or one frame later) or make an object the UI's selection.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Vellora::UI {

class RunEventOnEnable : public engine::Behaviour {
    ENGINE_COMPONENT(RunEventOnEnable)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::EventList<> eventToRun;
    bool delayOneFrame = false;

protected:
    void OnEnable() override;
};

class RunEventOnDisable : public engine::Behaviour {
    ENGINE_COMPONENT(RunEventOnDisable)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::EventList<> eventToRun;
    bool delayOneFrame = false;

protected:
    void OnDisable() override;
};

class SelectObjectOnEnable : public engine::Behaviour {
    ENGINE_COMPONENT(SelectObjectOnEnable)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::GameObject> objectToSelect;

protected:
    void OnEnable() override;

private:
    engine::Routine SelectNextFrame();
};

class SelectObjectOnDisable : public engine::Behaviour {
    ENGINE_COMPONENT(SelectObjectOnDisable)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::GameObject> objectToSelect;

protected:
    void OnDisable() override;
};

} // namespace Vellora::UI
