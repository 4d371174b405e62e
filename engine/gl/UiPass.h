#pragma once
// Draws canvases: each root canvas (and each nested one that sorts on its own) in sorting
// order, its graphics in hierarchy order (children in front of their parents), with masks
// as stencil levels, rect masks as scissor rects and canvas-group alpha in the colour.
// Overlay canvases cover the screen after every camera; camera canvases draw in their
// camera's pass, world canvases in the pass of each camera that sees their layer.
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/gl/GlDevice.h"
#include "engine/gl/GlyphAtlas.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class Camera;
}
namespace engine::ui {
struct GUICommand;
class Canvas;
class Graphic;
class TextComponent;
class FontAsset;
} // namespace engine::ui

namespace engine::gl {

struct CanvasLists {
    std::vector<ui::Canvas*> overlay;
    std::map<const render::Camera*, std::vector<ui::Canvas*>> camera;
    std::vector<ui::Canvas*> world;
};

class UiPass {
public:
    explicit UiPass(GlDevice& device);
    ~UiPass();

    // The enabled canvases to draw this frame, sorted.
    static CanvasLists Collect();

    // Once at the start of each frame, before its first Draw.
    void BeginFrame();
    // `viewport` is the pixel rect drawn to; `viewProjection` maps canvas world space into it.
    void Draw(const std::vector<ui::Canvas*>& canvases, const Matrix4x4& viewProjection, Rect viewport,
              bool depthTest, const FrameLighting& lighting);

    // The immediate-mode GUI's commands of this frame over everything, in GUI pixels (top
    // left origin) of a `width` x `height` drawable: labels, boxes and textures, each under
    // the GUI matrix it was issued with.
    void DrawGui(const std::vector<ui::GUICommand>& commands, int width, int height, const FrameLighting& lighting);

    int graphicsDrawn = 0;
    const GlyphAtlas& atlas() const { return *atlas_; }

private:
    std::shared_ptr<ui::FontAsset> DefaultFont();
    // A label's text inside `rect` (GUI pixels, y down) by the style's size, alignment,
    // wrapping and padding; quads are built y down and turned by `toScreen`.
    void BuildGuiText(const ui::GUICommand& command, const Matrix4x4& toScreen);
    struct Scissor {
        bool on = false;
        Rect rect;
    };
    void DrawCanvas(ui::Canvas* canvas);
    void DrawNode(GameObject* go, ui::Canvas* drawing, bool root);
    // Geometry of a graphic in canvas world space; false when it draws nothing.
    bool Build(ui::Graphic* graphic, Geometry& out, GLuint& texture, bool& coverage);
    void BuildText(ui::TextComponent* text, const Matrix4x4& toWorld, Rect rect);
    // Graphics whose material sets "_Grayscale" draw that far towards grey, in a batch of their own.
    void Add(const Geometry& geometry, GLuint texture, bool coverage, float grayscale = 0);
    static float GrayscaleOf(const ui::Graphic& graphic);
    // The graphic's material compares the stencil "not equal" (6): it draws outside its mask.
    static bool InvertsMask(const ui::Graphic& graphic);
    void Flush();
    // Turns the stencil test on for the first mask level, clearing the stencil first where
    // this Draw has not yet.
    void EnterStencil();
    void SetScissor(const Scissor& scissor);
    Rect ScreenRectOf(GameObject* go) const;

    GlDevice& device_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::shared_ptr<ui::FontAsset> defaultFont_;
    bool defaultFontTried_ = false;
    Matrix4x4 viewProjection_;
    Rect viewport_;
    float pixelsPerUnit_ = 1;
    int stencilLevel_ = 0;
    bool stencilCleared_ = false;
    Scissor scissor_;
    Geometry batch_;
    GLuint batchTexture_ = 0;
    bool batchCoverage_ = false;
    float batchGrayscale_ = 0;
    Geometry scratch_;
    std::vector<std::pair<Geometry, GLuint>> textPieces_;
};

} // namespace engine::gl
