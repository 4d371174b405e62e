#pragma once
// A material as data: a shader name, named properties (floats, ints, colours, vectors,
// textures) and keywords. Copies are independent; the window build reads the values when
// it draws. "_Color" is the main colour and "_MainTex" the main texture. Materials are
// content (see RenderAssets.h) or made at run time by copying one.
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/ShaderProperties.h"
#include "engine/render/Texture.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine::render {

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader_(std::move(shaderName)) {}
    // A copy with the same shader, properties, keywords and name; not tied to a content path.
    Material(const Material& other) : Material(other, 0) {}
    // Takes the other's shader, properties, keywords and name; keeps this one's content path.
    Material& operator=(const Material& other) {
        if (this != &other) {
            name = other.name;
            renderQueue = other.renderQueue;
            shader_ = other.shader_;
            values_ = other.values_;
            keywords_ = other.keywords_;
        }
        return *this;
    }

    std::string name;
    // The content path it was loaded from; empty for one made at run time.
    std::string assetPath;
    const std::string& shader() const { return shader_; }
    void SetShader(std::string value) { shader_ = std::move(value); }
    int renderQueue = 3000;

    bool HasProperty(const std::string& property) const { return values_.Has(property); }
    bool HasProperty(int id) const { return HasProperty(Shader::IdToName(id)); }
    std::vector<std::string> PropertyNames() const { return values_.Names(); }

    // Getters answer the type's zero (white for colours) when the property is missing.
    void SetFloat(const std::string& property, float value) { values_.Set(property, value); }
    void SetFloat(int id, float value) { SetFloat(Shader::IdToName(id), value); }
    float GetFloat(const std::string& property) const { return values_.Float(property).value_or(0.0f); }
    float GetFloat(int id) const { return GetFloat(Shader::IdToName(id)); }
    void SetInt(const std::string& property, int value) { values_.Set(property, value); }
    int GetInt(const std::string& property) const { return values_.Int(property).value_or(0); }
    void SetColor(const std::string& property, Color value) { values_.Set(property, value); }
    void SetColor(int id, Color value) { SetColor(Shader::IdToName(id), value); }
    Color GetColor(const std::string& property) const { return values_.ColorOf(property).value_or(Color::white); }
    Color GetColor(int id) const { return GetColor(Shader::IdToName(id)); }
    void SetVector(const std::string& property, Vector4 value) { values_.Set(property, value); }
    Vector4 GetVector(const std::string& property) const { return values_.VectorOf(property).value_or(Vector4()); }
    void SetTexture(const std::string& property, std::shared_ptr<Texture> value) { values_.Set(property, std::move(value)); }
    void SetTexture(int id, std::shared_ptr<Texture> value) { SetTexture(Shader::IdToName(id), std::move(value)); }
    std::shared_ptr<Texture> GetTexture(const std::string& property) const { return values_.TextureOf(property); }
    std::shared_ptr<Texture> GetTexture(int id) const { return GetTexture(Shader::IdToName(id)); }
    const ShaderValues& values() const { return values_; }

    Color color() const { return HasProperty("_Color") ? GetColor("_Color") : Color::white; }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> value) { SetTexture("_MainTex", std::move(value)); }

    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

    // Copies every property and keyword of `other` (the shader stays).
    void CopyPropertiesFromMaterial(const Material& other) {
        values_ = other.values_;
        keywords_ = other.keywords_;
    }

private:
    Material(const Material& other, int)
        : name(other.name), renderQueue(other.renderQueue), shader_(other.shader_), values_(other.values_),
          keywords_(other.keywords_) {}
    std::string shader_ = "UI/Default";
    ShaderValues values_;
    std::set<std::string> keywords_;
};

// Per-renderer overrides of material values, applied over every material of the renderer
// when drawn, without making material copies.
class MaterialPropertyBlock {
public:
    bool isEmpty() const { return values_.empty(); }
    void Clear() { values_.Clear(); }
    bool HasProperty(const std::string& property) const { return values_.Has(property); }

    void SetFloat(const std::string& property, float value) { values_.Set(property, value); }
    void SetFloat(int id, float value) { SetFloat(Shader::IdToName(id), value); }
    float GetFloat(const std::string& property) const { return values_.Float(property).value_or(0.0f); }
    void SetInt(const std::string& property, int value) { values_.Set(property, value); }
    int GetInt(const std::string& property) const { return values_.Int(property).value_or(0); }
    void SetColor(const std::string& property, Color value) { values_.Set(property, value); }
    void SetColor(int id, Color value) { SetColor(Shader::IdToName(id), value); }
    Color GetColor(const std::string& property) const { return values_.ColorOf(property).value_or(Color::white); }
    void SetVector(const std::string& property, Vector4 value) { values_.Set(property, value); }
    Vector4 GetVector(const std::string& property) const { return values_.VectorOf(property).value_or(Vector4()); }
    void SetTexture(const std::string& property, std::shared_ptr<Texture> value) { values_.Set(property, std::move(value)); }
    std::shared_ptr<Texture> GetTexture(const std::string& property) const { return values_.TextureOf(property); }
    const ShaderValues& values() const { return values_; }

private:
    ShaderValues values_;
};

} // namespace engine::render
