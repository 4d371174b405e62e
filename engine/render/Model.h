#pragma once
// A glTF 2.0 model file (.gltf with embedded or sibling buffers and images, or .glb) read
// into the engine's presentation data: each glTF mesh becomes a Mesh whose primitives are
// its sub-meshes (POSITION, NORMAL, TEXCOORD_0, COLOR_0, JOINTS_0 and WEIGHTS_0; normals
// made smooth where the file has none), each glTF material a Material, each texture a
// Texture2D (PNG or JPEG), and the node hierarchy a list of nodes with local transforms.
// Files and images it names beside it are content paths: they can't leave the content folder. RenderAssets.h names the parts by
// content path ("models/Wheel.glb#material:Rim"); this is what it reads them from.
//
// Handedness: glTF is right-handed (Y up, metres, a model's front facing +Z); the engine is
// left-handed (Y up, forward +Z). The loader mirrors X: positions and normals (-x, y, z),
// triangle winding reversed, node translations (-x, y, z) and rotations (x, -y, -z, w).
// A model's front then faces the engine's forward, and its right side stays on its right.
// Inverse bind matrices are mirrored the same way (M' = S M S, S the X mirror).
// Texture coordinates turn from the file's top-left origin to the engine's bottom-left one
// (v' = 1 - v) and images are stored bottom row first, so a texel samples the same.
//
// Materials: shader "Standard", "_Color" the PBR base colour factor (linear in the file,
// turned into the engine's display colours), "_MainTex" the base colour texture;
// "_Metallic" and "_Glossiness" (1 - roughness) are kept as floats. Blended materials go to
// the transparent queue (3000), others to the opaque one (2000). A sub-mesh without a
// material draws with the engine's default look.
//
// Everything is read when the file is: a part that can't be used (an accessor out of its
// buffer, a missing image, an index naming no vertex) is reported with the file and the
// part and answers null, while the file's other parts load. A file that can't be read or
// parsed at all is one error.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::render {

class Model {
public:
    // One named part; `asset` null with `error` set when it can't be used.
    template <class T>
    struct Part {
        std::string name;
        std::shared_ptr<T> asset;
        std::string error;
    };

    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        Vector3 localPosition;
        Quaternion localRotation = Quaternion::identity;
        Vector3 localScale = Vector3::one;
        // Index into meshes, -1 for none.
        int mesh = -1;
        // Index into skins, -1 for none: the node's mesh is bent by that skin's joints.
        int skin = -1;
    };

    // The nodes that bend a skinned mesh, in the order of its bone weights' indices; the
    // mesh's bind poses are the file's inverse bind matrices of the first skin it is used with.
    struct Skin {
        std::string name;
        std::vector<int> joints;
        // The root of the skeleton, -1 when the file names none.
        int skeleton = -1;
    };

    // The content path it was read from.
    std::string assetPath;
    std::vector<Part<Mesh>> meshes;
    std::vector<Part<Material>> materials;
    std::vector<Part<Texture2D>> textures;
    // Per mesh, the material of each sub-mesh (index into materials; -1 for none).
    std::vector<std::vector<int>> subMeshMaterials;
    std::vector<Node> nodes;
    std::vector<Skin> skins;
    // The nodes of the file's scene without a parent, in order.
    std::vector<int> roots;

    // Reads a model file (content path ending in .gltf or .glb), once per world while the
    // file stays as it was read; null with `error` ("file: why") when it can't be read.
    static std::shared_ptr<const Model> Load(const std::string& path, std::string& error);
    // Whether a content path (before any "#") names a model file.
    static bool IsModelPath(const std::string& path);

    // The part a content path names (see RenderAssets.h): "models/Ship.glb" the first,
    // "models/Ship.glb#Hull" or "#mesh:Hull" by name, "#mesh:2" by index; the same with
    // "material:". Null with `error` set when the file or the part can't be had.
    static std::shared_ptr<Mesh> LoadMesh(const std::string& path, std::string& error);
    static std::shared_ptr<Material> LoadMaterial(const std::string& path, std::string& error);
};

} // namespace engine::render
