#pragma once
// An outline around an object's renderers. Enabling the component shows it, disabling hides
// it: two materials, a mask and a fill, are appended to every renderer of the object and its
// active children, and taken off again. The fill pushes the surface out along smoothed
// normals, computed once per mesh and kept in its UV channel 3 (zero on skinned meshes,
// whose fill then follows their own normals). Two styles: looking (the thing the player
// aims at) and interest (one near the aim).
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::render {
class Material;
class Mesh;
class Renderer;
} // namespace engine::render

namespace Orvane::Presentation {

class OutlineMeshConfig;

class OutlineMesh : public engine::Behaviour {
    ENGINE_COMPONENT(OutlineMesh)
public:
    enum class Mode : std::int32_t {
        OutlineAll = 0,
        OutlineVisible = 1,
        OutlineHidden = 2,
        OutlineAndSilhouette = 3,
        SilhouetteOnly = 4
    };

    // One mesh's baked smoothed normals.
    struct ListVector3 {
        std::vector<engine::Vector3> data;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<OutlineMeshConfig> config;
    bool precomputeOutline = false;
    std::vector<std::shared_ptr<engine::render::Mesh>> bakeKeys;
    std::vector<ListVector3> bakeValues; // parallel to bakeKeys
    std::vector<engine::Ref<engine::render::Renderer>> renderers;
    std::shared_ptr<engine::render::Material> outlineMaskMaterial;
    std::shared_ptr<engine::render::Material> outlineFillMaterial;
    bool isLooking = false;
    bool needsUpdate = false;
    bool needsCacheRenderers = false;

    bool IsLooking() const { return isLooking; }
    // A change restyles the materials in the next rendered frame; the same value does nothing.
    void SetIsLooking(bool value);
    // The config's mode (OutlineAll without one). Setting writes it into the config, so into
    // every outline sharing it.
    Mode OutlineMode() const;
    void SetOutlineMode(Mode value);
    // The renderers are collected again the next time the outline is enabled.
    void SetRenderersDirty() { needsCacheRenderers = true; }
    void RemoveOutlineMaterialsFromRenderer(engine::render::Renderer* renderer);

    // Each vertex gets the normalised sum of the normals of every vertex at exactly its
    // position (zero where they cancel); a vertex alone keeps its normal.
    static std::vector<engine::Vector3> SmoothNormals(const engine::render::Mesh& mesh);
    // The "_ZTest" codes of the mask and fill and whether the fill keeps its width, by mode.
    struct ZTests {
        int mask, fill;
        bool width;
    };
    static ZTests ZTestsOf(Mode mode);
    // Bakes the smoothed normals of the active mesh filters' meshes into bakeKeys/bakeValues
    // when precomputeOutline is on, and drops stale bakes (what the editor does on a change).
    void OnValidate();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void CollectRenderers();
    void LoadSmoothNormals();
    void UpdateMaterialProperties();
};

// Colours and widths shared by many outlines.
class OutlineMeshConfig : public engine::Asset {
    ENGINE_ASSET(OutlineMeshConfig)
public:
    OutlineMesh::Mode outlineMode = OutlineMesh::Mode::OutlineAll;
    engine::Color lookingOutlineColor{1, 1, 1, 1};
    float lookingOutlineWidth = 9;
    engine::Color interestOutlineColor{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    float interestOutlineWidth = 3;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Presentation
