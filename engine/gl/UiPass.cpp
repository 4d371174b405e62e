/*
 * Draws canvases by walking their object trees and gathering quads into batches. Collect sorts the
 * canvases and splits them by render mode; Draw sets the shared GL state for one list and sends
 * each canvas through DrawNode, which draws a node's own graphic before its children. Build and
 * BuildText make world-space geometry, Add appends it to the pending batch, and Flush hands that
 * batch to the device. Because drawing is delayed, a change of scissor or stencil state must come
 * after a Flush, or quads already queued would be drawn under the new state. BeginFrame comes
 * before the frame's draws.
 */
#include "engine/gl/UiPass.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/gl/TextStyle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/UIPolyline.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

namespace {

using ui::Canvas;
using ui::RenderMode;

// Turns a pixel rectangle into texture fractions: x 128 and width 64 in a texture 256 wide give
// 0.5 and 0.25. Without a usable texture the full 0 to 1 range is returned, which also avoids
// dividing by zero.
Rect UvOf(const render::Sprite& sprite) {
    auto* tex = sprite.texture.get();
    if (!tex || tex->width <= 0 || tex->height <= 0) return Rect(0, 0, 1, 1);
    return Rect(sprite.rect.x / float(tex->width), sprite.rect.y / float(tex->height), sprite.rect.width / float(tex->width),
                sprite.rect.height / float(tex->height));
}

// Starts at `from` so that vertices already in the geometry are not transformed a second time.
// With positions in world space, graphics with different transforms can share one batch.
void ToWorld(Geometry& g, size_t from, const Matrix4x4& m) {
    for (size_t i = from; i < g.vertices.size(); ++i) {
        Vertex& v = g.vertices[i];
        Vector3 p = m.MultiplyPoint3x4(Vector3(v.x, v.y, v.z));
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
}

bool Enabled(const Canvas* c) { return c && c->enabled() && c->IsAlive(); }

// The canvas on `go` that sorts on its own (nested, with overrideSorting), if any.
Canvas* OwnSortingCanvas(GameObject* go) {
    // This is the same sortingCanvas() test Collect chooses by. The two must agree, or a nested
    // canvas would be drawn twice or not at all.
    for (auto* c : go->GetComponents<Canvas>())
        if (Enabled(c) && !c->isRootCanvas() && c->sortingCanvas() == c) return c;
    return nullptr;
}

} // namespace

UiPass::UiPass(GlDevice& device) : device_(device), atlas_(std::make_unique<GlyphAtlas>()) {}
UiPass::~UiPass() = default;

void UiPass::BeginFrame() {
    graphicsDrawn = 0;
    atlas_->BeginFrame();
}

CanvasLists UiPass::Collect() {
    std::vector<Canvas*> all;
    for (auto* c : Canvas::allCanvases())
        if (c->sortingCanvas() == c) all.push_back(c);
    // Layer decides first, then order, then render order: layer 0 with order 5 comes before layer
    // 1 with order -3. The sort is stable, so full ties keep the order of allCanvases.
    std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingLayerID != b->sortingLayerID) return a->sortingLayerID < b->sortingLayerID;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->renderOrder() < b->renderOrder();
    });
    CanvasLists lists;
    for (auto* c : all) {
        // The root's mode decides the list, so a nested canvas that sorts on its own still goes to
        // the same kind of pass as its root. Pushing in sorted order keeps each list sorted.
        Canvas* root = c->rootCanvas();
        switch (root->renderMode()) {
        case RenderMode::ScreenSpaceCamera:
            if (auto* cam = root->worldCamera(); cam && cam->isActiveAndEnabled()) {
                lists.camera[cam].push_back(c);
                break;
            }
            [[fallthrough]]; // without a camera it covers the screen
        case RenderMode::ScreenSpaceOverlay: lists.overlay.push_back(c); break;
        case RenderMode::WorldSpace: lists.world.push_back(c); break;
        }
    }
    return lists;
}

void UiPass::Draw(const std::vector<Canvas*>& canvases, const Matrix4x4& viewProjection, Rect viewport, bool depthTest,
                  const FrameLighting& lighting) {
    if (canvases.empty()) return;
    // Kept for ScreenRectOf and BuildText, which project points themselves.
    viewProjection_ = viewProjection;
    viewport_ = viewport;
    device_.BeginPass(viewProjection, Vector3::zero, lighting);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // UI may be hidden by the world's depth but writes none, so overlapping graphics layer by
    // drawing order alone.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it builds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75. With the colour factors it would stay at 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Outside every mask the stencil test would pass everywhere, so it is off there; the
    // stencil is cleared at the first mask (a software driver clears it pixel by pixel).
    glDisable(GL_STENCIL_TEST);
    stencilCleared_ = false;
    for (auto* canvas : canvases) DrawCanvas(canvas);
    // The state is handed back with no stencil or scissor test and with depth writes on, since a
    // later clear obeys both the scissor and the depth mask.
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (atlas_->TakeReset())
        Debug::LogWarning("The glyph atlas was full and started over: this frame's text needs more than its " +
                          std::to_string(GlyphAtlas::kMaxPages) + " pages.");
}

void UiPass::DrawCanvas(Canvas* canvas) {
    // Starting from level 0 holds because each mask in the previous canvas lowered again what it
    // had raised.
    stencilLevel_ = 0;
    scissor_ = {};
    // Camera and overlay canvases start inside their viewport.
    SetScissor({true, viewport_});
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawNode(canvas->gameObject(), canvas, true);
    // Sends what is still queued while this canvas's scissor and stencil state are in force.
    Flush();
}

// Gives the box around the projected corners, so a rotated rectangle clips by its bounds and not
// by its slanted edges. A corner at clip x 0 in a viewport 800 wide starting at 100 lands on pixel
// 500.
Rect UiPass::ScreenRectOf(GameObject* go) const {
    auto* rt = go->GetComponent<ui::RectTransform>();
    if (!rt) return viewport_;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector3 corner : rt->GetWorldCorners()) {
        Vector4 clip = viewProjection_ * Vector4(corner.x, corner.y, corner.z, 1);
        if (clip.w <= 1e-6f) return viewport_; // behind the eye: no clipping rather than a wrong one
        const float px = viewport_.x + (clip.x / clip.w * 0.5f + 0.5f) * viewport_.width;
        const float py = viewport_.y + (clip.y / clip.w * 0.5f + 0.5f) * viewport_.height;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

void UiPass::SetScissor(const Scissor& scissor) {
    // Quads queued so far belong to the old scissor and must be drawn before it changes.
    Flush();
    scissor_ = scissor;
    if (!scissor.on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Rounds outwards so that partly covered pixels stay: 10.2 to 20.1 becomes x 10 and width 11.
    // Negative sizes are raised to 0 because glScissor rejects them.
    const int x = int(std::floor(scissor.rect.xMin())), y = int(std::floor(scissor.rect.yMin()));
    const int w = std::max(0, int(std::ceil(scissor.rect.xMax())) - x);
    const int h = std::max(0, int(std::ceil(scissor.rect.yMax())) - y);
    glScissor(x, y, w, h);
}

// Works in a fixed order: raise the mask or draw the graphic, narrow the scissor, draw the
// children, then undo the scissor and the mask in reverse. The root flag keeps a canvas that sorts
// on its own from skipping itself when it is the one being drawn.
void UiPass::DrawNode(GameObject* go, Canvas* drawing, bool root) {
    if (!go->activeInHierarchy()) return;
    if (!root && OwnSortingCanvas(go)) return; // drawn on its own, in sorting order
    if (!root)
        for (auto* c : go->GetComponents<Canvas>())
            if (!c->enabled()) return; // a disabled nested canvas hides what it holds

    ui::Graphic* graphic = nullptr;
    // The first active graphic on the object is the one used.
    for (auto* g : go->GetComponents<ui::Graphic>())
        if (g->isActiveAndEnabled()) {
            graphic = g;
            break;
        }
    ui::Mask* mask = go->GetComponent<ui::Mask>();
    // The graphic gives the mask its shape, so a mask without an active one does not mask.
    const bool masking = mask && mask->isActiveAndEnabled() && graphic;
    ui::RectMask2D* rectMask = go->GetComponent<ui::RectMask2D>();
    const bool clipping = rectMask && rectMask->isActiveAndEnabled();

    Geometry maskShape;
    GLuint maskTexture = 0;
    bool maskCoverage = false;
    if (masking) {
        // The mask's shape raises the stencil level; what is below draws only there.
        Flush();
        if (stencilLevel_ == 0) EnterStencil();
        // The shape stays in this call's own geometry, not in scratch_, because it is drawn again
        // after the children have reused scratch_.
        if (Build(graphic, maskShape, maskTexture, maskCoverage)) {
            // Pixels already at the current level go up by one, so a nested mask counts just where
            // its outer masks also cover. Where the shape overlaps itself a pixel still rises
            // once, as it no longer equals the level afterwards.
            glStencilFunc(GL_EQUAL, stencilLevel_, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            if (!mask->showMaskGraphic) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            device_.Draw(maskShape, DrawState{Matrix4x4::identity, Color::white, maskTexture, maskCoverage});
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            ++graphicsDrawn;
        }
        // Goes up even when no shape was built. No pixel then holds the new level, so children
        // that test for equality stay hidden.
        ++stencilLevel_;
        glStencilFunc(GL_EQUAL, stencilLevel_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else if (graphic) {
        auto* cr = graphic->canvasRenderer();
        // Culling skips this graphic alone; its children are still visited below.
        if (!(cr && cr->cull)) {
            if (auto* text = dynamic_cast<ui::TextComponent*>(graphic)) {
                if (auto* rt = go->GetComponent<ui::RectTransform>()) BuildText(text, go->transform()->localToWorldMatrix(), rt->rect());
            } else {
                scratch_.Clear();
                GLuint texture = 0;
                bool coverage = false;
                if (Build(graphic, scratch_, texture, coverage)) {
                    // A material that compares the stencil "not equal" draws where the
                    // enclosing mask is not (an inverted mask).
                    const bool inverted = InvertsMask(*graphic) && stencilLevel_ > 0;
                    if (inverted) {
                        // The first Flush draws earlier quads under the normal test; the second,
                        // after Add, draws this graphic before the normal test returns. Leaving
                        // either out would put quads under the wrong comparison.
                        Flush();
                        glStencilFunc(GL_NOTEQUAL, stencilLevel_, 0xFF);
                    }
                    Add(scratch_, texture, coverage, GrayscaleOf(*graphic));
                    if (inverted) {
                        Flush();
                        glStencilFunc(GL_EQUAL, stencilLevel_, 0xFF);
                    }
                }
            }
        }
    }

    // The scissor narrows after the node's own graphic has been queued, so a rect mask clips its
    // children and not its own graphic.
    const Scissor outer = scissor_;
    if (clipping) {
        Rect r = ScreenRectOf(go);
        const Vector4 pad = rectMask->padding;
        // Padding is left, bottom, right, top in x, y, z, w, and positive values shrink the area.
        // It is applied to the rectangle in screen pixels.
        r = Rect::MinMaxRect(r.xMin() + pad.x, r.yMin() + pad.y, r.xMax() - pad.z, r.yMax() - pad.w);
        Rect within = outer.on ? Rect::MinMaxRect(std::max(r.xMin(), outer.rect.xMin()), std::max(r.yMin(), outer.rect.yMin()),
                                                  std::min(r.xMax(), outer.rect.xMax()), std::min(r.yMax(), outer.rect.yMax()))
                               : r;
        // Areas that do not meet give a negative size; as zero it clips everything below this
        // node.
        if (within.width < 0) within.width = 0;
        if (within.height < 0) within.height = 0;
        SetScissor({true, within});
    }

    for (auto* child : go->transform()->Children()) DrawNode(child->gameObject(), drawing, false);

    // Must come before the mask is undone. The lowering draw needs the scissor the raising draw
    // had, or pixels outside the narrower area would keep the raised level.
    if (clipping) SetScissor(outer);
    if (masking) {
        Flush();
        // Lower the level again over the same shape.
        glStencilFunc(GL_EQUAL, stencilLevel_, 0xFF);
        // Reverses the raise: pixels at this level drop by one, again once each, and colour writes
        // are off so that nothing shows.
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (!maskShape.indices.empty())
            device_.Draw(maskShape, DrawState{Matrix4x4::identity, Color::white, maskTexture, maskCoverage});
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        --stencilLevel_;
        glStencilFunc(GL_EQUAL, stencilLevel_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // Back outside every mask, the stencil is zero wherever this canvas draws.
        if (stencilLevel_ == 0) glDisable(GL_STENCIL_TEST);
    }
}

// Called when the first mask on a path is entered. The clear happens once per Draw call, since
// balanced masks leave zeros for the canvases that follow.
void UiPass::EnterStencil() {
    if (!stencilCleared_) {
        // The whole buffer, whatever the scissor: the world's outline masks leave marks in it.
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        // The clear needed the scissor test off, so the scissor in force is set again.
        SetScissor(scissor_);
        stencilCleared_ = true;
    }
    glEnable(GL_STENCIL_TEST);
}

// Appends a graphic's geometry in world space and reports the texture and whether it holds glyph
// coverage instead of colours. Returns false without a RectTransform, for kinds not handled here
// such as text, or when no vertices were made; the caller then draws nothing for it.
bool UiPass::Build(ui::Graphic* graphic, Geometry& out, GLuint& texture, bool& coverage) {
    auto* rt = graphic->rectTransform();
    if (!rt) return false;
    const size_t first = out.vertices.size();
    const Rect rect = rt->rect();
    Color colour = graphic->renderedColor();
    auto material = graphic->materialForRendering();
    if (material) colour = colour * material->color();
    coverage = false;
    texture = device_.whiteTexture();

    if (auto* image = dynamic_cast<ui::Image*>(graphic)) {
        auto sprite = image->overrideSprite();
        Rect uv(0, 0, 1, 1);
        if (sprite) {
            // The sprite's texture wins over the material's, and the white texture stands when
            // neither is there.
            texture = device_.TextureFor(sprite->texture);
            uv = UvOf(*sprite);
        } else if (material && material->mainTexture()) {
            texture = device_.TextureFor(material->mainTexture());
        }
        const bool bordered = sprite && sprite->hasBorder();
        using Type = ui::Image::Type;
        if ((image->type == Type::Sliced || image->type == Type::Tiled) && bordered) {
            // Border pixels are needed in two scales: with 2 pixels per unit and a texture 64
            // wide, a border of 16 is 8 canvas units and 0.25 of the texture. A ratio of zero or
            // less counts as 1 so the division holds.
            const float ppu = image->pixelsPerUnit() > 0 ? image->pixelsPerUnit() : 1;
            const Vector4 b = sprite->border;
            const float tw = sprite->texture && sprite->texture->width > 0 ? float(sprite->texture->width) : sprite->rect.width;
            const float th = sprite->texture && sprite->texture->height > 0 ? float(sprite->texture->height) : sprite->rect.height;
            AddSliced(out, rect, uv, Vector4(b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu),
                      Vector4(b.x / tw, b.y / th, b.z / tw, b.w / th), colour, image->fillCenter);
        } else {
            Rect area = rect;
            if (image->preserveAspect && sprite && sprite->rect.height > 0)
                area = FitAspect(rect, sprite->rect.width / sprite->rect.height);
            if (image->type == Type::Filled) {
                using Method = ui::Image::FillMethod;
                FillShape shape = FillShape::Radial360;
                switch (image->fillMethod) {
                case Method::Horizontal: shape = FillShape::Horizontal; break;
                case Method::Vertical: shape = FillShape::Vertical; break;
                case Method::Radial90: shape = FillShape::Radial90; break;
                case Method::Radial180: shape = FillShape::Radial180; break;
                case Method::Radial360: shape = FillShape::Radial360; break;
                }
                AddFilled(out, area, uv, colour, shape, image->fillOrigin, image->fillAmount(), image->fillClockwise);
            } else {
                AddRectQuad(out, area, uv, colour);
            }
        }
    } else if (auto* raw = dynamic_cast<ui::RawImage*>(graphic)) {
        texture = device_.TextureFor(raw->texture() ? raw->texture() : (material ? material->mainTexture() : nullptr));
        AddRectQuad(out, rect, raw->uvRect(), colour);
    } else if (auto* line = dynamic_cast<ui::UIPolyline*>(graphic)) {
        std::vector<Vector3> points;
        for (Vector2 p : line->points()) {
            // Relative points are fractions of the rectangle: x 0.5 in one from -50 with width 100
            // gives 0.
            if (line->relativeSize) p = Vector2(rect.x + p.x * rect.width, rect.y + p.y * rect.height);
            points.emplace_back(p.x, p.y, 0);
        }
        AddLineStrip(out, points, std::vector<float>(points.size(), line->lineThickness()),
                     std::vector<Color>(points.size(), colour), Vector3::zero, Vector3(0, 0, 1));
    } else {
        return false;
    }
    ToWorld(out, first, rt->transform()->localToWorldMatrix());
    return out.vertices.size() > first;
}

std::shared_ptr<ui::FontAsset> UiPass::DefaultFont() {
    // A failed load is remembered, so the warning comes once and later texts simply get null.
    if (!defaultFontTried_) {
        defaultFontTried_ = true;
        std::string error;
        defaultFont_ = ui::FontAsset::Load("fonts/DejaVuSans.ttf", error);
        if (!defaultFont_) Debug::LogWarning("Text without a font is not drawn: " + error);
    }
    return defaultFont_;
}

// Works in two passes: the first measures each character and line, the second places quads,
// because centred and right-aligned lines need their full width before the first glyph. Text goes
// through here and not Build since one text may use several textures.
void UiPass::BuildText(ui::TextComponent* text, const Matrix4x4& toWorld, Rect rect) {
    auto font = text->font ? text->font : DefaultFont();
    if (!font || text->text().empty()) return;

    const float fontSize = text->fontSize();
    // Written this way round so that a NaN size is refused as well.
    if (!(fontSize > 0)) return;
    // Raster glyphs at the size they cover on screen.
    float pixelsPerUnit = 1;
    {
        // Projects one local unit upwards and measures it in pixels: a change of 0.01 in
        // normalised y on a viewport 1080 high is 5.4 pixels per unit. A point behind the eye, or
        // a tiny or non-finite result, leaves 1.
        const Vector3 pa = toWorld.MultiplyPoint3x4(Vector3(0, 0, 0)), pb = toWorld.MultiplyPoint3x4(Vector3(0, 1, 0));
        Vector4 a = viewProjection_ * Vector4(pa.x, pa.y, pa.z, 1);
        Vector4 b = viewProjection_ * Vector4(pb.x, pb.y, pb.z, 1);
        if (a.w > 1e-6f && b.w > 1e-6f) {
            const float dy = (b.y / b.w - a.y / a.w) * 0.5f * viewport_.height;
            const float dx = (b.x / b.w - a.x / a.w) * 0.5f * viewport_.width;
            pixelsPerUnit = std::sqrt(dx * dx + dy * dy);
        }
        if (!(pixelsPerUnit > 0.01f) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = 1;
    }

    const auto lines = text->GetDisplayedLines(rect.width, rect.height);
    const auto styled = StyleText(text->text(), fontSize, text->richText());
    const auto sprites = text->ResolvedSprites();
    StyleCursor cursor(styled);
    const Color base = text->renderedColor() * (text->materialForRendering() ? text->materialForRendering()->color() : Color::white);
    const bool boldAll = ui::HasStyle(text->fontStyle(), ui::FontStyles::Bold);
    const bool italicAll = ui::HasStyle(text->fontStyle(), ui::FontStyles::Italic);
    // Line and character spacing are hundredths of the font size: 20 at size 30 adds 6 units.
    const float lineHeight = font->lineHeight() * fontSize + text->lineSpacing() / 100.0f * fontSize;
    const float ascent = font->ascender() * fontSize;
    const float spacing = text->characterSpacing() / 100.0f * fontSize;

    struct Placed {
        StyledChar style;
        float advance;
    };
    std::vector<std::vector<Placed>> laidOut;
    std::vector<float> widths;
    for (const auto& line : lines) {
        std::vector<Placed> placed;
        float width = 0;
        for (char32_t c : DecodeUtf8(line)) {
            StyledChar s = cursor.Next(c, fontSize);
            s.bold = s.bold || boldAll;
            s.italic = s.italic || italicAll;
            float advance;
            if (c == U'\uFFFC') {
                advance = ascent * (s.size / fontSize);
            } else {
                const int px = GlyphAtlas::RasterPixels(s.size * pixelsPerUnit);
                const GlyphImage& g = atlas_->Glyph(font, c, px, s.bold);
                // The atlas advance is in raster pixels and is scaled back to canvas units: 12
                // pixels rastered at 40 for size 20 give 6. When the atlas has neither glyph nor
                // advance, the font's own advance is used.
                advance = g.found || g.advance > 0 ? g.advance * s.size / float(px) : font->Advance(c) * s.size;
            }
            advance += spacing;
            placed.push_back({s, advance});
            width += advance;
        }
        laidOut.push_back(std::move(placed));
        widths.push_back(width);
    }

    // Alignment counts across the rows: 5 gives column 2 and row 1, which is right and middle.
    const int anchor = int(text->alignment);
    const int column = anchor % 3, row = anchor / 3; // left/centre/right, upper/middle/lower
    const float total = lineHeight * float(lines.size());
    float top = rect.yMax();
    if (row == 1) top = rect.center().y + total / 2;
    if (row == 2) top = rect.yMin() + total;
    int visible = text->maxVisibleCharacters();
    int spriteIndex = 0;
    float baseline = top - ascent;
    for (size_t l = 0; l < laidOut.size(); ++l, baseline -= lineHeight) {
        float pen = rect.xMin();
        if (column == 1) pen = rect.center().x - widths[l] / 2;
        if (column == 2) pen = rect.xMax() - widths[l];
        for (const Placed& p : laidOut[l]) {
            const StyledChar& s = p.style;
            const bool sprite = s.character == U'\uFFFC';
            // Sprites are matched by their order in the text, so the index moves on even when a
            // sprite turns out to have nothing to draw.
            const int index = sprite ? spriteIndex++ : 0;
            // Stops the whole text at the limit. Widths were measured with the hidden characters
            // included, so raising the limit step by step does not shift what is already shown.
            if (visible-- <= 0) return;
            // A tag replaces the colour but not the component's transparency: base alpha 0.5 with
            // tag alpha 0.5 draws at 0.25.
            Color colour = s.hasColour ? Color(s.colour.r, s.colour.g, s.colour.b, base.a * s.colour.a) : base;
            colour.a *= s.alpha;
            scratch_.Clear();
            GLuint texture = 0;
            bool coverage = true;
            if (sprite) {
                const render::SpriteGlyph* glyph = index < int(sprites.size()) ? sprites[size_t(index)] : nullptr;
                auto sheet = text->spriteAsset;
                if (glyph && sheet && sheet->texture && sheet->texture->width > 0 && sheet->texture->height > 0) {
                    // A sprite is as tall as the ascent at its size, times its scale, and keeps
                    // its shape: a 64 by 32 glyph is twice as wide as tall. It is drawn in white,
                    // so it takes the text's alpha but not its colour.
                    const float h = ascent * (s.size / fontSize) * glyph->scale;
                    const float w = glyph->rect.height > 0 ? h * glyph->rect.width / glyph->rect.height : h;
                    const float tw = float(sheet->texture->width), th = float(sheet->texture->height);
                    AddRectQuad(scratch_, Rect(pen, baseline, w, h),
                                Rect(glyph->rect.x / tw, glyph->rect.y / th, glyph->rect.width / tw, glyph->rect.height / th),
                                Color(1, 1, 1, colour.a));
                    texture = device_.TextureFor(sheet->texture);
                    coverage = false;
                }
            } else if (s.character != U' ' && s.character != U'\t') {
                const int px = GlyphAtlas::RasterPixels(s.size * pixelsPerUnit);
                const GlyphImage& g = atlas_->Glyph(font, s.character, px, s.bold);
                if (g.width > 0 && g.height > 0) {
                    // Canvas units per raster pixel, which turns the glyph's bitmap offsets and
                    // size into a quad around the pen.
                    const float k = s.size / float(px);
                    Rect quad(pen + g.left * k, baseline + g.bottom * k, float(g.width) * k, float(g.height) * k);
                    AddRectQuad(scratch_, quad, Rect(g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0), colour);
                    // Slants by 0.2 units per unit of height, so the baseline stays put and a
                    // point 10 units above it moves 2 to the right. This has to happen before
                    // ToWorld, while y is still measured along the text.
                    if (s.italic)
                        for (auto& v : scratch_.vertices) v.x += (v.y - baseline) * 0.2f;
                    texture = g.texture;
                }
            }
            if (!scratch_.vertices.empty()) {
                ToWorld(scratch_, 0, toWorld);
                Add(scratch_, texture, coverage);
            }
            // The pen moves even when nothing was drawn, which is how spaces and missing glyphs
            // keep their place.
            pen += p.advance;
        }
    }
    ++graphicsDrawn;
}

bool UiPass::InvertsMask(const ui::Graphic& graphic) {
    auto material = graphic.materialForRendering();
    return material && material->HasProperty("_StencilComp") && static_cast<int>(material->GetFloat("_StencilComp")) == 6;
}

float UiPass::GrayscaleOf(const ui::Graphic& graphic) {
    auto material = graphic.materialForRendering();
    return material ? std::clamp(material->GetFloat("_Grayscale"), 0.0f, 1.0f) : 0.0f;
}

// Joins geometry to the pending batch while texture, coverage and grayscale all match, and flushes
// first when one differs.
void UiPass::Add(const Geometry& geometry, GLuint texture, bool coverage, float grayscale) {
    // Untextured quads sample the glyph atlas's solid block, so they join the text's batch.
    const bool solid = !coverage && (texture == 0 || texture == device_.whiteTexture());
    if (solid) {
        // Every page has the solid block: the page of the batch so far keeps it one batch.
        const bool onPage = !batch_.indices.empty() && batchCoverage_ && atlas_->IsPage(batchTexture_);
        // A white box between two runs of text on the same page takes that page's texture, so the
        // three go out in one draw. With no such batch pending, the atlas's current texture is
        // used.
        texture = onPage ? batchTexture_ : atlas_->texture();
        coverage = true;
    }
    if (!batch_.indices.empty() && (texture != batchTexture_ || coverage != batchCoverage_ || grayscale != batchGrayscale_))
        Flush();
    batchTexture_ = texture;
    batchCoverage_ = coverage;
    batchGrayscale_ = grayscale;
    // Indices count from the geometry's own first vertex and are shifted by what the batch holds:
    // with 8 vertices queued, 0, 1, 2 become 8, 9, 10.
    const auto base = static_cast<std::uint32_t>(batch_.vertices.size());
    const size_t first = batch_.vertices.size();
    batch_.vertices.insert(batch_.vertices.end(), geometry.vertices.begin(), geometry.vertices.end());
    if (solid)
        for (size_t i = first; i < batch_.vertices.size(); ++i) {
            batch_.vertices[i].u = GlyphAtlas::kSolidU;
            batch_.vertices[i].v = GlyphAtlas::kSolidV;
        }
    for (auto i : geometry.indices) batch_.indices.push_back(base + i);
    ++graphicsDrawn;
}

void UiPass::Flush() {
    // An empty batch costs nothing, so callers flush before a state change without checking first.
    if (batch_.indices.empty()) return;
    // The matrix is the identity because the vertices are already in world space, and the tint is
    // white because each vertex carries its own colour.
    DrawState state{Matrix4x4::identity, Color::white, batchTexture_, batchCoverage_};
    state.grayscale = batchGrayscale_;
    device_.Draw(batch_, state);
    batch_.Clear();
}

} // namespace engine::gl
