#pragma once
// Remote procedure calls, declared as behaviour members; their declaration order numbers
// them on the wire. Calling one applies its source and target rules:
//  - the caller must hold one of the source roles (else a warning and nothing);
//  - the body runs at once on the caller when the caller is among the targets (unless
//    InvokeLocal is off), and the call goes to the other targets, reliable and in order;
//  - nothing is sent while resimulating or when no other peer is in the session.
// A TargetedRpc names one player as its first argument:
//  - a player not in the session is reported (warning) and nothing happens;
//  - targets of the state or input authority: a caller holding that authority runs the
//    body at once without a message; a caller naming itself without it does nothing;
//    otherwise the call goes to the named player;
//  - targets that include every peer: the named player runs it (at once when that is the
//    caller).
// The receiver checks the source rule against the true sender, which the session service
// stamps on the message, and hands the body an RpcInfo with that sender.
//
//     Rpc<int> RPC_StateChanged{this, "RPC_StateChanged", RpcSources::All, RpcTargets::All,
//                               &GameStateMachine::OnStateChanged};
//     TargetedRpc<PlayerRef> Rpc_Authorized{this, "Rpc_Authorized", RpcSources::All, RpcTargets::All,
//                                           [this](PlayerRef p, RpcInfo info) { ... }};
#include "engine/net/NetworkWords.h"
#include "engine/net/PlayerRef.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::net {

class NetworkBehaviour;
class NetworkRunner;

enum class RpcSources : std::uint8_t { StateAuthority = 1, InputAuthority = 2, Proxies = 4, All = 7 };
enum class RpcTargets : std::uint8_t { StateAuthority = 1, InputAuthority = 2, Proxies = 4, All = 7 };
enum class RpcChannel : std::uint8_t { Reliable = 0, Unreliable = 1 };

constexpr RpcSources operator|(RpcSources a, RpcSources b) {
    return static_cast<RpcSources>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr RpcTargets operator|(RpcTargets a, RpcTargets b) {
    return static_cast<RpcTargets>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// The roles of a peer towards one object, as a mask of the values above.
using RpcRoleMask = std::uint8_t;

struct RpcInfo {
    int Tick = 0;
    // The player whose peer made the call (this peer's player for a local invocation).
    PlayerRef Source;
    RpcChannel Channel = RpcChannel::Reliable;
    bool IsInvokeLocal = false;
    std::string ToString() const;
};

struct RpcOptions {
    bool InvokeLocal = true;
    // Delivery is reliable and ordered on every channel of this layer.
    RpcChannel Channel = RpcChannel::Reliable;
};

inline constexpr int kMaxRpcPayloadWords = 2048;

namespace detail {

class RpcBase {
public:
    RpcBase(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets, RpcOptions options,
            bool targeted, int payloadWords);
    virtual ~RpcBase() = default;
    RpcBase(const RpcBase&) = delete;
    RpcBase& operator=(const RpcBase&) = delete;

    const char* Name() const { return name_; }
    int Index() const { return index_; }
    RpcSources Sources() const { return sources_; }
    RpcTargets Targets() const { return targets_; }
    const RpcOptions& Options() const { return options_; }
    bool IsTargeted() const { return targeted_; }
    int PayloadWords() const { return payloadWords_; }
    NetworkBehaviour* Owner() const { return owner_; }

    // Runs the body with a payload; false (nothing run) when the payload has the wrong size.
    bool Dispatch(const std::uint32_t* words, size_t count, const RpcInfo& info) const;

protected:
    // `target` is the named player of a TargetedRpc (ignored otherwise).
    void Call(PlayerRef target, std::vector<std::uint32_t> payload);
    virtual void Run(const std::uint32_t* words, const RpcInfo& info) const = 0;

private:
    friend class engine::net::NetworkBehaviour;
    NetworkBehaviour* owner_;
    const char* name_;
    RpcSources sources_;
    RpcTargets targets_;
    RpcOptions options_;
    bool targeted_;
    int payloadWords_;
    int index_ = -1;
};

template <class... Args>
constexpr int PayloadWordsOf() {
    return (0 + ... + NetworkWords<std::decay_t<Args>>::Words);
}

template <class... Args>
std::vector<std::uint32_t> Encode(const Args&... args) {
    std::vector<std::uint32_t> words(static_cast<size_t>(PayloadWordsOf<Args...>()), 0u);
    int offset = 0;
    ((NetworkWords<std::decay_t<Args>>::Write(words.data() + offset, args),
      offset += NetworkWords<std::decay_t<Args>>::Words),
     ...);
    (void)offset;
    return words;
}

template <class... Args>
std::tuple<std::decay_t<Args>...> Decode(const std::uint32_t* words) {
    std::tuple<std::decay_t<Args>...> values{};
    int offset = 0;
    std::apply(
        [&](auto&... v) {
            ((NetworkWords<std::decay_t<decltype(v)>>::Read(words + offset, v),
              offset += NetworkWords<std::decay_t<decltype(v)>>::Words),
             ...);
        },
        values);
    (void)offset;
    (void)words;
    return values;
}

// Turns a member function or a callable taking (args...) or (args..., RpcInfo) into one
// body taking (args..., RpcInfo).
template <class Owner, class F, class... Args>
std::function<void(const std::decay_t<Args>&..., const RpcInfo&)> MakeBody(Owner* owner, F&& f) {
    using Fn = std::decay_t<F>;
    Fn fn = std::forward<F>(f);
    if constexpr (std::is_member_function_pointer_v<Fn>) {
        if constexpr (std::is_invocable_v<Fn, Owner*, const std::decay_t<Args>&..., const RpcInfo&>)
            return [owner, fn](const std::decay_t<Args>&... a, const RpcInfo& info) { (owner->*fn)(a..., info); };
        else
            return [owner, fn](const std::decay_t<Args>&... a, const RpcInfo&) { (owner->*fn)(a...); };
    } else {
        if constexpr (std::is_invocable_v<Fn, const std::decay_t<Args>&..., const RpcInfo&>)
            return [fn](const std::decay_t<Args>&... a, const RpcInfo& info) { fn(a..., info); };
        else
            return [fn](const std::decay_t<Args>&... a, const RpcInfo&) { fn(a...); };
    }
}

} // namespace detail

template <class... Args>
class Rpc final : public detail::RpcBase {
    static_assert((NetworkValue<std::decay_t<Args>> && ...), "every RPC argument needs a NetworkWords layout");
    static_assert(detail::PayloadWordsOf<Args...>() <= kMaxRpcPayloadWords, "RPC arguments too large");

public:
    template <class Owner, class F>
        requires std::derived_from<Owner, NetworkBehaviour>
    Rpc(Owner* owner, const char* name, RpcSources sources, RpcTargets targets, F&& body, RpcOptions options = {})
        : RpcBase(owner, name, sources, targets, options, false, detail::PayloadWordsOf<Args...>()),
          body_(detail::MakeBody<Owner, F, Args...>(owner, std::forward<F>(body))) {}

    void operator()(const std::decay_t<Args>&... args) { Call(PlayerRef::None(), detail::Encode(args...)); }

private:
    void Run(const std::uint32_t* words, const RpcInfo& info) const override {
        auto values = detail::Decode<Args...>(words);
        std::apply([&](const auto&... v) { body_(v..., info); }, values);
    }
    std::function<void(const std::decay_t<Args>&..., const RpcInfo&)> body_;
};

// An RPC addressed to the player given as its first argument.
template <class... Args>
class TargetedRpc final : public detail::RpcBase {
    static_assert((NetworkValue<std::decay_t<Args>> && ...), "every RPC argument needs a NetworkWords layout");
    static_assert(detail::PayloadWordsOf<PlayerRef, Args...>() <= kMaxRpcPayloadWords, "RPC arguments too large");

public:
    template <class Owner, class F>
        requires std::derived_from<Owner, NetworkBehaviour>
    TargetedRpc(Owner* owner, const char* name, RpcSources sources, RpcTargets targets, F&& body, RpcOptions options = {})
        : RpcBase(owner, name, sources, targets, options, true, detail::PayloadWordsOf<PlayerRef, Args...>()),
          body_(detail::MakeBody<Owner, F, PlayerRef, Args...>(owner, std::forward<F>(body))) {}

    void operator()(PlayerRef target, const std::decay_t<Args>&... args) {
        Call(target, detail::Encode(target, args...));
    }

private:
    void Run(const std::uint32_t* words, const RpcInfo& info) const override {
        auto values = detail::Decode<PlayerRef, Args...>(words);
        std::apply([&](const auto&... v) { body_(v..., info); }, values);
    }
    std::function<void(const PlayerRef&, const std::decay_t<Args>&..., const RpcInfo&)> body_;
};

} // namespace engine::net
