#pragma once
// The two conduit tasks.
//
// Connect: slot 0 and one random other slot become active, every other slot shows a blown fuse,
// and the station's one wire is charged until both of its ends sit in the two active slots;
// then the wire is discharged and the fuses reset.
//
// Match: one free slot per wire colour lights up in that colour; the task is done when every
// lit slot holds a plug of its own wire. The wires carry no charge.
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::render {
class Material;
}

class ConnectConduitTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ConnectConduitTaskSO)
};

class MatchConduitsTaskSO : public BaseTaskSO {
    ENGINE_ASSET(MatchConduitsTaskSO)
public:
    struct WireData {
        std::shared_ptr<engine::render::Material> SlotLightMaterial;
        void Reflect(engine::FieldVisitor& v);
    };
    // One entry per wire colour (at most 8): the number of slots lit per task.
    std::vector<WireData> Wires;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Stations {
class ConnectConduitSlotComponent;
class ConnectConduitWireComponent;
class MatchConduitsSlotComponent;
class MatchConduitsWireComponent;
}

namespace Orvane::Interactable {

class ConnectConduitTaskComponent : public Interactable {
    ENGINE_COMPONENT(ConnectConduitTaskComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false};
    engine::net::NetworkLinkedList<std::uint8_t, 2> ActiveSlotIndices{this, "ActiveSlotIndices"};

    std::vector<engine::Ref<Stations::ConnectConduitSlotComponent>> Slots;
    engine::Ref<Stations::ConnectConduitWireComponent> Wire;
    engine::Ref<engine::Transform> plugIndicatorRoot;

    ConnectConduitTaskSO* GetConfig();
    void Setup();
    void Complete();
    // The circuit is closed: both active slots plugged and every other slot blown or plugged.
    bool IsCircuitClosed() const;

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    void FixedUpdateNetwork() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onReset() override;
    void recalculateGoal() override;
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }

private:
    void RequestCharge(bool charged);
    bool sendingCharge = false;
};

class MatchConduitsTaskComponent : public Interactable {
    ENGINE_COMPONENT(MatchConduitsTaskComponent)
public:
    static constexpr int kMaxColours = 8;
    engine::net::Networked<bool> IsActive{this, "IsActive", false};
    engine::net::NetworkLinkedList<std::uint8_t, kMaxColours> ActiveSlotIndices{this, "ActiveSlotIndices"};

    std::vector<engine::Ref<Stations::MatchConduitsSlotComponent>> Slots;
    std::vector<engine::Ref<Stations::MatchConduitsWireComponent>> Wires;

    MatchConduitsTaskSO* GetConfig();
    void Setup();
    void Complete() { IsActive = false; }
    // Every lit slot holds a plug of its own wire.
    bool AreAllLitSlotsMatched() const;

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onReset() override;
    void recalculateGoal() override;
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }
};

} // namespace Orvane::Interactable
