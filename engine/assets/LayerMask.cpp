/*
 * Keeps each world's layer names and tags and turns layer names in code or content into indices
 * and 32-bit masks. The table is filled from the project's settings when a world first uses it,
 * and the functions here reach it through Table(). The content readers go through NamedLayer,
 * which reports unknown names, whereas NameToLayer and GetMask stay silent about them. A reader
 * that fails leaves its output as it was.
 */
#include "engine/assets/LayerMask.h"

#include "engine/assets/LayerSettings.h"
#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

namespace engine {
namespace {

struct LayerTable {
    std::array<std::string, 32> names;
    std::vector<std::string> tags;
    bool tagsClosed = false;
    LayerTable() { Set(LayerSettings::Project()); }
    void Set(const LayerSettings& s) {
        names = s.names;
        tags = s.tags;
        tagsClosed = s.fromFile;
    }
};

LayerTable& Table() { return WorldStatic<LayerTable>(); }

void CheckIndex(int layer) {
    if (layer < 0 || layer > 31) throw ArgumentOutOfRangeException("Layer index must be between 0 and 31.", "layer");
}

// Values that are not strings are shown as their JSON text, so the message can still quote a wrong
// entry.
std::string Quoted(JsonIn j) { return j.is_string() ? "'" + j.get_string() + "'" : j.dump(); }

// The layer named by a JSON string; -1 (reported) for anything else.
int NamedLayer(JsonIn name, ReadContext& ctx) {
    int layer = name.is_string() ? LayerMask::NameToLayer(name.get_string()) : -1;
    if (layer < 0) ctx.Error("unknown layer " + Quoted(name) + " (the project's layers are in its tags-and-layers file)");
    return layer;
}

// Goes on after an unknown name so that each bad entry is reported, but writes `mask` only if all
// were known. Layers 3 and 6 give 8 | 64 = 72; an empty list gives 0.
bool MaskOfNames(int& mask, JsonIn names, ReadContext& ctx) {
    if (!names.is_array()) {
        ctx.Error("expected a list of layer names");
        return false;
    }
    int out = 0;
    bool ok = true;
    for (size_t i = 0; i < names.size(); ++i) {
        ReadContext::Scope at(ctx, i);
        int layer = NamedLayer(names[i], ctx);
        if (layer < 0) ok = false;
        else out |= static_cast<int>(1u << layer);
    }
    if (ok) mask = out;
    return ok;
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold an empty string, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    CheckIndex(layer);
    return Table().names[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= static_cast<int>(1u << layer);
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    CheckIndex(layer);
    if (BuiltInLayerName(layer)) throw ArgumentException("Layer " + std::to_string(layer) + " is a built-in layer.", "layer");
    auto& t = Table();
    // An empty name clears the slot and may occur in many slots, so it skips the duplicate check.
    // The slot itself is left out too, which lets a layer be given the name it already has.
    if (!name.empty())
        for (int i = 0; i < 32; ++i)
            if (i != layer && t.names[i] == name)
                throw ArgumentException("Layer " + std::to_string(i) + " is already named '" + name + "'.", "name");
    t.names[layer] = std::move(name);
}

// Touches the names only; the world's tags and whether they are closed stay as they are.
void LayerMask::ResetLayerNames() { Table().names = LayerSettings::BuiltIn().names; }


bool Tags::IsDefined(std::string_view tag) {
    auto& t = Table();
    return std::find(t.tags.begin(), t.tags.end(), tag) != t.tags.end();
}

bool Tags::IsClosed() { return Table().tagsClosed; }

std::vector<std::string> Tags::All() { return Table().tags; }

bool FieldCodec<LayerMask>::FromJson(LayerMask& v, JsonIn j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto n = j.get_int();
        // Accepts the signed and the unsigned spelling of a 32-bit mask: -1 and 4294967295 both
        // set all the bits.
        if (n < -2147483648LL || n > 4294967295LL) {
            ctx.Error("the layer mask does not fit in 32 bits");
            return false;
        }
        v.value = static_cast<int>(static_cast<unsigned>(n & 0xFFFFFFFFLL));
        return true;
    }
    if (j.is_string()) {
        int layer = NamedLayer(j, ctx);
        if (layer < 0) return false;
        v.value = static_cast<int>(1u << layer);
        return true;
    }
    if (j.is_array()) return MaskOfNames(v.value, j, ctx);
    // The size test refuses an object that has other keys beside "except".
    if (auto except = j.size() == 1 ? j.find("except") : std::nullopt) {
        ReadContext::Scope at(ctx, "except");
        int mask = 0;
        if (!MaskOfNames(mask, *except, ctx)) return false;
        // Inverts all 32 bits, so unnamed layers are included: leaving out layer 6 gives ~64 =
        // -65, and an empty list gives every layer.
        v.value = ~mask;
        return true;
    }
    ctx.Error("expected a layer mask: a number, a layer name, a list of layer names or {\"except\": [names]}");
    return false;
}

bool LayerFromJson(int& layer, JsonIn j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        auto n = j.get_int();
        // A number is checked for range only, so it may pick a slot that has no name.
        if (n < 0 || n > 31) {
            ctx.Error("expected a layer number between 0 and 31");
            return false;
        }
        layer = static_cast<int>(n);
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected a layer name or a layer number between 0 and 31");
        return false;
    }
    int found = NamedLayer(j, ctx);
    if (found < 0) return false;
    layer = found;
    return true;
}

} // namespace engine
