#pragma once
// A material as data: a shader name and named properties (floats, ints, colours,
// vectors, textures). Copies are independent; the window build reads the values when
// it draws. "_Color" is the main colour and "_MainTex" the main texture.
#include "engine/core/Color.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::render {

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader_(std::move(shaderName)) {}
    // A copy with the same shader, properties and name.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    const std::string& shader() const { return shader_; }
    void SetShader(std::string value) { shader_ = std::move(value); }
    int renderQueue = 3000;

    bool HasProperty(const std::string& property) const { return properties_.count(property) != 0; }
    std::vector<std::string> PropertyNames() const;

    // Getters answer the type's zero (white for colours) when the property is missing.
    void SetFloat(const std::string& property, float value) { properties_[property] = value; }
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int value) { properties_[property] = value; }
    int GetInt(const std::string& property) const;
    void SetColor(const std::string& property, Color value) { properties_[property] = value; }
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, Vector4 value) { properties_[property] = value; }
    Vector4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> value) { properties_[property] = std::move(value); }
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;

    Color color() const { return HasProperty("_Color") ? GetColor("_Color") : Color::white; }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> value) { SetTexture("_MainTex", std::move(value)); }

private:
    using Value = std::variant<float, int, Color, Vector4, std::shared_ptr<Texture>>;
    template <class T>
    const T* Find(const std::string& property) const {
        auto it = properties_.find(property);
        return it == properties_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::string shader_ = "UI/Default";
    std::map<std::string, Value> properties_;
};

} // namespace engine::render
