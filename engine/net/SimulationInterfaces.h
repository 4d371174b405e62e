#pragma once
// Optional hooks a network behaviour (or a component on the runner's object) implements
// to take part in more of the runner's steps.
#include "engine/net/PlayerRef.h"

namespace engine::net {

// Before each tick, on the peers that simulate the object (state or input authority).
class IBeforeTick {
public:
    virtual ~IBeforeTick() = default;
    virtual void BeforeTick() = 0;
};

// Before each batch of ticks a frame runs, with the batch's size.
class IBeforeAllTicks {
public:
    virtual ~IBeforeAllTicks() = default;
    virtual void BeforeAllTicks(bool resimulation, int tickCount) = 0;
};

// After each tick, on the peers that simulate the object.
class IAfterTick {
public:
    virtual ~IAfterTick() = default;
    virtual void AfterTick() = 0;
};

// After every behaviour of the object had its Spawned, on every peer.
class IAfterSpawned {
public:
    virtual ~IAfterSpawned() = default;
    virtual void AfterSpawned() = 0;
};

// On every peer when the object's state authority changed (the new holder included).
class IStateAuthorityChanged {
public:
    virtual ~IStateAuthorityChanged() = default;
    virtual void StateAuthorityChanged() = 0;
};

// On every peer when the object's input authority changed.
class IInputAuthorityChanged {
public:
    virtual ~IInputAuthorityChanged() = default;
    virtual void InputAuthorityChanged() = 0;
};

// A player joined or left the session (every peer, spawned behaviours and the components
// of the runner's object).
class IPlayerJoined {
public:
    virtual ~IPlayerJoined() = default;
    virtual void PlayerJoined(PlayerRef player) = 0;
};
class IPlayerLeft {
public:
    virtual ~IPlayerLeft() = default;
    virtual void PlayerLeft(PlayerRef player) = 0;
};

} // namespace engine::net
