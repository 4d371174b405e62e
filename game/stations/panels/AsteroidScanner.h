#pragma once
// A hidden-object search on a fogged grid. A task deals one of the configuration's grid
// templates, in which a few asteroid pieces hide, each a handful of cells. The user moves a
// cursor with four keys and scans with Submit: a scan uncovers the template's pattern of cells
// around the cursor and spends one of a limited number of scans. Uncovering every piece cell
// solves the task; running out of scans applies the configuration's side effects and deals a
// fresh grid. A solution display shows the figures still to be found.
//
// The uncovered cells are networked and hold at most kMaxScannedCells: a scan that would add
// more keeps what fits and reports a content error. Fog painting is clipped to the texture.
// The ping announcement is accepted only from the console's state authority.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace engine::render {
class Texture2D;
}
namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

class AsteroidScannerTaskSO : public BaseTaskSO {
    ENGINE_ASSET(AsteroidScannerTaskSO)
public:
    std::vector<engine::Ref<engine::GameObject>> Templates;
    // Scans per grid, kept in a byte.
    std::int32_t NumScans = 10;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> NoScansSideEffects;

    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class InteractableButtonComponent;

enum class AsteroidPiece : std::int32_t {
    o = 0,
    iVertical = 1,
    iHorizontal = 2,
    z = 3,
    zVertical = 4,
    zInverted = 5,
    zInvertedVertical = 6,
    t = 7,
    tUpsidedown = 8,
    tClockwise = 9,
    tAnticlockwise = 10,
    l = 11,
    lUpsidedown = 12,
    lClockwise = 13,
    lAnticlockwise = 14,
    lInverted = 15,
    lInvertedUpsidedown = 16,
    lInvertedClockwise = 17,
    lInvertedAnticlockwise = 18,
};

// One hidden piece: a transform per cell, placed in the piece's own space.
class AsteroidScannerPiece : public engine::Behaviour {
    ENGINE_COMPONENT(AsteroidScannerPiece)
public:
    std::vector<engine::Ref<engine::Transform>> Blocks;
    void Reflect(engine::FieldVisitor& v) override;
};

// A grid template. Cell (x, y) counts columns from the left and rows from the top; the grid is
// centred on the template's origin with square cells of CellSize.
class AsteroidScannerTemplate : public engine::Behaviour {
    ENGINE_COMPONENT(AsteroidScannerTemplate)
public:
    engine::Vector2 NumGridCells;
    float CellSize = 0;
    engine::Ref<engine::Transform> SelectionTransform;
    // The scan pattern: offsets from the cursor cell.
    std::vector<engine::Vector2> SelectionCells;
    engine::Ref<engine::Transform> PiecesRoot;
    engine::Ref<engine::ui::Image> FogRenderer;
    engine::Ref<engine::Transform> PingTransform;
    engine::EventList<> OnPing;
    // The figure of each piece under PiecesRoot, in the same order.
    std::vector<AsteroidPiece> SolutionPositions;

    // The cell holding `position`; a point on a shared edge belongs to the lower index, and
    // one outside the grid to (0, 0).
    engine::Vector2 GetGridCell(engine::Vector3 position) const;
    engine::Vector3 GetGridPosition(int x, int y) const;
    bool Contains(int x, int y) const;
    void Ping(int x, int y);

    void Reflect(engine::FieldVisitor& v) override;
};

class AsteroidScannerTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(AsteroidScannerTaskComponent)
public:
    static constexpr int kMaxScannedCells = 64;
    static constexpr const char* kFogTextureProperty = "_Texture2D";
    static constexpr const char* kFogColorProperty = "_Color";

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &AsteroidScannerTaskComponent::OnActiveChangedRender};
    engine::net::Networked<std::uint16_t> TemplateIndex{this, "TemplateIndex", 0,
                                                        &AsteroidScannerTaskComponent::OnTemplateIndexChangedRender};
    engine::net::Networked<std::uint8_t> CurrentScans{this, "CurrentScans", 0,
                                                      &AsteroidScannerTaskComponent::OnCurrentScansChangedRender};
    engine::net::Networked<std::uint8_t> SelectionPosX{this, "SelectionPosX", 0,
                                                       &AsteroidScannerTaskComponent::OnSelectionChangedRender};
    engine::net::Networked<std::uint8_t> SelectionPosY{this, "SelectionPosY", 0,
                                                       &AsteroidScannerTaskComponent::OnSelectionChangedRender};
    engine::net::NetworkLinkedList<engine::Vector2, kMaxScannedCells> ScannedCells{
        this, "ScannedCells", &AsteroidScannerTaskComponent::OnScannedCellsChangedRender};
    engine::net::Rpc<std::uint8_t, std::uint8_t, bool> Rpc_Ping{this, "Rpc_Ping", engine::net::RpcSources::StateAuthority,
                                                                engine::net::RpcTargets::All,
                                                                &AsteroidScannerTaskComponent::OnPingRpc};

    engine::Ref<engine::Transform> TemplateRoot;
    engine::Ref<engine::ui::TextComponent> ScansText;
    engine::Ref<InteractableButtonComponent> UpButton, DownButton, LeftButton, RightButton, SubmitButton;
    std::int32_t TextureSize = 256;
    engine::Color FogColor{1, 1, 1, 1};
    engine::EventList<> OnActive, OnInactive, OnScannerCursorMoved, OnResetPing, OnSuccessPing, OnFailPing,
        OnCompletedSuccessfully, OnCompletedInFailure;

    std::int32_t GetValue(std::uint16_t taskId) override;
    AsteroidScannerTaskSO* GetConfig();
    AsteroidScannerTemplate* CurrentTemplate() const { return template_.Get(); }
    const std::shared_ptr<engine::render::Texture2D>& FogTexture() const { return fogTexture; }
    // Every cell covered by a piece of the current grid.
    const std::vector<engine::Vector2>& SuccessCells() const { return successCells; }

    void MoveSelection(engine::Vector2 direction);
    void Ping();
    bool IsSuccessCell(int x, int y) const;
    void UpdateFog();

    void Awake() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;

private:
    void DealGrid();
    void ResetSelection();
    void CheckDiscoveredPieces();
    void CheckComplete();
    void NoScansGameOver();
    bool IsScanned(engine::Vector2 cell) const;
    std::vector<engine::Vector2> PieceCells(const AsteroidScannerPiece& piece) const;
    void OnPingRpc(std::uint8_t posX, std::uint8_t posY, bool hasSuccess);
    void OnActiveChangedRender();
    void OnTemplateIndexChangedRender();
    void OnCurrentScansChangedRender();
    void OnSelectionChangedRender();
    void OnScannedCellsChangedRender() { UpdateFog(); }

    engine::Ref<AsteroidScannerTemplate> template_;
    std::shared_ptr<engine::render::Texture2D> fogTexture;
    std::vector<engine::Ref<AsteroidScannerPiece>> pieces;
    std::vector<engine::Vector2> successCells;
};

} // namespace Orvane::Interactable

namespace Vellora::ZRT {

// The figures still to be found, shared by every scanner of the scene.
class AsteroidScannerSolutionHud : public Utils::Singleton<AsteroidScannerSolutionHud> {
    ENGINE_COMPONENT(AsteroidScannerSolutionHud)
public:
    engine::Color toDiscoverColor{0, 1, 0, 1};
    engine::Color solvedColor{1, 1, 1, 1};
    std::vector<engine::Ref<engine::Transform>> solutionContainers;
    // Indexed by piece value.
    std::vector<engine::Ref<engine::GameObject>> solutionPieceTemplates;
    std::vector<engine::Ref<engine::GameObject>> tempSolutionPieces;

    bool IsPersistentSingleton() const override { return false; }
    void SetDefaultHud();
    void EmptySolutions();
    void SetSolution(int containerIndex, Orvane::Interactable::AsteroidPiece piece);
    void SetSolutions(const std::vector<Orvane::Interactable::AsteroidPiece>& pieces);
    void SetAllSolutionsToSolvedColor();
    void SetAllSolutionsToDiscoverColor();
    void SetSolutionToSolvedColor(int solutionIndex);

    void Start() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void SetColor(engine::GameObject* figure, engine::Color color);
};

} // namespace Vellora::ZRT
