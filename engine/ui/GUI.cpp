/*
 * Records immediate-mode drawing calls as a list of commands instead of drawing them. RunPass
 * collects the components that implement IOnGUI, calls OnGUI on each active one and returns the
 * commands those calls issued. Direct calls supply their own rectangle, while layout calls stack
 * items down the innermost open area; both end up as commands carrying the colour and matrix in
 * force at that moment. All of this lives in one State per world, so setting a colour or matrix
 * affects only the commands issued after it.
 */
#include "engine/ui/GUI.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/core/World.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

namespace engine::ui {

namespace {

// The rect's position is relative to the enclosing area, because Placed adds up the offsets of all
// open areas.
struct Area {
    Rect rect;
    float cursor = 0; // the next layout item's top, inside the area
};

struct State {
    std::vector<GUICommand> commands;
    std::vector<GUICommand> last;
    Color color = Color::white;
    Matrix4x4 matrix = Matrix4x4::identity;
    std::vector<Area> areas;
    std::shared_ptr<render::Texture2D> white;
    // Every component of the loaded scenes that draws here, inactive ones too, in the walk's
    // order, as of the world's structure stamp (0: never gathered).
    std::vector<Ref<Component>> drawing;
    uint64_t drawingStamp = 0;
};

State& Current() { return WorldStatic<State>(); }

// Only the position shifts; nothing is clipped to the area. With areas at (10, 20) and (5, 5)
// open, a rect at (1, 2) lands at (16, 27).
Rect Placed(Rect r) {
    for (auto& a : Current().areas) {
        r.x += a.rect.x;
        r.y += a.rect.y;
    }
    return r;
}

void Issue(GUICommand::Kind kind, Rect position, const std::string& text, const GUIStyle& style) {
    auto& s = Current();
    GUICommand c;
    c.kind = kind;
    c.rect = Placed(position);
    c.matrix = s.matrix;
    c.text = text;
    c.style = style;
    c.color = s.color * style.normal.textColor;
    c.texture = style.normal.background;
    s.commands.push_back(std::move(c));
}

void LayoutItem(GUICommand::Kind kind, const std::string& text, const GUIStyle& style) {
    auto& s = Current();
    if (s.areas.empty()) {
        // Without an area the whole screen is the area.
        s.areas.push_back({Rect(0, 0, 1e6f, 1e6f), 0});
        // The area just pushed makes this nested call take the normal path, so the recursion goes
        // one level deep.
        LayoutItem(kind, text, style);
        s.areas.pop_back();
        return;
    }
    Area& area = s.areas.back();
    float width = area.rect.width;
    float height = style.CalcHeight(text, width);
    Rect local(0, area.cursor, width, height);
    area.cursor += height;
    // Placed() adds every area's offset, the innermost included.
    Issue(kind, local, text, style);
}

} // namespace

float GUIStyle::CalcHeight(const std::string& text, float width) const {
    const float size = static_cast<float>(effectiveFontSize());
    const float inner = width - static_cast<float>(padding.left + padding.right);
    const float advance = size * 0.5f;
    int lines = 1;
    size_t column = 0;
    // Requiring more than one advance of room keeps perLine at 1 or above; in narrower rects, or
    // without wordWrap, text breaks only at newlines.
    size_t perLine = wordWrap && inner > advance ? static_cast<size_t>(inner / advance) : SIZE_MAX;
    for (char ch : text) {
        if (ch == '\n' || column >= perLine) {
            ++lines;
            // A wrapped character is already the first on its new line, while a newline takes no
            // column. A newline straight after a full line therefore adds one line, not two.
            column = ch == '\n' ? 0 : 1;
            continue;
        }
        ++column;
    }
    return static_cast<float>(lines) * size * 1.2f + static_cast<float>(padding.top + padding.bottom);
}

// Uses the same estimates as CalcHeight but never wraps. At size 10 without padding, "ab\nabcd"
// measures 20 by 24; empty text is still one line high.
Vector2 GUIStyle::CalcSize(const std::string& text) const {
    const float size = static_cast<float>(effectiveFontSize());
    size_t widest = 0, column = 0;
    int lines = 1;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            column = 0;
        } else {
            widest = std::max(widest, ++column);
        }
    }
    return {static_cast<float>(widest) * size * 0.5f + static_cast<float>(padding.left + padding.right),
            static_cast<float>(lines) * size * 1.2f + static_cast<float>(padding.top + padding.bottom)};
}

void GUI::Label(Rect position, const std::string& text) { Label(position, text, GUIStyle()); }
void GUI::Label(Rect position, const std::string& text, const GUIStyle& style) {
    Issue(GUICommand::Kind::Label, position, text, style);
}
void GUI::Box(Rect position, const std::string& text) { Box(position, text, GUIStyle()); }
void GUI::Box(Rect position, const std::string& text, const GUIStyle& style) {
    Issue(GUICommand::Kind::Box, position, text, style);
}

// There is no style here, so the tint is the current colour alone.
void GUI::DrawTexture(Rect position, std::shared_ptr<render::Texture> texture) {
    auto& s = Current();
    GUICommand c;
    c.kind = GUICommand::Kind::Texture;
    c.rect = Placed(position);
    c.matrix = s.matrix;
    c.color = s.color;
    c.texture = std::move(texture);
    s.commands.push_back(std::move(c));
}

Color GUI::color() { return Current().color; }
void GUI::SetColor(Color value) { Current().color = value; }
Matrix4x4 GUI::matrix() { return Current().matrix; }
void GUI::SetMatrix(const Matrix4x4& value) { Current().matrix = value; }

// The returned reference points into the world's state, and the next pass overwrites its contents.
const std::vector<GUICommand>& GUI::RunPass() {
    auto& s = Current();
    s.commands.clear();
    s.areas.clear();
    // The scenes are walked again only when their structure changed since the last pass.
    const World& world = World::Require();
    if (s.drawingStamp != world.structureStamp()) {
        s.drawingStamp = world.structureStamp();
        s.drawing.clear();
        // Whether a type draws here goes by its dynamic type: asked once a type, as a cross
        // cast for every component of the scenes is dear.
        thread_local std::unordered_map<const std::type_info*, bool> drawsByType;
        for (auto* root : world.RootObjects())
            root->VisitHierarchy(true, [&](const GameObject& go) {
                for (const auto& component : go.components()) {
                    Component* c = component.get();
                    auto [at, added] = drawsByType.try_emplace(&typeid(*c), false);
                    // The answer depends on the type alone, so the cache stays valid across passes
                    // and worlds.
                    if (added) at->second = dynamic_cast<IOnGUI*>(c) != nullptr;
                    if (at->second) s.drawing.emplace_back(c);
                }
                return true;
            });
    }
    // Those that draw this pass are chosen before the first draws (which may enable others).
    std::vector<Ref<Component>> targets;
    for (auto& ref : s.drawing)
        if (auto* c = ref.Get(); c && c->isActiveAndEnabled()) targets.push_back(ref);
    for (auto& ref : targets) {
        auto* c = ref.Get();
        // Checked again because an OnGUI earlier in this pass may have destroyed or disabled this
        // component.
        if (!c || !c->isActiveAndEnabled()) continue;
        // Each component starts from a neutral colour and matrix, so one's settings don't leak
        // into the next.
        s.color = Color::white;
        s.matrix = Matrix4x4::identity;
        try {
            dynamic_cast<IOnGUI*>(c)->OnGUI();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("OnGUI failed: ") + e.what());
        }
        // Also reached when OnGUI threw between BeginArea and EndArea; a leftover area would shift
        // everything the next component draws.
        if (!s.areas.empty()) {
            Debug::LogWarning("GUILayout: an area was left open by OnGUI");
            s.areas.clear();
        }
    }
    // Copied only once the pass is over, so lastPass() called from within an OnGUI still gives the
    // previous pass.
    s.last = s.commands;
    return s.last;
}

const std::vector<GUICommand>& GUI::lastPass() { return Current().last; }

void GUILayout::BeginArea(Rect screenRect) { Current().areas.push_back({screenRect, 0}); }

// Closing a nested area doesn't move the outer area's cursor; its next item goes where it would
// have gone anyway.
void GUILayout::EndArea() {
    auto& areas = Current().areas;
    if (areas.empty()) {
        Debug::LogError("GUILayout.EndArea without a BeginArea");
        return;
    }
    areas.pop_back();
}

void GUILayout::Label(const std::string& text, const GUIStyle& style) { LayoutItem(GUICommand::Kind::Label, text, style); }
void GUILayout::Box(const std::string& text, const GUIStyle& style) { LayoutItem(GUICommand::Kind::Box, text, style); }

void GUIUtility::RotateAroundPivot(float angleDegrees, Vector2 pivot) {
    // Read right to left: move the pivot to the origin, turn, move back, so the pivot itself stays
    // put. The turn is applied after the current matrix, which places the pivot in already
    // transformed coordinates.
    Matrix4x4 turn = Matrix4x4::Translate(Vector3(pivot.x, pivot.y, 0)) *
                     Matrix4x4::Rotate(Quaternion::Euler(0, 0, angleDegrees)) *
                     Matrix4x4::Translate(Vector3(-pivot.x, -pivot.y, 0));
    GUI::SetMatrix(turn * GUI::matrix());
}

// Created on first use and then shared by all callers in the world, so changing its pixel would
// show everywhere it is used.
std::shared_ptr<render::Texture2D> WhiteTexture() {
    auto& s = Current();
    if (!s.white) {
        s.white = std::make_shared<render::Texture2D>(1, 1);
        s.white->name = "white";
        s.white->SetPixel(0, 0, Color::white);
        s.white->Apply();
    }
    return s.white;
}

} // namespace engine::ui
