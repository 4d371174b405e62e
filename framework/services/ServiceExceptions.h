/*
 * Defines the errors for service lookups that cannot be served, all derived from engine::Exception
 * so one handler can catch them. Each gives the base a finished message and returns its own name
 * from KindName. The two about a particular service also keep its ServiceType, so a handler need
 * not parse the text.
 */
#pragma once
// What the registry and its static holder raise.
#include "engine/base/Exceptions.h"
#include "framework/services/ServiceType.h"

#include <exception>
#include <string>

namespace KestrumGames::Services::Exceptions {

class AppServicesUninitializedException : public engine::Exception {
public:
    AppServicesUninitializedException() : engine::Exception("Services requested before a registry has been assigned") {}
    const char* KindName() const noexcept override { return "AppServicesUninitializedException"; }
};

// A service that was declared but failed to come up (the null marker).
class ServiceFailedInitializationException : public engine::Exception {
public:
    // The inner cause is optional and stays null when omitted, as in DynamicServiceRegistry; test
    // it before rethrowing.
    explicit ServiceFailedInitializationException(Services::ServiceType serviceType, std::exception_ptr inner = nullptr)
        : engine::Exception(std::string(serviceType.fullName) + " failed to initialize"),
          service(serviceType),
          InnerException(std::move(inner)) {}
    const char* KindName() const noexcept override { return "ServiceFailedInitializationException"; }
    Services::ServiceType service;
    std::exception_ptr InnerException;
};

class UndeclaredServiceException : public engine::Exception {
public:
    explicit UndeclaredServiceException(Services::ServiceType serviceType)
        : engine::Exception("Undeclared service type: $" + std::string(serviceType.fullName)), type_(serviceType) {}
    const char* KindName() const noexcept override { return "UndeclaredServiceException"; }
    // This accessor hides the type of the same name inside the class, hence the qualified
    // Services::ServiceType.
    const Services::ServiceType& ServiceType() const { return type_; }

private:
    Services::ServiceType type_;
};

} // namespace KestrumGames::Services::Exceptions
