/*
 * Runs the console as networked state plus local views derived from it. Button presses end in
 * MoveSelection and Ping, which act on the state authority alone and write the cursor, the scan
 * count and the uncovered cells. The change callbacks turn those values into the placed grid, the
 * marker, the counter text and the fog texture. OnTemplateIndexChangedRender must have run before
 * a move or a scan has any effect, because it fills template_, and with it the piece lists that
 * the win check reads. The solution display holds one set of figures, recoloured as pieces are
 * found.
 */
#include "game/stations/panels/AsteroidScanner.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/interactable/InteractableControls.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/panels/PanelHelpers.h"
#include "game/utilities/Helpers.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

void AsteroidScannerTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Templates", Templates);
    v("NumScans", NumScans);
    v("NoScansSideEffects", NoScansSideEffects);
}

namespace Orvane::Interactable {

using engine::Vector2;
using engine::Vector3;
using Vellora::ZRT::AsteroidScannerSolutionHud;

namespace {
int CellCoordinate(float value) { return Stations::TruncateToInt32(value); }
// Clamps because the networked counters and coordinates are bytes: 300 becomes 255, where a bare
// cast would wrap to 44.
std::uint8_t ToByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }
} // namespace

// ---- pieces and templates

void AsteroidScannerPiece::Reflect(engine::FieldVisitor& v) { v("Blocks", Blocks); }

// Tests the cells one by one in the template's local space, where y grows upwards while rows count
// downwards. With 4 by 4 cells of size 10, left is -20 and top is 20. Position (-5, 15) then falls
// in column 1, spanning -10 to 0, and row 0, spanning 10 to 20, which gives (1, 0).
engine::Vector2 AsteroidScannerTemplate::GetGridCell(Vector3 position) const {
    const int columns = CellCoordinate(NumGridCells.x);
    const int rows = CellCoordinate(NumGridCells.y);
    const float left = -NumGridCells.x * CellSize / 2;
    const float top = NumGridCells.y * CellSize / 2;
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) {
            const float x0 = left + CellSize * static_cast<float>(x);
            const float y0 = top - CellSize * static_cast<float>(y + 1);
            if (x0 <= position.x && position.x <= x0 + CellSize && y0 <= position.y && position.y <= y0 + CellSize)
                return Vector2(static_cast<float>(x), static_cast<float>(y));
        }
    // The fallback is a real cell, so a caller can't tell a point outside the grid from one in the
    // top left corner.
    return Vector2(0, 0);
}

// Gives the centre of a cell, the reverse of GetGridCell. With 4 by 4 cells of size 10, cell (1,
// 0) lies at (10 - 20 + 5, 20 - 0 - 5), that is (-5, 15). Indices are not checked, so one outside
// the grid gives a point beyond its edge.
engine::Vector3 AsteroidScannerTemplate::GetGridPosition(int x, int y) const {
    return Vector3(CellSize * static_cast<float>(x) - CellSize * NumGridCells.x / 2 + CellSize / 2,
                   CellSize * NumGridCells.y / 2 - CellSize * static_cast<float>(y) - CellSize / 2, 0);
}

bool AsteroidScannerTemplate::Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < CellCoordinate(NumGridCells.x) && y < CellCoordinate(NumGridCells.y);
}

// The marker moves before the event fires, so listeners find it at the scanned cell. A template
// without a marker still fires the event.
void AsteroidScannerTemplate::Ping(int x, int y) {
    if (auto* marker = PingTransform.Get()) marker->SetLocalPosition(GetGridPosition(x, y));
    OnPing.Invoke();
}

void AsteroidScannerTemplate::Reflect(engine::FieldVisitor& v) {
    v("NumGridCells", NumGridCells);
    v("CellSize", CellSize);
    v("SelectionTransform", SelectionTransform);
    v("SelectionCells", SelectionCells);
    v("PiecesRoot", PiecesRoot);
    v("FogRenderer", FogRenderer);
    v("PingTransform", PingTransform);
    v("OnPing", OnPing);
    v("SolutionPositions", SolutionPositions);
}

// ---- the console

AsteroidScannerTaskSO* AsteroidScannerTaskComponent::GetConfig() { return dynamic_cast<AsteroidScannerTaskSO*>(GetTaskConfig()); }

void AsteroidScannerTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    const int size = std::clamp(TextureSize, 1, engine::render::Texture2D::kDefaultMaxSize);
    if (size != TextureSize) ReportContentBug(fmt::format("fog texture size {} is out of range", TextureSize));
    // Stored back because UpdateFog sizes its pixel buffer from TextureSize, which has to match
    // the texture made below.
    TextureSize = size;
    fogTexture = std::make_shared<engine::render::Texture2D>(size, size);
    // Point filtering keeps cell edges hard instead of blending fogged and clear pixels.
    fogTexture->filterMode = engine::render::FilterMode::Point;
    fogTexture->wrapMode = engine::render::TextureWrapMode::Clamp;
    // With no template placed yet this paints solid fog, so the texture has defined contents
    // before the first deal.
    UpdateFog();
    // The wrapper reads IsActive at the moment of the press, so handlers are attached once and
    // stay valid from one deal to the next. Unassigned buttons are skipped.
    auto on = [this](engine::Ref<InteractableButtonComponent>& button, auto&& action) {
        if (auto* b = button.Get())
            b->AddWasPressedCallback({this, [this, action](InteractableButtonComponent*) {
                if (IsActive.Get()) action();
            }});
    };
    on(UpButton, [this] { MoveSelection(Vector2(0, 1)); });
    on(DownButton, [this] { MoveSelection(Vector2(0, -1)); });
    on(LeftButton, [this] { MoveSelection(Vector2(-1, 0)); });
    on(RightButton, [this] { MoveSelection(Vector2(1, 0)); });
    on(SubmitButton, [this] { Ping(); });
}

std::int32_t AsteroidScannerTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

void AsteroidScannerTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    IsActive = true;
    DealGrid();
}

// Serves both a new task and the restart after a failed grid. The index is drawn before
// ResetSelection, which reads it to find the grid's centre, and the old cells are dropped because
// they would count as uncovered on the new grid.
void AsteroidScannerTaskComponent::DealGrid() {
    AsteroidScannerTaskSO* config = ConfigAs<AsteroidScannerTaskSO>();
    if (!config) return;
    if (config->Templates.empty()) {
        ReportContentBug("no grid templates");
        return;
    }
    TemplateIndex = Stations::Panels::DrawTemplateIndex(Runner(), config->Templates.size());
    CurrentScans = ToByte(config->NumScans);
    ScannedCells.Clear();
    ResetSelection();
}

// Takes the size from the configured prefab, not from template_, which is replaced only when the
// index callback runs. The cursor starts at half the size, truncated: 5 by 4 cells give (2, 2).
// Without a usable template it goes to (0, 0).
void AsteroidScannerTaskComponent::ResetSelection() {
    int x = 0, y = 0;
    const AsteroidScannerTaskSO* config = GetConfig();
    const int index = TemplateIndex.Get();
    if (config && index >= 1 && index <= static_cast<int>(config->Templates.size()))
        if (auto* prefab = config->Templates[static_cast<size_t>(index - 1)].Get())
            if (auto* grid = prefab->GetComponent<AsteroidScannerTemplate>()) {
                x = CellCoordinate(grid->NumGridCells.x * 0.5f);
                y = CellCoordinate(grid->NumGridCells.y * 0.5f);
            }
    SelectionPosX = ToByte(x);
    SelectionPosY = ToByte(y);
    OnResetPing.Invoke();
}

void AsteroidScannerTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    // Index 0 names no template, so its change callback removes the placed grid and forgets its
    // pieces.
    TemplateIndex = 0;
    CurrentScans = 0;
    ScannedCells.Clear();
}

// The direction has y pointing up while rows count downwards, so (0, 1) moves the cursor from row
// 2 to row 1. The cursor stops at the edges instead of wrapping, and the moved event fires even
// when an edge held it in place.
void AsteroidScannerTaskComponent::MoveSelection(Vector2 direction) {
    AsteroidScannerTemplate* grid = template_.Get();
    if (!grid || !HasStateAuthority()) return;
    const int x = SelectionPosX.Get(), y = SelectionPosY.Get();
    if (direction.y > 0 && y > 0) SelectionPosY = ToByte(y - 1);
    else if (direction.y < 0 && y < CellCoordinate(grid->NumGridCells.y) - 1) SelectionPosY = ToByte(y + 1);
    if (direction.x < 0 && x > 0) SelectionPosX = ToByte(x - 1);
    else if (direction.x > 0 && x < CellCoordinate(grid->NumGridCells.x) - 1) SelectionPosX = ToByte(x + 1);
    OnScannerCursorMoved.Invoke();
}

bool AsteroidScannerTaskComponent::IsScanned(Vector2 cell) const { return ScannedCells.Contains(cell); }

// Exact float comparison works here because cells on both sides are small whole numbers converted
// from int.
bool AsteroidScannerTaskComponent::IsSuccessCell(int x, int y) const {
    const Vector2 cell(static_cast<float>(x), static_cast<float>(y));
    return std::find(successCells.begin(), successCells.end(), cell) != successCells.end();
}

// A scan is spent even if it uncovers nothing new. The cells are recorded first because both
// checks read ScannedCells. CheckComplete comes last, since running out of scans deals a new grid
// and clears the list that CheckDiscoveredPieces needs.
void AsteroidScannerTaskComponent::Ping() {
    AsteroidScannerTemplate* grid = template_.Get();
    if (!grid || !HasStateAuthority() || CurrentScans.Get() == 0) return;
    // The zero test above keeps this byte from wrapping round to 255.
    CurrentScans = static_cast<std::uint8_t>(CurrentScans.Get() - 1);
    const int cx = SelectionPosX.Get(), cy = SelectionPosY.Get();
    bool hit = false;
    for (const Vector2& offset : grid->SelectionCells) {
        const int x = cx + CellCoordinate(offset.x), y = cy + CellCoordinate(offset.y);
        // Near an edge part of the pattern hangs over: at cursor (0, 0) an offset of (-1, 0) gives
        // x = -1, which is dropped.
        if (!grid->Contains(x, y)) continue;
        const Vector2 cell(static_cast<float>(x), static_cast<float>(y));
        // Skipping known cells keeps duplicates out of the bounded list. It also means a hit needs
        // a piece cell uncovered by this very scan.
        if (IsScanned(cell)) continue;
        if (ScannedCells.Count() >= kMaxScannedCells) {
            ReportContentBug(fmt::format("a scan would uncover more than {} cells", kMaxScannedCells));
            break;
        }
        ScannedCells.Add(cell);
        hit = hit || IsSuccessCell(x, y);
    }
    Rpc_Ping(ToByte(cx), ToByte(cy), hit);
    CheckDiscoveredPieces();
    CheckComplete();
}

// Places each block by the piece's own position and rotation, then looks up the cell. Piece scale
// and the parent's placement do not enter, so the result fits the grid only if that parent is
// aligned with the template. On 4 by 4 cells of size 10, an unrotated piece at (-5, 15) with a
// block at (10, 0) gives (5, 15), cell (2, 0).
std::vector<Vector2> AsteroidScannerTaskComponent::PieceCells(const AsteroidScannerPiece& piece) const {
    std::vector<Vector2> out;
    const AsteroidScannerTemplate* grid = template_.Get();
    if (!grid) return out;
    const engine::Transform* t = piece.transform();
    for (const auto& block : piece.Blocks)
        if (const engine::Transform* b = block.Get())
            out.push_back(grid->GetGridCell(t->localPosition() + t->localRotation() * b->localPosition()));
    return out;
}

void AsteroidScannerTaskComponent::CheckDiscoveredPieces() {
    AsteroidScannerSolutionHud* hud = AsteroidScannerSolutionHud::Instance();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const AsteroidScannerPiece* piece = pieces[i].Get();
        // A missing piece is passed over without shifting the index, which selects the figure to
        // recolour.
        if (!piece) continue;
        const std::vector<Vector2> cells = PieceCells(*piece);
        // True for an empty list too, so a piece without blocks counts as found.
        const bool found = std::all_of(cells.begin(), cells.end(), [this](Vector2 c) { return IsScanned(c); });
        if (found && hud) hud->SetSolutionToSolvedColor(static_cast<int>(i));
    }
}

// Success is tested before the scan count, so a last scan that uncovers the last cell still wins.
// A grid with no piece cells is complete at its first scan, since all_of holds for an empty list.
void AsteroidScannerTaskComponent::CheckComplete() {
    const bool all = std::all_of(successCells.begin(), successCells.end(), [this](Vector2 c) { return IsScanned(c); });
    if (all) {
        IsActive = false;
        OnCompletedSuccessfully.Invoke();
        if (auto* hud = AsteroidScannerSolutionHud::Instance()) hud->SetDefaultHud();
    } else if (CurrentScans.Get() == 0) {
        NoScansGameOver();
    }
}

// Leaves IsActive as it is, so the task goes on with the newly dealt grid while the current
// interaction ends. The figures return to the undiscovered colour because the uncovered cells are
// gone.
void AsteroidScannerTaskComponent::NoScansGameOver() {
    if (const AsteroidScannerTaskSO* config = GetConfig()) Stations::Panels::ApplySideEffects(*this, config->NoScansSideEffects);
    DealGrid();
    UpdateFog();
    ResetSelection();
    EndInteract();
    OnCompletedInFailure.Invoke();
    if (auto* hud = AsteroidScannerSolutionHud::Instance()) hud->SetAllSolutionsToDiscoverColor();
}

// Repaints the whole texture from ScannedCells instead of adding to the last picture, so clearing
// the list and repainting is enough to bring the fog back.
void AsteroidScannerTaskComponent::UpdateFog() {
    if (!fogTexture) return;
    const int size = TextureSize;
    const engine::Color32 fog{255, 255, 255, 255};
    const engine::Color32 clear{0, 0, 0, 0};
    std::vector<engine::Color32> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), fog);
    if (const AsteroidScannerTemplate* grid = template_.Get()) {
        // Rounded up so that fractional sizes leave no seams. At 10.5, cell 1 starts at pixel 10
        // and cell 2 at 21; a side of 11 covers pixels 10 to 20, where 10 would leave pixel 20
        // fogged.
        const int side = Stations::TruncateToInt32(std::ceil(grid->CellSize));
        for (const Vector2& cell : ScannedCells) {
            const int x0 = Stations::TruncateToInt32(cell.x * grid->CellSize);
            // Flips the row, as cell rows count from the top and this y from the bottom: with 4
            // rows of size 10, row 0 starts at y = 30.
            const int y0 = Stations::TruncateToInt32((grid->NumGridCells.y - 1 - cell.y) * grid->CellSize);
            // Clipped to the texture: a template larger than the fog paints only what fits.
            const int xs = std::max(x0, 0), xe = std::min(x0 + side, size);
            const int ys = std::max(y0, 0), ye = std::min(y0 + side, size);
            for (int py = ys; py < ye; ++py)
                for (int px = xs; px < xe; ++px) pixels[static_cast<size_t>(px + py * size)] = clear;
        }
    }
    fogTexture->SetPixels32(pixels);
    fogTexture->Apply();
}

// The hit flag travels with the call because it can't be worked out from ScannedCells afterwards:
// that list doesn't tell which cells the latest scan added.
void AsteroidScannerTaskComponent::OnPingRpc(std::uint8_t posX, std::uint8_t posY, bool hasSuccess) {
    if (AsteroidScannerTemplate* grid = template_.Get()) grid->Ping(posX, posY);
    if (hasSuccess) OnSuccessPing.Invoke();
    else OnFailPing.Invoke();
    UpdateFog();
}

void AsteroidScannerTaskComponent::OnActiveChangedRender() {
    if (IsActive.Get()) OnActive.Invoke();
    else OnInactive.Invoke();
}

void AsteroidScannerTaskComponent::OnCurrentScansChangedRender() {
    if (auto* text = ScansText.Get()) text->SetText(std::to_string(CurrentScans.Get()));
}

void AsteroidScannerTaskComponent::OnSelectionChangedRender() {
    const AsteroidScannerTemplate* grid = template_.Get();
    if (!grid) return;
    if (auto* marker = grid->SelectionTransform.Get())
        marker->SetLocalPosition(grid->GetGridPosition(SelectionPosX.Get(), SelectionPosY.Get()));
}

// Rebuilds everything that depends on the grid. The old lists and template_ are cleared first, so
// an index of 0 or a failed placement leaves nothing stale behind, only solid fog.
void AsteroidScannerTaskComponent::OnTemplateIndexChangedRender() {
    pieces.clear();
    successCells.clear();
    template_ = nullptr;
    const AsteroidScannerTaskSO* config = GetConfig();
    const int index = TemplateIndex.Get();
    AsteroidScannerTemplate* grid = Stations::Panels::PlaceTemplateAs<AsteroidScannerTemplate>(
        TemplateRoot.Get(), config ? config->Templates : std::vector<engine::Ref<engine::GameObject>>{}, index,
        [&] { ReportContentBug(fmt::format("grid template {} has no AsteroidScannerTemplate", index)); });
    if (!grid) {
        UpdateFog();
        return;
    }
    // Has to be set before the pieces are collected, because PieceCells returns nothing without
    // it.
    template_ = grid;
    if (grid->NumGridCells.x * grid->CellSize > static_cast<float>(TextureSize) ||
        grid->NumGridCells.y * grid->CellSize > static_cast<float>(TextureSize))
        ReportContentBug(fmt::format("grid template {} is larger than the fog texture", index));
    if (auto* fog = grid->FogRenderer.Get()) {
        // The fog gets its own copy of the material, so the texture and colour set here don't
        // change the one it was copied from.
        auto material = std::make_shared<engine::render::Material>(*fog->material());
        material->SetTexture(kFogTextureProperty, fogTexture);
        material->SetMainTexture(fogTexture);
        material->SetColor(kFogColorProperty, FogColor);
        fog->SetMaterial(material);
        fog->gameObject()->SetActive(true);
    }
    if (auto* hud = AsteroidScannerSolutionHud::Instance()) hud->SetSolutions(grid->SolutionPositions);
    if (auto* root = grid->PiecesRoot.Get())
        for (auto* piece : root->GetComponentsInChildren<AsteroidScannerPiece>(true)) {
            pieces.emplace_back(piece);
            // Overlapping pieces may add a cell twice, which does not alter the result of the
            // all_of checks.
            for (const Vector2& cell : PieceCells(*piece)) successCells.push_back(cell);
        }
    // Repeated here because a cursor change that arrived before the grid was placed had no marker
    // to move.
    OnSelectionChangedRender();
    UpdateFog();
}

// Navigation goes through the same buttons as direct presses, so the handlers from Awake serve
// both. While the user interacts, released directions are fed as false, which lets a button see
// the end of a press.
void AsteroidScannerTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (!CanRunRules() || !IsInteracting()) return;
    ITaskInput& in = TaskInput();
    const bool pressed = in.IsTasksNavigatePressed();
    const Vector2 nav = pressed ? in.GetTasksNavigateValues() : Vector2::zero;
    // At most one direction wins, in the order right, left, up, down: input (0.7, 0.7) moves right
    // only.
    const bool right = pressed && nav.x > 0;
    const bool left = pressed && !right && nav.x < 0;
    const bool up = pressed && !right && !left && nav.y > 0;
    const bool down = pressed && !right && !left && !up && nav.y < 0;
    auto feed = [](engine::Ref<InteractableButtonComponent>& button, bool down) {
        if (auto* b = button.Get()) b->BindingDown(down);
    };
    feed(RightButton, right);
    feed(LeftButton, left);
    feed(UpButton, up);
    feed(DownButton, down);
    feed(SubmitButton, in.IsTasksSubmitClicked());
}

// Lists the authored fields only; the networked properties and the state derived from the grid
// stay out.
void AsteroidScannerTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("TemplateRoot", TemplateRoot);
    v("ScansText", ScansText);
    v("UpButton", UpButton);
    v("DownButton", DownButton);
    v("LeftButton", LeftButton);
    v("RightButton", RightButton);
    v("SubmitButton", SubmitButton);
    v("TextureSize", TextureSize);
    v("FogColor", FogColor);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
    v("OnScannerCursorMoved", OnScannerCursorMoved);
    v("OnResetPing", OnResetPing);
    v("OnSuccessPing", OnSuccessPing);
    v("OnFailPing", OnFailPing);
    v("OnCompletedSuccessfully", OnCompletedSuccessfully);
    v("OnCompletedInFailure", OnCompletedInFailure);
}

} // namespace Orvane::Interactable

// ---- solution display

namespace Vellora::ZRT {

using Orvane::Interactable::AsteroidPiece;

void AsteroidScannerSolutionHud::Start() { SetDefaultHud(); }

// Colouring comes last because it reaches only figures already placed.
void AsteroidScannerSolutionHud::SetDefaultHud() {
    EmptySolutions();
    SetSolution(0, AsteroidPiece::o);
    SetSolution(1, AsteroidPiece::z);
    SetSolution(2, AsteroidPiece::lInverted);
    SetAllSolutionsToSolvedColor();
}

// Destroys the placed copies but merely hides the containers, which SetSolution shows again when
// it fills them.
void AsteroidScannerSolutionHud::EmptySolutions() {
    for (auto it = tempSolutionPieces.rbegin(); it != tempSolutionPieces.rend(); ++it)
        if (auto* figure = it->Get()) engine::Object::Destroy(figure);
    tempSolutionPieces.clear();
    for (const auto& slot : solutionContainers)
        if (auto* s = slot.Get()) s->gameObject()->SetActive(false);
}

// Adds a figure without removing an earlier one, so callers run EmptySolutions first. The enum
// value is the index into the templates: z is 3 and takes entry 3. Out of range slots or kinds are
// ignored.
void AsteroidScannerSolutionHud::SetSolution(int containerIndex, AsteroidPiece piece) {
    if (containerIndex < 0 || containerIndex >= static_cast<int>(solutionContainers.size())) return;
    engine::Transform* slot = solutionContainers[static_cast<size_t>(containerIndex)].Get();
    const int kind = static_cast<int>(piece);
    if (!slot || kind < 0 || kind >= static_cast<int>(solutionPieceTemplates.size())) return;
    slot->gameObject()->SetActive(true);
    const engine::GameObject* figure = solutionPieceTemplates[static_cast<size_t>(kind)].Get();
    if (!figure) return;
    tempSolutionPieces.emplace_back(engine::Instantiate(figure, slot));
}

// Pieces beyond the number of containers are dropped by SetSolution's range check.
void AsteroidScannerSolutionHud::SetSolutions(const std::vector<AsteroidPiece>& pieces) {
    EmptySolutions();
    for (size_t i = 0; i < pieces.size(); ++i) SetSolution(static_cast<int>(i), pieces[i]);
    SetAllSolutionsToDiscoverColor();
}

void AsteroidScannerSolutionHud::SetColor(engine::GameObject* figure, engine::Color color) {
    if (!figure) return;
    // Every cell of the figure, not just its first.
    for (auto* renderer : figure->GetComponentsInChildren<engine::render::MeshRenderer>(true))
        if (auto material = renderer->material()) material->SetColor(color);
}

void AsteroidScannerSolutionHud::SetAllSolutionsToSolvedColor() {
    for (const auto& f : tempSolutionPieces) SetColor(f.Get(), solvedColor);
}

void AsteroidScannerSolutionHud::SetAllSolutionsToDiscoverColor() {
    for (const auto& f : tempSolutionPieces) SetColor(f.Get(), toDiscoverColor);
}

// The index is a position in tempSolutionPieces, the order in which figures were placed.
void AsteroidScannerSolutionHud::SetSolutionToSolvedColor(int solutionIndex) {
    if (solutionIndex < 0 || solutionIndex >= static_cast<int>(tempSolutionPieces.size())) return;
    SetColor(tempSolutionPieces[static_cast<size_t>(solutionIndex)].Get(), solvedColor);
}

void AsteroidScannerSolutionHud::Reflect(engine::FieldVisitor& v) {
    v("toDiscoverColor", toDiscoverColor);
    v("solvedColor", solvedColor);
    v("solutionContainers", solutionContainers);
    v("solutionPieceTemplates", solutionPieceTemplates);
}

} // namespace Vellora::ZRT
