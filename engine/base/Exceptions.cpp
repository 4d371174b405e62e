/*
 * Turns an exception into a log line, with the engine's own kind name where there is one and plain
 * "Exception" for the rest.
 */
#include "engine/base/Exceptions.h"

namespace engine {

std::string DescribeException(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return std::string(ours->KindName()) + ": " + e.what();
    return std::string("Exception: ") + e.what();
}

std::string DescribeException(std::exception_ptr e) {
    if (!e) return "Exception: (none)";
    try {
        // An exception_ptr can't be inspected directly, so it is rethrown and caught by type.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return DescribeException(ex);
    } catch (...) {
        return "Exception: unknown";
    }
}

} // namespace engine
