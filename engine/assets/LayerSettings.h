#pragma once
// The project's tags and layers, one content file named by the manifest
// ("tagsAndLayers": "settings/TagsAndLayers.json"):
//     {"type": "tagsAndLayers",
//      "layers": [{"layer": 8, "name": "Player"}, ...],        user layers (3 and 6..31)
//      "tags": ["Lid", ...],                                  added to the built-in tags
//      "ignoredCollisions": [["Occlusion", "Occlusion"], ...]} layer pairs that never touch
// Every world starts with these: its layer names and tags come from the file when the world
// first asks for them, its physics world ignores the listed pairs. A bad entry is reported
// with file and place and left out; the rest of the file still applies.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ReadContext;

struct LayerSettings {
    // Slot names; the built-in slots always hold their built-in names.
    std::array<std::string, 32> names;
    // Defined tags, the built-in ones first.
    std::vector<std::string> tags;
    // Bit b of ignored[a]: layers a and b do not collide (kept symmetric).
    std::array<std::uint32_t, 32> ignored{};
    // Whether the settings came from a file (the tags are then a closed list).
    bool fromFile = false;

    // The built-in layers and tags only.
    static LayerSettings BuiltIn();
    // Reads a parsed file; problems go to ctx (each names its place). Always answers the
    // settings made of the entries that were sound.
    static LayerSettings FromJson(const nlohmann::json& doc, ReadContext& ctx);
    // The file the content manifest names, read once per content folder and file version;
    // the built-in settings when the manifest names none. A file that can't be read is
    // reported and leaves the built-in settings.
    static LayerSettings Project();

    bool IgnoresCollision(int layer1, int layer2) const;
};

// Names of the built-in slots and tags.
const char* BuiltInLayerName(int layer);
const std::vector<std::string>& BuiltInTags();

} // namespace engine
