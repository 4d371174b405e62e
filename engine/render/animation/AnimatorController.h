#pragma once
// An animator's state machines as content (".controller.json"): parameters, layers with
// weights, each with a state machine of states (a clip, a speed, behaviours) and
// transitions (conditions on parameters, an exit time, a duration, an offset), any-state
// transitions, and sub-state machines.
//
//     {"type": "engine::render::AnimatorController", "name": "Button", "fields": {
//        "parameters": [{"name": "IsDown", "type": "Bool"}],
//        "layers": [{"name": "Base", "stateMachine": {"defaultState": "Up", "states": [
//            {"name": "Up", "motion": {"asset": "anim/ButtonUp.anim.json"},
//             "transitions": [{"destination": "Down", "duration": 0.1,
//                              "conditions": [{"mode": "If", "parameter": "IsDown"}]}]},
//            {"name": "Down", "motion": {"asset": "anim/ButtonDown.anim.json"}}]}}]}}
//
// Sub-state machines nest as "stateMachines": [{"name": "Emotes", "defaultState": "Wave",
// "states": [...]}]. A transition's destination is a state of its own machine, a sub-machine (its default
// state), "Exit" (the layer's default state) or a path from the layer's machine
// ("Emotes.Wave"). States are known by their full path, "Base.Emotes.Wave". What does not
// fit (an unknown state or parameter, a condition the parameter's type cannot answer, a
// transition that could never fire) is reported with the file and its place when the
// controller loads and left out.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/render/animation/AnimationClip.h"
#include "engine/render/animation/StateMachineBehaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

// The stable 32-bit hash of a state, tag or parameter name (Animator::StringToHash).
int AnimatorHash(std::string_view name);

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
enum class AnimatorLayerBlendingMode { Override = 0, Additive = 1 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    int nameHash() const;
    void Reflect(FieldVisitor& v);
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
    void Reflect(FieldVisitor& v);
};

struct AnimatorStateTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // In normalized time of the source; below 1 it is checked on every loop.
    float exitTime = 0.75f;
    // Seconds with a fixed duration, else a fraction of the source state's length.
    float duration = 0.25f;
    bool hasFixedDuration = true;
    // Where the destination starts, normalized.
    float offset = 0.0f;
    // Any-state transitions only: whether one may restart the state it leads to.
    bool canTransitionToSelf = true;
    bool mute = false;
    void Reflect(FieldVisitor& v);
};

struct AnimatorState {
    std::string name;
    std::string tag;
    Ref<AnimationClip> motion;
    float speed = 1.0f;
    // A float parameter multiplying the speed; empty for none.
    std::string speedParameter;
    float cycleOffset = 0.0f;
    std::vector<AnimatorStateTransition> transitions;
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
    void Reflect(FieldVisitor& v);
};

struct AnimatorStateMachine {
    std::string name;
    // The state (or sub-machine) entered first; the first state when empty.
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;
    std::vector<AnimatorStateMachine> stateMachines;
    void Reflect(FieldVisitor& v);
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
    AnimatorStateMachine stateMachine;
    void Reflect(FieldVisitor& v);
};

// The controller checked and indexed for playing.
struct CompiledCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};
struct CompiledTransition {
    const AnimatorStateTransition* source = nullptr;
    int destination = -1;
    std::vector<CompiledCondition> conditions;
};
struct CompiledState {
    const AnimatorState* source = nullptr;
    std::string fullPath; // "Base.Emotes.Wave"
    int fullPathHash = 0, shortNameHash = 0, tagHash = 0;
    int speedParameter = -1;
    std::vector<CompiledTransition> transitions;
};
struct CompiledLayer {
    std::vector<CompiledState> states;
    int defaultState = -1;
    std::vector<CompiledTransition> anyStateTransitions;
};

class AnimatorController : public Asset {
    ENGINE_ASSET(AnimatorController)
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // Every clip the states play, each once.
    std::vector<AnimationClip*> animationClips() const;
    int FindParameter(const std::string& name) const;

    // The indexed form; rebuilt after the fields change (MarkChanged).
    const std::vector<CompiledLayer>& compiled() const;
    // The problems the last build found ("fields.layers[0]...: no state 'Run'"); each is logged once.
    const std::vector<std::string>& problems() const;
    // Call after editing the fields at run time.
    void MarkChanged() { built_ = false; }
    // Bumped on each rebuild, so animators know to bind again.
    int version() const { return version_; }

    void Reflect(FieldVisitor& v) override;
    void OnAfterLoad() override;

private:
    void Build() const;
    mutable bool built_ = false;
    mutable int version_ = 0;
    mutable std::vector<CompiledLayer> compiled_;
    mutable std::vector<std::string> problems_;
};

} // namespace engine::render
