#pragma once
// Something that holds a resource its owner releases explicitly (registration handles,
// services). Disposing twice must be harmless.
namespace KestrumGames::Services {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace KestrumGames::Services
