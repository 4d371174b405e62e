/*
 * Plays an AnimatorController on an object: it keeps parameter values, steps each layer's states
 * and transitions, and blends their clips into one pose. Rebind copies the parameters, resolves
 * the clips' curves into a shared property list and enters the default states; Update then steps
 * the layers and calls WritePose. Event and state handlers run in the middle of these steps and
 * may change or unbind the animator. Unbind, Play and CrossFade therefore raise epoch_, and code
 * that has called a handler compares it with a saved copy and returns if it differs. Public calls
 * go through EnsureBound where they need bound data, so a changed controller is picked up on first
 * use.
 */
#include "engine/render/animation/Animator.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/animation/AnimationEvents.h"
#include "engine/render/animation/AnimatorSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

using ParamType = AnimatorControllerParameterType;

bool AnimatorStateInfo::IsName(const std::string& name) const {
    // Both the full path and the short name are accepted, so a short name can match states of that
    // name in different layers.
    int h = AnimatorHash(name);
    return h == fullPathHash || h == shortNameHash;
}

bool AnimatorStateInfo::IsTag(const std::string& tag) const { return AnimatorHash(tag) == tagHash; }

void Animator::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("controller", controller_);
    v("speed", speed);
    v("cullingMode", cullingMode);
    v("updateMode", updateMode);
    v("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
    v("fireEvents", fireEvents);
}

// ---- Binding ----

void Animator::OnEnable() {
    AnimatorSystem::Get().Add(this);
    // With keepAnimatorStateOnDisable set, an animator that is still bound resumes where it
    // stopped. The first enable finds bound_ false and binds in either case.
    if (!bound_ || !keepAnimatorStateOnDisable) Rebind();
}

void Animator::OnDisable() {
    // Both the world and its system can be null here, so each is checked before the animator is
    // removed.
    if (World* world = World::Current())
        if (auto* system = world->GetSystem<AnimatorSystem>()) system->Remove(this);
    if (!keepAnimatorStateOnDisable) Unbind();
}

void Animator::OnDestroy() { Unbind(); }

void Animator::SetRuntimeAnimatorController(AnimatorController* controller) {
    controller_ = controller;
    // Unbinding comes before any rebinding and also when the controller is null, so no index into
    // the former controller's states survives. An inactive animator stays unbound until it is
    // enabled or a call needs its data.
    Unbind();
    if (controller && isActiveAndEnabled()) Rebind();
}

void Animator::Unbind() {
    bound_ = false;
    // Tells every caller further up the stack that the vectors below are being emptied, so that it
    // returns instead of indexing into them.
    ++epoch_;
    values_.clear();
    hashes_.clear();
    layers_.clear();
    properties_.clear();
    defaults_.clear();
    clips_.clear();
    behaviours_.clear();
}

void Animator::EnsureBound() {
    AnimatorController* c = controller_.Get();
    if (!c) {
        if (bound_) Unbind();
        return;
    }
    // Called before version() is read, here as in Rebind, so the stored and the present version
    // are taken at the same point.
    c->compiled();
    if (!bound_ || boundVersion_ != c->version()) Rebind();
}

// Starts from nothing: parameters return to their defaults and each layer to its default state.
// Without a controller or object the animator stays unbound.
void Animator::Rebind() {
    Unbind();
    AnimatorController* c = controller_.Get();
    if (!c || !gameObject()) return;
    const auto& compiled = c->compiled();
    boundVersion_ = c->version();
    for (auto& p : c->parameters) {
        Value v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
        // hashes_ runs parallel to values_ and follows the controller's parameter order, which the
        // compiled conditions and speed parameters use as indices.
        hashes_.push_back(p.nameHash());
    }
    for (auto* clip : c->animationClips()) {
        ClipBinding binding{clip, {}};
        for (size_t i = 0; i < clip->curves.size(); ++i) {
            BoundProperty p;
            std::string error;
            if (!p.Resolve(*gameObject(), clip->curves[i], error)) {
                Warn("clip '" + (clip->assetPath().empty() ? clip->name() : clip->assetPath()) + "' curves[" +
                     std::to_string(i) + "]: " + error);
                // A curve that cannot be bound still takes a slot, because WritePose pairs
                // property[i] with curves[i]; -1 makes it skip the curve.
                binding.property.push_back(-1);
                continue;
            }
            // Curves on the same float share one property, so clips can be blended into it. If
            // clip A animates localPosition.y and clip B localScale.x and localPosition.y, A gets
            // indices 0 and B gets 1 and 0.
            auto same = std::find_if(properties_.begin(), properties_.end(),
                                     [&](const BoundProperty& q) { return q.SameTarget(p); });
            if (same != properties_.end()) {
                binding.property.push_back(static_cast<int>(same - properties_.begin()));
                continue;
            }
            binding.property.push_back(static_cast<int>(properties_.size()));
            // The value the object holds at binding time becomes the default, used where no
            // playing clip animates the property. It is pushed together with the property to keep
            // both lists parallel.
            defaults_.push_back(p.Get());
            properties_.push_back(p);
        }
        clips_.push_back(std::move(binding));
    }
    for (size_t l = 0; l < compiled.size(); ++l) {
        Layer layer;
        // The base layer has full weight whatever its authored default; only higher layers take
        // theirs.
        layer.weight = l == 0 ? 1.0f : c->layers[l].defaultWeight;
        auto& perState = behaviours_.emplace_back();
        for (auto& s : compiled[l].states) {
            auto& copies = perState.emplace_back();
            // Each animator clones the state's behaviours, so data a behaviour stores in itself is
            // not shared with other animators on the same controller.
            for (auto& b : s.source->behaviours)
                if (b)
                    if (auto copy = CloneStateMachineBehaviour(*b)) copies.push_back(std::move(copy));
        }
        layers_.push_back(layer);
    }
    // Set before any state is entered: a handler that reads or sets a parameter calls EnsureBound,
    // which would otherwise start another Rebind from within this one.
    bound_ = true;
    int epoch = epoch_;
    for (size_t l = 0; l < layers_.size(); ++l) {
        int state = compiled[l].defaultState;
        if (state < 0) continue;
        const CompiledState& s = compiled[l].states[static_cast<size_t>(state)];
        // The cycle offset is a fraction of the state's length: 0.25 in a clip of 2 seconds starts
        // at 0.5 seconds. The last member marks the state as fresh, so that events exactly at the
        // start time still count.
        layers_[l].current = {state, s.source->cycleOffset * LengthOf(s), true};
        EnterState(static_cast<int>(l), layers_[l].current);
        // A handler that rebound or jumped has already set up newer state, and going on would
        // overwrite it.
        if (epoch != epoch_) return;
    }
}

// ---- Parameters ----

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
    static const std::vector<AnimatorControllerParameter> none;
    AnimatorController* c = controller_.Get();
    return c ? c->parameters : none;
}

void Animator::Warn(const std::string& what) const {
    // Each distinct text is logged once per animator. The list survives Unbind, so rebinding does
    // not repeat a warning.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    Debug::LogWarning("Animator on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "': " + what, this);
}

int Animator::ParameterIndex(int id, const std::string& label) const {
    // Const getters bind on demand too, which is why constness is cast away here and in the
    // queries below.
    const_cast<Animator*>(this)->EnsureBound();
    for (size_t i = 0; i < hashes_.size(); ++i)
        if (hashes_[i] == id) return static_cast<int>(i);
    // Without a controller the lookup fails silently; a warning appears only when there is a
    // controller that lacks the parameter.
    if (controller_) Warn("no parameter " + label);
    return -1;
}

// Null when the parameter is missing or of another type, in which case setters do nothing and
// getters return 0 or false. The pointer goes into values_ and dies with the next Unbind, so it
// must be used at once.
Animator::Value* Animator::ValueOf(int id, const std::string& label, ParamType type) {
    int index = ParameterIndex(id, label);
    if (index < 0) return nullptr;
    Value& v = values_[static_cast<size_t>(index)];
    if (v.type != type) {
        Warn("parameter " + label + " is no " + EnumName(type));
        return nullptr;
    }
    return &v;
}

const Animator::Value* Animator::ValueOf(int id, const std::string& label, ParamType type) const {
    return const_cast<Animator*>(this)->ValueOf(id, label, type);
}

namespace {
std::string Label(const std::string& name) { return "'" + name + "'"; }
std::string Label(int id) { return "with hash " + std::to_string(id); }
} // namespace

std::string Animator::EnumName(ParamType type) {
    switch (type) {
    case ParamType::Float: return "float";
    case ParamType::Int: return "int";
    case ParamType::Bool: return "bool";
    case ParamType::Trigger: return "trigger";
    }
    return "parameter";
}

void Animator::SetBool(const std::string& name, bool value) { SetBoolValue(StringToHash(name), Label(name), value); }
void Animator::SetBool(int id, bool value) { SetBoolValue(id, Label(id), value); }
void Animator::SetBoolValue(int id, const std::string& label, bool value) {
    if (auto* v = ValueOf(id, label, ParamType::Bool)) v->b = value;
}
void Animator::SetInteger(const std::string& name, int value) { SetIntegerValue(StringToHash(name), Label(name), value); }
void Animator::SetInteger(int id, int value) { SetIntegerValue(id, Label(id), value); }
void Animator::SetIntegerValue(int id, const std::string& label, int value) {
    if (auto* v = ValueOf(id, label, ParamType::Int)) v->i = value;
}
void Animator::SetFloat(const std::string& name, float value) { SetFloatValue(StringToHash(name), Label(name), value); }
void Animator::SetFloat(int id, float value) { SetFloatValue(id, Label(id), value); }
void Animator::SetFloatValue(int id, const std::string& label, float value) {
    if (auto* v = ValueOf(id, label, ParamType::Float)) v->f = value;
}
void Animator::SetTrigger(const std::string& name) { SetTriggerValue(StringToHash(name), Label(name), true); }
void Animator::SetTrigger(int id) { SetTriggerValue(id, Label(id), true); }
void Animator::ResetTrigger(const std::string& name) { SetTriggerValue(StringToHash(name), Label(name), false); }
void Animator::ResetTrigger(int id) { SetTriggerValue(id, Label(id), false); }
// A trigger shares the bool slot of its value. It stays set until a chosen transition consumes it
// or ResetTrigger clears it.
void Animator::SetTriggerValue(int id, const std::string& label, bool value) {
    if (auto* v = ValueOf(id, label, ParamType::Trigger)) v->b = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto* v = ValueOf(StringToHash(name), Label(name), ParamType::Bool);
    return v && v->b;
}
bool Animator::GetBool(int id) const {
    auto* v = ValueOf(id, Label(id), ParamType::Bool);
    return v && v->b;
}
int Animator::GetInteger(const std::string& name) const {
    auto* v = ValueOf(StringToHash(name), Label(name), ParamType::Int);
    return v ? v->i : 0;
}
int Animator::GetInteger(int id) const {
    auto* v = ValueOf(id, Label(id), ParamType::Int);
    return v ? v->i : 0;
}
float Animator::GetFloat(const std::string& name) const {
    auto* v = ValueOf(StringToHash(name), Label(name), ParamType::Float);
    return v ? v->f : 0.0f;
}
float Animator::GetFloat(int id) const {
    auto* v = ValueOf(id, Label(id), ParamType::Float);
    return v ? v->f : 0.0f;
}
bool Animator::GetTrigger(int id) const {
    auto* v = ValueOf(id, Label(id), ParamType::Trigger);
    return v && v->b;
}
// Searches the hashes directly and not through ParameterIndex, so asking for an unknown parameter
// logs no warning.
bool Animator::HasParameter(int id) const {
    const_cast<Animator*>(this)->EnsureBound();
    return std::find(hashes_.begin(), hashes_.end(), id) != hashes_.end();
}

// ---- States ----

const CompiledLayer* Animator::CompiledOf(int layer) const {
    AnimatorController* c = controller_.Get();
    if (!c || !bound_ || layer < 0) return nullptr;
    const auto& layers = c->compiled();
    return static_cast<size_t>(layer) < layers.size() ? &layers[static_cast<size_t>(layer)] : nullptr;
}

const CompiledState* Animator::StateOf(int layer, int state) const {
    const CompiledLayer* l = CompiledOf(layer);
    if (!l || state < 0 || static_cast<size_t>(state) >= l->states.size()) return nullptr;
    return &l->states[static_cast<size_t>(state)];
}

float Animator::LengthOf(const CompiledState& s) const {
    AnimationClip* clip = s.source->motion.Get();
    float length = clip ? clip->length() : 0.0f;
    // A state without a clip, or with one of no length, counts as one second long. Normalized
    // times can therefore be divided by this result without a zero check.
    return length > 0.0f ? length : 1.0f;
}

float Animator::SpeedOf(const CompiledState& s) const {
    float v = s.source->speed;
    // A negative index means no speed parameter. Otherwise the two multiply: speed 2 with a
    // parameter of 0.5 plays at 1.
    if (s.speedParameter >= 0 && static_cast<size_t>(s.speedParameter) < values_.size())
        v *= values_[static_cast<size_t>(s.speedParameter)].f;
    return v;
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    const CompiledState* s = StateOf(layer, p.state);
    if (!s) return info;
    info.fullPathHash = s->fullPathHash;
    info.shortNameHash = s->shortNameHash;
    info.tagHash = s->tagHash;
    info.length = LengthOf(*s);
    // Not wrapped, so the whole part counts finished laps: 3 seconds into a clip of 2 gives 1.5.
    info.normalizedTime = p.time / info.length;
    info.speed = SpeedOf(*s);
    AnimationClip* clip = s->source->motion.Get();
    info.loop = clip && clip->isLooping();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= layerCount()) return {};
    return InfoOf(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= layerCount() || !layers_[static_cast<size_t>(layer)].transitioning) return {};
    return InfoOf(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].transitioning;
}

// The share of the incoming state, with the rest going to the outgoing one: 0.1 seconds into a
// transition of 0.4 gives 0.25. A transition without duration counts as complete.
float Animator::NextWeight(const Layer& l) const {
    if (!l.transitioning) return 0.0f;
    return l.transitionDuration > 0.0f ? std::clamp(l.transitionTime / l.transitionDuration, 0.0f, 1.0f) : 1.0f;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = layers_[static_cast<size_t>(layer)];
    const CompiledState* s = StateOf(layer, l.current.state);
    if (!s || !s->source->motion) return {};
    // The weight covers only the blend within the layer; the layer's own weight is not multiplied
    // in.
    return {{s->source->motion.Get(), 1.0f - NextWeight(l)}};
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= layerCount() || !layers_[static_cast<size_t>(layer)].transitioning) return {};
    const Layer& l = layers_[static_cast<size_t>(layer)];
    const CompiledState* s = StateOf(layer, l.next.state);
    if (!s || !s->source->motion) return {};
    return {{s->source->motion.Get(), NextWeight(l)}};
}

// A negative layer searches all layers from the base upwards and takes the first match. Both
// outputs are written only on success, so after a failure layer still holds what was asked for.
bool Animator::FindState(int hash, int& layer, int& state) const {
    for (int l = 0; l < layerCount(); ++l) {
        if (layer >= 0 && l != layer) continue;
        const CompiledLayer* c = CompiledOf(l);
        for (size_t s = 0; c && s < c->states.size(); ++s)
            if (c->states[s].fullPathHash == hash || c->states[s].shortNameHash == hash) {
                layer = l;
                state = static_cast<int>(s);
                return true;
            }
    }
    return false;
}

bool Animator::HasState(int layer, int stateHash) const {
    const_cast<Animator*>(this)->EnsureBound();
    int l = layer, s = -1;
    // A negative layer is refused here, although FindState would take it as a search through all
    // layers.
    return layer >= 0 && FindState(stateHash, l, s);
}

std::string Animator::GetLayerName(int layer) const {
    AnimatorController* c = controller_.Get();
    if (!c || layer < 0 || static_cast<size_t>(layer) >= c->layers.size()) return {};
    return c->layers[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(const std::string& name) const {
    AnimatorController* c = controller_.Get();
    for (size_t i = 0; c && i < c->layers.size(); ++i)
        if (c->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    const_cast<Animator*>(this)->EnsureBound();
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    EnsureBound();
    // The base layer is refused along with unknown ones, since WritePose gives it full weight
    // anyway.
    if (layer <= 0 || layer >= layerCount()) return;
    layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// The shared front of Play and CrossFade. It turns a negative layer into the one where the state
// was found, so its callers can index layers_ afterwards.
bool Animator::Resolve(int hash, const std::string& label, int& layer, int& state, const char* call) {
    EnsureBound();
    if (!bound_) {
        Warn(std::string(call) + " without a controller");
        return false;
    }
    if (!FindState(hash, layer, state)) {
        Warn(std::string(call) + ": no state " + label + (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
        return false;
    }
    return true;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    PlayAt(StringToHash(stateName), Label(stateName), layer, normalizedTime, false);
}
void Animator::Play(int stateHash, int layer, float normalizedTime) {
    PlayAt(stateHash, Label(stateHash), layer, normalizedTime, false);
}
void Animator::PlayInFixedTime(const std::string& stateName, int layer, float fixedTime) {
    PlayAt(StringToHash(stateName), Label(stateName), layer, fixedTime, true);
}

void Animator::PlayAt(int hash, const std::string& label, int layer, float time, bool fixed) {
    int state = -1;
    if (!Resolve(hash, label, layer, state, "Play")) return;
    const CompiledState& s = *StateOf(layer, state);
    // Three readings of the time: none given starts at the state's cycle offset, a fixed time is
    // in seconds, and otherwise it is a fraction of the length, so 0.25 in a state of 2 seconds
    // becomes 0.5 seconds.
    float seconds = time == kNoTime ? s.source->cycleOffset * LengthOf(s) : fixed ? time : time * LengthOf(s);
    Jump(layer, state, seconds);
}

void Animator::CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    CrossFadeAt(StringToHash(stateName), Label(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset, false);
}
void Animator::CrossFade(int stateHash, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    CrossFadeAt(stateHash, Label(stateHash), normalizedTransitionDuration, layer, normalizedTimeOffset, false);
}
void Animator::CrossFadeInFixedTime(const std::string& stateName, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
    CrossFadeAt(StringToHash(stateName), Label(stateName), fixedTransitionDuration, layer, fixedTimeOffset, true);
}
void Animator::CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer, float fixedTimeOffset) {
    CrossFadeAt(stateHash, Label(stateHash), fixedTransitionDuration, layer, fixedTimeOffset, true);
}

void Animator::CrossFadeAt(int hash, const std::string& label, float duration, int layer, float offset, bool fixed) {
    int state = -1;
    if (!Resolve(hash, label, layer, state, "CrossFade")) return;
    Layer& l = layers_[static_cast<size_t>(layer)];
    // Raised before any handler runs, so a step that led to this call from within a handler stops
    // and does not act on the old transition.
    int epoch = ++epoch_;
    // A cross-fade during a transition starts from the state being blended in.
    if (l.transitioning) {
        FinishTransition(layer);
        // The exit handler started something newer, which takes precedence over this cross-fade.
        if (epoch != epoch_) return;
    }
    // Read only now, because finishing a transition has changed the current state. A normalized
    // duration is a fraction of this state's length: 0.25 from a state of 2 seconds lasts 0.5
    // seconds.
    const CompiledState* from = StateOf(layer, layers_[static_cast<size_t>(layer)].current.state);
    const CompiledState& to = *StateOf(layer, state);
    float seconds = fixed ? duration : duration * (from ? LengthOf(*from) : 1.0f);
    float start = offset == kNoTime ? to.source->cycleOffset * LengthOf(to) : fixed ? offset : offset * LengthOf(to);
    StartTransition(layer, state, seconds, start);
}

// Switches without blending. The layer is changed before any handler is called, so handlers
// already see the new state; the exits of the old current and incoming states follow, then the
// entry.
void Animator::Jump(int layer, int state, float startTime) {
    ++epoch_;
    int epoch = epoch_;
    // A copy, because the exits below still need the old states after the layer has been
    // overwritten.
    Layer old = layers_[static_cast<size_t>(layer)];
    Layer& l = layers_[static_cast<size_t>(layer)];
    l.transitioning = false;
    l.next = {};
    l.current = {state, startTime, true};
    if (old.current.state >= 0) ExitState(layer, old.current);
    // An exit handler that jumped, cross-faded or unbound makes the remaining callbacks out of
    // date, and after an unbind layers_ would be empty.
    if (epoch != epoch_) return;
    if (old.transitioning) ExitState(layer, old.next);
    if (epoch != epoch_) return;
    EnterState(layer, layers_[static_cast<size_t>(layer)].current);
}

// Leaves epoch_ alone: CrossFadeAt has already raised it, and StepLayer calls this as its last
// act. The outgoing state stays current until FinishTransition.
void Animator::StartTransition(int layer, int state, float durationSeconds, float startTime) {
    int epoch = epoch_;
    Layer& l = layers_[static_cast<size_t>(layer)];
    l.next = {state, startTime, true};
    l.transitioning = true;
    l.transitionTime = 0.0f;
    l.transitionDuration = std::max(0.0f, durationSeconds);
    EnterState(layer, l.next);
    if (epoch != epoch_) return;
    // A transition without duration ends at once, after the entry, so the new state's enter
    // handlers run before the old state's exit handlers here too.
    if (!(layers_[static_cast<size_t>(layer)].transitionDuration > 0.0f)) FinishTransition(layer);
}

// The incoming state becomes current with the time it has reached, so playback goes on without a
// jump. The exit handler comes last, when the layer is consistent again and may be changed by it.
void Animator::FinishTransition(int layer) {
    Layer& l = layers_[static_cast<size_t>(layer)];
    Playing old = l.current;
    l.current = l.next;
    l.next = {};
    l.transitioning = false;
    l.transitionTime = l.transitionDuration = 0.0f;
    ExitState(layer, old);
}

// ---- Stepping ----

bool Animator::Passes(const CompiledTransition& t) const {
    for (auto& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v.b; break;
        case AnimatorConditionMode::IfNot: ok = !v.b; break;
        case AnimatorConditionMode::Greater: ok = v.type == ParamType::Int ? v.i > c.threshold : v.f > c.threshold; break;
        case AnimatorConditionMode::Less: ok = v.type == ParamType::Int ? v.i < c.threshold : v.f < c.threshold; break;
        // The threshold is a float and is cut to an integer: 2.9 matches the value 2. Equals and
        // NotEqual read only the integer slot.
        case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
        case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers named by the transition taken; others stay set for a later one.
void Animator::ConsumeTriggers(const CompiledTransition& t) {
    for (auto& c : t.conditions) {
        Value& v = values_[static_cast<size_t>(c.parameter)];
        if (v.type == ParamType::Trigger) v.b = false;
    }
}

// True when the step from before to after, both in normalized time, passed the exit time. For exit
// time 0.75 and a step from 1.6 to 1.8, floor(1.05) gives lap 1 and a mark of 1.75, which lies
// inside. An exit time of 1 or more is a single mark that does not recur.
bool Animator::ExitTimeReached(const CompiledTransition& t, float before, float after, bool fresh) const {
    float e = t.source->exitTime;
    float mark = e;
    // Below one the exit time comes round on every loop: the latest one passed counts.
    if (e < 1.0f) {
        float k = std::floor(after - e);
        if (k < 0.0f) return false;
        mark = k + e;
    }
    // The start is excluded so that the mark does not count again in the next step. A fresh state
    // includes it, otherwise an exit time of 0 would be missed on entry.
    return (mark > before || (fresh && mark == before)) && mark <= after;
}

void Animator::Update(float deltaTime) {
    EnsureBound();
    if (!bound_) return;
    // Returns before any stepping, so time, transitions and events all stand still while culled.
    if (cullingMode == AnimatorCullingMode::CullCompletely && Culled()) return;
    // Floored at zero, so a negative animator speed holds the states in place. A state's own speed
    // is applied later in Advance and may still be negative.
    float dt = std::max(0.0f, deltaTime * speed);
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        // A handler unbound the animator (disabled it, swapped its controller).
        if (!bound_) return;
    }
    // In this mode states and events have already advanced above; only the curve evaluation and
    // the writes are saved.
    if (cullingMode == AnimatorCullingMode::CullUpdateTransforms && Culled()) return;
    WritePose();
}

// Moves one layer on by dt and starts at most one transition. While a transition runs, both states
// advance and no conditions are checked, so only Play or CrossFade can cut it short.
void Animator::StepLayer(int layer, float dt) {
    // Looks the layer up on each use, since a handler can rebuild layers_ and a kept reference
    // would dangle.
    auto at = [&]() -> Layer& { return layers_[static_cast<size_t>(layer)]; };
    if (at().current.state < 0) return;
    int epoch = epoch_;
    if (at().transitioning) {
        at().transitionTime += dt;
        // Taken before the handlers, so the events of both states and the check for the end use
        // the same weight.
        float w = NextWeight(at());
        Advance(layer, true, dt, 1.0f - w);
        if (epoch != epoch_) return;
        Advance(layer, false, dt, w);
        if (epoch != epoch_) return;
        UpdateBehaviours(layer, at().current);
        if (epoch != epoch_) return;
        UpdateBehaviours(layer, at().next);
        if (epoch != epoch_) return;
        // Comes after both states were updated, so the outgoing state gets a last update before
        // its exit.
        if (w >= 1.0f) FinishTransition(layer);
        return;
    }
    const CompiledState* s = StateOf(layer, at().current.state);
    float length = LengthOf(*s);
    // Both this and the time before the step are saved first, because Advance clears the flag and
    // moves the time.
    bool fresh = at().current.fresh;
    float before = at().current.time / length;
    Advance(layer, true, dt, 1.0f);
    if (epoch != epoch_) return;
    UpdateBehaviours(layer, at().current);
    if (epoch != epoch_) return;
    float after = at().current.time / length;

    const CompiledLayer& compiled = *CompiledOf(layer);
    auto fires = [&](const CompiledTransition& t) {
        if (t.source->hasExitTime && !ExitTimeReached(t, before, after, fresh)) return false;
        return Passes(t);
    };
    const CompiledTransition* chosen = nullptr;
    // Transitions from any state go before the state's own, and in each list the first that fires
    // wins, so their order is their priority.
    for (auto& t : compiled.anyStateTransitions) {
        if (t.destination == at().current.state && !t.source->canTransitionToSelf) continue;
        if (fires(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen)
        for (auto& t : s->transitions)
            if (fires(t)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Consumed before the transition starts, so a trigger that an enter handler sets again is
    // kept.
    ConsumeTriggers(*chosen);
    const CompiledState& to = compiled.states[static_cast<size_t>(chosen->destination)];
    // A duration that is not fixed is a fraction of the outgoing state's length, while the offset
    // is always a fraction of the destination's: duration 0.25 from 2 seconds gives 0.5 seconds.
    float duration = chosen->source->hasFixedDuration ? chosen->source->duration : chosen->source->duration * length;
    StartTransition(layer, chosen->destination, duration, chosen->source->offset * LengthOf(to));
}

// Moves one state's time and fires the events it passed. Time is left unwrapped, which
// EventsCrossed needs to count laps and WritePose wraps for itself.
void Animator::Advance(int layer, bool current, float dt, float weight) {
    Layer& l = layers_[static_cast<size_t>(layer)];
    Playing& p = current ? l.current : l.next;
    const CompiledState* s = StateOf(layer, p.state);
    if (!s) return;
    float from = p.time;
    bool fresh = p.fresh;
    p.time += dt * SpeedOf(*s);
    p.fresh = false;
    float to = p.time;
    AnimationClip* clip = s->source->motion.Get();
    // Time has already moved by here, so switched-off events, a weight of 0 or a state running
    // backwards suppress only the firing.
    if (!fireEvents || !clip || !(weight > 0.0f) || !(to >= from) || !gameObject()) return;
    int epoch = epoch_;
    // Copied: a handler may change the clip's events.
    std::vector<AnimationEvent> crossed;
    for (auto* e : EventsCrossed(*clip, from, to, fresh)) crossed.push_back(*e);
    for (auto& e : crossed) {
        e.weight = weight;
        FireAnimationEvent(*gameObject(), e, clip);
        // A handler changed or unbound the animator, so the rest of this step's events are
        // dropped.
        if (epoch != epoch_ || !gameObject()) return;
    }
}

// Returns a copy of the list, whose shared pointers keep the behaviours alive while callers loop
// over it. A handler may unbind the animator and so clear behaviours_ during that loop.
std::vector<std::shared_ptr<StateMachineBehaviour>> Animator::BehavioursOf(int layer, int state) const {
    if (layer < 0 || static_cast<size_t>(layer) >= behaviours_.size()) return {};
    auto& perState = behaviours_[static_cast<size_t>(layer)];
    if (state < 0 || static_cast<size_t>(state) >= perState.size()) return {};
    return perState[static_cast<size_t>(state)];
}

void Animator::EnterState(int layer, const Playing& p) {
    int epoch = epoch_;
    // Filled in before the handlers run, so all behaviours of the state get the same values and p
    // is not read after one has changed the layer.
    AnimatorStateInfo info = InfoOf(layer, p);
    for (auto& b : BehavioursOf(layer, p.state)) {
        b->OnStateEnter(*this, info, layer);
        if (epoch != epoch_) return;
    }
}

void Animator::ExitState(int layer, const Playing& p) {
    int epoch = epoch_;
    AnimatorStateInfo info = InfoOf(layer, p);
    for (auto& b : BehavioursOf(layer, p.state)) {
        b->OnStateExit(*this, info, layer);
        if (epoch != epoch_) return;
    }
}

void Animator::UpdateBehaviours(int layer, const Playing& p) {
    int epoch = epoch_;
    AnimatorStateInfo info = InfoOf(layer, p);
    for (auto& b : BehavioursOf(layer, p.state)) {
        b->OnStateUpdate(*this, info, layer);
        if (epoch != epoch_) return;
    }
}

// ---- Pose ----

int Animator::ClipIndex(const AnimationClip* clip) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].clip == clip) return static_cast<int>(i);
    return -1;
}

// One visible renderer is enough to count as seen. With no renderer below the object the loop
// finds none and the result is true.
bool Animator::Culled() const {
    for (auto* r : gameObject()->GetComponentsInChildren<Renderer>())
        if (r->isVisible()) return false;
    return true;
}

// Blends bottom up: values starts as the defaults and each layer changes it in turn. Within a
// layer, sum gathers the weighted curve values per property and cover the total weight behind
// them.
void Animator::WritePose() {
    size_t n = properties_.size();
    if (n == 0) return;
    std::vector<float> values = defaults_, sum(n), cover(n);
    std::vector<char> touched(n);
    AnimatorController* c = controller_.Get();
    for (int layer = 0; layer < layerCount(); ++layer) {
        const Layer& l = layers_[static_cast<size_t>(layer)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::fill(cover.begin(), cover.end(), 0.0f);
        std::fill(touched.begin(), touched.end(), 0);
        float w = NextWeight(l);
        auto add = [&](const Playing& p, float weight) {
            const CompiledState* s = StateOf(layer, p.state);
            AnimationClip* clip = s ? s->source->motion.Get() : nullptr;
            int ci = ClipIndex(clip);
            if (ci < 0 || !(weight > 0.0f)) return;
            // Playing times run on without limit, so they are brought into the clip's range before
            // its curves are evaluated.
            float t = clip->WrapTime(p.time);
            const auto& props = clips_[static_cast<size_t>(ci)].property;
            // The slots date from binding while the curve list is public and may have changed
            // length since, so both bounds are checked.
            for (size_t i = 0; i < props.size() && i < clip->curves.size(); ++i) {
                int pi = props[i];
                if (pi < 0) continue;
                sum[static_cast<size_t>(pi)] += weight * clip->curves[i].curve.Evaluate(t);
                cover[static_cast<size_t>(pi)] += weight;
                touched[static_cast<size_t>(pi)] = 1;
            }
        };
        add(l.current, l.transitioning ? 1.0f - w : 1.0f);
        if (l.transitioning) add(l.next, w);
        float lw = layer == 0 ? 1.0f : l.weight;
        bool additive = c && c->layers[static_cast<size_t>(layer)].blendingMode == AnimatorLayerBlendingMode::Additive;
        for (size_t i = 0; i < n; ++i) {
            if (!touched[i]) continue;
            if (additive) {
                // Adds only the difference from the default: with default 2, a curve value of 5 at
                // full cover and layer weight 0.5, the result rises by 1.5.
                values[i] += lw * (sum[i] - cover[i] * defaults_[i]);
            } else {
                // What the layer's states leave unanimated keeps the value from below.
                float layerValue = sum[i] + (1.0f - cover[i]) * values[i];
                values[i] += lw * (layerValue - values[i]);
            }
        }
    }
    // All bound properties are written in one call, including those no playing clip animates,
    // which return to their defaults. A single call also lets ApplyValues set each transform's
    // rotation once, from all its components.
    std::vector<const BoundProperty*> targets;
    targets.reserve(n);
    for (auto& p : properties_) targets.push_back(&p);
    ApplyValues(targets, values);
}

} // namespace engine::render
