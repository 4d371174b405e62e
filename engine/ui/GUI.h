#pragma once
// The immediate-mode GUI: code that implements IOnGUI issues labels, boxes and textures
// each GUI pass, in screen pixels from the top left. A pass records what was issued (the
// window build draws the record; tests read it). Areas offset what is placed inside
// them; GUI::matrix transforms everything issued after it is set (RotateAroundPivot
// turns it about a point).
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/TextAnchor.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

struct GUIStyleState {
    Color textColor = Color::white;
    std::shared_ptr<render::Texture> background;
};

struct GUIStyle {
    GUIStyleState normal;
    int fontSize = 0; // 0: the default size (13)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    RectOffset padding;
    // Height of the text in `width` (padding included), by the fixed text model.
    float CalcHeight(const std::string& text, float width) const;
    Vector2 CalcSize(const std::string& text) const;
    int effectiveFontSize() const { return fontSize > 0 ? fontSize : 13; }
};

class IOnGUI {
public:
    virtual ~IOnGUI() = default;
    virtual void OnGUI() = 0;
};

struct GUICommand {
    enum class Kind { Label, Box, Texture };
    Kind kind = Kind::Label;
    // Where it was placed, areas applied, before the matrix.
    Rect rect;
    Matrix4x4 matrix = Matrix4x4::identity;
    std::string text;
    GUIStyle style;
    // GUI::color times the style's text colour (labels, boxes) or GUI::color (textures).
    Color color = Color::white;
    std::shared_ptr<render::Texture> texture;
};

class GUI {
public:
    static void Label(Rect position, const std::string& text);
    static void Label(Rect position, const std::string& text, const GUIStyle& style);
    static void Box(Rect position, const std::string& text);
    static void Box(Rect position, const std::string& text, const GUIStyle& style);
    static void DrawTexture(Rect position, std::shared_ptr<render::Texture> texture);

    static Color color();
    static void SetColor(Color value);
    static Matrix4x4 matrix();
    static void SetMatrix(const Matrix4x4& value);

    // Calls OnGUI on every active and enabled component that implements IOnGUI, with the
    // colour and matrix reset first; answers what was issued (also kept in lastPass()).
    static const std::vector<GUICommand>& RunPass();
    static const std::vector<GUICommand>& lastPass();
};

class GUILayout {
public:
    // Places what follows inside `screenRect`; areas nest. An EndArea without a
    // BeginArea is logged and ignored.
    static void BeginArea(Rect screenRect);
    static void EndArea();
    // One below the other in the current area, as wide as the area.
    static void Label(const std::string& text, const GUIStyle& style = GUIStyle());
    static void Box(const std::string& text, const GUIStyle& style = GUIStyle());
};

class GUIUtility {
public:
    static void RotateAroundPivot(float angleDegrees, Vector2 pivotPoint);
};

// A 1 x 1 white texture, shared (per world).
std::shared_ptr<render::Texture2D> WhiteTexture();

} // namespace engine::ui
