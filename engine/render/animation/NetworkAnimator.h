#pragma once
// Replicates an Animator from the state authority: after each tick it writes the
// animator's parameters, each layer's current and next state with its normalized time,
// and the layer weights; the other peers apply them in the render step. Their animators
// run the same controller, so transitions follow from the parameters.
//
// Triggers go through SetTrigger here: the state authority sets it on its animator and
// counts it, and every other peer sets it once when it sees the count move (a peer that
// joins late does not replay old triggers). A call from a peer without state authority is
// a warning and does nothing, except on the input authority with passThroughOnInputAuthority:
// it sets the trigger on its own animator at once and lets the next replicated one pass
// (the state authority is told by the game's own call). A peer whose state still differs from the authority's two
// render steps running jumps to the authority's state and time.
//
// At most kMaxParameters parameters and kMaxLayers layers replicate; the rest are
// reported once and stay local.
#include "engine/core/Ref.h"
#include "engine/net/NetworkArray.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SimulationInterfaces.h"
#include "engine/render/animation/Animator.h"

#include <string>
#include <vector>

namespace engine::render {

class NetworkAnimator : public net::NetworkBehaviour, public net::IAfterTick {
    ENGINE_COMPONENT(NetworkAnimator)
public:
    static constexpr int kMaxParameters = 48;
    static constexpr int kMaxLayers = 4;

    // The animator to replicate; the one on this object when not set.
    Ref<Animator> animator;

    void SetTrigger(const std::string& name, bool passThroughOnInputAuthority = false);
    void SetTrigger(int hash, bool passThroughOnInputAuthority = false);

    net::NetworkArray<int, kMaxParameters> Parameters{this, "Parameters"};
    net::NetworkArray<int, kMaxParameters> TriggerCounts{this, "TriggerCounts"};
    net::NetworkArray<int, kMaxLayers> States{this, "States"};
    net::NetworkArray<int, kMaxLayers> NextStates{this, "NextStates"};
    net::NetworkArray<float, kMaxLayers> StateTimes{this, "StateTimes"};
    net::NetworkArray<float, kMaxLayers> LayerWeights{this, "LayerWeights"};

    void Reflect(FieldVisitor& v) override;
    void Spawned() override;
    void AfterTick() override;
    void Render() override;

private:
    Animator* Target();
    void Write(Animator& a);
    void Apply(Animator& a, bool snap);
    int ReplicatedParameters(Animator& a);
    int ReplicatedLayers(Animator& a);

    int TriggerIndex(Animator& a, int hash);

    std::vector<int> seenTriggers_;
    // Per trigger: replicated ones still to let pass, set at once here beforehand.
    std::vector<int> setLocally_;
    int mismatches_[kMaxLayers] = {};
    bool warnedSize_ = false;
};

} // namespace engine::render
