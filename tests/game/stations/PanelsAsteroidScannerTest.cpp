// The asteroid scanner under the scheduler: the master deals a grid from a seeded draw, the
// user on another peer steers the cursor and scans with scripted task input, every peer sees
// the fog clear, running out of scans costs the user's ape and deals a fresh grid, and
// uncovering every piece cell completes the task. Also the cell geometry, the fog clipped to
// its texture, and the cap on uncovered cells.
#include "tests/game/stations/PanelsFixture.h"

#include "engine/render/Texture.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "tests/support/WorldFixture.h"

using namespace panels_test;
using Orvane::Interactable::AsteroidPiece;
using Orvane::Interactable::AsteroidScannerPiece;
using Orvane::Interactable::AsteroidScannerTaskComponent;
using Orvane::Interactable::AsteroidScannerTemplate;
using Orvane::Interactable::InteractableButtonComponent;

namespace {

// A grid template object: `columns` x `rows` cells of 10, a 3 x 3 scan pattern, and pieces
// with one block per listed cell.
engine::GameObject* MakeGrid(int columns, int rows, const std::vector<std::vector<Vector2>>& pieceCells) {
    auto* go = engine::GameObject::Create("Grid");
    auto* grid = go->AddComponent<AsteroidScannerTemplate>();
    grid->NumGridCells = Vector2(static_cast<float>(columns), static_cast<float>(rows));
    grid->CellSize = 10;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) grid->SelectionCells.push_back(Vector2(static_cast<float>(dx), static_cast<float>(dy)));
    auto* root = console_test::ConsoleCrew::Child(*go, "Pieces");
    grid->PiecesRoot = root->transform();
    for (const auto& cells : pieceCells) {
        auto* pieceGo = console_test::ConsoleCrew::Child(*root, "Piece");
        auto* piece = pieceGo->AddComponent<AsteroidScannerPiece>();
        // The piece sits on its first cell; its blocks are offsets from there.
        const Vector3 origin = grid->GetGridPosition(static_cast<int>(cells[0].x), static_cast<int>(cells[0].y));
        pieceGo->transform()->SetLocalPosition(origin);
        for (Vector2 cell : cells) {
            auto* block = console_test::ConsoleCrew::Child(*pieceGo, "Block",
                                                           grid->GetGridPosition(static_cast<int>(cell.x), static_cast<int>(cell.y)) - origin);
            piece->Blocks.emplace_back(block->transform());
        }
        grid->SolutionPositions.push_back(AsteroidPiece::iHorizontal);
    }
    return go;
}

struct ScannerCrew : PanelCrew {
    // A 4 x 3 grid with a piece over (0, 0) and (1, 0) and one on (3, 2); three scans.
    std::vector<AsteroidScannerTaskSO*> config = AddTask<AsteroidScannerTaskSO>("Scanner", [this](AsteroidScannerTaskSO& so) {
        so.Templates.emplace_back(MakeGrid(4, 3, {{Vector2(0, 0), Vector2(1, 0)}, {Vector2(3, 2)}}));
        so.NumScans = 3;
        so.NoScansSideEffects.emplace_back(Here().dizzy);
    });
    // A 12 x 12 grid, larger than its 64-pixel fog, with a piece out of reach.
    std::vector<AsteroidScannerTaskSO*> big = AddTask<AsteroidScannerTaskSO>("BigScanner", [](AsteroidScannerTaskSO& so) {
        so.Templates.emplace_back(MakeGrid(12, 12, {{Vector2(11, 11)}}));
        so.NumScans = 20;
    });
    static void Build(engine::GameObject& go, BaseTaskSO* task, int textureSize) {
        Station(go, [&](engine::GameObject& g) {
            auto* s = g.AddComponent<AsteroidScannerTaskComponent>();
            s->TaskConfig = task;
            s->TextureSize = textureSize;
            FocusCamera(g, s);
            s->TemplateRoot = Child(g, "TemplateRoot")->transform();
            auto key = [&](const char* name) {
                auto* b = Child(g, name)->AddComponent<InteractableButtonComponent>();
                b->Interactable = s;
                return engine::Ref<InteractableButtonComponent>(b);
            };
            s->UpButton = key("Up");
            s->DownButton = key("Down");
            s->LeftButton = key("Left");
            s->RightButton = key("Right");
            s->SubmitButton = key("Submit");
        });
    }
    testkit::ScopedPrefab scanner{"test/Scanner", [this](engine::GameObject& go) { Build(go, config.at(Peer()), 64); }};
    testkit::ScopedPrefab bigScanner{"test/BigScanner", [this](engine::GameObject& go) { Build(go, big.at(Peer()), 64); }};
    NetworkId id;

    AsteroidScannerTaskComponent* At(int peer) { return console_test::ConsoleCrew::At<AsteroidScannerTaskComponent>(peer, id); }
    Vector2 Cursor(int peer) {
        return c.In(peer, [&] { return Vector2(At(peer)->SelectionPosX.Get(), At(peer)->SelectionPosY.Get()); });
    }
    int Scanned(int peer) { return c.In(peer, [&] { return At(peer)->ScannedCells.Count(); }); }
    // The user (peer 1) holds a direction on the navigation input until the cursor moves.
    void Steer(Vector2 direction) {
        const Vector2 from = Cursor(1);
        input[1].navigate = direction;
        EXPECT_TRUE(c.StepUntil([&] { return Cursor(1) != from; }));
        input[1].navigate = Vector2::zero;
        c.Step(3);
    }
    // The user presses Submit once and waits until every peer has the scan.
    void Scan() {
        const int scans = c.In(1, [&] { return static_cast<int>(At(1)->CurrentScans.Get()); });
        input[1].submit = true;
        EXPECT_TRUE(c.StepUntil([&] { return c.In(1, [&] { return static_cast<int>(At(1)->CurrentScans.Get()); }) != scans; }));
        input[1].submit = false;
        c.Step(5);
    }
    // Whether the fog pixel (px, py) on `peer` is cleared.
    bool Clear(int peer, int px, int py) {
        return c.In(peer, [&] { return At(peer)->FogTexture()->GetPixel32(px, py).a == 0; });
    }
};

} // namespace

TEST(PanelsAsteroidScanner, AScannedGridClearsItsFogOnEveryPeerRunsOutAndIsSolvedOnTheNext) {
    ScannerCrew crew;
    crew.id = crew.Spawn(0, crew.scanner);
    crew.Script<AsteroidScannerTaskComponent>(crew.id);
    std::vector<std::string> pings;
    crew.c.In(2, [&] {
        Hear(crew.At(2)->OnSuccessPing, pings, "hit");
        Hear(crew.At(2)->OnFailPing, pings, "miss");
    });
    const std::uint16_t task = crew.StartTask(crew.config[0], crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.At(2)->CurrentTemplate() != nullptr; }); }));
    crew.c.Step(2);
    for (int i = 0; i < crew.c.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crew.c.In(i, [&] { return crew.At(i)->TemplateIndex.Get(); }), 1);
        EXPECT_EQ(crew.c.In(i, [&] { return crew.At(i)->CurrentScans.Get(); }), 3);
        EXPECT_EQ(crew.Cursor(i), Vector2(2, 1)) << "centred on a 4 x 3 grid";
        EXPECT_EQ(crew.c.In(i, [&] { return crew.At(i)->SuccessCells(); }),
                  (std::vector<Vector2>{Vector2(0, 0), Vector2(1, 0), Vector2(3, 2)}));
        EXPECT_FALSE(crew.Clear(i, 15, 25));
    }

    // From (2, 1) the pattern covers columns 1 to 3: two of the three piece cells. Again on the
    // same spot it uncovers nothing and misses; the third scan runs out.
    crew.Use<AsteroidScannerTaskComponent>(1, crew.id);
    crew.Scan();
    EXPECT_EQ(crew.Scanned(2), 9);
    EXPECT_TRUE(crew.Clear(2, 15, 25)) << "cell (1, 0) is cleared on another peer";
    EXPECT_FALSE(crew.Clear(2, 5, 25)) << "cell (0, 0) is still fogged";
    crew.Scan();
    EXPECT_EQ(crew.Scanned(2), 9);
    crew.Scan();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(1, 1) == 1; })) << "out of scans: the user's ape pays";
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.InUseBy<AsteroidScannerTaskComponent>(0, crew.id, 1); })) << "and is sent off the console";
    EXPECT_EQ(pings, (std::vector<std::string>{"hit", "miss", "miss"}));
    EXPECT_EQ(crew.Scanned(2), 0);
    EXPECT_EQ(crew.c.In(2, [&] { return crew.At(2)->CurrentScans.Get(); }), 3);
    EXPECT_FALSE(crew.Clear(2, 15, 25)) << "a fresh grid is fogged again";
    EXPECT_FALSE(crew.TaskOver(task));

    // Up at the top edge stays put; two scans then uncover every piece cell.
    crew.Use<AsteroidScannerTaskComponent>(1, crew.id);
    crew.Steer(Vector2(-1, 0));
    crew.Steer(Vector2(0, 1));
    EXPECT_EQ(crew.Cursor(1), Vector2(1, 0));
    int moved = 0;
    crew.c.In(1, [&] { crew.At(1)->OnScannerCursorMoved.AddListener(engine::Unowned([&moved] { ++moved; })); });
    crew.input[1].navigate = Vector2(0, 1);
    ASSERT_TRUE(crew.c.StepUntil([&] { return moved > 0; }));
    crew.input[1].navigate = Vector2::zero;
    crew.c.Step(3);
    EXPECT_EQ(crew.Cursor(1), Vector2(1, 0));
    crew.Scan();
    crew.Steer(Vector2(1, 0));
    crew.Steer(Vector2(1, 0));
    crew.Steer(Vector2(0, -1));
    EXPECT_EQ(crew.Cursor(1), Vector2(3, 1));
    crew.Scan();
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.At(2)->TemplateIndex.Get(); }) == 0; }));
    crew.c.Step(3);
    EXPECT_EQ(crew.EffectsOn(1, 1), 1) << "no penalty for a solved grid";
    EXPECT_EQ(crew.c.In(2, [&] { return crew.At(2)->CurrentTemplate(); }), nullptr) << "the reset removes the grid";
}

TEST(PanelsAsteroidScanner, UncoveredCellsStopAtTheirCapacityAndTheFogIsPaintedOnlyInsideItsTexture) {
    ScannerCrew crew;
    crew.id = crew.Spawn(0, crew.bigScanner);
    crew.StartTask(crew.big[0], crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return crew.At(0)->CurrentTemplate() != nullptr; }); }));
    EXPECT_TRUE(crew.c.log.Contains(engine::LogType::Error, "CONTENT BUG!!!!:")) << "the grid is larger than the fog";
    // Eight scans of nine new cells each on the master, which holds the console.
    crew.c.In(0, [&] {
        auto* s = crew.At(0);
        for (int y : {1, 4})
            for (int x : {1, 4, 7, 10}) {
                s->SelectionPosX = static_cast<std::uint8_t>(x);
                s->SelectionPosY = static_cast<std::uint8_t>(y);
                s->Ping();
            }
        EXPECT_EQ(s->ScannedCells.Count(), AsteroidScannerTaskComponent::kMaxScannedCells);
        EXPECT_EQ(s->CurrentScans.Get(), 12);
        EXPECT_TRUE(s->IsActive.Get());
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Scanned(2) == AsteroidScannerTaskComponent::kMaxScannedCells; }));
    crew.c.Step(3);
    // Cell (0, 5) starts at pixel row (12 - 1 - 5) x 10 = 60: its lowest rows lie in the
    // texture; rows 6 to 11 lie above it and paint nothing.
    EXPECT_TRUE(crew.Clear(2, 5, 62));
    EXPECT_TRUE(crew.Clear(2, 5, 63));
    EXPECT_FALSE(crew.Clear(2, 5, 10));
    EXPECT_FALSE(crew.Clear(2, 63, 5));
}

class AsteroidGridTest : public testkit::WorldFixture {};

TEST_F(AsteroidGridTest, PositionsFallInTheLowerCellOnSharedEdgesAndOutsideIsTheFirstCell) {
    auto* grid = MakeGrid(8, 6, {})->GetComponent<AsteroidScannerTemplate>();
    struct Case {
        Vector3 position;
        Vector2 cell;
    };
    // The grid spans x -40..40 and y -30..30.
    const Case cases[] = {
        {Vector3(-35, 25, 0), Vector2(0, 0)}, {Vector3(35, -25, 0), Vector2(7, 5)}, {Vector3(-30, 25, 0), Vector2(0, 0)},
        {Vector3(-25, 20, 0), Vector2(1, 0)}, {Vector3(0, 0, 0), Vector2(3, 2)},    {Vector3(100, 100, 0), Vector2(0, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.position.x << "," << k.position.y);
        EXPECT_EQ(grid->GetGridCell(k.position), k.cell);
    }
    EXPECT_EQ(grid->GetGridPosition(4, 3), Vector3(5, -5, 0));
    EXPECT_EQ(grid->GetGridCell(grid->GetGridPosition(4, 3)), Vector2(4, 3));
}
