#pragma once
// Remote procedure calls, declared as behaviour members; their declaration order numbers
// them on the wire. Calling one applies its source and target rules:
//  - the caller must be one of the declared senders (else a warning and nothing);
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
// The receiver checks the declared senders against the true sender, which the session
// service stamps on the message, refuses float arguments that are not finite (unless the
// options allow them), and only then hands the body an RpcInfo with that sender. A refusal
// is logged through the runner's rate limiter and the body never runs.
//
// Senders are declared, never implied: a role towards the object, the master client, the
// player an argument names, the state authority of an object an argument names, or, on
// purpose, anyone, with the check the handler makes itself:
//
//     Rpc<int> RPC_StateChanged{this, "RPC_StateChanged", RpcSources::StateAuthority, RpcTargets::All,
//                               &GameStateMachine::OnStateChanged};
//     Rpc<Vector3> RPC_WarpTo{this, "RPC_WarpTo", RpcSources::StateAuthority | RpcSources::MasterClient,
//                             RpcTargets::StateAuthority, &PlayerController::OnWarpTo};
//     Rpc<PlayerRef, float> RPC_Request{this, "RPC_Request", RpcSources::PlayerArgument(0), ...};
//     Rpc<std::uint16_t> Rpc_Repair{this, "Rpc_Repair",
//                                   RpcSources::Anyone("the sender must hold the broken part"), ...};
#include "engine/net/NetworkWords.h"
#include "engine/net/PlayerRef.h"

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::net {

class NetworkBehaviour;
class NetworkRunner;

enum class RpcTargets : std::uint8_t { StateAuthority = 1, InputAuthority = 2, Proxies = 4, All = 7 };
enum class RpcChannel : std::uint8_t { Reliable = 0, Unreliable = 1 };

constexpr RpcTargets operator|(RpcTargets a, RpcTargets b) {
    return static_cast<RpcTargets>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// The roles of a peer towards one object, as a mask of the RpcTargets values.
using RpcRoleMask = std::uint8_t;

// The check an RPC open to anyone makes in its own handler, named where it is declared.
// Only a non-empty text known at compile time will do.
class RpcOwnCheck {
public:
    consteval RpcOwnCheck(const char* text) : text_(text) {
        if (!text || !*text) throw "an RPC open to anyone names the check its handler makes";
    }
    constexpr const char* Text() const { return text_; }

private:
    const char* text_;
};

// Who may send an RPC: any one of the senders joined with `|`. Argument indices count the
// RPC's arguments from 0 (a TargetedRpc's named player is argument 0). A declaration the
// RPC cannot honour (an index past the arguments or of the wrong type, or roles that cover
// every peer without saying Anyone) is logged as an error and the RPC refuses every call.
class RpcSources {
public:
    static const RpcSources StateAuthority;
    static const RpcSources InputAuthority;
    // Peers that hold neither authority over the object.
    static const RpcSources Proxies;
    static const RpcSources MasterClient;
    // The player the argument at `index` names (a PlayerRef).
    static constexpr RpcSources PlayerArgument(int index) { return Bits(0, false, ArgBit(index), 0, nullptr); }
    // The state authority of the object the argument at `index` names (a NetworkId).
    static constexpr RpcSources AuthorityOfArgument(int index) { return Bits(0, false, 0, ArgBit(index), nullptr); }
    // Every player in the session, on purpose; the handler makes the check named here.
    static constexpr RpcSources Anyone(RpcOwnCheck check) { return Bits(0, false, 0, 0, check.Text()); }

    constexpr RpcSources operator|(const RpcSources& o) const {
        return Bits(static_cast<std::uint8_t>(roles_ | o.roles_), master_ || o.master_, playerArgs_ | o.playerArgs_,
                    authorityArgs_ | o.authorityArgs_, ownCheck_ ? ownCheck_ : o.ownCheck_);
    }

    constexpr RpcRoleMask Roles() const { return roles_; }
    constexpr bool IncludesMasterClient() const { return master_; }
    // Masks of argument indices (bit i: argument i).
    constexpr std::uint32_t PlayerArguments() const { return playerArgs_; }
    constexpr std::uint32_t AuthorityArguments() const { return authorityArgs_; }
    constexpr bool IsAnyone() const { return ownCheck_ != nullptr; }
    // The handler's own check of an RPC open to anyone (null otherwise).
    constexpr const char* OwnCheck() const { return ownCheck_; }
    // "state authority | master client | player in argument 1", for messages.
    std::string ToString() const;

private:
    constexpr RpcSources() = default;
    static constexpr RpcSources Bits(std::uint8_t roles, bool master, std::uint32_t players, std::uint32_t authorities,
                                     const char* check) {
        RpcSources s;
        s.roles_ = roles;
        s.master_ = master;
        s.playerArgs_ = players;
        s.authorityArgs_ = authorities;
        s.ownCheck_ = check;
        return s;
    }
    // An index outside 0..31 sets the top bit, which no RPC's arguments reach.
    static constexpr std::uint32_t ArgBit(int index) {
        return index >= 0 && index < 31 ? (1u << index) : (1u << 31);
    }
    std::uint8_t roles_ = 0;
    bool master_ = false;
    std::uint32_t playerArgs_ = 0;
    std::uint32_t authorityArgs_ = 0;
    const char* ownCheck_ = nullptr;
};

inline constexpr RpcSources RpcSources::StateAuthority = Bits(1, false, 0, 0, nullptr);
inline constexpr RpcSources RpcSources::InputAuthority = Bits(2, false, 0, 0, nullptr);
inline constexpr RpcSources RpcSources::Proxies = Bits(4, false, 0, 0, nullptr);
inline constexpr RpcSources RpcSources::MasterClient = Bits(0, true, 0, 0, nullptr);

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
    // Float arguments (also inside vectors, quaternions, arrays and value structs) that are
    // NaN or infinite are refused unless this is set.
    bool AllowNonFinite = false;
};

inline constexpr int kMaxRpcPayloadWords = 2048;

namespace detail {

// What the sender check needs to know of one argument: where its words start and whether it
// names a player or an object.
enum class RpcArgumentKind : std::uint8_t { Value, Player, Object };
struct RpcArgument {
    int offset = 0;
    RpcArgumentKind kind = RpcArgumentKind::Value;
};

template <class T>
bool AllFinite(const T& v) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return std::isfinite(v.x) && std::isfinite(v.y);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    } else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
    } else if constexpr (std::is_same_v<T, Color>) {
        return std::isfinite(v.r) && std::isfinite(v.g) && std::isfinite(v.b) && std::isfinite(v.a);
    } else if constexpr (NetworkStruct<T>) {
        return std::apply([&](auto... fields) { return (true && ... && AllFinite(v.*fields)); }, T::NetworkFields());
    } else if constexpr (requires { std::tuple_size<T>::value; v.begin(); }) {
        for (const auto& e : v)
            if (!AllFinite(e)) return false;
        return true;
    } else {
        return true;
    }
}

template <class... Args>
constexpr std::array<RpcArgument, sizeof...(Args)> ArgumentsOf() {
    std::array<RpcArgument, sizeof...(Args)> out{};
    int offset = 0;
    size_t i = 0;
    ((out[i++] = RpcArgument{offset, std::is_same_v<std::decay_t<Args>, PlayerRef>   ? RpcArgumentKind::Player
                                     : std::is_same_v<std::decay_t<Args>, NetworkId> ? RpcArgumentKind::Object
                                                                                     : RpcArgumentKind::Value},
      offset += NetworkWords<std::decay_t<Args>>::Words),
     ...);
    (void)offset;
    (void)i;
    return out;
}

class RpcBase {
public:
    RpcBase(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets, RpcOptions options,
            bool targeted, int payloadWords, std::span<const RpcArgument> arguments);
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
    // How often the body ran on this peer.
    std::uint64_t TimesRun() const { return timesRun_; }

    // Why the declaration cannot be honoured (empty when it can); such an RPC refuses every call.
    const std::string& DeclarationError() const { return declarationError_; }
    // The arguments of a payload of the right size.
    std::span<const RpcArgument> Arguments() const { return arguments_; }
    PlayerRef PlayerArgument(const std::uint32_t* words, int index) const;
    NetworkId ObjectArgument(const std::uint32_t* words, int index) const;
    // Whether every float in a payload of the right size is finite.
    virtual bool ArgumentsFinite(const std::uint32_t* words) const = 0;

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
    std::span<const RpcArgument> arguments_;
    std::string declarationError_;
    mutable std::uint64_t timesRun_ = 0;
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
        : RpcBase(owner, name, sources, targets, options, false, detail::PayloadWordsOf<Args...>(), kArguments),
          body_(detail::MakeBody<Owner, F, Args...>(owner, std::forward<F>(body))) {}

    void operator()(const std::decay_t<Args>&... args) { Call(PlayerRef::None(), detail::Encode(args...)); }

    bool ArgumentsFinite(const std::uint32_t* words) const override {
        auto values = detail::Decode<Args...>(words);
        return std::apply([](const auto&... v) { return (true && ... && detail::AllFinite(v)); }, values);
    }

private:
    static constexpr auto kArguments = detail::ArgumentsOf<Args...>();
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
        : RpcBase(owner, name, sources, targets, options, true, detail::PayloadWordsOf<PlayerRef, Args...>(), kArguments),
          body_(detail::MakeBody<Owner, F, PlayerRef, Args...>(owner, std::forward<F>(body))) {}

    void operator()(PlayerRef target, const std::decay_t<Args>&... args) {
        Call(target, detail::Encode(target, args...));
    }

    bool ArgumentsFinite(const std::uint32_t* words) const override {
        auto values = detail::Decode<PlayerRef, Args...>(words);
        return std::apply([](const auto&... v) { return (true && ... && detail::AllFinite(v)); }, values);
    }

private:
    static constexpr auto kArguments = detail::ArgumentsOf<PlayerRef, Args...>();
    void Run(const std::uint32_t* words, const RpcInfo& info) const override {
        auto values = detail::Decode<PlayerRef, Args...>(words);
        std::apply([&](const auto&... v) { body_(v..., info); }, values);
    }
    std::function<void(const PlayerRef&, const std::decay_t<Args>&..., const RpcInfo&)> body_;
};

} // namespace engine::net
