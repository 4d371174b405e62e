/*
 * Formats session values as text for messages and passes changes to a session on to its runner.
 * The setters leave the fields here untouched, and without a runner they log a warning and do
 * nothing.
 */
#include "engine/net/SessionInfo.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkRunnerCallbacks.h"
#include "engine/net/StartGameArgs.h"

namespace engine::net {

// The variant holds exactly one of three types, so what is neither integer nor flag is text. A
// default-constructed property holds the integer 0 and gives "0".
std::string SessionProperty::ToString() const {
    if (IsInt()) return std::to_string(std::get<std::int32_t>(value));
    if (IsBool()) return std::get<bool>(value) ? "True" : "False";
    return std::get<std::string>(value);
}

std::string SessionInfo::ToString() const {
    if (!valid_) return "[SessionInfo: none]";
    return Format("[SessionInfo: Name={0}, Region={1}, IsVisible={2}, IsOpen={3}, Players={4}/{5}]", name_, region_,
                  visible_, open_, playerCount_, maxPlayers_);
}

void SessionInfo::SetIsVisible(bool visible) {
    if (!runner_) {
        Debug::LogWarning("SessionInfo.SetIsVisible: this session information belongs to no running session");
        return;
    }
    // The empty optional stands for the flag this call does not set; SetIsOpen does the same the
    // other way round.
    runner_->SetSessionFlags(visible, std::nullopt);
}

void SessionInfo::SetIsOpen(bool open) {
    if (!runner_) {
        Debug::LogWarning("SessionInfo.SetIsOpen: this session information belongs to no running session");
        return;
    }
    runner_->SetSessionFlags(std::nullopt, open);
}

// Hands over only the given properties, not the whole set held in properties_.
void SessionInfo::UpdateCustomProperties(const SessionProperties& properties) {
    if (!runner_) {
        Debug::LogWarning("SessionInfo.UpdateCustomProperties: this session information belongs to no running session");
        return;
    }
    runner_->SetSessionProperties(properties);
}

std::string StartGameResult::ToString() const {
    return Format("[StartGameResult: Ok={0}, ShutdownReason={1}, ErrorMessage={2}]", Ok, EnumName(ShutdownReason),
                  ErrorMessage);
}

std::string ReliableKey::ToString() const {
    return Format("[{0}, {1}, {2}, {3}]", Values[0], Values[1], Values[2], Values[3]);
}

} // namespace engine::net
