#pragma once
// Starts the initializers of the services that need the registry (and must be made again
// after a reload) all at once, with the scene-state manager's start-up token, and races
// them against a 30 s time-out. It runs each time it is enabled.
#include "engine/core/Reflect.h"
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Ref.h"
#include "engine/async/Task.h"
#include "framework/services/IServiceRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::Initialization {

class IDependentSystemInitializer {
public:
    virtual ~IDependentSystemInitializer() = default;
    // Registers the initializer's services; fails when they cannot be registered.
    virtual engine::Task<> InitializeAsync(std::shared_ptr<KestrumGames::Services::IServiceRegistry> services,
                                           engine::CancellationToken token) = 0;
};

} // namespace Orvane::Initialization

namespace Orvane::Services {

class DependentSystemGroupInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(DependentSystemGroupInitializer)

public:
    static constexpr int InitializationTimeoutSeconds = 30;

    class TimeoutException : public engine::Exception {
    public:
        TimeoutException() : engine::Exception("Timeout reached") {}
        const char* KindName() const noexcept override { return "TimeoutException"; }
    };

    std::vector<engine::Ref<engine::Component>> dependentSystemInitializers;
    // Those of the last run still initializing (and still alive).
    std::vector<Initialization::IDependentSystemInitializer*> initializersInProgress;

    static void Fail(const std::string& errorCode);
    static void FailWithMessage(const std::string& message, const std::string& code);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;

private:
    // An initializer is a component: the handle tells whether it is still there after an await.
    struct Running {
        engine::Ref<engine::Component> component;
        Initialization::IDependentSystemInitializer* initializer = nullptr;
    };
    using RunningList = std::shared_ptr<std::vector<Running>>;

    engine::Task<> Run(std::shared_ptr<KestrumGames::Services::IServiceRegistry> services);
    engine::Task<> Track(Running running, std::shared_ptr<KestrumGames::Services::IServiceRegistry> services,
                         engine::CancellationToken token, RunningList inProgress);
    static std::vector<Initialization::IDependentSystemInitializer*> AliveInitializers(const std::vector<Running>& list);
};

} // namespace Orvane::Services
