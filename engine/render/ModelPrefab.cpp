#include "engine/render/ModelPrefab.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"

#include <set>

namespace engine::render {

namespace {

void Build(const Model& model, int index, Transform* parent, std::set<std::string>& reported) {
    const auto& node = model.nodes[size_t(index)];
    GameObject* go = AssetDatabase::MakeTemplateObject(node.name, true);
    Transform* t = go->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(node.localPosition);
    t->SetLocalRotation(node.localRotation);
    t->SetLocalScale(node.localScale);
    auto report = [&](const std::string& error) {
        if (reported.insert(error).second) Debug::LogError(error);
    };
    if (node.mesh >= 0) {
        const auto& mesh = model.meshes[size_t(node.mesh)];
        if (!mesh.asset) report(mesh.error);
        go->AddComponent<MeshFilter>()->sharedMesh = mesh.asset;
        std::vector<std::shared_ptr<Material>> materials;
        for (int m : model.subMeshMaterials[size_t(node.mesh)]) {
            if (m >= 0 && !model.materials[size_t(m)].asset) report(model.materials[size_t(m)].error);
            materials.push_back(m >= 0 ? model.materials[size_t(m)].asset : nullptr);
        }
        go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
    }
    for (int child : node.children) Build(model, child, t, reported);
}

} // namespace

GameObject* ImportModelPrefab(const std::string& contentPath, std::string& error) {
    auto model = Model::Load(contentPath, error);
    if (!model) return nullptr;
    GameObject* root = AssetDatabase::MakeTemplateObject(SceneRegistry::NameFromPath(model->assetPath), true);
    std::set<std::string> reported;
    for (int r : model->roots) Build(*model, r, root->transform(), reported);
    return root;
}

} // namespace engine::render
