/*
 * Each component owns a mask and a fill material, appends both to its collected renderers while
 * enabled and takes them off when disabled. Awake has to run first, because it collects the
 * renderers, makes the two copies and writes the outline normals into the meshes that OnEnable
 * relies on. Setters only raise needsUpdate; LateUpdate then writes colour, width and depth tests
 * once, however many setters ran in that frame. The mesh edits go into shared meshes, so other
 * objects drawing the same mesh carry them too.
 */
#include "game/presentation/OutlineMesh.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/effects/ParticleSystemRenderer.h"

#include <array>
#include <exception>
#include <map>
#include <set>

namespace Orvane::Presentation {

namespace {

using engine::Vector3;
using engine::render::Material;
using engine::render::Mesh;

// Meshes whose channel 3 holds smoothed normals already: a mesh is smoothed once, by the
// first outline that wakes with it, and keeps them. Per world, as the meshes are.
struct RegisteredMeshes {
    // Ordered by control block rather than address, so an entry whose mesh has died stays valid as
    // a key and a later mesh at the same address still counts as new.
    std::set<std::weak_ptr<Mesh>, std::owner_less<std::weak_ptr<Mesh>>> meshes;
};

// True only for the first call with a mesh in this world; both loops of LoadSmoothNormals skip the
// mesh on false.
bool Register(const std::shared_ptr<Mesh>& mesh) {
    return engine::WorldStatic<RegisteredMeshes>().meshes.insert(mesh).second;
}

// One more sub-mesh holding every triangle, so appended outline materials cover the whole
// mesh; left alone with one sub-mesh, or more sub-meshes than materials.
void CombineSubmeshes(Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials) {
    if (mesh.subMeshCount() == 1 || mesh.subMeshCount() > int(materials.size())) return;
    // The current count is the index just past the last sub-mesh. With two sub-meshes and two
    // materials the combined one becomes index 2, the same slot the first appended outline
    // material takes.
    mesh.SetTriangles(mesh.triangles(), mesh.subMeshCount());
}

// Copied because colour, width and depth test are written per outline; writing to the loaded asset
// would restyle every user of it. Null when the asset does not load, which the callers' users
// check for.
std::shared_ptr<Material> OwnCopy(const char* path, const char* name) {
    auto shared = engine::render::RenderAssets::Load<Material>(path);
    if (!shared) return nullptr;
    auto copy = std::make_shared<Material>(*shared);
    copy->name = name;
    return copy;
}

} // namespace

void OutlineMesh::ListVector3::Reflect(engine::FieldVisitor& v) { v("data", data); }

// The materials, isLooking and both dirty flags are run-time state and are left out; renderers is
// listed, though Awake rebuilds it.
void OutlineMesh::Reflect(engine::FieldVisitor& v) {
    v("config", config);
    v("precomputeOutline", precomputeOutline);
    v("bakeKeys", bakeKeys);
    v("bakeValues", bakeValues);
    v("renderers", renderers);
}

void OutlineMeshConfig::Reflect(engine::FieldVisitor& v) {
    v("outlineMode", outlineMode);
    v("lookingOutlineColor", lookingOutlineColor);
    v("lookingOutlineWidth", lookingOutlineWidth);
    v("interestOutlineColor", interestOutlineColor);
    v("interestOutlineWidth", interestOutlineWidth);
}

std::vector<Vector3> OutlineMesh::SmoothNormals(const Mesh& mesh) {
    std::vector<Vector3> normals = mesh.normals();
    // A mesh with too few normals still yields one entry per vertex, which the UV channel needs.
    normals.resize(size_t(mesh.vertexCount()));
    std::map<std::array<float, 3>, std::vector<size_t>> groups;
    const auto& vertices = mesh.vertices();
    // Positions must match exactly: vertices that differ by a rounding error land in separate
    // groups and are not smoothed together.
    for (size_t i = 0; i < vertices.size(); ++i) groups[{vertices[i].x, vertices[i].y, vertices[i].z}].push_back(i);
    for (const auto& [position, group] : groups) {
        if (group.size() < 2) continue;
        Vector3 sum;
        for (size_t i : group) sum += mesh.normals().size() > i ? mesh.normals()[i] : Vector3();
        // Normals (1,0,0) and (0,1,0) sum to (1,1,0), so both vertices get about (0.71,0.71,0).
        // The threshold keeps a near-zero sum, which has no usable direction, from being
        // normalised.
        const Vector3 smoothed = sum.magnitude() > 0.00001f ? sum.normalized() : Vector3();
        for (size_t i : group) normals[i] = smoothed;
    }
    return normals;
}

OutlineMesh::ZTests OutlineMesh::ZTestsOf(Mode mode) {
    switch (mode) {
    case Mode::OutlineAll: return {8, 8, true};
    case Mode::OutlineVisible: return {8, 4, true};
    case Mode::OutlineHidden: return {8, 5, true};
    case Mode::OutlineAndSilhouette: return {4, 8, true};
    case Mode::SilhouetteOnly: return {4, 5, false};
    }
    // Reached only by a value outside the enum, for instance one read from data; it is treated as
    // OutlineAll.
    return {8, 8, true};
}

void OutlineMesh::Awake() {
    CollectRenderers();
    outlineMaskMaterial = OwnCopy("Materials/OutlineMask.material.json", "OutlineMask (Instance)");
    outlineFillMaterial = OwnCopy("Materials/OutlineFill.material.json", "OutlineFill (Instance)");
    try {
        // A mesh failure is logged and swallowed here, so the materials stay in place and the
        // outline can still be enabled.
        LoadSmoothNormals();
    } catch (const std::exception&) {
        engine::Debug::LogError("Could not load smooth normals - look for a mesh related error earlier in the log.", this);
    }
    // The fresh copies still hold the asset's values until the first LateUpdate restyles them.
    needsUpdate = true;
}

void OutlineMesh::CollectRenderers() {
    renderers.clear();
    for (auto* renderer : GetComponentsInChildren<engine::render::Renderer>())
        if (!dynamic_cast<engine::render::ParticleSystemRenderer*>(renderer)) renderers.emplace_back(renderer);
    needsCacheRenderers = false;
}

void OutlineMesh::LoadSmoothNormals() {
    for (auto* filter : GetComponentsInChildren<engine::render::MeshFilter>()) {
        const std::shared_ptr<Mesh> mesh = filter->sharedMesh;
        if (!mesh || !Register(mesh)) continue;
        std::vector<Vector3> normals;
        bool baked = false;
        // Bounded by both lists, so lists of unequal length are never read past their end.
        for (size_t i = 0; i < bakeKeys.size() && i < bakeValues.size(); ++i)
            if (bakeKeys[i] == mesh) {
                normals = bakeValues[i].data;
                baked = true;
                break;
            }
        if (!baked) normals = SmoothNormals(*mesh);
        // A bake made for a different vertex count cannot be mapped onto this mesh, so it is
        // computed anew.
        if (int(normals.size()) != mesh->vertexCount()) {
            engine::Debug::LogWarning("Rebaking smooth normals for: " + gameObject()->name(), this);
            normals = SmoothNormals(*mesh);
        }
        mesh->SetUVs(3, normals);
        if (auto* renderer = filter->GetComponent<engine::render::MeshRenderer>())
            CombineSubmeshes(*mesh, renderer->sharedMaterials());
    }
    for (auto* skinned : GetComponentsInChildren<engine::render::SkinnedMeshRenderer>()) {
        const std::shared_ptr<Mesh> mesh = skinned->sharedMesh;
        // The registry is shared with the loop above, so a mesh that a filter also uses keeps the
        // smoothed normals written there.
        if (!mesh || !Register(mesh)) continue;
        // The fill follows the skinned mesh's own normals: its smoothed ones would not bend.
        mesh->SetUVs(3, std::vector<engine::Vector2>(size_t(mesh->vertexCount())));
        CombineSubmeshes(*mesh, skinned->sharedMaterials());
    }
}

void OutlineMesh::OnEnable() {
    // Recollecting waits until enabling because OnDisable walks the old list; swapping it while
    // enabled would leave the outline materials on renderers that dropped out.
    if (needsCacheRenderers) CollectRenderers();
    if (!outlineMaskMaterial || !outlineFillMaterial) return;
    for (auto& ref : renderers)
        if (auto* renderer = ref.Get()) {
            renderer->AddSharedMaterial(outlineMaskMaterial);
            renderer->AddSharedMaterial(outlineFillMaterial);
        }
}

void OutlineMesh::OnDisable() {
    for (auto& ref : renderers)
        if (auto* renderer = ref.Get()) RemoveOutlineMaterialsFromRenderer(renderer);
}

void OutlineMesh::RemoveOutlineMaterialsFromRenderer(engine::render::Renderer* renderer) {
    if (!renderer) return;
    if (outlineMaskMaterial) renderer->RemoveMaterial(outlineMaskMaterial.get());
    if (outlineFillMaterial) renderer->RemoveMaterial(outlineFillMaterial.get());
}

void OutlineMesh::SetIsLooking(bool value) {
    if (value == isLooking) return;
    isLooking = value;
    needsUpdate = true;
}

OutlineMesh::Mode OutlineMesh::OutlineMode() const {
    const OutlineMeshConfig* c = config.Get();
    return c ? c->outlineMode : Mode::OutlineAll;
}

void OutlineMesh::SetOutlineMode(Mode value) {
    // Without a config the value is not kept and OutlineMode() still answers OutlineAll. Only this
    // outline is flagged; others sharing the config show the mode at their own next update.
    if (OutlineMeshConfig* c = config.Get()) c->outlineMode = value;
    needsUpdate = true;
}

void OutlineMesh::LateUpdate() {
    if (!needsUpdate) return;
    needsUpdate = false;
    UpdateMaterialProperties();
}

void OutlineMesh::UpdateMaterialProperties() {
    if (!outlineMaskMaterial || !outlineFillMaterial) return;
    const OutlineMeshConfig* c = config.Get();
    // Stands in for a missing config: width 9 while looking, 3 otherwise.
    const OutlineMeshConfig defaults;
    const OutlineMeshConfig& use = c ? *c : defaults;
    const engine::Color colour = isLooking ? use.lookingOutlineColor : use.interestOutlineColor;
    const float width = isLooking ? use.lookingOutlineWidth : use.interestOutlineWidth;
    outlineFillMaterial->SetColor("_OutlineColor", colour);
    const ZTests tests = ZTestsOf(OutlineMode());
    outlineMaskMaterial->SetFloat("_ZTest", float(tests.mask));
    outlineFillMaterial->SetFloat("_ZTest", float(tests.fill));
    // SilhouetteOnly writes width 0 whatever the config says; the other modes pass the chosen
    // width through.
    outlineFillMaterial->SetFloat("_OutlineWidth", tests.width ? width : 0.0f);
}

void OutlineMesh::OnValidate() {
    needsUpdate = true;
    // Lists of different length no longer pair mesh with normals, so both are dropped together.
    if ((!precomputeOutline && !bakeKeys.empty()) || bakeKeys.size() != bakeValues.size()) {
        bakeKeys.clear();
        bakeValues.clear();
    }
    // An existing bake is kept as it is; switching precomputeOutline off, which clears it, and on
    // again makes a new one.
    if (!precomputeOutline || !bakeKeys.empty()) return;
    std::set<const Mesh*> seen;
    for (auto* filter : GetComponentsInChildren<engine::render::MeshFilter>()) {
        const std::shared_ptr<Mesh> mesh = filter->sharedMesh;
        // Filters sharing a mesh bake it once, and the two pushes below keep the lists parallel.
        if (!mesh || !seen.insert(mesh.get()).second) continue;
        bakeKeys.push_back(mesh);
        bakeValues.push_back(ListVector3{SmoothNormals(*mesh)});
    }
}

void OutlineMesh::OnDestroy() {
    outlineMaskMaterial.reset();
    outlineFillMaterial.reset();
}

} // namespace Orvane::Presentation
