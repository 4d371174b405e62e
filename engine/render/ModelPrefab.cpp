/*
 * Builds a template object tree from a loaded model, with one game object per node of its scene
 * under a root named after the file. ImportModelPrefab loads the model, has a Builder create the
 * objects root by root, then calls Finish to add the renderers. Two passes are needed because a
 * skin may name joints that the depth-first walk has not reached yet.
 */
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

// Holds only a reference to the model, so the caller keeps the model alive until Finish returns.
class Builder {
public:
    explicit Builder(const Model& model) : model_(model), made_(model.nodes.size()) {}

    // The node and what it holds; renderers wait for Finish, once every joint exists.
    void Node(int index, Transform* parent) {
        const auto& node = model_.nodes[size_t(index)];
        GameObject* go = AssetDatabase::MakeTemplateObject(node.name, true);
        Transform* t = go->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition(node.localPosition);
        t->SetLocalRotation(node.localRotation);
        t->SetLocalScale(node.localScale);
        made_[size_t(index)] = t;
        // The recursion is bounded: ReadNodes refuses nodes with more than 256 ancestors.
        for (int child : node.children) Node(child, t);
    }

    void Finish() {
        for (size_t i = 0; i < made_.size(); ++i)
            if (made_[i] && model_.nodes[i].mesh >= 0) AddRenderer(model_.nodes[i], *made_[i]->gameObject());
    }

private:
    void Report(const std::string& error) {
        // A broken mesh used by ten nodes is logged once, since the text is the same each time.
        if (reported_.insert(error).second) Debug::LogError(error);
    }

    // A skinned node bends its mesh with the skin's joints (those of the file's scene).
    void AddRenderer(const Model::Node& node, GameObject& go) {
        const auto& mesh = model_.meshes[size_t(node.mesh)];
        if (!mesh.asset) Report(mesh.error);
        std::vector<std::shared_ptr<Material>> materials;
        for (int m : model_.subMeshMaterials[size_t(node.mesh)]) {
            if (m >= 0 && !model_.materials[size_t(m)].asset) Report(model_.materials[size_t(m)].error);
            materials.push_back(m >= 0 ? model_.materials[size_t(m)].asset : nullptr);
        }
        if (node.skin < 0) {
            go.AddComponent<MeshFilter>()->sharedMesh = mesh.asset;
            go.AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
            return;
        }
        const auto& skin = model_.skins[size_t(node.skin)];
        auto* renderer = go.AddComponent<SkinnedMeshRenderer>();
        renderer->sharedMesh = mesh.asset;
        renderer->SetSharedMaterials(std::move(materials));
        // A joint outside the scene gives a null bone but keeps its slot, so the vertices' bone
        // indices still line up.
        for (int joint : skin.joints) renderer->bones.emplace_back(made_[size_t(joint)]);
        // Without a named skeleton the first joint stands in: joints 4 and 5 give root 4. With
        // neither, rootBone stays unset.
        const int root = skin.skeleton >= 0 ? skin.skeleton : skin.joints.empty() ? -1 : skin.joints[0];
        if (root >= 0) renderer->rootBone = Ref<Transform>(made_[size_t(root)]);
    }

    const Model& model_;
    // By node index; null for a node that no scene root leads to.
    std::vector<Transform*> made_;
    std::set<std::string> reported_;
};

} // namespace

GameObject* ImportModelPrefab(const std::string& contentPath, std::string& error) {
    auto model = Model::Load(contentPath, error);
    if (!model) return nullptr;
    GameObject* root = AssetDatabase::MakeTemplateObject(SceneRegistry::NameFromPath(model->assetPath), true);
    Builder builder(*model);
    for (int r : model->roots) builder.Node(r, root->transform());
    builder.Finish();
    return root;
}

} // namespace engine::render
