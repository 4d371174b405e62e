#pragma once
// Plays an animator controller on its object: parameters, one state machine per layer,
// transitions stepped each frame, the states' clips blended into the bound properties,
// clip events and state behaviours called. Animators update after the behaviours' Update
// and before LateUpdate (AnimatorSystem); Update(deltaTime) steps one by hand.
//
// Parameters are set and read by name or by hash (StringToHash). A name the controller
// does not have is reported once as a warning and changes nothing. A trigger stays set
// until a transition uses it or ResetTrigger clears it.
//
// Play and CrossFade take effect at once: the state info answers the new state before the
// next update. Disabling the animator forgets its states and parameters unless
// keepAnimatorStateOnDisable is set; the next enable binds again (Rebind).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/animation/AnimationBindings.h"
#include "engine/render/animation/AnimatorController.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    // Time in the state over its length: the fraction is the progress in the current
    // loop, the whole part the loops done. A clipless state lasts one second.
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;

    // The state's name or its full path ("Base.Run").
    bool IsName(const std::string& name) const;
    bool IsTag(const std::string& tag) const;
    int nameHash() const { return fullPathHash; }
};

struct AnimatorClipInfo {
    AnimationClip* clip = nullptr;
    float weight = 0.0f;
};

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };
enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator)
public:
    static int StringToHash(const std::string& name) { return AnimatorHash(name); }

    AnimatorController* runtimeAnimatorController() const { return controller_.Get(); }
    // Swapping the controller binds again: states and parameters start over.
    void SetRuntimeAnimatorController(AnimatorController* controller);

    void SetBool(const std::string& name, bool value);
    void SetBool(int id, bool value);
    void SetInteger(const std::string& name, int value);
    void SetInteger(int id, int value);
    void SetFloat(const std::string& name, float value);
    void SetFloat(int id, float value);
    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int id);
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const;
    int GetInteger(const std::string& name) const;
    int GetInteger(int id) const;
    float GetFloat(const std::string& name) const;
    float GetFloat(int id) const;
    // Whether a trigger is set and not yet used.
    bool GetTrigger(int id) const;
    bool HasParameter(int id) const;
    int parameterCount() const { return static_cast<int>(values_.size()); }
    const std::vector<AnimatorControllerParameter>& parameters() const;

    // Jumps to a state (its name, full path or either's hash); layer -1 searches every
    // layer. kNoTime starts the state at its cycle offset. An unknown state is reported.
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kNoTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = kNoTime);
    void PlayInFixedTime(const std::string& stateName, int layer = -1, float fixedTime = kNoTime);
    // Blends from the current state into another over a fraction of the current state's length.
    void CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kNoTime);
    void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1, float normalizedTimeOffset = kNoTime);
    // The same over seconds.
    void CrossFadeInFixedTime(const std::string& stateName, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer = -1, float fixedTimeOffset = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being blended into; all zero outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // The clips of the current (or next) state with their blend weights.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;
    bool HasState(int layer, int stateHash) const;

    int layerCount() const { return static_cast<int>(layers_.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    // Layer 0 always weighs 1.
    void SetLayerWeight(int layer, float weight);

    // Binds the controller to the object again: clip bindings resolve anew, the property
    // defaults are read from the object as it stands, states and parameters start over.
    void Rebind();
    bool isInitialized() const { return bound_; }
    // Steps the state machines by `deltaTime` (times speed) and writes the pose.
    void Update(float deltaTime);

    float speed = 1.0f;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;
    bool fireEvents = true;

    void Reflect(FieldVisitor& v) override;

protected:
    // The frame's update is AnimatorSystem's; the behaviour hook stays unused.
    using Behaviour::Update;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Value {
        AnimatorControllerParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        float time = 0.0f; // seconds into the state, unwrapped
        bool fresh = true; // not stepped since it started (an event at its start time still fires)
    };
    struct Layer {
        Playing current, next;
        bool transitioning = false;
        float transitionTime = 0.0f, transitionDuration = 0.0f;
        float weight = 1.0f;
    };
    struct ClipBinding {
        AnimationClip* clip;
        std::vector<int> property; // per curve: index into properties_, -1 when unbound
    };

    void EnsureBound();
    void Unbind();
    void Warn(const std::string& what) const;
    static std::string EnumName(AnimatorControllerParameterType type);
    int ParameterIndex(int id, const std::string& label) const;
    Value* ValueOf(int id, const std::string& label, AnimatorControllerParameterType type);
    const Value* ValueOf(int id, const std::string& label, AnimatorControllerParameterType type) const;
    void SetBoolValue(int id, const std::string& label, bool value);
    void SetIntegerValue(int id, const std::string& label, int value);
    void SetFloatValue(int id, const std::string& label, float value);
    void SetTriggerValue(int id, const std::string& label, bool value);

    const CompiledLayer* CompiledOf(int layer) const;
    const CompiledState* StateOf(int layer, int state) const;
    float LengthOf(const CompiledState& s) const;
    float SpeedOf(const CompiledState& s) const;
    AnimatorStateInfo InfoOf(int layer, const Playing& p) const;
    float NextWeight(const Layer& l) const;
    bool FindState(int hash, int& layer, int& state) const;
    bool Resolve(int hash, const std::string& label, int& layer, int& state, const char* call);
    void PlayAt(int hash, const std::string& label, int layer, float time, bool fixed);
    void CrossFadeAt(int hash, const std::string& label, float duration, int layer, float offset, bool fixed);

    void StepLayer(int layer, float dt);
    bool Passes(const CompiledTransition& t) const;
    void ConsumeTriggers(const CompiledTransition& t);
    bool ExitTimeReached(const CompiledTransition& t, float before, float after, bool fresh) const;
    void Jump(int layer, int state, float startTime);
    void StartTransition(int layer, int state, float durationSeconds, float startTime);
    void FinishTransition(int layer);
    void Advance(int layer, bool current, float dt, float weight);
    std::vector<std::shared_ptr<StateMachineBehaviour>> BehavioursOf(int layer, int state) const;
    void EnterState(int layer, const Playing& p);
    void ExitState(int layer, const Playing& p);
    void UpdateBehaviours(int layer, const Playing& p);
    int ClipIndex(const AnimationClip* clip) const;
    bool Culled() const;
    void WritePose();

    Ref<AnimatorController> controller_;
    bool bound_ = false;
    int boundVersion_ = -1;
    // Bumped whenever states change outside the step in progress (Play from an event, a
    // rebind), so the step stops instead of working on what was replaced.
    int epoch_ = 0;
    std::vector<Value> values_;
    std::vector<int> hashes_;
    std::vector<Layer> layers_;
    std::vector<BoundProperty> properties_;
    std::vector<float> defaults_;
    std::vector<ClipBinding> clips_;
    // Per layer, per state: this animator's behaviour copies.
    std::vector<std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>>> behaviours_;
    mutable std::vector<std::string> warned_;
};

} // namespace engine::render
