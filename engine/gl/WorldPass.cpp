/*
 * Draws what one camera sees of the world: meshes, skinned meshes, sprites, lines, particles and
 * the sky. Draw clears the viewport, takes the renderers that Gather finds once a frame, and turns
 * the visible ones into items in an opaque or a blended list. Mesh items refer by index to parts_
 * and palettes_, the others carry a closure that draws from built_; each Draw empties these
 * stores, so an index is good for one Draw. Opaque items are batched and drawn first, then the
 * sky, then the blended items in strict order. BeginFrame has to come before a frame's first Draw,
 * or the previous frame's renderer lists are used again.
 */
#include "engine/gl/WorldPass.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperties.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/render/effects/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace engine::gl {

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Made on the first call and shared from then on, so changing it would change every surface that
// draws without a material. Its queue of 2000 puts those surfaces in the opaque list.
std::shared_ptr<render::Material> DefaultMaterial() {
    static const auto material = [] {
        auto m = std::make_shared<render::Material>("Standard");
        m->renderQueue = 2000;
        m->SetColor(Color(0.8f, 0.8f, 0.8f, 1));
        return m;
    }();
    return material;
}

// Scales the three colour channels and keeps alpha; a result above 1 is not clamped here.
Color Linear(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

// An int value wins over a float of the same name. A property set as neither comes back empty,
// which is how PassOf knows to keep what it already has.
std::optional<float> Number(const render::Material& material, const char* property) {
    if (auto i = material.values().Int(property)) return float(*i);
    return material.values().Float(property);
}

const char* const kOutlineMask = "Custom/Outline Mask";
const char* const kOutlineFill = "Custom/Outline Fill";
const char* const kCracks = "Custom/Cracks";

// The deepest a crack goes: a threshold there shows none.
constexpr float kDeepestCrack = 3;

// The crack depth a surface of this material needs to show, or -1 for a material without
// cracks. A crack material that no value reaches shows none (the deepest crack is 3).
float CrackThreshold(const render::Renderer& renderer, const render::Material& material, size_t slot) {
    if (material.shader() != kCracks) return -1;
    if (!material.HasProperty("_CrackDamage") && !render::Shader::HasGlobal("_CrackDamage")) return kDeepestCrack;
    // Held at 0 or above, because a negative damage value could be mistaken for the -1 that means
    // "no cracks".
    return std::max(renderer.EffectiveFloat(slot, "_CrackDamage"), 0.0f);
}

} // namespace

// The shader name sets the starting state and the material's own properties then override it one
// by one, so the two halves must stay in this order. An outline fill with "_Cull" 2, for instance,
// gets cull 2 instead of 0 but keeps its stencil comparison and its lack of depth writes.
PassState PassOf(const render::Material& material, bool transparent) {
    PassState pass;
    pass.zWrite = !transparent;
    const std::string& shader = material.shader();
    // The mask leaves neither colour nor depth behind, only the value 1 in the stencil, which the
    // fill then tests against.
    if (shader == kOutlineMask) {
        pass.colourWrite = false;
        pass.zWrite = false;
        pass.cull = 0;
        pass.stencilRef = 1;
        pass.stencilReplace = true;
    } else if (shader == kOutlineFill) {
        pass.zWrite = false;
        pass.cull = 0;
        // Comparison 6 is "not equal": the widened fill shows only where the mask did not write 1,
        // which leaves a rim around the object.
        pass.stencilComp = 6;
        pass.stencilRef = 1;
        pass.extrude = std::max(Number(material, "_OutlineWidth").value_or(0.0f), 0.0f);
    }
    // Numbers out of range are pulled to the nearest end instead of being ignored, and fractions
    // are cut off: a "_ZTest" of 12 becomes 8, one of 4.9 becomes 4.
    if (auto v = Number(material, "_ZTest")) pass.zTest = std::clamp(int(*v), 0, 8);
    if (auto v = Number(material, "_ZWrite")) pass.zWrite = *v != 0;
    if (auto v = Number(material, "_Cull")) pass.cull = std::clamp(int(*v), 0, 2);
    if (auto v = Number(material, "_ColorMask")) pass.colourWrite = *v != 0;
    if (auto v = Number(material, "_StencilComp")) pass.stencilComp = std::clamp(int(*v), 0, 8);
    if (auto v = Number(material, "_StencilRef")) pass.stencilRef = std::clamp(int(*v), 0, 255);
    // Any value other than 2 switches replacing off, even for an outline mask, which has it on by
    // default.
    if (auto v = Number(material, "_StencilPass")) pass.stencilReplace = int(*v) == 2;
    if (pass.stencilComp == 0) pass.stencilComp = 8; // "disabled" tests nothing
    return pass;
}

// The transparent flag picks the list a mesh part goes to. Queue 2500 is still opaque and 2501 is
// blended, while a shader with "Transparent" in its name is blended whatever its queue.
MaterialLook LookOf(const render::Material& material) {
    const std::string& shader = material.shader();
    MaterialLook look;
    // rfind with position 0 can match only at the start of the name, so the "UI/", "Sprites/" and
    // "Skybox/" checks are prefix tests, while "Unlit" may stand anywhere.
    look.lit = !(Contains(shader, "Unlit") || shader.rfind("UI/", 0) == 0 || shader.rfind("Sprites/", 0) == 0 ||
                 shader.rfind("Skybox/", 0) == 0 || shader == kOutlineMask || shader == kOutlineFill);
    // The transparent queue starts after 2500.
    look.transparent = material.renderQueue > 2500 || Contains(shader, "Transparent");
    return look;
}

// One flat colour standing in for the sky when the buffer is cleared. The tint falls back to the
// material's colour and the exposure to 1; a negative exposure counts as 0 and gives black.
Color SkyColour() {
    auto sky = render::RenderSettings::skybox();
    if (!sky) return Color(0.05f, 0.05f, 0.1f, 1);
    Color tint = sky->HasProperty("_SkyTint") ? sky->GetColor("_SkyTint") : sky->color();
    const float exposure = sky->HasProperty("_Exposure") ? sky->GetFloat("_Exposure") : 1.0f;
    Color c = Linear(tint, std::max(exposure, 0.0f));
    c.a = 1;
    return c;
}

// Returns how far the light dips, from 0 for not at all to 1 for fully out. It depends on the time
// alone, so all cameras drawn within the same tenth of a second agree: 2.31 and 2.39 both fall in
// step 23.
float FlickerDip(float time) {
    // A new draw ten times a second: mostly a slight waver, now and then the light drops out.
    const auto step = static_cast<std::uint32_t>(std::floor(std::max(time, 0.0f) * 10.0f));
    // Scrambles the step number so that neighbouring steps give unrelated results. Unsigned
    // overflow wraps by definition, so the arithmetic is well defined for every step.
    std::uint32_t h = step * 2654435761u;
    h ^= h >> 16;
    h *= 2246822519u;
    h ^= h >> 13;
    const float r = float(h & 0xFFFF) / 65535.0f;
    // About one step in five lands above 0.8 and drops the light completely. The others dip by at
    // most 0.2; r = 0.6, for example, gives 0.15.
    return r > 0.8f ? 1.0f : r * 0.25f;
}

// Starts from the FrameLighting defaults and replaces a light value only where the matching global
// is set, so a scene that sets none still gets a usable light.
FrameLighting SceneLighting() {
    FrameLighting l;
    l.ambient = render::RenderSettings::ambientLight();
    if (render::Shader::HasGlobal("_MainLightDirection")) {
        Vector4 d = render::Shader::GetGlobalVector("_MainLightDirection");
        // A direction of almost no length points nowhere and could not be normalised, so the
        // default direction stays.
        if (Vector3(d.x, d.y, d.z).sqrMagnitude() > 1e-8f) l.lightDirection = Vector3(d.x, d.y, d.z);
    }
    if (render::Shader::HasGlobal("_MainLightColor")) l.lightColour = render::Shader::GetGlobalColor("_MainLightColor");
    // The amount scales the dip: with "_FlickerAmount" 0.4 a full dip leaves a light level of 0.6,
    // and an amount of 0 keeps the level at 1.
    l.lightLevel = 1.0f - std::clamp(render::Shader::GetGlobalFloat("_FlickerAmount"), 0.0f, 1.0f) * FlickerDip(Time::time());
    if (render::RenderSettings::fog()) {
        const auto& v = render::RenderSettings::Values();
        l.fogMode = int(v.fogMode);
        l.fogColour = v.fogColor;
        l.fogDensity = v.fogDensity;
        l.fogStart = v.fogStartDistance;
        l.fogEnd = v.fogEndDistance;
    }
    return l;
}

// Adds one item and one part for each material slot. `palette` is an index into palettes_,
// negative for a mesh that is not bent; the caller has already done the visibility tests, and a
// mesh without sub-meshes must not get here.
void WorldPass::AddMeshItems(const render::Renderer& renderer, const std::shared_ptr<render::Mesh>& mesh, const Matrix4x4& model,
                             Vector3 eye, int palette) {
    const float distance = Vector3::Distance(model.GetPosition(), eye);
    auto materials = renderer.sharedMaterials();
    // Sub-meshes past the last material are not drawn (an outline's whole-mesh sub-mesh
    // waits for its passes); without materials every sub-mesh draws in the default one.
    const int slots = materials.empty() ? mesh->subMeshCount() : int(materials.size());
    for (int n = 0; n < slots; ++n) {
        // Materials past the last sub-mesh draw that sub-mesh again, which is how extra passes
        // such as outlines are layered: one sub-mesh with three materials gives three items, all
        // for sub-mesh 0.
        const int s = std::min(n, mesh->subMeshCount() - 1);
        const size_t slot = materials.empty() ? 0 : std::min<size_t>(size_t(n), materials.size() - 1);
        // An empty slot in a list that has other materials also falls back to the default one.
        std::shared_ptr<render::Material> material = materials.empty() || !materials[slot] ? DefaultMaterial() : materials[slot];
        const MaterialLook look = LookOf(*material);
        Item item;
        item.renderer = &renderer;
        item.sortingLayer = renderer.sortingLayerID;
        item.sortingOrder = renderer.sortingOrder;
        item.queue = material->renderQueue;
        item.distance = distance;
        const char* colourName = material->shader() == kOutlineFill ? "_OutlineColor" : "_Color";
        const Color colour = materials.empty() ? material->color() : renderer.EffectiveColor(slot, colourName);
        MeshPart part;
        part.mesh = mesh.get();
        part.owner = mesh;
        part.subMesh = s;
        part.look.texture = device_.TextureFor(material->mainTexture());
        part.look.lit = look.lit;
        part.look.fog = true;
        part.look.pass = PassOf(*material, look.transparent);
        // The skin tints: only where the material or the renderer's blocks set them.
        const bool blocks = renderer.HasPropertyBlock();
        // Gives a tint only if the material, the renderer-wide block or the slot's block sets it,
        // and clear otherwise. The same block object is filled twice, so the first answer is
        // stored in `set` before the second fetch.
        auto tint = [&](const char* property) {
            bool set = material->HasProperty(property);
            if (!set && blocks) {
                render::MaterialPropertyBlock block;
                renderer.GetPropertyBlock(block);
                set = block.HasProperty(property);
                renderer.GetPropertyBlock(block, int(slot));
                set = set || block.HasProperty(property);
            }
            return set ? renderer.EffectiveColor(slot, property) : Color::clear;
        };
        part.look.overrideColour = tint("_Color_Override");
        part.look.fresnelColour = tint("_Color_Fresnel");
        part.look.crackThreshold = CrackThreshold(renderer, *material, slot);
        // Blended cracks that none can reach leave every pixel as it was: not drawn at all (the
        // software driver would run the crack pattern over the whole surface for nothing).
        if (look.transparent && part.look.crackThreshold >= kDeepestCrack && !part.look.pass.zWrite &&
            !part.look.pass.stencilReplace)
            continue;
        part.instance = MeshInstance::Of(model, colour);
        part.palette = palette;
        // An index and not a pointer, because parts_ may move its contents as it grows. It is
        // taken before the push, so it names the slot the part is about to fill.
        item.part = int(parts_.size());
        parts_.push_back(std::move(part));
        (look.transparent ? blended_ : opaque_).push_back(std::move(item));
    }
}

// Only marks the renderer lists as stale; the walk itself waits for the first Draw. The count is
// reset here and not in Draw, so it adds up over all cameras of the frame.
void WorldPass::BeginFrame() {
    renderersDrawn = 0;
    gathered_ = false;
}

void WorldPass::Gather() {
    // One walk a frame for every camera and kind, in the scenes' order.
    if (gathered_) return;
    // found_ keeps plain pointers until the next walk, so the renderers in it must stay alive from
    // the frame's first Draw to its last.
    gathered_ = true;
    found_ = {};
    for (auto* root : World::Require().RootObjects())
        root->VisitHierarchy(false, [this](const GameObject& go) {
            for (const auto& component : go.components()) {
                auto* renderer = dynamic_cast<render::Renderer*>(component.get());
                // Checked during the walk only, so a renderer enabled after it is first drawn in
                // the next frame.
                if (!renderer || !renderer->isActiveAndEnabled()) continue;
                // Each renderer lands in the first list whose type it matches, and kinds not named
                // here are left out of the pass.
                if (auto* mesh = dynamic_cast<render::MeshRenderer*>(renderer))
                    found_.meshes.push_back(mesh);
                else if (auto* skinned = dynamic_cast<render::SkinnedMeshRenderer*>(renderer))
                    found_.skinned.push_back(skinned);
                else if (auto* particles = dynamic_cast<render::ParticleSystemRenderer*>(renderer))
                    found_.particles.push_back(particles);
                else if (auto* sprite = dynamic_cast<render::SpriteRenderer*>(renderer))
                    found_.sprites.push_back(sprite);
                else if (auto* line = dynamic_cast<render::LineRenderer*>(renderer))
                    found_.lines.push_back(line);
            }
            return true;
        });
}

// Culls by the camera's own visibility test first and by the mesh bounds second. The bounds test
// reads viewProjection_, so Draw must have set it for this camera beforehand.
void WorldPass::CollectMeshes(const render::Camera& camera, Vector3 eye) {
    for (auto* renderer : found_.meshes) {
        if (!renderer->IsVisibleTo(camera)) continue;
        auto* filter = renderer->gameObject()->GetComponent<render::MeshFilter>();
        if (!filter || !filter->sharedMesh || filter->sharedMesh->subMeshCount() == 0) continue;
        const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
        if (!MayBeVisible(viewProjection_, TransformBounds(filter->sharedMesh->bounds(), model))) continue;
        AddMeshItems(*renderer, filter->sharedMesh, model, eye);
    }
}

// Stores the joint matrices for one skinned mesh and returns their index, or -1 if the mesh has no
// weights or bind poses or the renderer has no bones. The caller then draws it as a rigid mesh.
int WorldPass::AddPalette(const render::SkinnedMeshRenderer& renderer) {
    const render::Mesh& mesh = *renderer.sharedMesh;
    const auto& bindposes = mesh.bindposes();
    if (mesh.boneWeights().empty() || bindposes.empty() || renderer.bones.empty()) return -1;
    const Matrix4x4 toRenderer = renderer.transform()->worldToLocalMatrix();
    // One joint for each bind pose, however many bones the renderer has, all starting as identity.
    // With three bind poses and two bones, joint 2 stays identity. Each product below reads right
    // to left: mesh to bone, bone to world, world back to the renderer's space, since the model
    // matrix is passed on separately.
    std::vector<Matrix4x4> joints(bindposes.size(), Matrix4x4::identity);
    for (size_t j = 0; j < bindposes.size() && j < renderer.bones.size(); ++j)
        // A bone that is gone holds its vertices where they were bound.
        if (const Transform* bone = renderer.bones[j].Get()) joints[j] = toRenderer * bone->localToWorldMatrix() * bindposes[j];
    palettes_.push_back(std::move(joints));
    return int(palettes_.size()) - 1;
}

void WorldPass::CollectSkinnedMeshes(const render::Camera& camera, Vector3 eye) {
    // Drawn at the renderer's transform, bent by its bones where the mesh has weights and
    // bind poses. A bent mesh can leave its bind-shape bounds, so only unbent ones are culled.
    for (auto* renderer : found_.skinned) {
        if (!renderer->IsVisibleTo(camera) || !renderer->sharedMesh || renderer->sharedMesh->subMeshCount() == 0)
            continue;
        const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
        const int palette = AddPalette(*renderer);
        if (palette < 0 && !MayBeVisible(viewProjection_, TransformBounds(renderer->sharedMesh->bounds(), model)))
            continue;
        AddMeshItems(*renderer, renderer->sharedMesh, model, eye, palette);
    }
}

// Turns each particle system into one geometry of world-space quads and one blended item. The
// quads are turned by this camera's axes, so they have to be rebuilt for every camera.
void WorldPass::CollectParticles(const render::Camera& camera, Vector3 eye) {
    const Transform* view = camera.transform();
    const Vector3 viewRight = view->right(), viewUp = view->up(), viewForward = view->forward();
    for (auto* renderer : found_.particles) {
        if (!renderer->IsVisibleTo(camera)) continue;
        auto* system = renderer->GetComponent<render::ParticleSystem>();
        if (!system || system->particles().empty()) continue;
        // Positions and velocities are in the simulation space; `space` takes them to the world.
        const Transform* space = nullptr;
        switch (system->main.simulationSpace) {
        case render::ParticleSystemSimulationSpace::Local: space = renderer->transform(); break;
        // `space` stays null because the positions are world positions already. A custom space
        // that yields no transform is treated the same way.
        case render::ParticleSystemSimulationSpace::World: break;
        case render::ParticleSystemSimulationSpace::Custom: space = system->main.customSimulationSpace.Get(); break;
        }
        struct Placed {
            Vector3 position, velocity;
            const render::Particle* particle;
            float distance;
        };
        std::vector<Placed> placed;
        placed.reserve(system->particles().size());
        Vector3 centre;
        for (const render::Particle& p : system->particles()) {
            Placed q{p.position, p.velocity, &p, 0};
            if (space) {
                q.position = space->TransformPoint(p.position);
                q.velocity = space->TransformVector(p.velocity);
            }
            // Depth along the view direction, not straight-line distance. Particles at equal depth
            // tie, and the stable sort below keeps them in the system's own order.
            q.distance = Vector3::Dot(q.position - eye, viewForward);
            centre += q.position;
            placed.push_back(q);
        }
        // Back to front, so blended particles cover the ones behind them.
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.distance > b.distance; });

        Geometry g;
        for (const Placed& q : placed) {
            const float half = q.particle->size * 0.5f;
            Vector3 right = viewRight, up = viewUp;
            switch (renderer->renderMode) {
            case render::ParticleSystemRenderMode::Billboard: break;
            case render::ParticleSystemRenderMode::HorizontalBillboard:
                right = Vector3::right;
                up = Vector3::forward;
                break;
            case render::ParticleSystemRenderMode::VerticalBillboard: {
                Vector3 flat(viewForward.x, 0, viewForward.z);
                // Looking straight up or down leaves no horizontal direction to normalise, so the
                // world's forward is used instead.
                if (flat.sqrMagnitude() < 1e-8f) flat = Vector3::forward;
                up = Vector3::up;
                right = Vector3::Cross(Vector3::up, flat.normalized());
                break;
            }
            case render::ParticleSystemRenderMode::Stretch: {
                // Along the velocity as seen on screen, longer the faster it goes.
                Vector3 along = q.velocity - viewForward * Vector3::Dot(q.velocity, viewForward);
                // A particle flying straight at or away from the camera has no direction on screen
                // and keeps the camera's axes.
                if (along.sqrMagnitude() > 1e-8f) {
                    up = along.normalized();
                    right = Vector3::Cross(viewForward, up).normalized();
                }
                // Size 0.5 with length scale 2, speed 4 and velocity scale 0.1 gives 1 + 0.4 = 1.4
                // in length, while the width stays 0.5. The full speed counts, including the part
                // towards the camera.
                const float length = q.particle->size * renderer->lengthScale + q.velocity.magnitude() * renderer->velocityScale;
                AddBillboard(g, q.position, right * half, up * (length * 0.5f), q.particle->color);
                // Goes on to the next particle, so the rotation below is not applied to stretched
                // ones.
                continue;
            }
            }
            if (q.particle->rotation != 0) {
                // Clockwise on screen for positive degrees.
                const float a = q.particle->rotation * 3.14159265f / 180.0f;
                const float c = std::cos(a), sn = std::sin(a);
                // At 90 degrees the new up is the old right, and the new right is the old down.
                // Both are worked out before either is assigned, because each needs the old pair.
                const Vector3 r = right * c - up * sn, u = right * sn + up * c;
                right = r;
                up = u;
            }
            AddBillboard(g, q.position, right * half, up * half, q.particle->color);
        }
        built_.push_back(std::move(g));
        // The closure below keeps this index, since later systems push to built_ too and may move
        // its contents.
        const size_t index = built_.size() - 1;
        std::shared_ptr<render::Material> material = renderer->sharedMaterial();
        const bool additive = material && Contains(material->shader(), "Additive");
        Item item;
        item.renderer = renderer;
        item.sortingLayer = renderer->sortingLayerID;
        item.sortingOrder = renderer->sortingOrder;
        // Keeps particles in the transparent range: a material with queue 2000 sorts as 2501, and
        // a system without a material sorts as 3000.
        item.queue = material ? std::max(material->renderQueue, 2501) : 3000;
        // The whole system sorts as one item by its average position. The count cannot be zero, as
        // systems without particles were skipped above.
        item.distance = Vector3::Distance(centre / float(placed.size()), eye);
        const Color colour = material ? renderer->EffectiveColor(0, "_Color") : Color::white;
        item.draw = [this, index, material, additive, colour] {
            DrawState state;
            state.colour = colour;
            if (material) state.texture = device_.TextureFor(material->mainTexture());
            state.fog = true;
            glDisable(GL_CULL_FACE);
            // Adds to the colour behind and leaves the target's alpha untouched. The blend
            // function Draw set is put back afterwards, because the items that follow count on it.
            if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            device_.Draw(built_[index], state);
            if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_CULL_FACE);
        };
        blended_.push_back(std::move(item));
    }
}

// Sprite quads are built in the sprite's local space and placed by the model matrix when drawn.
// The tint goes into the vertices, so the draw state needs no colour.
void WorldPass::CollectSprites(const render::Camera& camera, Vector3 eye) {
    for (auto* renderer : found_.sprites) {
        if (!renderer->IsVisibleTo(camera) || !renderer->sprite) continue;
        const render::Sprite& sprite = *renderer->sprite;
        const bool sized = renderer->drawMode != render::SpriteDrawMode::Simple;
        const Vector2 size = sized ? renderer->size : sprite.size();
        // The pivot is a fraction of the size and ends up at the origin: pivot (0.5, 0.5) with
        // size 2 x 1 gives a rect starting at (-1, -0.5).
        const Rect rect(-sprite.pivot.x * size.x, -sprite.pivot.y * size.y, size.x, size.y);
        auto* texture = sprite.texture.get();
        // A missing or empty texture counts as one pixel wide and high, which avoids a division by
        // zero.
        const float tw = texture && texture->width > 0 ? float(texture->width) : 1;
        const float th = texture && texture->height > 0 ? float(texture->height) : 1;
        Rect uv(sprite.rect.x / tw, sprite.rect.y / th, sprite.rect.width / tw, sprite.rect.height / th);
        Color colour = renderer->color;
        if (auto m = renderer->sharedMaterial()) colour = colour * m->color();
        Geometry g;
        if (sized && sprite.hasBorder()) {
            // The pixel border is needed in two scales: units for the corners and texture
            // fractions for the coordinates. A border of 10 at 100 pixels per unit is 0.1 units,
            // and 0.05 of a texture 200 pixels wide.
            const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
            const Vector4 b = sprite.border;
            AddSliced(g, rect, uv, Vector4(b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu),
                      Vector4(b.x / tw, b.y / th, b.z / tw, b.w / th), colour, true);
        } else {
            AddRectQuad(g, rect, uv, colour);
        }
        // Mirrors about the pivot, which lies at the origin. A single flip reverses the winding,
        // so the quad relies on culling being off when it is drawn.
        if (renderer->flipX || renderer->flipY)
            for (auto& v : g.vertices) {
                if (renderer->flipX) v.x = -v.x;
                if (renderer->flipY) v.y = -v.y;
            }
        built_.push_back(std::move(g));
        const size_t index = built_.size() - 1;
        Item item;
        item.renderer = renderer;
        item.sortingLayer = renderer->sortingLayerID;
        item.sortingOrder = renderer->sortingOrder;
        // The material's own queue is not read: among sprites, sorting layer, sorting order and
        // then distance decide.
        item.queue = 3000;
        const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
        item.distance = Vector3::Distance(model.GetPosition(), eye);
        auto textureRef = sprite.texture;
        item.draw = [this, index, model, textureRef] {
            DrawState state;
            state.model = model;
            state.texture = device_.TextureFor(textureRef);
            state.fog = true;
            glDisable(GL_CULL_FACE); // seen from behind too
            device_.Draw(built_[index], state);
            glEnable(GL_CULL_FACE);
        };
        blended_.push_back(std::move(item));
    }
}

void WorldPass::CollectLines(const render::Camera& camera, Vector3 eye) {
    for (auto* line : found_.lines) {
        if (!line->IsVisibleTo(camera) || line->positionCount() < 2) continue;
        std::vector<Vector3> points = line->GetPositions();
        // Closes the loop by repeating the first point, so three points become four and the widths
        // and colours run on over the closing segment. Two points make no loop.
        if (line->loop && points.size() > 2) points.push_back(points.front());
        if (!line->useWorldSpace)
            for (auto& p : points) p = line->transform()->TransformPoint(p);
        std::vector<float> widths;
        std::vector<Color> colours;
        for (size_t i = 0; i < points.size(); ++i) {
            // Runs from 0 to 1 by point number, not by length along the line: five points get 0,
            // 0.25, 0.5, 0.75 and 1 however unevenly they are spaced.
            const float t = points.size() > 1 ? float(i) / float(points.size() - 1) : 0;
            widths.push_back(line->WidthAt(t));
            colours.push_back(line->colorGradient.Evaluate(t));
        }
        Geometry g;
        const Vector3 align = line->alignment == render::LineAlignment::TransformZ ? line->transform()->forward() : Vector3::zero;
        AddLineStrip(g, points, widths, colours, eye, align);
        built_.push_back(std::move(g));
        const size_t index = built_.size() - 1;
        auto material = line->sharedMaterial();
        Item item;
        item.renderer = line;
        item.sortingLayer = line->sortingLayerID;
        item.sortingOrder = line->sortingOrder;
        item.queue = 3000;
        item.distance = Vector3::Distance(line->bounds().center, eye);
        item.draw = [this, index, material] {
            DrawState state;
            if (material) {
                state.colour = material->color();
                state.texture = device_.TextureFor(material->mainTexture());
            }
            state.fog = true;
            glDisable(GL_CULL_FACE);
            device_.Draw(built_[index], state);
            glEnable(GL_CULL_FACE);
        };
        blended_.push_back(std::move(item));
    }
}

// Draws one camera into `viewport`. The order is fixed: clear, collect, opaque parts, sky, blended
// items. It ends with scissor test, culling and blending off, so whatever draws next has to enable
// what it needs.
void WorldPass::Draw(const render::Camera& camera, Rect viewport, const FrameLighting& lighting) {
    opaque_.clear();
    blended_.clear();
    skyPending_ = false;
    camera_ = &camera;
    built_.clear();
    parts_.clear();
    palettes_.clear();
    const Vector3 eye = camera.transform()->position();

    glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    // glClear ignores the viewport but obeys the scissor rect, so this keeps the clear from wiping
    // what other cameras drew elsewhere in the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    // The write masks limit glClear as well: a depth mask left off by an earlier pass would let
    // the old depth survive.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Outline masks mark the stencil afresh in every camera: it is cleared with the camera's
    // own clear, in one go (a software driver clears part of a buffer pixel by pixel).
    glStencilMask(0xFF);
    glClearStencil(0);
    switch (camera.clearFlags) {
    case render::CameraClearFlags::Skybox: {
        // The clear colour shows where the sky material draws nothing; fog fades the world
        // towards its own colour, the sky stays unfogged behind it.
        Color c = lighting.fogMode ? lighting.fogColour : SkyColour();
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The sky itself waits until opaque parts have been drawn, so that it need not fill pixels
        // they cover.
        skyPending_ = true;
        break;
    }
    case render::CameraClearFlags::SolidColor: {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    }
    case render::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
    case render::CameraClearFlags::Nothing: glClear(GL_STENCIL_BUFFER_BIT); break;
    }
    glDisable(GL_SCISSOR_TEST);

    // Set before collecting, since the mesh collectors cull against it.
    viewProjection_ = camera.projectionMatrix() * camera.worldToCameraMatrix();
    Gather();
    CollectMeshes(camera, eye);
    CollectSkinnedMeshes(camera, eye);
    CollectSprites(camera, eye);
    CollectLines(camera, eye);
    CollectParticles(camera, eye);

    device_.BeginPass(viewProjection_, eye, lighting);
    // Front faces wind clockwise on screen (the engine's left-handed convention); the
    // camera's z flip leaves screen winding as it is.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    device_.ApplyPass(PassState{});
    DrawOpaque();
    // Does nothing if DrawOpaque already had to draw the sky early.
    DrawSky();

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    PassState blended;
    blended.zWrite = false;
    device_.ApplyPass(blended);
    DrawBlended();
    device_.ApplyPass(PassState{});
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Counts items, not renderers: a mesh with three material slots can add three.
    renderersDrawn += int(opaque_.size() + blended_.size());
}

// Draws everything in instances_ with one call, using the mesh, look and palette of `first`, then
// empties it. The caller must have queued only parts that batch with `first`. A part with its own
// pass state has it applied just for this call; `phase` is put back so the next batch starts from
// the expected state.
void WorldPass::Flush(const MeshPart& first, const PassState& phase) {
    const bool own = !(first.look.pass == phase);
    if (own) device_.ApplyPass(first.look.pass);
    device_.DrawMeshInstances(*first.mesh, first.owner, first.subMesh, first.look, instances_,
                              first.palette >= 0 ? &palettes_[size_t(first.palette)] : nullptr);
    if (own) device_.ApplyPass(phase);
    instances_.clear();
}

void WorldPass::DrawOpaque() {
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance < b.distance; // front to back: hidden pixels are skipped
    });
    // Within a queue every part of one batch key draws in one call, the batches in the
    // order of their nearest part.
    struct Key {
        const render::Mesh* mesh;
        int subMesh, palette;
        MeshLook look;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Leaves out the tints, crack threshold and pass state. Keys that differ only there share
        // a hash and are told apart by the equality above, so batches stay correct.
        size_t operator()(const Key& k) const {
            size_t h = std::hash<const void*>()(k.mesh);
            h = h * 31 + size_t(k.subMesh);
            // Shifts the -1 of an unbent mesh to 0 before the cast to an unsigned type.
            h = h * 31 + size_t(k.palette + 1);
            h = h * 31 + size_t(k.look.texture);
            return h * 4 + (k.look.lit ? 2 : 0) + (k.look.fog ? 1 : 0);
        }
    };
    std::unordered_map<Key, size_t, KeyHash> index;
    const PassState phase;
    std::vector<std::vector<int>> batches;
    // Handles one run of equal queues at a time, so batching never moves a part across queues:
    // queues 2000, 2000, 2450 give the ranges [0, 2) and [2, 3).
    for (size_t begin = 0; begin < opaque_.size();) {
        size_t end = begin;
        while (end < opaque_.size() && opaque_[end].queue == opaque_[begin].queue) ++end;
        batches.clear();
        index.clear();
        for (size_t i = begin; i < end; ++i) {
            const MeshPart& part = parts_[size_t(opaque_[i].part)];
            // The sky would cover colour that leaves the depth as it was, and would not show
            // where depth was written without colour: it goes first.
            if (part.look.pass.colourWrite != part.look.pass.zWrite) DrawSky();
            // A bent mesh's joints are its own: its palette keeps it in a batch alone.
            const Key key{part.mesh, part.subMesh, part.palette, part.look};
            // emplace leaves a known key alone and returns its entry, while a new key gets the
            // number of the batch added next. Parts A, B, A from near to far become batch 0 with
            // both As and batch 1 with B.
            auto [at, added] = index.emplace(key, batches.size());
            if (added) batches.emplace_back();
            batches[at->second].push_back(opaque_[i].part);
        }
        for (const auto& batch : batches) {
            for (int p : batch) instances_.push_back(parts_[size_t(p)].instance);
            Flush(parts_[size_t(batch.front())], phase);
        }
        begin = end;
    }
}

// Runs at most once per camera, however often it is called. The base pass state is applied again
// at the end because DrawOpaque may still have parts to draw.
void WorldPass::DrawSky() {
    if (!skyPending_) return;
    skyPending_ = false;
    sky_.Draw(SkyLook::Of(render::RenderSettings::skybox().get()), camera_->worldToCameraMatrix(), camera_->projectionMatrix());
    device_.ApplyPass(PassState{});
}

void WorldPass::DrawBlended() {
    std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    // Neighbours in the back-to-front order share a call; nothing else moves.
    PassState phase;
    phase.zWrite = false;
    const MeshPart* open = nullptr;
    for (auto& item : blended_) {
        // Pointers into parts_ are fine here, as collecting is over and the list no longer grows.
        const MeshPart* part = item.part >= 0 ? &parts_[size_t(item.part)] : nullptr;
        // A run ends at the first item that is not a mesh part or does not match it. For A, A, B,
        // sprite, B the two As share a call, but the Bs are drawn apart because the sprite lies
        // between them.
        if (open && !(part && part->SameBatch(*open))) {
            Flush(*open, phase);
            open = nullptr;
        }
        if (part) {
            if (!open) open = part;
            instances_.push_back(part->instance);
        } else {
            item.draw();
        }
    }
    // The last run has no item after it to trigger its flush.
    if (open) Flush(*open, phase);
}

} // namespace engine::gl
