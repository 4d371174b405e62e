/*
 * Keeps the default transport in two slots, one per world and one for the process; a lookup takes
 * the world's unless it is null.
 */
#include "engine/net/Transport.h"

#include "engine/base/WorldLocal.h"

namespace engine::net {

namespace {
std::shared_ptr<INetTransport>& ProcessTransport() {
    static std::shared_ptr<INetTransport> transport;
    return transport;
}
struct WorldTransport {
    std::shared_ptr<INetTransport> transport;
};
} // namespace

void SetDefaultTransport(std::shared_ptr<INetTransport> transport) { ProcessTransport() = std::move(transport); }
// Passing null makes this world use the process-wide transport again.
void SetWorldDefaultTransport(std::shared_ptr<INetTransport> transport) {
    WorldStatic<WorldTransport>().transport = std::move(transport);
}
std::shared_ptr<INetTransport> DefaultTransport() {
    if (auto t = WorldStatic<WorldTransport>().transport) return t;
    return ProcessTransport();
}

} // namespace engine::net
