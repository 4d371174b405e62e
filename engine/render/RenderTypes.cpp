/*
 * Ties the render components to authored content: the Reflect methods pair field names with
 * members, and RegisterRenderTypes makes the components and the glTF model importer known to the
 * engine. Asset members such as materials pass through the field codec of RenderAssets.h, which
 * turns a content path into a shared object and back. The strings are the names content uses, so
 * renaming one breaks files that already hold it.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelPrefab.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::render {

void Camera::Reflect(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("rect", rect);
    v("depth", depth);
    v("cullingMask", cullingMask);
    v("clearFlags", clearFlags);
    v("backgroundColor", backgroundColor);
}

// Content names the shared materials; instances are made at run time.
void Renderer::Reflect(FieldVisitor& v) {
    v("enabled", enabled_);
    // Visits the material list but not the ownership flags beside it, so after a load the two can
    // differ in length. The methods in Renderer.cpp that index the flags resize them first.
    v("materials", materials_);
    v("sortingOrder", sortingOrder);
    v("sortingLayerID", sortingLayerID);
    v("sortingLayerName", sortingLayerName);
    v("rendererPriority", rendererPriority);
    v("shadowCastingMode", shadowCastingMode);
    v("receiveShadows", receiveShadows);
    v("forceRenderingOff", forceRenderingOff);
    v("allowOcclusionWhenDynamic", allowOcclusionWhenDynamic);
    v("renderingLayerMask", renderingLayerMask);
}

// The content name is "mesh", not the member's name. An authored {"primitive": "Cube"} reaches the
// loader as the path primitive:Cube.
void MeshFilter::Reflect(FieldVisitor& v) { v("mesh", sharedMesh); }

void SkinnedMeshRenderer::Reflect(FieldVisitor& v) {
    // This override hides the base version, so without this call the enabled flag, materials,
    // sorting and shadow fields would be left out. The sprite and line renderers do the same.
    Renderer::Reflect(v);
    v("mesh", sharedMesh);
    v("bones", bones);
    v("rootBone", rootBone);
    v("updateWhenOffscreen", updateWhenOffscreen);
}

void SpriteRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v("sprite", sprite);
    v("color", color);
    v("flipX", flipX);
    v("flipY", flipY);
    v("drawMode", drawMode);
    v("size", size);
}

void LineRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v("positions", positions_);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("widthMultiplier", widthMultiplier);
    v("widthCurve", widthCurve);
    v("colorGradient", colorGradient);
    v("numCapVertices", numCapVertices);
    v("numCornerVertices", numCornerVertices);
    v("textureMode", textureMode);
    v("alignment", alignment);
}

void Volume::Reflect(FieldVisitor& v) {
    v("isGlobal", isGlobal);
    v("weight", weight);
    v("priority", priority);
    v("blendDistance", blendDistance);
    v("size", size);
    // As with the mesh fields, the content name is shorter than the member's: "profile" fills
    // sharedProfile.
    v("profile", sharedProfile);
}

// A new render component needs a line here besides its Reflect. Renderer has none, as it serves as
// the base of the renderers listed.
void RegisterRenderTypes() {
    RegisterComponent<Camera>();
    RegisterComponent<MeshFilter>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<SkinnedMeshRenderer>();
    RegisterComponent<SpriteRenderer>();
    RegisterComponent<LineRenderer>();
    RegisterComponent<Volume>();
    RegisterComponent<SceneRenderSettings>();
    // Both glTF file forms go to the same import function.
    for (const char* ext : {".gltf", ".glb"}) AssetDatabase::RegisterPrefabImporter(ext, &ImportModelPrefab);
}

} // namespace engine::render
