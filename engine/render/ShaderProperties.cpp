/*
 * Reads typed values out of a name-keyed map of variants and builds the global shader state on top
 * of it. Each typed getter looks the name up through Find and tries the exact kind first, then the
 * convertible one if there is one, so an unknown name and an unsuitable kind give the same empty
 * result. Two stores back the static calls: the id table, shared by the process and guarded by a
 * mutex, and the global values and keywords, held per world and used here without a lock.
 */
#include "engine/render/ShaderProperties.h"

#include "engine/base/WorldLocal.h"

#include <mutex>
#include <set>
#include <unordered_map>

namespace engine::render {

// Names come out sorted, because values_ is an ordered map.
std::vector<std::string> ShaderValues::Names() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [key, value] : values_) out.push_back(key);
    return out;
}

// The pointer leads into the map: Set on the same name changes the value behind it, and Clear
// leaves it dangling.
const ShaderValue* ShaderValues::Find(const std::string& property) const {
    auto it = values_.find(property);
    return it == values_.end() ? nullptr : &it->second;
}

std::optional<float> ShaderValues::Float(const std::string& property) const {
    const ShaderValue* v = Find(property);
    if (!v) return std::nullopt;
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
    return std::nullopt;
}

std::optional<int> ShaderValues::Int(const std::string& property) const {
    const ShaderValue* v = Find(property);
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<int>(v)) return *i;
    // Truncates toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (auto* f = std::get_if<float>(v)) return static_cast<int>(*f);
    return std::nullopt;
}

std::optional<Color> ShaderValues::ColorOf(const std::string& property) const {
    const ShaderValue* v = Find(property);
    if (!v) return std::nullopt;
    if (auto* c = std::get_if<Color>(v)) return *c;
    if (auto* x = std::get_if<Vector4>(v)) return Color(x->x, x->y, x->z, x->w);
    return std::nullopt;
}

std::optional<Vector4> ShaderValues::VectorOf(const std::string& property) const {
    const ShaderValue* v = Find(property);
    if (!v) return std::nullopt;
    if (auto* x = std::get_if<Vector4>(v)) return *x;
    if (auto* c = std::get_if<Color>(v)) return Vector4(*c);
    return std::nullopt;
}

std::shared_ptr<Texture> ShaderValues::TextureOf(const std::string& property) const {
    const ShaderValue* v = Find(property);
    if (!v) return nullptr;
    if (auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    return nullptr;
}

namespace {

struct IdTable {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    // Slot 0 is filled from the start, so the first name registered gets id 1.
    std::vector<std::string> names{""};
};

IdTable& Ids() {
    static IdTable table;
    return table;
}

struct Globals {
    ShaderValues values;
    std::set<std::string> keywords;
};

Globals& State() { return WorldStatic<Globals>(); }

} // namespace

int Shader::PropertyToID(const std::string& name) {
    auto& t = Ids();
    std::lock_guard lock(t.mutex);
    // The next id is the current length of names: with slot 0 and two names present it is 3, and
    // the push_back puts the name at index 3. A known name keeps its id.
    auto [it, added] = t.ids.try_emplace(name, static_cast<int>(t.names.size()));
    if (added) t.names.push_back(name);
    return it->second;
}

std::string Shader::IdToName(int id) {
    auto& t = Ids();
    std::lock_guard lock(t.mutex);
    // Returned as a copy, since another thread may grow names once the lock is released.
    return id > 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : std::string();
}

void Shader::SetGlobalFloat(const std::string& p, float value) { State().values.Set(p, value); }
// A value of another kind, such as a texture, also reads as 0 here; HasGlobal tells that from a
// missing name.
float Shader::GetGlobalFloat(const std::string& p) { return State().values.Float(p).value_or(0.0f); }
void Shader::SetGlobalInt(const std::string& p, int value) { State().values.Set(p, value); }
int Shader::GetGlobalInt(const std::string& p) { return State().values.Int(p).value_or(0); }
void Shader::SetGlobalColor(const std::string& p, Color value) { State().values.Set(p, value); }
Color Shader::GetGlobalColor(const std::string& p) { return State().values.ColorOf(p).value_or(Color::white); }
void Shader::SetGlobalVector(const std::string& p, Vector4 value) { State().values.Set(p, value); }
Vector4 Shader::GetGlobalVector(const std::string& p) { return State().values.VectorOf(p).value_or(Vector4()); }
void Shader::SetGlobalTexture(const std::string& p, std::shared_ptr<Texture> value) {
    State().values.Set(p, std::move(value));
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(const std::string& p) { return State().values.TextureOf(p); }
bool Shader::HasGlobal(const std::string& p) { return State().values.Has(p); }
const ShaderValues& Shader::globals() { return State().values; }

// Keywords are a set, not a count: one DisableKeyword undoes any number of enables.
void Shader::EnableKeyword(const std::string& k) { State().keywords.insert(k); }
void Shader::DisableKeyword(const std::string& k) { State().keywords.erase(k); }
bool Shader::IsKeywordEnabled(const std::string& k) { return State().keywords.count(k) != 0; }

} // namespace engine::render
