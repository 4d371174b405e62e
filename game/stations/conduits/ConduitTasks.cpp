/*
 * Runs two station tasks built on conduit slots: closing a circuit between two slots, and putting
 * plugs into the slots lit for their wires. In both, recalculateGoal arms the task once and Setup
 * draws the slots, writing each slot's part under that slot's own authority. FixedUpdateNetwork on
 * the station's state authority then checks the slots every tick and clears IsActive when they are
 * right. GetValue reads that cleared flag as 1, which equals the goal value. ActiveSlotIndices
 * carries the draw from Setup to these checks.
 */
#include "game/stations/conduits/ConduitTasks.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRNG.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/text/Format.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/mission/TaskSystem.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitWire.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

void MatchConduitsTaskSO::WireData::Reflect(engine::FieldVisitor& v) { v("SlotLightMaterial", SlotLightMaterial); }

void MatchConduitsTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Wires", Wires);
}

namespace Orvane::Interactable {

namespace {
// Falls back to the fixed seed 0 when there is no task system.
std::int32_t Seed() {
    auto* tasks = TaskSystem::Instance();
    return tasks ? tasks->NewSeed() : 0;
}
// Runs `action` once this peer holds `behaviour`'s hierarchy (at once when it already does).
template <class B, class F>
void WithAuthority(B* behaviour, F action) {
    if (!behaviour) return;
    ::AuthorityHandler* handler = behaviour->AuthorityHandler();
    if (!handler) {
        // A part without a handshake of its own moves with its object's authority.
        if (behaviour->HasStateAuthority()) action(*behaviour);
        return;
    }
    // The action may run after this call has returned, so the target is held by a reference that
    // can be tested, and callers must capture by value whatever the action needs.
    engine::Ref<B> ref = behaviour;
    handler->ForceAuthority([ref, action] {
        if (ref.IsAlive()) action(*ref.Get());
    });
}
} // namespace

// ---- connect

ConnectConduitTaskSO* ConnectConduitTaskComponent::GetConfig() { return dynamic_cast<ConnectConduitTaskSO*>(GetTaskConfig()); }

std::int32_t ConnectConduitTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    // An armed task is worth 0 and an idle one 1, matching the TaskGoalValue of 1 set in
    // recalculateGoal.
    return IsActive.Get() ? 0 : 1;
}

void ConnectConduitTaskComponent::onReset() {
    Interactable::onReset();
    // Also lets the next recalculateGoal arm the task, since that returns early while IsActive is
    // set.
    IsActive = false;
}

void ConnectConduitTaskComponent::recalculateGoal() {
    // A running task keeps its slots; without this a second call would draw new ones under the
    // players' hands.
    if (IsActive.Get()) return;
    TaskGoalValue = 1;
    IsActive = true;
    Setup();
}

bool ConnectConduitTaskComponent::checkCanInteract(PlayerInteractController* player) {
    (void)player;
    return IsActive.Get();
}

// Leaves two slots active with whole fuses and blows the fuse of every other one. Slot 0 is always
// one of the pair, and the second is drawn from the rest.
void ConnectConduitTaskComponent::Setup() {
    const int count = static_cast<int>(Slots.size());
    ActiveSlotIndices.Clear();
    if (count < 2) {
        // The second active slot is drawn from the others: with one slot there is none to draw.
        engine::Debug::LogError("ConnectConduitTask needs at least two slots", this);
        return;
    }
    engine::net::NetworkRNG rng(Seed());
    const int index1 = 0;
    int index2 = rng.RangeExclusive(1, count);
    // Steps past slots that already hold a plug, wrapping to 1 so that slot 0 is not picked twice.
    // With four slots and a draw of 3, a plugged slot 3 leads to 1 and then 2. The probe limit
    // ends the search when all of them are plugged.
    for (int probes = 0; probes <= count && Slots[static_cast<size_t>(index2)].IsAlive() &&
                         Slots[static_cast<size_t>(index2)]->IsPlugged.Get();
         ++probes) {
        ++index2;
        if (index2 >= count) index2 = 1;
    }
    engine::Debug::Log(engine::Format("Slot count {0} for is blown", count), this);
    engine::Ref<ConnectConduitTaskComponent> self = this;
    for (int i = 0; i < count; ++i) {
        Stations::ConnectConduitSlotComponent* slot = Slots[static_cast<size_t>(i)].Get();
        const bool active = i == index1 || i == index2;
        WithAuthority(slot, [self, i, active](Stations::ConnectConduitSlotComponent& s) {
            engine::Debug::Log(engine::Format("Slot {0} is blown: {1}", i, active ? "False" : "True"), &s);
            s.IsActive = active;
            s.SetBlownFuse(!active);
            // Each index is listed when its own slot's action runs, so the order is not fixed and
            // the list may be short for a while. The count test keeps it at two.
            if (active && self.IsAlive() && self->ActiveSlotIndices.Count() < 2)
                self->ActiveSlotIndices.Add(static_cast<std::uint8_t>(i));
        });
    }
}

// A slot passes when it is plugged or its fuse is blown. With slots 0 and 2 active and 1 and 3
// blown, the circuit closes once 0 and 2 both hold a plug. An empty list counts as open, so the
// task cannot finish before Setup has listed a slot.
bool ConnectConduitTaskComponent::IsCircuitClosed() const {
    if (ActiveSlotIndices.IsEmpty()) return false;
    for (int k = 0; k < ActiveSlotIndices.Count(); ++k) {
        const size_t i = ActiveSlotIndices.Get(k);
        if (i >= Slots.size() || !Slots[i].IsAlive()) return false;
        const auto* s = Slots[i].Get();
        if (!s->IsActive.Get() || !(s->IsBlownFuse.Get() || s->IsPlugged.Get())) return false;
    }
    // Goes over all slots, not only the listed ones: an unplugged slot whose blown fuse has not
    // been written yet still holds the circuit open.
    return std::all_of(Slots.begin(), Slots.end(),
                       [](const auto& s) { return s.IsAlive() && (s->IsBlownFuse.Get() || s->IsPlugged.Get()); });
}

void ConnectConduitTaskComponent::RequestCharge(bool charged) {
    Stations::ConnectConduitWireComponent* wire = Wire.Get();
    ::AuthorityHandler* handler = wire ? wire->AuthorityHandler() : nullptr;
    if (!handler) return;
    // Keeps FixedUpdateNetwork from sending a new request every tick. It is set before the request
    // in case a callback runs inside the call, and both outcomes clear it, or the charge would
    // never be sent again.
    sendingCharge = true;
    engine::Ref<ConnectConduitTaskComponent> self = this;
    engine::Ref<Stations::ConnectConduitWireComponent> w = wire;
    handler->RequestAuthority(
        [self, w, charged] {
            if (w.IsAlive()) w->IsCharged = charged;
            if (self.IsAlive()) self->sendingCharge = false;
        },
        [self] {
            if (self.IsAlive()) self->sendingCharge = false;
        });
}

void ConnectConduitTaskComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    if (!HasStateAuthority()) return;
    // Makes the wire's charge follow IsActive in both directions. A refused request needs no
    // handling of its own: the mismatch remains and a later tick asks again.
    if (!sendingCharge && Wire.IsAlive()) {
        const bool charged = Wire->IsCharged.Get();
        if (!charged && IsActive.Get()) RequestCharge(true);
        else if (charged && !IsActive.Get()) RequestCharge(false);
    }
    if (IsActive.Get() && IsCircuitClosed()) Complete();
}

void ConnectConduitTaskComponent::Complete() {
    // Cleared first, so GetValue reports the goal as met and the next tick does not complete the
    // task a second time.
    IsActive = false;
    if (Stations::ConnectConduitWireComponent* wire = Wire.Get())
        if (::AuthorityHandler* handler = wire->AuthorityHandler()) {
            engine::Ref<Stations::ConnectConduitWireComponent> w = wire;
            engine::Ref<ConnectConduitTaskComponent> self = this;
            handler->RequestAuthority(
                [w] {
                    if (w.IsAlive()) w->IsCharged = false;
                },
                [self] {
                    // The refusal is only logged here. FixedUpdateNetwork still finds a charged
                    // wire on an idle task and requests the change again.
                    if (self.IsAlive()) engine::Debug::LogError("Wire: Failed to request authority and reset charge", self.Get());
                });
        }
    for (auto& slot : Slots)
        WithAuthority(slot.Get(), [](Stations::ConnectConduitSlotComponent& s) {
            s.IsActive = false;
            // Writing false also fires OnNormal, which returns the look of the slots whose fuses
            // were blown.
            s.SetBlownFuse(false);
        });
}

void ConnectConduitTaskComponent::Render() {
    Interactable::Render();
    if (!IsActiveTask() || !hudIndicatorRoot.IsAlive() || !Wire.IsAlive()) return;
    // While the wire is carried, the marker sits on the first slot that has a whole fuse and is
    // not permanently plugged: with slot 0 permanent and slot 1 blown, that is slot 2. Otherwise
    // it points to the plug to be picked up. When no slot qualifies it stays where it was.
    if (Wire->IsBeingCarried()) {
        for (auto& s : Slots)
            if (s.IsAlive() && !s->IsBlownFuse.Get() && !s->IsPermanentlyPlugged()) {
                hudIndicatorRoot->SetPosition(s->transform()->position());
                break;
            }
    } else if (plugIndicatorRoot.IsAlive()) {
        hudIndicatorRoot->SetPosition(plugIndicatorRoot->position());
    }
}

void ConnectConduitTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("Slots", Slots);
    v("Wire", Wire);
    v("plugIndicatorRoot", plugIndicatorRoot);
}

// ---- match

MatchConduitsTaskSO* MatchConduitsTaskComponent::GetConfig() { return dynamic_cast<MatchConduitsTaskSO*>(GetTaskConfig()); }

std::int32_t MatchConduitsTaskComponent::GetValue(std::uint16_t taskId) {
    (void)taskId;
    return IsActive.Get() ? 0 : 1;
}

void MatchConduitsTaskComponent::onReset() {
    Interactable::onReset();
    IsActive = false;
}

void MatchConduitsTaskComponent::recalculateGoal() {
    if (IsActive.Get()) return;
    TaskGoalValue = 1;
    IsActive = true;
    Setup();
}

bool MatchConduitsTaskComponent::checkCanInteract(PlayerInteractController* player) {
    (void)player;
    return IsActive.Get();
}

// Lights one slot per colour. A colour's place in ActiveSlotIndices is what ties a slot to its
// wire.
void MatchConduitsTaskComponent::Setup() {
    engine::net::NetworkRNG rng(Seed());
    ActiveSlotIndices.Clear();
    const MatchConduitsTaskSO* config = GetConfig();
    const int count = static_cast<int>(Slots.size());
    if (!config || count == 0) return;
    // Bounded by kMaxColours as well as by the configuration, so extra configured wires get no
    // slot.
    const int colours = std::min(static_cast<int>(config->Wires.size()), kMaxColours);
    auto listed = [&](int index) {
        for (int k = 0; k < ActiveSlotIndices.Count(); ++k)
            if (ActiveSlotIndices.Get(k) == index) return true;
        return false;
    };
    for (int colour = 0; colour < colours; ++colour) {
        int index = rng.RangeExclusive(0, count);
        // Walks on from the random slot, wrapping at the end, to one that is neither plugged nor
        // already taken by another colour. With five slots, a draw of 4 that is plugged and a slot
        // 0 already listed, it settles on 1. The limit on probes ends the walk when no slot
        // qualifies.
        for (int probes = 0; probes <= count; ++probes) {
            const auto& s = Slots[static_cast<size_t>(index)];
            if (!(s.IsAlive() && s->IsPlugged.Get()) && !listed(index)) break;
            index = (index + 1) % count;
        }
        ActiveSlotIndices.Add(static_cast<std::uint8_t>(index));
    }
    std::vector<std::uint8_t> lit;
    for (int k = 0; k < ActiveSlotIndices.Count(); ++k) lit.push_back(ActiveSlotIndices.Get(k));
    for (int j = 0; j < count; ++j) {
        const auto at = std::find(lit.begin(), lit.end(), static_cast<std::uint8_t>(j));
        // Place in the list plus one, leaving 0 for unlit slots. A list of 4, 1 gives slot 4 the
        // index 1, slot 1 the index 2 and the others 0.
        const auto wireIndex = static_cast<std::uint8_t>(at == lit.end() ? 0 : 1 + (at - lit.begin()));
        // Unlit slots are written too, which clears an index left from an earlier round.
        WithAuthority(Slots[static_cast<size_t>(j)].Get(), [wireIndex](Stations::MatchConduitsSlotComponent& s) { s.SetWireIndex(wireIndex); });
    }
}

// An empty list is not a match, so a task whose Setup lit nothing does not finish by itself. A lit
// slot that no longer exists counts as unmatched.
bool MatchConduitsTaskComponent::AreAllLitSlotsMatched() const {
    if (ActiveSlotIndices.IsEmpty()) return false;
    for (int k = 0; k < ActiveSlotIndices.Count(); ++k) {
        const size_t i = ActiveSlotIndices.Get(k);
        if (i >= Slots.size() || !Slots[i].IsAlive() || !Slots[i]->HoldsItsWire()) return false;
    }
    return true;
}

void MatchConduitsTaskComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    // Only the state authority decides; other peers learn the outcome from the replicated
    // IsActive.
    if (!HasStateAuthority() || !IsActive.Get()) return;
    if (AreAllLitSlotsMatched()) IsActive = false;
}

void MatchConduitsTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("Slots", Slots);
    v("Wires", Wires);
}

} // namespace Orvane::Interactable
