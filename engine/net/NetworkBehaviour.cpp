/*
 * Ties a networked behaviour to its properties and RPCs, which register themselves with their
 * owner while they are constructed. Properties are accepted until the layout is fixed; from then
 * on their reads and writes go through PropertyWords, which finds their words in the buffer of the
 * attached object. An outgoing RPC goes from Call to the runner, and Dispatch runs the handler on
 * a payload. Questions about authority, identity and session are passed on to the object, with
 * false, null, none or an empty id as the answer when there is no object.
 */
#include "engine/net/NetworkBehaviour.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/base/Exceptions.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedProperty.h"
#include "engine/net/Rpc.h"
#include "engine/net/SimulationInterfaces.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace engine::net {

// ---- the behaviour ----

NetworkObject* NetworkBehaviour::Object() const { return object_.Get(); }

NetworkRunner* NetworkBehaviour::Runner() const {
    NetworkObject* o = object_.Get();
    return o ? o->Runner() : nullptr;
}

bool NetworkBehaviour::IsValid() const {
    NetworkObject* o = object_.Get();
    return o && o->IsValid();
}

bool NetworkBehaviour::HasStateAuthority() const {
    NetworkObject* o = object_.Get();
    return o && o->HasStateAuthority();
}

bool NetworkBehaviour::HasInputAuthority() const {
    NetworkObject* o = object_.Get();
    return o && o->HasInputAuthority();
}

PlayerRef NetworkBehaviour::StateAuthority() const {
    NetworkObject* o = object_.Get();
    return o ? o->StateAuthority() : PlayerRef::None();
}

PlayerRef NetworkBehaviour::InputAuthority() const {
    NetworkObject* o = object_.Get();
    return o ? o->InputAuthority() : PlayerRef::None();
}

NetworkBehaviourId NetworkBehaviour::Id() const {
    NetworkObject* o = object_.Get();
    // The id combines the object's id with this behaviour's index, so it exists only while the
    // object is valid.
    if (!o || !o->IsValid()) return {};
    return NetworkBehaviourId{o->Id(), index_};
}

int NetworkBehaviour::WordCount() const {
    // Until the layout is fixed the count can still grow, so it is summed from the properties
    // registered so far.
    if (laidOut_) return wordCount_;
    int n = 0;
    for (auto* p : properties_) n += p->WordCount();
    return n;
}

void NetworkBehaviour::ResetNetworkedProperties() {
    NetworkObject* o = object_.Get();
    // Checked up front so that a behaviour without properties throws too, instead of passing
    // through an empty loop.
    if (!o || !o->IsValid()) {
        throw InvalidOperationException(
            Format("{0}: networked properties can only be reset after the object is spawned", TypeNameForMessages()));
    }
    for (auto* p : properties_) p->WriteDefault(PropertyWords(*p, true));
}

void NetworkBehaviour::ReplicateToAll(bool replicate) {
    // Either setting discards earlier per-player choices: true means everyone, false leaves no
    // player switched on.
    replicateToAll_ = replicate;
    // Bit 0 (no real player) keeps a restricted mask from reading as 0, "everyone".
    replicationMask_ = replicate ? 0u : 1u;
}

void NetworkBehaviour::ReplicateTo(PlayerRef player, bool replicate) {
    // The mask has 32 bits, so a higher player number has no bit to switch and the shift below
    // would be undefined for it.
    if (!player.IsRealPlayer() || player.raw > 31) return;
    if (replicateToAll_) {
        // Everyone already includes this player. Switching one off instead starts from a full
        // mask: for raw 3, 0xFFFFFFFF becomes 0xFFFFFFF7.
        if (replicate) return;
        replicateToAll_ = false;
        replicationMask_ = 0xFFFFFFFFu;
    }
    std::uint32_t bit = 1u << player.raw;
    if (replicate)
        replicationMask_ |= bit;
    else
        replicationMask_ &= ~bit;
    replicationMask_ |= 1u;
}

std::string NetworkBehaviour::TypeNameForMessages() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free deleter. On failure the
    // mangled name is used, so messages still get a name.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

const NetworkInput* NetworkBehaviour::CurrentInput() const {
    NetworkRunner* r = Runner();
    return r ? r->InputFor(*this) : nullptr;
}

std::uint32_t* NetworkBehaviour::PropertyWords(const detail::NetworkedProperty& p, bool forWrite) const {
    NetworkObject* o = object_.Get();
    // An offset below 0 belongs to a property registered after the layout; it has no words, so
    // access to it throws even on a spawned object.
    if (!o || !o->IsValid() || !laidOut_ || p.offset_ < 0) {
        throw InvalidOperationException(Format("{0}.{1} is a networked property and can only be used after its object is spawned",
                                               TypeNameForMessages(), p.Name()));
    }
    // Marks the object when write access is requested, whether or not the value then changes, so
    // readers should pass false.
    if (forWrite) o->MarkWritten();
    // Two offsets add up: a behaviour starting at word 10 with a property at offset 3 gives word
    // 13 of the object.
    return o->words_.data() + wordOffset_ + p.offset_;
}

void NetworkBehaviour::Register(detail::NetworkedProperty* property) {
    if (laidOut_) {
        Debug::LogError(Format("{0}.{1}: a networked property made after the object was laid out is not networked",
                               TypeNameForMessages(), property->Name()),
                        this);
        // Left out of properties_ so that the fixed word layout stays as it is; the -1 makes
        // PropertyWords reject later use.
        property->offset_ = -1;
        return;
    }
    properties_.push_back(property);
}

void NetworkBehaviour::CollectHookedProperties() {
    // Rebuilt from scratch, so calling it again adds no duplicates and drops properties whose hook
    // was cleared.
    hooked_.clear();
    for (size_t i = 0; i < properties_.size(); ++i)
        if (properties_[i]->HasChangeHook()) hooked_.push_back(static_cast<int>(i));
    if (NetworkObject* o = object_.Get()) o->renderStale_ = true;
}

void NetworkBehaviour::Register(detail::RpcBase* rpc) {
    // The index is the position in rpcs_, so reordering RPC members changes their indexes.
    rpc->index_ = static_cast<int>(rpcs_.size());
    rpcs_.push_back(rpc);
}

// ---- properties ----

namespace detail {

NetworkedProperty::NetworkedProperty(NetworkBehaviour* owner, const char* name, int words)
    : owner_(owner), name_(name), words_(words) {
    // The owner stores this bare pointer, so the property must stay at its address for as long as
    // the owner uses it.
    owner_->Register(this);
}

void NetworkedProperty::SetChangeHook(std::function<void()> hook) {
    changed_ = std::move(hook);
    // Before the layout the hook is only stored. Afterwards the owner's list of hooked properties
    // has to be rebuilt, because this call may have set or cleared one.
    if (owner_->laidOut_ && offset_ >= 0) owner_->CollectHookedProperties();
}

const std::uint32_t* NetworkedProperty::ReadWords() const { return owner_->PropertyWords(*this, false); }

std::uint32_t* NetworkedProperty::WriteWords() { return owner_->PropertyWords(*this, true); }

void NetworkedProperty::SetPrecision(const WirePrecision& precision) {
    if (precision.WordsUsed() > words_)
        throw ArgumentException(std::string("The precision of ") + name_ + " reaches beyond its words.", "precision");
    // Exact precision is stored as null, so a null precision_ means full words, not a missing
    // setting.
    precision_ = precision.IsExact() ? nullptr : std::make_unique<WirePrecision>(precision);
}

// ---- RPCs ----

namespace {

// Why `sources` cannot be honoured for RPCs with `arguments` (empty when it can).
std::string DeclarationErrorOf(const RpcSources& sources, std::span<const RpcArgument> arguments) {
    // The bits stand for state authority, input authority and proxies, as in RpcSources::ToString.
    constexpr RpcRoleMask everyRole = 1 | 2 | 4;
    if (!sources.IsAnyone() && (sources.Roles() & everyRole) == everyRole)
        return "its sources cover every peer: declare RpcSources::Anyone with the handler's check";
    if (!sources.IsAnyone() && !sources.Roles() && !sources.IncludesMasterClient() && !sources.PlayerArguments() &&
        !sources.AuthorityArguments())
        return "it declares no sender";
    auto check = [&](std::uint32_t mask, RpcArgumentKind kind, const char* what) -> std::string {
        // Bit i of the mask names argument i, which must exist and be of the right kind. Mask 4
        // means argument 2, so an RPC with two arguments fails here.
        for (int i = 0; i < 32; ++i) {
            if (!(mask & (1u << i))) continue;
            if (static_cast<size_t>(i) >= arguments.size() || arguments[static_cast<size_t>(i)].kind != kind)
                return Format("its sender is {0} in argument {1}, which is not one", what, i);
        }
        return {};
    };
    if (std::string e = check(sources.PlayerArguments(), RpcArgumentKind::Player, "the player"); !e.empty()) return e;
    return check(sources.AuthorityArguments(), RpcArgumentKind::Object, "the authority of the object");
}

} // namespace

RpcBase::RpcBase(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets, RpcOptions options,
                 bool targeted, int payloadWords, std::span<const RpcArgument> arguments)
    : owner_(owner), name_(name), sources_(sources), targets_(targets), options_(options), targeted_(targeted),
      payloadWords_(payloadWords), arguments_(arguments), declarationError_(DeclarationErrorOf(sources, arguments)) {
    owner_->Register(this);
    // A bad declaration is logged, not thrown, and the RPC stays registered, so the indexes of the
    // RPCs after it do not shift.
    if (!declarationError_.empty())
        Debug::LogError(Format("RPC {0} refuses every call: {1}", name_, declarationError_));
}

PlayerRef RpcBase::PlayerArgument(const std::uint32_t* words, int index) const {
    PlayerRef player;
    // The argument's offset counts words from the start of the payload. The index is not checked
    // here: it must name an existing argument of the player kind.
    NetworkWords<PlayerRef>::Read(words + arguments_[static_cast<size_t>(index)].offset, player);
    return player;
}

NetworkId RpcBase::ObjectArgument(const std::uint32_t* words, int index) const {
    NetworkId id;
    NetworkWords<NetworkId>::Read(words + arguments_[static_cast<size_t>(index)].offset, id);
    return id;
}

bool RpcBase::Dispatch(const std::uint32_t* words, size_t count, const RpcInfo& info) const {
    // The payload must have exactly the declared size, because the handler's arguments are read at
    // fixed offsets. A mismatch returns false, with neither the count nor the handler touched.
    if (count != static_cast<size_t>(payloadWords_)) return false;
    // Counted before the handler runs, so a call whose handler throws is included.
    ++timesRun_;
    Run(words, info);
    return true;
}

void RpcBase::Call(PlayerRef target, std::vector<std::uint32_t> payload) {
    // The runner is reached through the owner's object, so without either the call is dropped with
    // a warning and nothing is queued for later.
    NetworkRunner* runner = owner_->Runner();
    if (!runner) {
        Debug::LogWarning(Format("{0}.{1}: the object is not spawned; the RPC was dropped", owner_->TypeNameForMessages(), name_),
                          owner_);
        return;
    }
    runner->RouteRpc(*this, target, std::move(payload));
}

} // namespace detail

std::string RpcSources::ToString() const {
    if (IsAnyone()) return Format("anyone ({0})", ownCheck_);
    std::string out;
    // Puts the separator only between parts: role bit 1 with the master client gives "state
    // authority | master client".
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : " | ") + part; };
    if (roles_ & 1) add("state authority");
    if (roles_ & 2) add("input authority");
    if (roles_ & 4) add("proxies");
    if (master_) add("master client");
    for (int i = 0; i < 32; ++i) {
        if (playerArgs_ & (1u << i)) add(Format("player in argument {0}", i));
        if (authorityArgs_ & (1u << i)) add(Format("authority of the object in argument {0}", i));
    }
    return out;
}

std::string RpcInfo::ToString() const {
    return Format("[RpcInfo: Tick={0}, Source={1}, IsInvokeLocal={2}]", Tick, Source.ToString(), IsInvokeLocal);
}

const NetworkBehaviour::TickHooks& NetworkBehaviour::Hooks() {
    // A separate flag is needed because three null hooks are a valid result. The answer is kept
    // for good, so the first call must come after construction, when dynamic_cast sees the full
    // type.
    if (!hooksResolved_) {
        hooks_.beforeAllTicks = dynamic_cast<IBeforeAllTicks*>(this);
        hooks_.beforeTick = dynamic_cast<IBeforeTick*>(this);
        hooks_.afterTick = dynamic_cast<IAfterTick*>(this);
        hooksResolved_ = true;
    }
    return hooks_;
}

} // namespace engine::net
