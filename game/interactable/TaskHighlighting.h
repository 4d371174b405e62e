#pragma once
// Scene pieces that show a station's task state: the lamp of one stage of a staged console,
// and a highlighter that dresses the station in one of three looks (a task for the local
// player, a task for another player, no task). The scene wires them to the station's events.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <memory>

namespace engine::render {
class Material;
class MeshRenderer;
class ParticleSystem;
} // namespace engine::render

namespace Orvane::Interactable {

class TaskStageResult : public engine::Behaviour {
    ENGINE_COMPONENT(TaskStageResult)
public:
    engine::EventList<> OnShow, OnHide, OnCompleted, OnNotCompleted;

    void Initialize(bool isShown);
    void SetResult(bool isCompleted);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

class TaskHighlighter : public engine::Behaviour {
    ENGINE_COMPONENT(TaskHighlighter)
public:
    engine::Ref<engine::render::ParticleSystem> highlightParticles;
    engine::Ref<engine::render::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::render::Material> playerTaskMaterial;
    std::shared_ptr<engine::render::Material> otherPlayerTaskMaterial;
    engine::Color playerTaskColor1{0, 0, 1, 1};
    engine::Color playerTaskColor2{0, 1, 1, 1};
    engine::Color otherPlayerTaskColor1{1, 0, 0, 1};
    engine::Color otherPlayerTaskColor2{1, 0.92156863f, 0.015686275f, 1};

    void SetHighlightForPlayerTask();
    void SetHighlightForOtherPlayerTask();
    void ClearHighlight();
    std::shared_ptr<engine::render::Material> OriginalMaterial() const { return originalMaterial; }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;

private:
    void Highlight(const std::shared_ptr<engine::render::Material>& material, engine::Color a, engine::Color b);
    std::shared_ptr<engine::render::Material> originalMaterial;
};

} // namespace Orvane::Interactable
