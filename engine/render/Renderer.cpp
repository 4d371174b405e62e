/*
 * Holds a renderer's material slots, decides visibility and resolves the values a slot draws with.
 * Materials and ownership flags sit in two parallel vectors: a set flag means the slot's material
 * belongs to this renderer and may be handed out for changing, a clear one means it must be copied
 * first. Property blocks are kept apart from the materials, so setting one never copies a
 * material; they come into play when an effective value is looked up.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/core/Transform.h"

namespace engine::render {

namespace {

// An empty slot stays empty, though its caller still marks it as owned.
std::shared_ptr<Material> OwnCopy(const std::shared_ptr<Material>& shared) {
    if (!shared) return nullptr;
    auto copy = std::make_shared<Material>(*shared);
    copy->name = shared->name + " (Instance)";
    return copy;
}

} // namespace

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    const Transform* t = transform();
    if (!t) return local;
    Vector3 lo = local.min(), hi = local.max();
    // Starts from a transformed corner rather than a default box, which could pull the origin into
    // the result.
    Bounds out(t->TransformPoint(lo), Vector3());
    for (int i = 1; i < 8; ++i) {
        // The three low bits of i pick the corner: i = 5 (binary 101) gives hi.x, lo.y, hi.z. All
        // eight are needed because rotation can make any of them the outermost.
        Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        out.Encapsulate(t->TransformPoint(corner));
    }
    return out;
}

bool Renderer::isVisible() const { return enabled_ && !forceRenderingOff && gameObject() && gameObject()->activeInHierarchy(); }

bool Renderer::IsVisibleTo(const Camera& camera) const {
    const int layer = gameObject() ? gameObject()->layer : 0;
    // The range test comes before the shift, since shifting an int by a negative amount or by 32
    // is undefined.
    return isVisible() && layer >= 0 && layer < 32 && (camera.cullingMask & (1 << layer)) != 0;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> value) {
    // Gives each slot a flag, clear for new ones; without it own_[0] below could lie outside the
    // vector.
    own_.resize(materials_.size(), false);
    if (materials_.empty()) {
        materials_.push_back(std::move(value));
        own_.push_back(false);
    } else {
        materials_[0] = std::move(value);
        own_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> value) {
    materials_ = std::move(value);
    own_.assign(materials_.size(), false);
}

void Renderer::AddSharedMaterial(std::shared_ptr<Material> value) {
    own_.resize(materials_.size(), false);
    materials_.push_back(std::move(value));
    own_.push_back(false);
}

int Renderer::RemoveMaterial(const Material* material) {
    own_.resize(materials_.size(), false);
    int removed = 0;
    // Runs from the back so that an erase moves only slots already checked. With slots A, B, A,
    // removing A leaves B and returns 2. A null argument removes the empty slots.
    for (size_t i = materials_.size(); i-- > 0;)
        if (materials_[i].get() == material) {
            materials_.erase(materials_.begin() + std::ptrdiff_t(i));
            own_.erase(own_.begin() + std::ptrdiff_t(i));
            ++removed;
        }
    return removed;
}

std::shared_ptr<Material> Renderer::material() {
    own_.resize(materials_.size(), false); // content fills materials_ alone
    if (materials_.empty()) return nullptr;
    // The flag makes the copy happen once: later calls return the same object, so changes made
    // through it last.
    if (!own_[0]) {
        materials_[0] = OwnCopy(materials_[0]);
        own_[0] = true;
    }
    return materials_[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> value) {
    SetSharedMaterial(std::move(value));
    // Must follow SetSharedMaterial, which makes sure slot 0 exists but clears its flag.
    own_[0] = true;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    own_.resize(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!own_[i]) {
            materials_[i] = OwnCopy(materials_[i]);
            own_[i] = true;
        }
    return materials_;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> value) {
    materials_ = std::move(value);
    // Nothing is copied: the objects passed in count as owned at once, and materials() will return
    // them as they are.
    own_.assign(materials_.size(), true);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
    // Keeps at most one block per index. A second call replaces the earlier block whole rather
    // than merging the two.
    for (auto& [index, existing] : slotBlocks_)
        if (index == materialIndex) {
            existing = block;
            return;
        }
    slotBlocks_.emplace_back(materialIndex, block);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const {
    for (auto& [index, existing] : slotBlocks_)
        if (index == materialIndex) {
            out = existing;
            return;
        }
    // Clears whatever the caller's block held when the slot has none.
    out = MaterialPropertyBlock();
}

bool Renderer::HasPropertyBlock() const {
    if (!block_.isEmpty()) return true;
    for (auto& [index, block] : slotBlocks_)
        if (!block.isEmpty()) return true;
    return false;
}

// The first of the slot's block, the renderer's block and the slot's material that has it.
template <class T>
std::optional<T> Renderer::Effective(size_t slot, std::optional<T> (ShaderValues::*get)(const std::string&) const,
                                     const std::string& property) const {
    // The search goes property by property: a slot block that sets only _Color lets a query for
    // _Dissolve pass on to the renderer's block and then the material. A negative index casts to a
    // huge value and so matches no real slot.
    for (auto& [index, block] : slotBlocks_)
        if (static_cast<size_t>(index) == slot)
            if (auto v = (block.values().*get)(property)) return v;
    if (auto v = (block_.values().*get)(property)) return v;
    if (slot < materials_.size() && materials_[slot])
        if (auto v = (materials_[slot]->values().*get)(property)) return v;
    return std::nullopt;
}

float Renderer::EffectiveFloat(size_t slot, const std::string& property) const {
    // The global is read even when a nearer value is found, because the argument of value_or is
    // evaluated first.
    return Effective(slot, &ShaderValues::Float, property).value_or(Shader::GetGlobalFloat(property));
}

Color Renderer::EffectiveColor(size_t slot, const std::string& property) const {
    return Effective(slot, &ShaderValues::ColorOf, property).value_or(Shader::GetGlobalColor(property));
}

} // namespace engine::render
