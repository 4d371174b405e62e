#pragma once
// A model file as a prefab: {"prefab": "models/Station.glb"} in a scene, or
// Instantiate(AssetDatabase::LoadPrefab("models/Station.glb")). The template's root is named
// after the file and holds the file scene's root nodes; every node is an object with its
// local transform (mirrored, see Model.h), and a node with a mesh has a MeshFilter and a
// MeshRenderer with one material per sub-mesh (a skinned node a SkinnedMeshRenderer whose
// bones are its skin's joints). A part that can't be used is logged and
// left empty (no mesh, or the default look for a material); the rest is built.
#include <string>

namespace engine {
class GameObject;
}

namespace engine::render {

// The prefab importer of .gltf and .glb files (registered by RegisterRenderTypes).
GameObject* ImportModelPrefab(const std::string& contentPath, std::string& error);

} // namespace engine::render
