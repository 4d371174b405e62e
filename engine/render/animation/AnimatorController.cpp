/*
 * Turns a controller's authored layers, nested state machines and transitions into flat per-layer
 * state lists linked by index, and hashes the names they are looked up by. The work is done
 * lazily: compiled() and problems() go through Build, which returns at once while the built flag
 * holds, and loading clears that flag. For a layer, Build collects states and machines, settles
 * the default state, then links transitions, an order the later steps depend on. Mistakes in the
 * data don't stop a build: the faulty part is dropped or replaced, and the problem is kept in a
 * list and logged.
 */
#include "engine/render/animation/AnimatorController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace engine::render {

int AnimatorHash(std::string_view name) {
    // FNV-1a: stable across runs and peers.
    std::uint32_t h = 2166136261u;
    // Bytes are read as unsigned, so characters above 127 hash alike whether or not the platform's
    // char is signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The upper half of the unsigned range comes out as negative ints, so a negative hash is a
    // valid one and not an error mark.
    return static_cast<int>(h);
}

int AnimatorControllerParameter::nameHash() const { return AnimatorHash(name); }

void AnimatorControllerParameter::Reflect(FieldVisitor& v) {
    v("name", name);
    v("type", type);
    v("defaultFloat", defaultFloat);
    v("defaultInt", defaultInt);
    v("defaultBool", defaultBool);
}

void AnimatorCondition::Reflect(FieldVisitor& v) {
    v("mode", mode);
    v("parameter", parameter);
    v("threshold", threshold);
}

void AnimatorStateTransition::Reflect(FieldVisitor& v) {
    v("destination", destination);
    v("conditions", conditions);
    v("hasExitTime", hasExitTime);
    v("exitTime", exitTime);
    v("duration", duration);
    v("hasFixedDuration", hasFixedDuration);
    v("offset", offset);
    v("canTransitionToSelf", canTransitionToSelf);
    v("mute", mute);
}

void AnimatorState::Reflect(FieldVisitor& v) {
    v("name", name);
    v("tag", tag);
    v("motion", motion);
    v("speed", speed);
    v("speedParameter", speedParameter);
    v("cycleOffset", cycleOffset);
    v("transitions", transitions);
    v("behaviours", behaviours);
}

void AnimatorStateMachine::Reflect(FieldVisitor& v) {
    v("name", name);
    v("defaultState", defaultState);
    v("states", states);
    v("anyStateTransitions", anyStateTransitions);
    v("stateMachines", stateMachines);
}

void AnimatorControllerLayer::Reflect(FieldVisitor& v) {
    v("name", name);
    v("defaultWeight", defaultWeight);
    v("blendingMode", blendingMode);
    v("stateMachine", stateMachine);
}

// Only the authored data is visited; the compiled form is derived from it. Writing fields through
// a visitor doesn't clear built_, OnAfterLoad does. Problem places are spelled with the keys used
// in these Reflect methods, such as fields.layers[0].stateMachine.states[2].
void AnimatorController::Reflect(FieldVisitor& v) {
    v("parameters", parameters);
    v("layers", layers);
}

// Builds right away instead of on first use, so problems in the data are logged at load.
void AnimatorController::OnAfterLoad() {
    built_ = false;
    Build();
}

// Walks the authored machines, not the compiled ones, so clips of states that the build rejects
// are listed too. Each clip appears once, in the order first met, and states without a clip are
// skipped.
std::vector<AnimationClip*> AnimatorController::animationClips() const {
    std::vector<AnimationClip*> out;
    std::function<void(const AnimatorStateMachine&)> walk = [&](const AnimatorStateMachine& m) {
        for (auto& s : m.states)
            if (auto* clip = s.motion.Get(); clip && std::find(out.begin(), out.end(), clip) == out.end())
                out.push_back(clip);
        for (auto& sub : m.stateMachines) walk(sub);
    };
    for (auto& layer : layers) walk(layer.stateMachine);
    return out;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The compiled data points back into layers and stores parameter indexes, so it holds only while
// those vectors stay as they were at the build. The next rebuild clears the returned vector.
const std::vector<CompiledLayer>& AnimatorController::compiled() const {
    Build();
    return compiled_;
}

const std::vector<std::string>& AnimatorController::problems() const {
    Build();
    return problems_;
}

namespace {

// One layer's machines flattened: states by full path, sub-machines by path.
struct LayerBuilder {
    const std::vector<AnimatorControllerParameter>& parameters;
    std::vector<std::string>& problems;
    CompiledLayer& layer;
    std::string layerName;

    struct Machine {
        const AnimatorStateMachine* source;
        std::string path; // "Base.Emotes"
        std::string place;
    };
    // Parents come before their sub-machines, so the front is the layer's root. Collect must be
    // finished before FindMachine's pointers are used, since growing the vector would move the
    // elements.
    std::vector<Machine> machines;

    void Problem(const std::string& place, const std::string& what) { problems.push_back(place + ": " + what); }

    void Collect(const AnimatorStateMachine& m, const std::string& path, const std::string& place) {
        machines.push_back({&m, path, place});
        for (size_t i = 0; i < m.states.size(); ++i) {
            auto& s = m.states[i];
            std::string at = place + ".states[" + std::to_string(i) + "]";
            // The dot separates path parts: a state called 'Emotes.Wave' in Base would get the
            // same path as Wave in the sub-machine Base.Emotes.
            if (s.name.empty() || s.name.find('.') != std::string::npos) {
                Problem(at, "a state needs a name without '.'");
                continue;
            }
            std::string full = path + "." + s.name;
            // The first state with a path wins; the later one gets no index, and Link skips its
            // transitions too.
            if (FindState(full) >= 0) {
                Problem(at, "a second state named '" + s.name + "'");
                continue;
            }
            CompiledState c;
            c.source = &s;
            c.fullPath = full;
            c.fullPathHash = AnimatorHash(full);
            c.shortNameHash = AnimatorHash(s.name);
            c.tagHash = AnimatorHash(s.tag);
            if (!s.speedParameter.empty()) {
                c.speedParameter = FindParameter(s.speedParameter);
                if (c.speedParameter < 0 || parameters[static_cast<size_t>(c.speedParameter)].type !=
                                                AnimatorControllerParameterType::Float) {
                    Problem(at + ".speedParameter", "no float parameter '" + s.speedParameter + "'");
                    // The state itself is kept; only its link to the parameter is dropped.
                    c.speedParameter = -1;
                }
            }
            layer.states.push_back(std::move(c));
        }
        for (size_t i = 0; i < m.stateMachines.size(); ++i) {
            auto& sub = m.stateMachines[i];
            std::string at = place + ".stateMachines[" + std::to_string(i) + "]";
            if (sub.name.empty() || sub.name.find('.') != std::string::npos) {
                Problem(at, "a sub-state machine needs a name without '.'");
                continue;
            }
            Collect(sub, path + "." + sub.name, at);
        }
    }

    int FindParameter(const std::string& name) const {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == name) return static_cast<int>(i);
        return -1;
    }
    int FindState(const std::string& fullPath) const {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].fullPath == fullPath) return static_cast<int>(i);
        return -1;
    }
    const Machine* FindMachine(const std::string& path) const {
        for (auto& m : machines)
            if (m.path == path) return &m;
        return nullptr;
    }
    // The state a machine starts in: its default state or sub-machine, else its first state.
    int EntryOf(const Machine& m, int depth = 0) {
        if (depth > 32) return -1;
        const auto& name = m.source->defaultState;
        // A named default that isn't found gives -1 and does not fall through to the first state.
        // For the root, Build then picks a replacement; a transition into such a sub-machine is
        // reported and dropped.
        if (!name.empty()) {
            if (int s = FindState(m.path + "." + name); s >= 0) return s;
            if (auto* sub = FindMachine(m.path + "." + name)) return EntryOf(*sub, depth + 1);
            return -1;
        }
        for (auto& s : m.source->states)
            if (int found = FindState(m.path + "." + s.name); found >= 0) return found;
        for (auto& sub : m.source->stateMachines)
            if (auto* found = FindMachine(m.path + "." + sub.name))
                if (int s = EntryOf(*found, depth + 1); s >= 0) return s;
        return -1;
    }
    int Resolve(const Machine& from, const std::string& destination) {
        // Needs layer.defaultState, so Build sets it before Link. The word is tested first, so a
        // state named Exit can't be reached by its bare name.
        if (destination == "Exit") return layer.defaultState;
        // The nearest match wins: from Base.Emotes, the destination 'Run' is tried as
        // Base.Emotes.Run, then as Base.Run. At each path a state goes before a sub-machine, which
        // stands for its entry state.
        for (const std::string& path : {from.path + "." + destination, layerName + "." + destination}) {
            if (int s = FindState(path); s >= 0) return s;
            if (auto* sub = FindMachine(path)) return EntryOf(*sub);
        }
        return -1;
    }

    // Stops at the first problem and returns false; out may then be half filled and must be thrown
    // away. One bad condition rejects the whole transition, which would otherwise be kept with
    // fewer tests.
    bool Transition(const Machine& from, const AnimatorStateTransition& t, const std::string& at, CompiledTransition& out) {
        out.source = &t;
        out.destination = Resolve(from, t.destination);
        if (out.destination < 0) {
            Problem(at + ".destination", "no state '" + t.destination + "'");
            return false;
        }
        // Such a transition would have nothing to wait for.
        if (t.conditions.empty() && !t.hasExitTime) {
            Problem(at, "a transition without conditions needs an exit time");
            return false;
        }
        for (size_t i = 0; i < t.conditions.size(); ++i) {
            auto& c = t.conditions[i];
            std::string cat = at + ".conditions[" + std::to_string(i) + "]";
            int p = FindParameter(c.parameter);
            if (p < 0) {
                Problem(cat + ".parameter", "no parameter '" + c.parameter + "'");
                return false;
            }
            auto type = parameters[static_cast<size_t>(p)].type;
            using M = AnimatorConditionMode;
            using T = AnimatorControllerParameterType;
            // Starts false, so a mode value outside the enum is refused as well. Equality is for
            // Int only: a Float can be tested with Greater or Less.
            bool fits = false;
            switch (c.mode) {
            case M::If:
            case M::IfNot: fits = type == T::Bool || type == T::Trigger; break;
            case M::Greater:
            case M::Less: fits = type == T::Float || type == T::Int; break;
            case M::Equals:
            case M::NotEqual: fits = type == T::Int; break;
            }
            if (!fits) {
                Problem(cat + ".mode", "'" + c.parameter + "' cannot be tested that way");
                return false;
            }
            out.conditions.push_back({p, c.mode, c.threshold});
        }
        return true;
    }

    // Runs once the whole tree is collected, so a transition can lead to a state or machine that
    // comes later. Muted transitions are skipped before any check, so their mistakes go
    // unreported.
    void Link() {
        for (auto& m : machines) {
            for (size_t i = 0; i < m.source->anyStateTransitions.size(); ++i) {
                auto& t = m.source->anyStateTransitions[i];
                if (t.mute) continue;
                CompiledTransition c;
                // Any-state transitions of sub-machines join the same layer-wide list, after those
                // of their parents.
                if (Transition(m, t, m.place + ".anyStateTransitions[" + std::to_string(i) + "]", c))
                    layer.anyStateTransitions.push_back(std::move(c));
            }
            for (size_t si = 0; si < m.source->states.size(); ++si) {
                auto& s = m.source->states[si];
                int index = FindState(m.path + "." + s.name);
                // The path alone isn't enough: a rejected duplicate finds the index of the state
                // that won, and without the source check its transitions would be added to that
                // one.
                if (index < 0 || layer.states[static_cast<size_t>(index)].source != &s) continue;
                for (size_t i = 0; i < s.transitions.size(); ++i) {
                    if (s.transitions[i].mute) continue;
                    CompiledTransition c;
                    std::string at = m.place + ".states[" + std::to_string(si) + "].transitions[" + std::to_string(i) + "]";
                    if (Transition(m, s.transitions[i], at, c))
                        layer.states[static_cast<size_t>(index)].transitions.push_back(std::move(c));
                }
            }
        }
    }
};

} // namespace

void AnimatorController::Build() const {
    if (built_) return;
    // Set before the work, so a call to compiled() or problems() during the build returns instead
    // of starting another.
    built_ = true;
    // Grows with each build, so a number kept from an earlier one shows that the compiled data was
    // replaced.
    ++version_;
    compiled_.clear();
    problems_.clear();
    // Duplicates are reported but not removed, so indexes still match parameters, and lookups by
    // name take the first. Each earlier namesake gives one message: three alike give 0 + 1 + 2 =
    // 3.
    for (size_t i = 0; i < parameters.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (parameters[i].name == parameters[j].name)
                problems_.push_back("fields.parameters[" + std::to_string(i) + "]: a second parameter named '" +
                                    parameters[i].name + "'");
    for (size_t li = 0; li < layers.size(); ++li) {
        auto& layer = layers[li];
        CompiledLayer out;
        std::string place = "fields.layers[" + std::to_string(li) + "]";
        LayerBuilder b{parameters, problems_, out, layer.name.empty() ? "Layer" + std::to_string(li) : layer.name, {}};
        // Paths start with the layer's name, or 'Layer1' for a nameless second layer; the root
        // machine's own name plays no part.
        b.Collect(layer.stateMachine, b.layerName, place + ".stateMachine");
        out.defaultState = b.EntryOf(b.machines.front());
        // Falls back to the first collected state. A layer without states keeps -1 and is not
        // reported here.
        if (out.defaultState < 0 && !out.states.empty()) {
            b.Problem(place + ".stateMachine.defaultState", "no state '" + layer.stateMachine.defaultState + "'");
            out.defaultState = 0;
        }
        b.Link();
        // Empty layers are added too, so an index into compiled_ is also the index into layers.
        // The move comes last because the builder works on out by reference.
        compiled_.push_back(std::move(out));
    }
    std::string file = assetPath().empty() ? name() : assetPath();
    for (auto& p : problems_) Debug::LogError(file + ": " + p, this);
}

} // namespace engine::render
