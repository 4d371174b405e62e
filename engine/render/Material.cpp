/*
 * Reads named material properties, falling back to a closely related stored type and then to a
 * default, so a missing name is not an error.
 */
#include "engine/render/Material.h"

namespace engine::render {

std::vector<std::string> Material::PropertyNames() const {
    std::vector<std::string> out;
    out.reserve(properties_.size());
    for (auto& [key, value] : properties_) out.push_back(key);
    return out;
}

// A float property set as an int reads back as that number, and the other way round.
float Material::GetFloat(const std::string& property) const {
    // The exact type is tried first, so conversion happens only when no float is stored under the
    // name.
    if (auto* f = Find<float>(property)) return *f;
    if (auto* i = Find<int>(property)) return static_cast<float>(*i);
    return 0.0f;
}

int Material::GetInt(const std::string& property) const {
    if (auto* i = Find<int>(property)) return *i;
    // The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
    if (auto* f = Find<float>(property)) return static_cast<int>(*f);
    return 0;
}

Color Material::GetColor(const std::string& property) const {
    if (auto* c = Find<Color>(property)) return *c;
    // Components carry over in order, so a vector's w becomes the colour's fourth component.
    if (auto* v = Find<Vector4>(property)) return Color(v->x, v->y, v->z, v->w);
    return Color::white;
}

Vector4 Material::GetVector(const std::string& property) const {
    if (auto* v = Find<Vector4>(property)) return *v;
    if (auto* c = Find<Color>(property)) return Vector4(*c);
    return Vector4();
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    if (auto* t = Find<std::shared_ptr<Texture>>(property)) return *t;
    return nullptr;
}

} // namespace engine::render
