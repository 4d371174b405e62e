// The immediate-mode GUI drawn by the UI pass: each command's quads are built in GUI pixels
// (y down), turned by the command's GUI matrix, then flipped onto the drawable (y up).
#include "engine/gl/TextStyle.h"
#include "engine/gl/UiPass.h"
#include "engine/ui/GUI.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

namespace {

// GUI pixels (y down) to the drawable's pixels (y up), after the GUI matrix.
Matrix4x4 ToScreen(const Matrix4x4& guiMatrix, int height) {
    // With a height of 600, a GUI y of 0 lands at 600 and a y of 600 at 0. The flip is multiplied
    // on the left so that the GUI matrix still works in y-down pixels, with its origin at the top
    // left.
    Matrix4x4 flip = Matrix4x4::identity;
    flip.m11 = -1;
    flip.m13 = float(height);
    return flip * guiMatrix;
}

// Works in place, so each batch of quads may pass through it once only. No perspective divide
// happens, and depth is flattened to 0 after the matrix.
void Transform(Geometry& g, const Matrix4x4& m) {
    for (auto& v : g.vertices) {
        const Vector3 p = m.MultiplyPoint3x4(Vector3(v.x, v.y, 0));
        v.x = p.x;
        v.y = p.y;
        v.z = 0;
    }
}

// A rect given y down as a quad whose texture stands upright on screen.
void AddGuiQuad(Geometry& out, Rect rect, Rect uv, Color colour) {
    // The smaller y is the upper edge here, while a texture's v grows upwards, so the top corners
    // take uv.yMax().
    const Vertex tl = MakeVertex(Vector3(rect.xMin(), rect.yMin(), 0), Vector2(uv.xMin(), uv.yMax()), colour);
    const Vertex tr = MakeVertex(Vector3(rect.xMax(), rect.yMin(), 0), Vector2(uv.xMax(), uv.yMax()), colour);
    const Vertex br = MakeVertex(Vector3(rect.xMax(), rect.yMax(), 0), Vector2(uv.xMax(), uv.yMin()), colour);
    const Vertex bl = MakeVertex(Vector3(rect.xMin(), rect.yMax(), 0), Vector2(uv.xMin(), uv.yMin()), colour);
    // Starts at the bottom left and goes round through the bottom right, which is anticlockwise
    // once ToScreen has turned y up.
    out.AddQuad(bl, br, tr, tl);
}

} // namespace

void UiPass::DrawGui(const std::vector<ui::GUICommand>& commands, int width, int height, const FrameLighting& lighting) {
    if (commands.empty()) return;
    // Maps drawable pixels onto clip space: at a width of 800, x = 0 gives -1, x = 400 gives 0 and
    // x = 800 gives 1.
    Matrix4x4 overlay = Matrix4x4::identity;
    overlay.m00 = 2.0f / float(width);
    overlay.m03 = -1;
    overlay.m11 = 2.0f / float(height);
    overlay.m13 = -1;
    viewProjection_ = overlay;
    viewport_ = Rect(0, 0, float(width), float(height));
    device_.BeginPass(overlay, Vector3::zero, lighting);
    // Without depth testing or depth writes, the order of the commands alone decides what lies on
    // top. Culling is off too, so a GUI matrix that mirrors its quads does not make them vanish.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over 0.5 leaves 0.75, where
    // weighting the source by its own alpha would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& c : commands) {
        const Matrix4x4 toScreen = ToScreen(c.matrix, height);
        using Kind = ui::GUICommand::Kind;
        if (c.kind == Kind::Texture || c.kind == Kind::Box) {
            scratch_.Clear();
            GLuint texture = device_.whiteTexture();
            Color colour = c.color;
            if (c.texture) {
                texture = device_.TextureFor(c.texture);
            } else if (c.kind == Kind::Box) {
                // A box without a background is the default skin's: dark and see-through,
                // in the GUI colour.
                colour = Color(colour.r * 0.2f, colour.g * 0.2f, colour.b * 0.2f, colour.a * 0.8f);
            }
            if (c.kind == Kind::Texture) colour = c.color;
            AddGuiQuad(scratch_, c.rect, Rect(0, 0, 1, 1), colour);
            Transform(scratch_, toScreen);
            Add(scratch_, texture, false);
        }
        // Runs after the background was added, so a box's text follows its quad.
        if ((c.kind == Kind::Label || c.kind == Kind::Box) && !c.text.empty()) BuildGuiText(c, toScreen);
    }
    // Has to come before depth writes are turned back on, so that what is still queued is drawn
    // under the states set above.
    Flush();
    glDepthMask(GL_TRUE);
}

// Works in GUI pixels throughout: it measures and wraps the text into lines, places them by the
// style's alignment, then adds a quad for each visible glyph and turns it with toScreen. Without a
// font nothing is drawn.
void UiPass::BuildGuiText(const ui::GUICommand& command, const Matrix4x4& toScreen) {
    auto font = DefaultFont();
    if (!font) return;
    const ui::GUIStyle& style = command.style;
    const float size = float(style.effectiveFontSize());
    // Glyphs raster at the size they cover on screen (the GUI matrix may scale).
    const float scale = Vector3(toScreen.m00, toScreen.m10, 0).magnitude();
    // At size 20 under a matrix that doubles, the glyphs are wanted at 40 and rastered at 40. k is
    // then 0.5, which brings their measures back to GUI pixels before the matrix doubles them
    // again. A matrix that squashes x to almost nothing counts as scale 1.
    const int px = GlyphAtlas::RasterPixels(size * (scale > 0.01f ? scale : 1.0f));
    const float k = size / float(px);
    const Rect inner = Rect::MinMaxRect(command.rect.xMin() + float(style.padding.left), command.rect.yMin() + float(style.padding.top),
                                        command.rect.xMax() - float(style.padding.right),
                                        command.rect.yMax() - float(style.padding.bottom));
    // Atlas advances are in raster pixels, hence the k. A character with neither a glyph nor an
    // advance in the atlas takes the font's own advance.
    auto advance = [&](char32_t ch) {
        const GlyphImage& g = atlas_->Glyph(font, ch, px, false);
        return g.found || g.advance > 0 ? g.advance * k : font->Advance(ch) * size;
    };

    // Lines: hard breaks, then words wrapped at the inner width.
    std::vector<std::u32string> lines;
    std::u32string text = DecodeUtf8(command.text), line, word;
    auto widthOf = [&](const std::u32string& s) {
        float w = 0;
        for (char32_t ch : s) w += advance(ch);
        return w;
    };
    // A word carries the space before it, as the loop below flushes before it appends a space.
    // When the word does not fit, spaces at the break are dropped from both sides, so they neither
    // shift centred text nor indent the next line. A word wider than the rect stays whole, because
    // an empty line never breaks.
    auto flushWord = [&] {
        if (style.wordWrap && !line.empty() && widthOf(line + word) > inner.width) {
            while (!line.empty() && line.back() == U' ') line.pop_back();
            lines.push_back(line);
            line.clear();
            while (!word.empty() && word.front() == U' ') word.erase(word.begin());
        }
        line += word;
        word.clear();
    };
    for (char32_t ch : text) {
        if (ch == U'\n') {
            // The pending word belongs to the line being ended. Two breaks in a row push an empty
            // line, so blank lines keep their height.
            flushWord();
            lines.push_back(line);
            line.clear();
            continue;
        }
        if (ch == U' ') flushWord();
        word += ch;
    }
    flushWord();
    // Pushed even when empty, so there is at least one line.
    lines.push_back(line);

    // The alignment counts through three columns row by row: 5 gives column 2 and row 1, the right
    // edge at middle height.
    const int anchor = int(style.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const float lineHeight = font->lineHeight() * size, ascent = font->ascender() * size;
    const float total = lineHeight * float(lines.size());
    float top = inner.yMin();
    // Text taller than the rect sticks out equally above and below.
    if (row == 1) top = inner.center().y - total / 2;
    if (row == 2) top = inner.yMax() - total;
    float baseline = top + ascent;
    for (const auto& l : lines) {
        const float w = widthOf(l);
        float pen = inner.xMin();
        if (column == 1) pen = inner.center().x - w / 2;
        if (column == 2) pen = inner.xMax() - w;
        for (char32_t ch : l) {
            // Spaces and tabs only move the pen.
            if (ch != U' ' && ch != U'\t') {
                const GlyphImage& g = atlas_->Glyph(font, ch, px, false);
                if (g.width > 0 && g.height > 0) {
                    scratch_.Clear();
                    // The glyph's bottom sits g.bottom above the baseline (y up in the atlas).
                    const Rect quad(pen + g.left * k, baseline - (g.bottom + float(g.height)) * k, float(g.width) * k,
                                    float(g.height) * k);
                    AddGuiQuad(scratch_, quad, Rect(g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0), command.color);
                    Transform(scratch_, toScreen);
                    // Each glyph names its own page, as one text may use glyphs from several.
                    Add(scratch_, g.texture, true);
                }
            }
            pen += advance(ch);
        }
        baseline += lineHeight;
    }
}

} // namespace engine::gl
