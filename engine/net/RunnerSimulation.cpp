// The runner's frame: ticks with input, the render step with change hooks, and RPCs.
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/StepTimes.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedProperty.h"
#include "engine/net/Protocol.h"
#include "engine/net/Rpc.h"
#include "engine/net/RunnerWire.h"

#include <algorithm>
#include <cmath>

namespace engine::net {

namespace {
// Seconds of real time since startRequestedAt_. NetworkStep compares against it only while the
// runner is Starting.
constexpr double kStartTimeout = 10.0;
// A long frame runs at most this many ticks; the rest of the time is dropped.
constexpr int kMaxTicksPerStep = 30;

} // namespace

// One network frame: messages come in, then the scene load, queued spawns and ticks go forward,
// and state goes out last. A stage can take the runner out of Running, so state_ is read again
// after each one and the remaining stages are skipped.
void NetworkRunner::NetworkStep() {
    StepTimeScope timed(ProcessStepTimes().network);
    PollRegionQueries();
    if (state_ == RunnerState::Starting) {
        ReceiveMessages();
        // Starting is tested a second time because ReceiveMessages may just have moved the state
        // on. An answer that arrives in this very step therefore wins over the timeout, however
        // late it is.
        if (state_ == RunnerState::Starting && Time::realtimeSinceStartupAsDouble() - startRequestedAt_ > kStartTimeout) {
            Debug::LogWarning("NetworkRunner: the session service did not answer the start in time", this);
            ShutdownNow(ShutdownReason::CloudTimeout, true, false);
        }
    }
    if (state_ != RunnerState::Running) return;
    ReceiveMessages();
    if (state_ != RunnerState::Running) return;
    PollSceneLoad();
    if (state_ != RunnerState::Running) return;
    RunSpawnQueue();
    if (state_ != RunnerState::Running) return;
    RunTicks();
    if (state_ != RunnerState::Running) return;
    // A flush is due when the current tick falls in another period than the last flushed one. A
    // batch of ticks that crosses several periods still gives one flush here, and a frame without
    // a new tick normally falls through to the loop below.
    if (WireState::StatePeriod(tick_) != wire_->flushedPeriod) {
        FlushState();
        return;
    }
    // Between flushes this peer's own writes stay marked until they go; local writes to
    // objects of others are undone by the next state that comes in, so they are noted now.
    for (NetworkId id : order_) {
        NetworkObject* obj = Live(id.Raw);
        if (obj && obj->written_ && !obj->HasStateAuthority()) {
            obj->written_ = false;
            obj->diverged_ = true;
        }
    }
}

void NetworkRunner::RunSpawnQueue() {
    // The queue is moved into a local first, so a spawn queued by a callback during this loop
    // lands in the emptied member and waits for the next step instead of disturbing the iteration.
    auto queue = std::move(queuedSpawns_);
    queuedSpawns_.clear();
    for (auto& q : queue) {
        // A spawn or a completion earlier in the loop may have stopped the runner. The remaining
        // entries are still completed, so whoever waits on them gets an answer.
        if (state_ != RunnerState::Running) {
            q.op.Complete(NetworkSpawnStatus::FailedNotRunning, nullptr);
            continue;
        }
        // This is the reason reported when SpawnNow returns null without writing a more exact one.
        NetworkSpawnStatus failure = NetworkSpawnStatus::FailedToCreateInstance;
        NetworkObject* obj = SpawnNow(q.prefab, q.position, q.rotation, q.inputAuthority, q.onBeforeSpawned, &failure);
        q.op.Complete(obj ? NetworkSpawnStatus::Spawned : failure, obj);
    }
}

// Runs once per tick, before that tick's hooks. The callbacks all fill the same local input, and
// until it is stored InputFor returns null, so input of the previous tick cannot be read by
// mistake.
void NetworkRunner::CollectInput() {
    hasInput_ = false;
    input_.Clear();
    NetworkInput in;
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInput(this, in); });
    if (auto* ev = Events()) ev->OnInput(this, in);
    if (in.IsSet()) {
        input_ = std::move(in);
        hasInput_ = true;
        return;
    }
    ForEachCallback([&](INetworkRunnerCallbacks& c) { c.OnInputMissing(this, local_, in); });
    if (auto* ev = Events()) ev->OnInputMissing(this, local_, in);
}

// The pointer leads into the runner's own input_, which the next tick's CollectInput clears.
// Callers must not keep it beyond the tick.
const NetworkInput* NetworkRunner::InputFor(const NetworkBehaviour& b) const {
    if (!hasInput_ || !b.HasInputAuthority()) return nullptr;
    return &input_;
}

// Turns frame time into whole ticks and carries the rest over. At 60 ticks per second, a 0.040 s
// frame on an empty accumulator is 2.4 ticks: n is 2, about 0.0067 s stays, and alpha_ becomes
// 0.4.
void NetworkRunner::RunTicks() {
    double dt = 1.0 / tickRate_;
    accumulator_ += Time::unscaledDeltaTime();
    // The small addition lets a sum that rounding left just under a whole tick count as that tick.
    // The subtraction below can then end slightly under zero, hence the clamp to 0.0.
    int n = static_cast<int>(std::floor(accumulator_ / dt + 1e-6));
    if (n > kMaxTicksPerStep) {
        n = kMaxTicksPerStep;
        // Setting the accumulator to exactly n ticks is what drops the excess. A 1 s frame at 60
        // ticks per second runs 30 ticks and leaves nothing over; otherwise the backlog would
        // carry into the following frames.
        accumulator_ = n * dt;
    }
    accumulator_ = std::max(0.0, accumulator_ - n * dt);
    alpha_ = static_cast<float>(std::clamp(accumulator_ / dt, 0.0, 1.0));
    // alpha_ is already updated here, so it moves on in frames that run no tick.
    if (n == 0) return;

    // Behaviours whose type leaves FixedUpdateNetwork and which take no tick hooks have
    // nothing to run here.
    auto ticks = [](NetworkBehaviour& b) {
        if (b.ImplementsFrameHook(FrameHook::FixedUpdateNetwork)) return true;
        const auto& hooks = b.Hooks();
        return hooks.beforeAllTicks || hooks.beforeTick || hooks.afterTick;
    };
    // Lists behaviours, in order_, on objects where this peer has state or input authority. It
    // holds handles rather than pointers, because hooks can despawn objects while the list is
    // being walked.
    auto simulated = [&] {
        std::vector<Ref<NetworkBehaviour>> out;
        for (NetworkId id : order_) {
            NetworkObject* obj = Live(id.Raw);
            if (!obj || (!obj->HasStateAuthority() && !obj->HasInputAuthority())) continue;
            for (auto& ref : obj->behaviours_)
                if (NetworkBehaviour* b = ref.Get(); b && ticks(*b)) out.push_back(ref);
        }
        return out;
    };
    auto run = [&](const std::vector<Ref<NetworkBehaviour>>& list, auto&& step) {
        for (const auto& ref : list) {
            // Everything is checked again per entry, since the step before may have shut the
            // runner down, or despawned or disabled this behaviour. An exception costs only the
            // one behaviour its step.
            if (state_ != RunnerState::Running) return;
            NetworkBehaviour* b = ref.Get();
            if (!b || !b->IsValid() || !b->isActiveAndEnabled()) continue;
            try {
                step(*b);
            } catch (const std::exception& e) {
                Debug::LogException(e, b);
            }
        }
    };

    // Runs once per batch, before tick_ advances, with the number of ticks about to run.
    run(simulated(), [&](NetworkBehaviour& b) {
        if (auto* i = b.Hooks().beforeAllTicks) i->BeforeAllTicks(false, n);
    });
    TimeState& time = World::Require().time();
    // Tick code sees the tick length as deltaTime. The frame's own value is kept here and put back
    // after the loop. Each tick sets it anew, so a change made by a hook does not reach the next
    // tick.
    float savedDelta = time.deltaTime;
    inTicks_ = true;
    StepTimeScope timed(ProcessStepTimes().networkTicks);
    for (int k = 0; k < n && state_ == RunnerState::Running; ++k) {
        // The tick number advances before input is collected, so OnInput and the hooks see the
        // same tick. With n of 1, that tick is both first and last of its batch.
        ++tick_;
        firstTickOfBatch_ = k == 0;
        lastTickOfBatch_ = k == n - 1;
        time.deltaTime = static_cast<float>(dt);
        CollectInput();
        // Taken after CollectInput, so objects spawned by an input callback take part at once. The
        // three passes share this list: every BeforeTick comes ahead of the first
        // FixedUpdateNetwork, and a behaviour spawned during the passes starts with the next tick.
        auto list = simulated();
        run(list, [](NetworkBehaviour& b) {
            if (auto* i = b.Hooks().beforeTick) i->BeforeTick();
        });
        run(list, [](NetworkBehaviour& b) { b.FixedUpdateNetwork(); });
        run(list, [](NetworkBehaviour& b) {
            if (auto* i = b.Hooks().afterTick) i->AfterTick();
        });
    }
    inTicks_ = false;
    time.deltaTime = savedDelta;
}

void NetworkRunner::RenderStep() {
    if (state_ != RunnerState::Running) return;
    StepTimeScope timed(ProcessStepTimes().renderStep);
    // The handles are taken again only when objects came or went. An object spawned by a
    // hook waits for the next render step; one despawned by a hook is passed by.
    if (renderListAt_ != orderChanges_) {
        // A change counter is compared rather than the size, because one object leaving and
        // another arriving would leave the size the same.
        renderListAt_ = orderChanges_;
        renderList_.clear();
        renderList_.reserve(order_.size());
        for (NetworkId id : order_)
            if (NetworkObject* o = Live(id.Raw)) renderList_.emplace_back(o);
    }
    // Only this step changes the list, so its handles hold through the hooks.
    for (const Ref<NetworkObject>& ref : renderList_) {
        NetworkObject* obj = ref.Get();
        if (!obj || !obj->valid_) continue;
        // Nothing to compare and nothing that draws: nothing a visit would call.
        if (!obj->renderStale_ && !obj->renders_) continue;
        // Writes from here on (a hook's among them) mark it again for the next render step.
        const bool compare = obj->renderStale_;
        obj->renderStale_ = false;
        for (size_t i = 0; i < obj->behaviours_.size(); ++i) {
            if (state_ != RunnerState::Running) return;
            if (!obj->valid_) break;
            NetworkBehaviour* b = obj->behaviours_[i].Get();
            if (!b) continue;
            // Tells whether slot i still holds this behaviour after a hook ran. It compares
            // pointers only and reads nothing through b.
            auto still = [&] { return i < obj->behaviours_.size() && obj->behaviours_[i].Get() == b; };
            // Only the hooked properties, in layout order. A hook may set or clear hooks of
            // this behaviour: the walk then goes on after the property it was at.
            for (size_t k = 0; compare && k < b->hooked_.size();) {
                const int index = b->hooked_[k];
                const detail::NetworkedProperty* p = b->properties_[static_cast<size_t>(index)];
                // The object's words hold all its behaviours, while rendered_ holds this one
                // alone, so only the first needs wordOffset_. With wordOffset_ 10, offset_ 3 and
                // two words, words_[13..14] is compared with rendered_[3..4].
                const std::uint32_t* now = obj->words_.data() + b->wordOffset_ + p->offset_;
                std::uint32_t* seen = b->rendered_.data() + p->offset_;
                if (std::equal(now, now + p->WordCount(), seen)) {
                    ++k;
                    continue;
                }
                // The copy is updated before the hook runs, so a hook that throws is not called
                // again for the same value. A value that changed and changed back between two
                // render steps raises nothing.
                std::copy(now, now + p->WordCount(), seen);
                try {
                    p->RaiseChanged();
                } catch (const std::exception& e) {
                    Debug::LogException(e, b);
                }
                // The order matters: ref shows whether obj may still be read, and still() must
                // hold before b->hooked_ is read below.
                if (!ref || !obj->valid_ || !still()) break;
                // Relies on hooked_ being sorted ascending. If the hook of property 4 in {1, 4, 6}
                // removes 1, the list is {4, 6} and the search gives position 1, property 6; a
                // plain increment from 1 would have skipped it.
                k = static_cast<size_t>(std::upper_bound(b->hooked_.begin(), b->hooked_.end(), index) - b->hooked_.begin());
            }
            if (!ref || !obj->valid_) break;
            if (!b->ImplementsFrameHook(FrameHook::Render) || !still() || !b->isActiveAndEnabled()) continue;
            try {
                b->Render();
            } catch (const std::exception& e) {
                Debug::LogException(e, b);
            }
            // Render may have destroyed the object, and the loop condition reads it again.
            if (!ref) break;
        }
    }
}

// ---- RPCs ----

std::uint8_t NetworkRunner::RolesOf(const NetworkObject& obj, PlayerRef player) const {
    // A bit set: a player holding both authorities gets both bits, and Proxies is given only when
    // neither applies. The IsRealPlayer tests keep an empty player from matching an authority
    // nobody holds.
    std::uint8_t roles = 0;
    if (player.IsRealPlayer() && obj.stateAuthority_ == player) roles |= static_cast<std::uint8_t>(RpcTargets::StateAuthority);
    if (player.IsRealPlayer() && obj.inputAuthority_ == player) roles |= static_cast<std::uint8_t>(RpcTargets::InputAuthority);
    if (!roles) roles = static_cast<std::uint8_t>(RpcTargets::Proxies);
    return roles;
}

// Returns an empty string when the call may go ahead, otherwise the reason as the tail of a log
// message. The declaration and finite checks come first, so they bind RPCs open to anyone as well.
std::string NetworkRunner::RpcRefusal(const detail::RpcBase& rpc, const NetworkObject& obj, PlayerRef sender,
                                      const std::uint32_t* words) const {
    if (!rpc.DeclarationError().empty()) return "its declaration cannot be honoured: " + rpc.DeclarationError();
    if (!rpc.Options().AllowNonFinite && !rpc.ArgumentsFinite(words)) return "an argument is not finite";
    const RpcSources& from = rpc.Sources();
    if (from.IsAnyone()) return {};
    if (RolesOf(obj, sender) & from.Roles()) return {};
    // Stops here so that an empty sender cannot equal an empty master_, player argument or
    // authority in the tests below.
    if (!sender.IsRealPlayer()) return NotASender(from);
    if (from.IncludesMasterClient() && sender == master_) return {};
    for (int i = 0; i < static_cast<int>(rpc.Arguments().size()); ++i) {
        // Bit i of each mask marks argument i as one that names a permitted sender. A mask of 4
        // means argument 2 is looked at, and one match is enough.
        if ((from.PlayerArguments() & (1u << i)) && rpc.PlayerArgument(words, i) == sender) return {};
        if (from.AuthorityArguments() & (1u << i)) {
            const NetworkObject* named = Live(rpc.ObjectArgument(words, i).Raw);
            if (named && named->stateAuthority_ == sender) return {};
        }
    }
    return NotASender(from);
}

// RouteRpc looks for the opening words "that peer" to reword the message for a local caller, so
// the two must change together.
std::string NetworkRunner::NotASender(const RpcSources& from) {
    return Format("that peer may not send it (senders: {0})", from.ToString());
}

void NetworkRunner::InvokeRpc(const detail::RpcBase& rpc, const std::uint32_t* words, size_t count, const RpcInfo& info) {
    // Counted before the call, so a body that throws counts as run too.
    ++rpcCounts_.run;
    try {
        rpc.Dispatch(words, count, info);
    } catch (const std::exception& e) {
        Debug::LogException(e, rpc.Owner());
    }
}

// Decides whether a call made on this peer runs here, is sent, does both or is dropped. The
// payload holds the encoded arguments, and the local run and the message read the same words.
void NetworkRunner::RouteRpc(const detail::RpcBase& rpc, PlayerRef target, std::vector<std::uint32_t> payload) {
    NetworkBehaviour* b = rpc.Owner();
    NetworkObject* obj = b->Object();
    if (!IsRunning() || !obj || !obj->valid_ || obj->runner_ != this) {
        Debug::LogWarning(Format("{0}.{1}: the object is not spawned; the RPC was dropped", b->TypeNameForMessages(), rpc.Name()),
                          b);
        return;
    }
    std::uint8_t mine = RolesOf(*obj, local_);
    auto targets = static_cast<std::uint8_t>(rpc.Targets());
    if (std::string why = RpcRefusal(rpc, *obj, local_, payload.data()); !why.empty()) {
        ++rpcCounts_.refused;
        // Swaps four letters for four: "that peer may not" becomes "this peer may not". The other
        // refusals begin differently and stay as they are.
        if (why.starts_with("that peer")) why.replace(0, 4, "this");
        Debug::LogWarning(Format("{0}.{1}: {2}; the call was dropped", b->TypeNameForMessages(), rpc.Name(), why), b);
        return;
    }
    const RpcInfo local{tick_, local_, rpc.Options().Channel, true};
    bool mayInvokeLocal = rpc.Options().InvokeLocal;
    // With one player in the session there is nobody to send to. This holds back only the message;
    // local invocation is decided separately.
    bool maySend = !IsResimulation() && CanSend() && players_.size() > 1;
    auto send = [&](std::uint8_t address, PlayerRef player) {
        // What this peer wrote to its objects goes before an RPC on one of them, so a peer the
        // RPC moves to act (to take the object over, above all) finds it at the service.
        if (obj->HasStateAuthority()) FlushState();
        // The receiver has to read these fields in the same order and widths.
        wire::Writer w(wire::Msg::Rpc);
        w.Id(obj->id_);
        w.U16(static_cast<std::uint16_t>(b->index_));
        w.U16(static_cast<std::uint16_t>(rpc.Index()));
        w.U8(address);
        w.Player(player);
        w.I32(tick_);
        w.Words(payload);
        Send(w.Take());
    };

    if (rpc.IsTargeted()) {
        if (!IsPlayerValid(target)) {
            Debug::LogWarning(Format("{0}.{1}: {2} is not in the session; the RPC cannot be delivered", b->TypeNameForMessages(),
                                     rpc.Name(), target.ToString()),
                              b);
            return;
        }
        // When proxies are among the targets, the named player gets the call whatever role it
        // holds, and naming this peer runs it only with InvokeLocal.
        if (targets & static_cast<std::uint8_t>(RpcTargets::Proxies)) {
            if (target == local_) {
                if (mayInvokeLocal) InvokeRpc(rpc, payload.data(), payload.size(), local);
                return;
            }
            if (maySend) send(wire::kToPlayer, target);
            return;
        }
        if (mine & targets) { // the caller holds the authority the RPC is addressed to
            // InvokeLocal is not asked here, and nothing is sent.
            InvokeRpc(rpc, payload.data(), payload.size(), local);
            return;
        }
        // This peer was named but does not hold the authority the RPC asks for, so there is
        // nothing to run.
        if (target == local_) return;
        if (maySend) send(wire::kToPlayer, target);
        return;
    }

    // Collects the roles that must be reached on other peers. If the state authority calls an RPC
    // for StateAuthority and Proxies, its own role drops out, only kToProxies is sent, and the
    // local run covers the rest if InvokeLocal is set. A role nobody holds adds no address.
    std::uint8_t address = 0;
    auto sa = static_cast<std::uint8_t>(RpcTargets::StateAuthority);
    auto ia = static_cast<std::uint8_t>(RpcTargets::InputAuthority);
    auto proxies = static_cast<std::uint8_t>(RpcTargets::Proxies);
    if ((targets & sa) && !(mine & sa) && obj->stateAuthority_.IsRealPlayer()) address |= wire::kToStateAuthority;
    if ((targets & ia) && !(mine & ia) && obj->inputAuthority_.IsRealPlayer()) address |= wire::kToInputAuthority;
    if (targets & proxies) address |= wire::kToProxies;
    // Sent before the local run, so RPCs that the local body makes in turn go out after this one.
    if (address && maySend) send(address, PlayerRef::None());
    if ((mine & targets) && mayInvokeLocal) InvokeRpc(rpc, payload.data(), payload.size(), local);
}

} // namespace engine::net
