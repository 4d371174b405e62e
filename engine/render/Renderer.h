#pragma once
// What every renderer shares: the enabled flag, world bounds, materials, a property block
// and sorting. Materials come in two kinds of reading: the shared ones (the content
// material every renderer using it sees) and this renderer's own. Reading `material` or
// `materials` copies each shared material that is not this renderer's own yet, once; the
// copies stay with the renderer. Assigning with SetMaterial(s) makes what is assigned
// this renderer's own; assigning with SetSharedMaterial(s) does not.
#include "engine/math/Bounds.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {

class Camera;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool IsEnabledFlag() const override { return enabled_; }

    // World-space box around what is drawn (the local bounds through the transform).
    Bounds bounds() const;
    // Bounds in the renderer's own space.
    virtual Bounds localBounds() const { return Bounds(); }
    // Enabled, active and not forced off: a drawn frame would consider it.
    bool isVisible() const;
    // Visible and on a layer the camera's culling mask includes (hiding a room moves its
    // renderers to a layer the cameras leave out).
    bool IsVisibleTo(const Camera& camera) const;

    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> value);
    std::vector<std::shared_ptr<Material>> sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> value);

    // The first slot's material as this renderer's own (copied on first read).
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> value);
    // Every slot as this renderer's own (each copied on first read). The vector is a copy:
    // change it and assign it back with SetMaterials.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> value);
    // Appends a slot holding a shared material; the other slots stay as they are (an appended
    // pass such as an outline draws the last sub-mesh again).
    void AddSharedMaterial(std::shared_ptr<Material> value);
    // Takes every slot holding exactly this material out; how many went.
    int RemoveMaterial(const Material* material);
    // Whether a slot holds a material this renderer owns.
    bool IsOwnMaterial(size_t slot) const { return slot < own_.size() && own_[slot]; }

    // Overrides over all slots, or over one slot (applied after the renderer-wide block).
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const;
    bool HasPropertyBlock() const;
    // What a slot draws with: the material's values under the blocks, then the globals
    // (missing names fall back to global shader values). White/zero when absent everywhere.
    float EffectiveFloat(size_t slot, const std::string& property) const;
    Color EffectiveColor(size_t slot, const std::string& property) const;

    int sortingOrder = 0;
    int sortingLayerID = 0;
    std::string sortingLayerName = "Default";
    int rendererPriority = 0;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Culling: a forced-off renderer is skipped whatever its flags; dynamic occlusion lets
    // occluders hide a moving renderer.
    bool forceRenderingOff = false;
    bool allowOcclusionWhenDynamic = true;
    unsigned renderingLayerMask = 1;

private:
    template <class T>
    std::optional<T> Effective(size_t slot, std::optional<T> (ShaderValues::*get)(const std::string&) const,
                               const std::string& property) const;
    bool enabled_ = true;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;
    MaterialPropertyBlock block_;
    std::vector<std::pair<int, MaterialPropertyBlock>> slotBlocks_;
};

} // namespace engine::render
