// Compiled by the tests with one MISUSE value at a time: 0 must compile, every other
// value must be refused because it overrides a hook that keeps the instance record.
#include "game/utilities/NetworkedSingleton.h"
#include "game/utilities/Singleton.h"

class Manager : public Utils::Singleton<Manager> {
public:
    bool IsPersistentSingleton() const override { return false; }

protected:
    void OnAwake() override {}
    void OnOnDestroy() override {}
#if MISUSE == 1
    void OnDestroy() override {}
#elif MISUSE == 2
    void Awake() override {}
#endif
};

class NetManager : public Utils::NetworkedSingleton<NetManager> {
protected:
    void onAwake() override {}
    void onDestroy() override {}
#if MISUSE == 3
    void OnDestroy() override {}
#elif MISUSE == 4
    void Awake() override {}
#endif
};

int main() { return 0; }
