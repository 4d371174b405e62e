#pragma once
// Script hooks on animator states, authored on a state in the controller as
//     "behaviours": [{"type": "Orvane::EmoteStateExit", "fields": {...}}]
// by a type name registered with RegisterStateMachineBehaviour<T>(). Each animator gets
// its own copies (made from the authored ones when it binds), so a behaviour may keep state.
#include "engine/core/Reflect.h"

#include <memory>
#include <string>

namespace engine::render {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void Reflect(FieldVisitor&) {}
    // When the state starts (the start of a transition into it, or Play).
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // Each animator update while the state plays (also while it blends in or out).
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // When the state has ended (the end of a transition out of it, or replaced by Play).
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}

    // The registered type name.
    const std::string& typeName() const { return typeName_; }

private:
    friend std::unique_ptr<StateMachineBehaviour> CreateStateMachineBehaviour(const std::string&);
    std::string typeName_;
};

using StateMachineBehaviourFactory = std::unique_ptr<StateMachineBehaviour> (*)();
void AddStateMachineBehaviourType(const std::string& name, StateMachineBehaviourFactory make);
// Null when the name is not registered.
std::unique_ptr<StateMachineBehaviour> CreateStateMachineBehaviour(const std::string& name);
// A fresh instance of the same type with the same fields.
std::unique_ptr<StateMachineBehaviour> CloneStateMachineBehaviour(StateMachineBehaviour& original);

template <class T>
bool RegisterStateMachineBehaviour(const std::string& name = detail::CppTypeName<T>()) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T> && std::is_default_constructible_v<T>);
    AddStateMachineBehaviourType(name, [] { return std::unique_ptr<StateMachineBehaviour>(std::make_unique<T>()); });
    return true;
}

} // namespace engine::render

namespace engine {
// {"type": name, "fields": {...}} in content.
template <>
struct FieldCodec<std::shared_ptr<render::StateMachineBehaviour>> {
    static std::string Name();
    static void Copy(std::shared_ptr<render::StateMachineBehaviour>& dst,
                     const std::shared_ptr<render::StateMachineBehaviour>& src, CloneContext& ctx);
    static void ToJson(const std::shared_ptr<render::StateMachineBehaviour>& v, JsonOut out, WriteContext& ctx);
    static bool FromJson(std::shared_ptr<render::StateMachineBehaviour>& v, JsonIn j, ReadContext& ctx);
};
} // namespace engine
