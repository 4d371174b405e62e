#pragma once
// What the session flow needs of the publisher services before they exist in this
// program: the services root with the account's access token, and the network down/up
// notifications. The root stands in for the account: with `issueLocalToken` set it holds a
// local token from its start, so a fresh machine reaches the menu without outside services.
#include "engine/core/Reflect.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

#include <string>

namespace Vellora {

class VelloraUserManager {
public:
    // Empty until the account has logged in.
    std::string currentAuthToken;
};

class VLManager : public engine::Behaviour {
    ENGINE_COMPONENT(VLManager)

public:
    bool issueLocalToken = true;
    VelloraUserManager userManager;

    // The live root, or null.
    static VLManager* Instance();
    static bool BuildIsPlaytest() { return false; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class NetworkingEvents {
public:
    static void NetworkDidGoDown();
    static void NetworkDidGoUp();
    // Per world.
    static engine::Event<>& OnNetworkWentDown();
    static engine::Event<>& OnNetworkWentUp();
};

} // namespace Vellora
