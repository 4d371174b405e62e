/*
 * Copies an animator's state between peers through replicated arrays. On the state authority,
 * Spawned and AfterTick call Write, which fills the arrays from the animator; on other peers,
 * Spawned and Render call Apply, which pushes them into theirs. Array slots are parameter and
 * layer indices, so the peers' controllers must list both in the same order. Triggers bypass
 * Write: SetTrigger raises a count per trigger, and Apply compares it with the last count seen.
 */
#include "engine/render/animation/NetworkAnimator.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <bit>

namespace engine::render {

using ParamType = AnimatorControllerParameterType;

void NetworkAnimator::Reflect(FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("animator", animator);
}

Animator* NetworkAnimator::Target() {
    // Looked up again on each call while unset, so an animator added later is still found.
    if (!animator && gameObject()) animator = gameObject()->GetComponent<Animator>();
    return animator.Get();
}

int NetworkAnimator::ReplicatedParameters(Animator& a) {
    int n = a.parameterCount();
    int layers = a.layerCount();
    if ((n > kMaxParameters || layers > kMaxLayers) && !warnedSize_) {
        warnedSize_ = true;
        Debug::LogWarning("NetworkAnimator on '" + gameObject()->name() + "': only the first " +
                              std::to_string(kMaxParameters) + " parameters and " + std::to_string(kMaxLayers) +
                              " layers replicate",
                          this);
    }
    return std::min(n, kMaxParameters);
}

int NetworkAnimator::ReplicatedLayers(Animator& a) { return std::min(a.layerCount(), kMaxLayers); }

void NetworkAnimator::SetTrigger(const std::string& name, bool passThroughOnInputAuthority) {
    SetTrigger(Animator::StringToHash(name), passThroughOnInputAuthority);
}

// Gives the trigger's slot in TriggerCounts, or -1 when the hash names no trigger within the
// replicated range; such a trigger is still set on the local animator but not counted.
int NetworkAnimator::TriggerIndex(Animator& a, int hash) {
    const auto& params = a.parameters();
    int n = ReplicatedParameters(a);
    for (int i = 0; i < n; ++i)
        if (params[static_cast<size_t>(i)].nameHash() == hash && params[static_cast<size_t>(i)].type == ParamType::Trigger)
            return i;
    return -1;
}

void NetworkAnimator::SetTrigger(int hash, bool passThroughOnInputAuthority) {
    Animator* a = Target();
    if (!a) return;
    if (HasStateAuthority()) {
        a->SetTrigger(hash);
        // A count rather than a flag, so a second set shows as a change without anyone clearing
        // the first.
        if (int i = TriggerIndex(*a, hash); i >= 0) TriggerCounts.Set(i, TriggerCounts.Get(i) + 1);
        return;
    }
    if (passThroughOnInputAuthority && HasInputAuthority()) {
        a->SetTrigger(hash);
        if (int i = TriggerIndex(*a, hash); i >= 0) {
            // Sized here too, because this call may come before the first Apply.
            setLocally_.resize(kMaxParameters, 0);
            ++setLocally_[static_cast<size_t>(i)];
        }
        return;
    }
    Debug::LogWarning("NetworkAnimator on '" + gameObject()->name() + "': a trigger is set by the state authority only",
                      this);
}

void NetworkAnimator::Spawned() {
    Animator* a = Target();
    if (!a) return;
    if (HasStateAuthority()) {
        Write(*a);
    } else {
        // A late joiner starts from the counts as they stand: old triggers are not replayed.
        seenTriggers_ = TriggerCounts.ToVector();
        // Snapping skips the grace step, so a new peer starts in the authority's state at once.
        Apply(*a, true);
    }
}

void NetworkAnimator::AfterTick() {
    if (!HasStateAuthority()) return;
    if (Animator* a = Target()) Write(*a);
}

void NetworkAnimator::Render() {
    if (HasStateAuthority()) return;
    if (Animator* a = Target()) Apply(*a, false);
}

void NetworkAnimator::Write(Animator& a) {
    const auto& params = a.parameters();
    int n = ReplicatedParameters(a);
    for (int i = 0; i < n; ++i) {
        const auto& p = params[static_cast<size_t>(i)];
        int word = 0;
        switch (p.type) {
        // The float's bits travel in the int array, not its rounded value: 1.0 is stored as
        // 1065353216, and Apply casts it back unchanged.
        case ParamType::Float: word = std::bit_cast<int>(a.GetFloat(p.nameHash())); break;
        case ParamType::Int: word = a.GetInteger(p.nameHash()); break;
        case ParamType::Bool: word = a.GetBool(p.nameHash()) ? 1 : 0; break;
        // Continues the parameter loop, so a trigger's slot in Parameters is never written.
        case ParamType::Trigger: continue;
        }
        if (Parameters.Get(i) != word) Parameters.Set(i, word);
    }
    int layers = ReplicatedLayers(a);
    for (int l = 0; l < layers; ++l) {
        auto current = a.GetCurrentAnimatorStateInfo(l);
        // 0 stands for no transition; Apply ignores it when matching states.
        int next = a.IsInTransition(l) ? a.GetNextAnimatorStateInfo(l).fullPathHash : 0;
        if (States.Get(l) != current.fullPathHash) States.Set(l, current.fullPathHash);
        if (NextStates.Get(l) != next) NextStates.Set(l, next);
        if (StateTimes.Get(l) != current.normalizedTime) StateTimes.Set(l, current.normalizedTime);
        float w = a.GetLayerWeight(l);
        if (LayerWeights.Get(l) != w) LayerWeights.Set(l, w);
    }
}

void NetworkAnimator::Apply(Animator& a, bool snap) {
    const auto& params = a.parameters();
    int n = ReplicatedParameters(a);
    // Resizing keeps the entries already there and makes every slot below valid to index.
    seenTriggers_.resize(kMaxParameters, 0);
    setLocally_.resize(kMaxParameters, 0);
    for (int i = 0; i < n; ++i) {
        const auto& p = params[static_cast<size_t>(i)];
        int word = Parameters.Get(i);
        switch (p.type) {
        case ParamType::Float: a.SetFloat(p.nameHash(), std::bit_cast<float>(word)); break;
        case ParamType::Int: a.SetInteger(p.nameHash(), word); break;
        case ParamType::Bool: a.SetBool(p.nameHash(), word != 0); break;
        case ParamType::Trigger: {
            int count = TriggerCounts.Get(i);
            auto at = static_cast<size_t>(i);
            // With one local set pending, a count going from 4 to 5 only uses up that set; the
            // next move, to 6, sets the trigger. When snapping, the count is just recorded.
            if (count != seenTriggers_[at] && !snap) {
                if (setLocally_[at] > 0) --setLocally_[at];
                else a.SetTrigger(p.nameHash());
            }
            seenTriggers_[at] = count;
            break;
        }
        }
    }
    int layers = ReplicatedLayers(a);
    for (int l = 0; l < layers; ++l) {
        if (l > 0) a.SetLayerWeight(l, LayerWeights.Get(l));
        int authority = States.Get(l), authorityNext = NextStates.Get(l);
        // No state hash has been replicated for this layer, so there is nothing to follow.
        if (authority == 0) continue;
        int current = a.GetCurrentAnimatorStateInfo(l).fullPathHash;
        int next = a.IsInTransition(l) ? a.GetNextAnimatorStateInfo(l).fullPathHash : 0;
        // A peer may run slightly ahead or behind: while the authority blends from A to B, being
        // in or heading for either one counts as in step.
        auto either = [&](int h) { return h != 0 && (h == authority || h == authorityNext); };
        if (either(current) || either(next)) {
            // Clears the count, so only mismatches in consecutive render steps add up to a jump.
            mismatches_[l] = 0;
            continue;
        }
        // One render step of grace: the parameters just applied usually get there by themselves.
        if (snap || ++mismatches_[l] >= 2) {
            // Starting again from zero gives the jump time to take effect before another can
            // follow.
            mismatches_[l] = 0;
            a.Play(authority, l, StateTimes.Get(l));
        }
    }
}

} // namespace engine::render
