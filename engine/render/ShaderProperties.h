#pragma once
// Named shader values: the value kinds a material, a property block or the global table
// holds, and property ids (a process-wide number per name, so code can cache them).
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine::render {

using ShaderValue = std::variant<float, int, Color, Vector4, std::shared_ptr<Texture>>;

// A set of named values with the conversions every holder shares: a float reads as an
// int and back, a colour as a vector and back; a missing value reads as the type's zero
// (white for colours).
class ShaderValues {
public:
    bool Has(const std::string& property) const { return values_.count(property) != 0; }
    std::vector<std::string> Names() const;
    bool empty() const { return values_.empty(); }
    void Clear() { values_.clear(); }
    void Set(const std::string& property, ShaderValue value) { values_[property] = std::move(value); }
    const ShaderValue* Find(const std::string& property) const;

    std::optional<float> Float(const std::string& property) const;
    std::optional<int> Int(const std::string& property) const;
    std::optional<Color> ColorOf(const std::string& property) const;
    std::optional<Vector4> VectorOf(const std::string& property) const;
    std::shared_ptr<Texture> TextureOf(const std::string& property) const;

    bool operator==(const ShaderValues&) const = default;

private:
    std::map<std::string, ShaderValue> values_;
};

class Shader {
public:
    // The same id for the same name, in every world; never 0.
    static int PropertyToID(const std::string& name);
    // The name behind an id; empty for an id never handed out.
    static std::string IdToName(int id);

    // Values every material sees unless it sets its own (per world).
    static void SetGlobalFloat(const std::string& property, float value);
    static void SetGlobalFloat(int id, float value) { SetGlobalFloat(IdToName(id), value); }
    static float GetGlobalFloat(const std::string& property);
    static float GetGlobalFloat(int id) { return GetGlobalFloat(IdToName(id)); }
    static void SetGlobalInt(const std::string& property, int value);
    static int GetGlobalInt(const std::string& property);
    static void SetGlobalColor(const std::string& property, Color value);
    static Color GetGlobalColor(const std::string& property);
    static void SetGlobalVector(const std::string& property, Vector4 value);
    static Vector4 GetGlobalVector(const std::string& property);
    static void SetGlobalTexture(const std::string& property, std::shared_ptr<Texture> value);
    static std::shared_ptr<Texture> GetGlobalTexture(const std::string& property);
    static bool HasGlobal(const std::string& property);
    static const ShaderValues& globals();

    static void EnableKeyword(const std::string& keyword);
    static void DisableKeyword(const std::string& keyword);
    static bool IsKeywordEnabled(const std::string& keyword);
};

} // namespace engine::render
