#pragma once
// What a peer knows of its session: name (the room code of a private game), region,
// visibility in matchmaking, open for new players, capacity and custom properties. The
// runner's own SessionInfo can be changed by the master client; the changes go through
// the session service to every peer.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine::net {

class NetworkRunner;

// A session property value: an integer, a flag or a text.
struct SessionProperty {
    std::variant<std::int32_t, bool, std::string> value;

    SessionProperty() = default;
    SessionProperty(std::int32_t v) : value(v) {}
    SessionProperty(bool v) : value(v) {}
    SessionProperty(std::string v) : value(std::move(v)) {}
    SessionProperty(const char* v) : value(std::string(v)) {}

    bool IsInt() const { return std::holds_alternative<std::int32_t>(value); }
    bool IsBool() const { return std::holds_alternative<bool>(value); }
    bool IsString() const { return std::holds_alternative<std::string>(value); }
    std::string ToString() const;
    friend bool operator==(const SessionProperty&, const SessionProperty&) = default;
};

using SessionProperties = std::map<std::string, SessionProperty>;

struct RegionInfo {
    std::string RegionCode;
    int RegionPing = 0; // milliseconds
};

class SessionInfo {
public:
    SessionInfo() = default;

    // False before the runner joined a session.
    bool IsValid() const { return valid_; }
    const std::string& Name() const { return name_; }
    const std::string& Region() const { return region_; }
    bool IsVisible() const { return visible_; }
    bool IsOpen() const { return open_; }
    int PlayerCount() const { return playerCount_; }
    int MaxPlayers() const { return maxPlayers_; }
    const SessionProperties& Properties() const { return properties_; }

    // The master client's changes; other peers get a warning and nothing changes.
    void SetIsVisible(bool visible);
    void SetIsOpen(bool open);
    // Adds or replaces the given properties.
    void UpdateCustomProperties(const SessionProperties& properties);

    std::string ToString() const;

private:
    friend class NetworkRunner;
    NetworkRunner* runner_ = nullptr;
    bool valid_ = false;
    std::string name_;
    std::string region_;
    bool visible_ = true;
    bool open_ = true;
    int playerCount_ = 0;
    int maxPlayers_ = 0;
    SessionProperties properties_;
};

} // namespace engine::net
