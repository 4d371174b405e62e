/*
 * Runs a three-lane catching game through title, game and win screens. A start press on the title
 * clears the score, seeds the random generator and switches to the game screen, whose tick moves
 * the spawner, the timer bar and the monkey. Pieces that are hit report to the task component,
 * which holds the score, and then switch themselves off so that the spawner can reuse them. When
 * time runs out the win screen enters the score in the session table and schedules the return to
 * the title, where that table is shown.
 */
#include "game/stations/arcade/MonkeyRunner.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkString.h"
#include "engine/physics/Collider.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/session/PlayerNetworkData.h"
#include "game/utilities/NetworkExtensions.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace Orvane::Stations::MonkeyRunner {

void MonkeyRunnerTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("GameDurationSeconds", GameDurationSeconds);
    v("SpecialModeDuration", SpecialModeDuration);
    v("BananaScoreMultiplier", BananaScoreMultiplier);
    v("SpecialBananaScoreMultiplier", SpecialBananaScoreMultiplier);
    v("ObstacleScorePenalty", ObstacleScorePenalty);
    v("RowSpawnDelay", RowSpawnDelay);
    v("WaveGapRows", WaveGapRows);
    v("SpecialBananaChance", SpecialBananaChance);
    v("ObstacleChanceLane1", ObstacleChanceLane1);
    v("ObstacleChanceLane2", ObstacleChanceLane2);
    v("BananaChainMin", BananaChainMin);
    v("BananaChainMax", BananaChainMax);
    v("MoveSpeedNormal", MoveSpeedNormal);
    v("SpecialMultiplier", SpecialMultiplier);
}

// ---- high scores

std::array<HighScoreEntry, MonkeyRunnerHighScoreManager::MaxEntries>& MonkeyRunnerHighScoreManager::sessionScores() {
    // Callers share one table by reference, so SaveHighScore changes in place what LoadHighScores
    // returns.
    return engine::WorldStatic<std::array<HighScoreEntry, MaxEntries>>();
}

void MonkeyRunnerHighScoreManager::ResetSessionScores() {
    // Placeholder rows score 0, so any positive score outranks them.
    for (auto& e : sessionScores()) e = HighScoreEntry{"---", 0};
}

void MonkeyRunnerHighScoreManager::SaveHighScore(const std::string& initials, std::int32_t score) {
    auto& table = sessionScores();
    for (size_t i = 0; i < table.size(); ++i) {
        // Equal scores are passed over, so a tie ranks below the earlier entry, and a score of 0
        // never replaces a placeholder. A score that beats no row is not stored.
        if (table[i].Score >= score) continue;
        // Opens a gap at row i by shifting the rows below it down by one, and the last row drops
        // out. In a table of three holding 50, 30 and 10, a 40 gives 50, 40 and 30. Moving from
        // the back keeps rows from being overwritten before they are copied.
        std::move_backward(table.begin() + static_cast<std::ptrdiff_t>(i), table.end() - 1, table.end());
        table[i] = HighScoreEntry{initials, score};
        return;
    }
}

const std::array<HighScoreEntry, MonkeyRunnerHighScoreManager::MaxEntries>& MonkeyRunnerHighScoreManager::LoadHighScores() {
    return sessionScores();
}

// ---- task component

void MonkeyRunnerTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("stateMachine", stateMachine);
    v("joystick", joystick);
    v("startButton", startButton);
    v("bananaObjects", bananaObjects);
    v("obstacleObjects", obstacleObjects);
    v("specialBananaObjects", specialBananaObjects);
}

void MonkeyRunnerTaskComponent::Methods(engine::MethodList& m) {
    m("ReturnToTitleAfterDelay", &MonkeyRunnerTaskComponent::ReturnToTitleAfterDelay);
    m("GoToWin", &MonkeyRunnerTaskComponent::GoToWin);
}

// Null when there is no config or it is of another type, so callers check the result before use.
MonkeyRunnerTaskSO* MonkeyRunnerTaskComponent::Config() { return dynamic_cast<MonkeyRunnerTaskSO*>(GetTaskConfig()); }

void MonkeyRunnerTaskComponent::Awake() {
    ArcadeTaskComponent::Awake();
    // The table is shared, so waking a cabinet of this type clears the scores saved so far.
    MonkeyRunnerHighScoreManager::ResetSessionScores();
}

// The score is written on the state authority alone, so hits seen by other peers change nothing.
// With 5 points per banana, a score of 20 and an amount of 1 give 25.
void MonkeyRunnerTaskComponent::AddBananaScore(std::int32_t amount, bool isSpecial) {
    MonkeyRunnerTaskSO* config = Config();
    if (!HasStateAuthority() || !config) return;
    const std::int32_t points = isSpecial ? config->SpecialBananaScoreMultiplier : config->BananaScoreMultiplier;
    Score = Arcade::WrappingAdd(Score.Get(), Arcade::WrappingMul(amount, points));
}

void MonkeyRunnerTaskComponent::AddObstacleScore(std::int32_t amount) {
    MonkeyRunnerTaskSO* config = Config();
    if (!HasStateAuthority() || !config) return;
    // The score stops at zero: 3 points less a penalty of 5 gives 0, not -2.
    Score = std::max<std::int32_t>(0, Arcade::WrappingSub(Score.Get(), Arcade::WrappingMul(amount, config->ObstacleScorePenalty)));
}

void MonkeyRunnerTaskComponent::TriggerSpecialMode() {
    MonkeyRunnerStateMachine* m = stateMachine.Get();
    // A special banana counts for the mode only while the game screen is showing, which keeps a
    // late hit from starting it on another screen.
    if (m && m->gameState.Get() && m->IsShowing(m->gameState.Get())) m->gameState->StartSpecialMode();
}

void MonkeyRunnerTaskComponent::ReturnToTitleAfterDelay(float seconds) {
    if (auto* m = stateMachine.Get()) m->SetReturnToTitle(seconds);
}

void MonkeyRunnerTaskComponent::GoToWin() {
    if (auto* m = stateMachine.Get()) m->GoToWin();
}

// Reports success only once the player is back on the title with points, so a run does not
// complete the task while its game or win screen is still up. The next start press clears the
// score and the value falls to 0 again.
std::int32_t MonkeyRunnerTaskComponent::GetValue(std::uint16_t) {
    MonkeyRunnerStateMachine* m = stateMachine.Get();
    return Score.Get() > 0 && m && m->IsTitleActive() ? 1 : 0;
}

void MonkeyRunnerTaskComponent::recalculateGoal() {
    // GetValue yields only 0 or 1, so one scoring run meets the goal.
    TaskGoalValue = 1;
    // A score left from a free run would complete the new task at once; the run whose win
    // screen shows still counts.
    MonkeyRunnerStateMachine* m = stateMachine.Get();
    if (!(m && m->IsShowing(m->winState.Get()))) Score = 0;
    if (m) m->TryReturnToTitle();
}

void MonkeyRunnerTaskComponent::onReset() {
    Interactable::onReset();
    // Unlike recalculateGoal, a reset drops the score even while the win screen shows.
    Score = 0;
    if (auto* m = stateMachine.Get()) m->TryReturnToTitle();
}

void MonkeyRunnerTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { SetCabinetPaused(false); }

void MonkeyRunnerTaskComponent::SetCabinetPaused(bool paused) {
    if (auto* m = stateMachine.Get()) m->SetPaused(paused);
}

void MonkeyRunnerTaskComponent::OnStartPressed() {
    MonkeyRunnerStateMachine* m = stateMachine.Get();
    // The button also works on the other screens, but a press there must not restart a run.
    if (!m || !m->IsTitleActive()) return;
    Score = 0;
    // The score and the seed must be set before the switch, because entering the game screen makes
    // the spawner take its copy of this generator.
    NetworkRNG = engine::net::NetworkRNG(Arcade::StartPressSeed(Runner()));
    m->GoToGame();
}

// ---- spawner

void MonkeyRunnerSpawner::Reflect(engine::FieldVisitor& v) {
    v("lanePositions", lanePositions);
    v("parent", parent);
    v("despawnHeightTransform", despawnHeightTransform);
}

void MonkeyRunnerSpawner::Init(MonkeyRunnerTaskComponent* owner) {
    task = owner;
    config = owner ? owner->Config() : nullptr;
    // The spawner draws from its own copy, so the generator stored on the task keeps the state it
    // was seeded with.
    networkRng = owner ? owner->NetworkRNG.Get() : engine::net::NetworkRNG();
}

void MonkeyRunnerSpawner::Reset() {
    for (const auto& o : activeObjects)
        if (auto* go = o.Get()) go->SetActive(false);
    activeObjects.clear();
    rowsRemainingInWave = 0;
    rowsUntilNextWave = 0;
    // With the timer and both counters at zero, the first Tick starts a wave at once; its first
    // row follows one spawn delay later.
    rowSpawnTimer = 0;
}

void MonkeyRunnerSpawner::Tick(float dt) {
    MonkeyRunnerTaskSO* c = config.Get();
    if (!c) return;
    const float speed = c->MoveSpeedNormal * (isSpecialMode ? c->SpecialMultiplier : 1.0f);
    // Without a despawn marker the limit lies so low that pieces are not removed for their height.
    const float floorY = despawnHeightTransform.Get() ? despawnHeightTransform->position().y : -1e30f;
    // Going backwards lets entries be erased without skipping the one after.
    for (size_t i = activeObjects.size(); i-- > 0;) {
        engine::GameObject* go = activeObjects[i].Get();
        // Pieces that were hit have already switched themselves off and are dropped from the list
        // here.
        bool gone = !go || !go->activeSelf();
        if (!gone) {
            engine::Transform* t = go->transform();
            t->SetLocalPosition(t->localPosition() + engine::Vector3(0, -1, 0) * (speed * dt));
            gone = t->position().y < floorY;
        }
        if (gone) {
            if (go) go->SetActive(false);
            activeObjects.erase(activeObjects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    rowSpawnTimer -= dt;
    if (rowSpawnTimer > 0) return;
    // Adding the delay instead of assigning it carries the overshoot over: a timer at -0.02 with a
    // delay of 0.5 restarts at 0.48. In special mode the delay shrinks by the factor that raises
    // the speed, so the spacing of rows holds: 300 units a second for 0.5 s and 600 for 0.25 s are
    // both 150.
    rowSpawnTimer += isSpecialMode ? c->RowSpawnDelay / c->SpecialMultiplier : c->RowSpawnDelay;
    if (rowsRemainingInWave <= 0) {
        // Each beat of the row timer does one thing: count down the gap, start a wave or spawn a
        // row. With WaveGapRows at 2, two beats pass after the last row, the third starts the wave
        // and the fourth brings its first row.
        if (rowsUntilNextWave <= 0)
            StartWave();
        else
            rowsUntilNextWave -= 1;
        return;
    }
    SpawnRow(c->BananaChainMax - rowsRemainingInWave);
    rowsRemainingInWave -= 1;
}

void MonkeyRunnerSpawner::StartWave() {
    MonkeyRunnerTaskSO* c = config.Get();
    if (!c) return;
    // The upper bound is exclusive, hence the added 1: a minimum of 4 and a maximum of 8 give
    // chains of 4 to 8 rows.
    rowsRemainingInWave = networkRng.RangeExclusive(c->BananaChainMin, c->BananaChainMax + 1);
    rowsUntilNextWave = c->WaveGapRows;
    bananaLane = networkRng.RangeExclusive(0, 3);
    std::int32_t others[2];
    // Collects the two lanes without bananas in ascending order; a banana lane of 1 leaves 0 and
    // 2.
    for (std::int32_t lane = 0, k = 0; lane < 3; ++lane)
        if (lane != bananaLane) others[k++] = lane;
    // Without clearing, a lane chosen for the previous wave would survive a failed roll in this
    // one.
    obstacleLane1.reset();
    obstacleLane2.reset();
    specialLane.reset();
    // The draws follow a fixed order, so adding or moving one changes the waves that a given seed
    // produces.
    if (networkRng.NextDouble() < c->ObstacleChanceLane1) obstacleLane1 = others[0];
    if (networkRng.NextDouble() < c->ObstacleChanceLane2) obstacleLane2 = others[1];
    // The special banana may only take a lane that got no obstacle. If both are blocked it is left
    // out, even though its roll succeeded.
    if (networkRng.NextDouble() < c->SpecialBananaChance) {
        std::vector<std::int32_t> candidates;
        if (!obstacleLane1) candidates.push_back(others[0]);
        if (!obstacleLane2) candidates.push_back(others[1]);
        if (!candidates.empty())
            specialLane = candidates[static_cast<size_t>(networkRng.RangeExclusive(0, static_cast<std::int32_t>(candidates.size())))];
    }
    singleItemRow = rowsRemainingInWave / 2;
}

// Returns the first piece not in use. When all are busy it warns and hands out the first live one
// again, which then jumps from its place on screen to the new row; null comes back only if the
// pool holds no live object.
engine::GameObject* MonkeyRunnerSpawner::Take(const std::vector<engine::Ref<engine::GameObject>>& pool) {
    engine::GameObject* first = nullptr;
    for (const auto& o : pool) {
        engine::GameObject* go = o.Get();
        if (!go) continue;
        if (!first) first = go;
        if (!go->activeInHierarchy()) return go;
    }
    if (first) engine::Debug::LogWarning("Pool exhausted for " + first->name(), this);
    return first;
}

void MonkeyRunnerSpawner::Place(engine::GameObject* go, std::int32_t lane, bool isSpecial) {
    if (!go) return;
    // An unknown lane or an unset marker leaves the piece where it was, but it is still activated
    // and tracked.
    if (lane >= 0 && static_cast<size_t>(lane) < lanePositions.size() && lanePositions[static_cast<size_t>(lane)].Get())
        go->transform()->SetPosition(lanePositions[static_cast<size_t>(lane)]->position());
    if (auto* p = parent.Get()) go->transform()->SetParent(p, true);
    go->SetActive(true);
    // Pool pieces get their task here, since their trigger handlers need it to report a hit.
    if (auto* banana = go->GetComponent<BananaObjectController>()) {
        banana->task = task.Get();
        banana->isSpecial = isSpecial;
    }
    if (auto* obstacle = go->GetComponent<ObstacleObjectController>()) obstacle->task = task.Get();
    // A reused object is listed once.
    for (const auto& o : activeObjects)
        if (o.Get() == go) return;
    // Tick moves and retires only what is in this list.
    activeObjects.emplace_back(go);
}

void MonkeyRunnerSpawner::SpawnRow(std::int32_t row) {
    MonkeyRunnerTaskComponent* owner = task.Get();
    if (!owner) return;
    // Every row has a banana, in the lane chosen for the whole wave.
    Place(Take(owner->bananaObjects), bananaLane, false);
    if (row != singleItemRow) return;
    if (obstacleLane1) Place(Take(owner->obstacleObjects), *obstacleLane1, false);
    if (obstacleLane2) Place(Take(owner->obstacleObjects), *obstacleLane2, false);
    if (specialLane) Place(Take(owner->specialBananaObjects), *specialLane, true);
}

// ---- pieces on screen

void BananaObjectController::OnTriggerEnter(engine::physics::Collider* other) {
    // Only colliders with this tag collect the piece; contact with others is ignored.
    if (!other || !other->CompareTag("PuzzleObject")) return;
    if (MonkeyRunnerTaskComponent* t = task.Get()) {
        t->AddBananaScore(1, isSpecial);
        if (isSpecial) t->TriggerSpecialMode();
    }
    // Switching off is what returns the piece to its pool: the next spawner Tick unlists it and
    // Take may pick it again.
    gameObject()->SetActive(false);
}

void ObstacleObjectController::OnTriggerEnter(engine::physics::Collider* other) {
    if (!other || !other->CompareTag("PuzzleObject")) return;
    if (MonkeyRunnerTaskComponent* t = task.Get()) t->AddObstacleScore(1);
    gameObject()->SetActive(false);
}

void MonkeyRunnerFlipbookController::Reflect(engine::FieldVisitor& v) {
    v("monkeyImage", monkeyImage);
    v("normalFrames", normalFrames);
    v("specialFrames", specialFrames);
    v("frameRate", frameRate);
}

// Rewinds and shows the first frame at once, so the change of mode is visible without waiting for
// the next frame step.
void MonkeyRunnerFlipbookController::SetSpecialMode(bool active) {
    isSpecial = active;
    currentFrame = 0;
    timer = 0;
    const auto& frames = isSpecial ? specialFrames : normalFrames;
    if (auto* image = monkeyImage.Get(); image && !frames.empty()) image->SetSprite(frames[0]);
}

void MonkeyRunnerFlipbookController::Update() {
    const auto& frames = isSpecial ? specialFrames : normalFrames;
    if (frames.empty()) return;
    timer += engine::Time::deltaTime();
    // A rate of zero or less holds the picture and avoids the division. At 10 frames a second the
    // picture changes once 0.1 s has built up.
    if (frameRate <= 0 || timer < 1.0f / frameRate) return;
    // Wraps at the end of the list: with four frames, 3 is followed by 0.
    currentFrame = (currentFrame + 1) % static_cast<std::int32_t>(frames.size());
    if (auto* image = monkeyImage.Get()) image->SetSprite(frames[static_cast<size_t>(currentFrame)]);
    timer = 0;
}

// ---- screens

void MonkeyRunnerTitleStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("task", task);
    v("initialsTexts", initialsTexts);
    v("scoreTexts", scoreTexts);
    v("joystick", joystick);
    v("onShowTitle", onShowTitle);
    v("onHideTitle", onHideTitle);
}

void MonkeyRunnerTitleStateBehaviour::OnFixedUpdate() {
    MonkeyRunnerTaskComponent* t = task.Get();
    if (t && t->IsInteracting()) Arcade::FeedStick(joystick.Get(), t->TaskInput());
}

void MonkeyRunnerTitleStateBehaviour::OnEnterStateRender() {
    onShowTitle.Invoke();
    // The table is read on each entry, so a score saved on the win screen appears on return. Rows
    // beyond the shorter of table and text list are left out.
    const auto& table = MonkeyRunnerHighScoreManager::LoadHighScores();
    for (size_t i = 0; i < initialsTexts.size() && i < table.size(); ++i) {
        if (auto* text = initialsTexts[i].Get()) text->SetText(table[i].Initials);
        if (i < scoreTexts.size())
            if (auto* text = scoreTexts[i].Get()) text->SetText(engine::Format("{0}", table[i].Score));
    }
}

void MonkeyRunnerGameStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("scoreText", scoreText);
    v("task", task);
    v("spawner", spawner);
    v("flipbook", flipbook);
    v("timerBar", timerBar);
    v("monkeyTransform", monkeyTransform);
    v("lanePositions", lanePositions);
    v("joystick", joystick);
    v("monkeyLerpSpeed", monkeyLerpSpeed);
    v("joystickInvSensitivity", joystickInvSensitivity);
    v("onShowState", onShowState);
    v("onHideState", onHideState);
    v("onSpecialModeActivated", onSpecialModeActivated);
    v("onSpecialModeDeactivated", onSpecialModeDeactivated);
}

void MonkeyRunnerGameStateBehaviour::OnEnterStateRender() {
    elapsed = 0;
    if (auto* text = scoreText.Get()) text->SetText("");
    specialModeTimer = 0;
    lastScore = 0;
    IsPaused = false;
    if (auto* s = spawner.Get()) {
        // Init comes first to take the newly seeded generator; Reset then puts away pieces left
        // over from the previous run.
        s->Init(task.Get());
        s->Reset();
        s->SetNormalMode();
    }
    if (auto* f = flipbook.Get()) f->SetSpecialMode(false);
    onShowState.Invoke();
    isRunning = true;
    // Lane 1 is the middle of lanes 0 to 2.
    currentLane = 1;
}

void MonkeyRunnerGameStateBehaviour::OnExitStateRender() {
    // Stops the tick but leaves the spawner alone; its pieces are cleared on the next entry.
    isRunning = false;
    onHideState.Invoke();
}

void MonkeyRunnerGameStateBehaviour::StartSpecialMode() {
    MonkeyRunnerTaskSO* config = task.Get() ? task->Config() : nullptr;
    // A second special banana restarts the time instead of adding to it: with 3 of 10 seconds
    // left, the timer goes back to 10, not 13.
    specialModeTimer = config ? config->SpecialModeDuration : 0.0f;
    if (auto* s = spawner.Get()) s->SetSpecialMode();
    if (auto* f = flipbook.Get()) f->SetSpecialMode(true);
    onSpecialModeActivated.Invoke();
}

void MonkeyRunnerGameStateBehaviour::OnFixedUpdate() {
    // Returning before any timer moves means that a paused run keeps its elapsed time, its pieces
    // and its special mode as they were.
    if (IsPaused || !isRunning || !Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this)) return;
    MonkeyRunnerTaskComponent* t = task.Get();
    MonkeyRunnerTaskSO* config = t ? t->Config() : nullptr;
    if (!t || !config) return;
    const float dt = Runner()->DeltaTime();
    if (t->IsInteracting()) Arcade::FeedStick(joystick.Get(), t->TaskInput());
    elapsed += dt;
    // The outer test makes the end of special mode fire once, on the tick where the timer crosses
    // zero.
    if (specialModeTimer > 0) {
        specialModeTimer -= dt;
        if (specialModeTimer <= 0) {
            if (auto* s = spawner.Get()) s->SetNormalMode();
            if (auto* f = flipbook.Get()) f->SetSpecialMode(false);
            onSpecialModeDeactivated.Invoke();
        }
    }
    // The bar grows with elapsed time: 15 of 60 seconds give a width of 0.25, and the clamp keeps
    // the last tick from passing 1.
    if (auto* bar = timerBar.Get())
        bar->SetLocalScale({std::clamp(elapsed / config->GameDurationSeconds, 0.0f, 1.0f), 1, 1});
    if (auto* s = spawner.Get()) s->Tick(dt);
    if (elapsed >= config->GameDurationSeconds) t->GoToWin();
    // The text is rebuilt only when the score changes. As both start at zero, it stays blank until
    // the first points.
    if (t->Score.Get() != lastScore) {
        if (auto* text = scoreText.Get()) text->SetText(engine::Format("{0}", t->Score.Get()));
        lastScore = t->Score.Get();
    }
    const float x = joystick.Get() ? joystick->GetJoystickValues().x : 0.0f;
    // The lane follows the stick's present position, so letting go leads back to the middle. With
    // a threshold of 0.3, -0.5 gives lane 0, 0.1 lane 1 and 0.6 lane 2; the threshold itself still
    // counts as the middle.
    currentLane = x < -joystickInvSensitivity ? 0 : x > joystickInvSensitivity ? 2 : 1;
    engine::Transform* monkey = monkeyTransform.Get();
    if (monkey && static_cast<size_t>(currentLane) < lanePositions.size() && lanePositions[static_cast<size_t>(currentLane)].Get()) {
        const engine::Vector3 from = monkey->position();
        const engine::Vector3 to = lanePositions[static_cast<size_t>(currentLane)]->position();
        // Each tick closes a fraction of the remaining distance: a speed of 10 and a step of 0.02
        // s give 0.2, so the monkey goes from 0 to 20 on its way to 100. The clamp prevents
        // overshooting, and the height is kept.
        const float f = std::clamp(monkeyLerpSpeed * dt, 0.0f, 1.0f);
        monkey->SetPosition({from.x + (to.x - from.x) * f, from.y, from.z + (to.z - from.z) * f});
    }
}

void MonkeyRunnerWinStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("task", task);
    v("finalScoreText", finalScoreText);
    v("waitSeconds", waitSeconds);
    v("onShowState", onShowState);
    v("onHideState", onHideState);
}

// Takes the initials from the nickname of the player who holds the cabinet's state authority, and
// falls back to AAA if that player's data cannot be reached.
std::string MonkeyRunnerWinStateBehaviour::Initials() const {
    engine::net::NetworkRunner* runner = Runner();
    const engine::net::NetworkObject* object = Object();
    if (!runner || !object) return "AAA";
    engine::net::NetworkObject* player = runner->GetPlayerObject(object->StateAuthority());
    auto* data = player ? player->GetComponent<PlayerNetworkData>() : nullptr;
    if (!data) return "AAA";
    std::vector<char32_t> points = engine::net::detail::DecodeUtf8(data->Nickname.Get().Value(), 3);
    // Works on whole code points, so a letter of several bytes is not split, and the one-to-one
    // mapping keeps their number unchanged.
    for (char32_t& p : points) p = static_cast<char32_t>(u_toupper(static_cast<UChar32>(p)));
    return engine::net::detail::EncodeUtf8(points.data(), points.size());
}

void MonkeyRunnerWinStateBehaviour::OnEnterStateRender() {
    MonkeyRunnerTaskComponent* t = task.Get();
    const std::int32_t score = t ? t->Score.Get() : 0;
    if (auto* text = finalScoreText.Get()) text->SetText(engine::Format("{0}", score));
    // This runs without an authority check, so each peer that enters the screen fills its own
    // table.
    MonkeyRunnerHighScoreManager::SaveHighScore(Initials(), score);
    onShowState.Invoke();
    // The pending switch is networked state, so only the authority schedules the return.
    if (HasStateAuthority() && t && t->stateMachine.Get()) t->stateMachine->SetReturnToTitle(waitSeconds);
}

// ---- state machine

void MonkeyRunnerStateMachine::Reflect(engine::FieldVisitor& v) {
    v("titleState", titleState);
    v("gameState", gameState);
    v("winState", winState);
}

// Leaves the win screen alone, as it has its own timed return, and does not replace a switch that
// is already waiting.
void MonkeyRunnerStateMachine::TryReturnToTitle() {
    if (!IsShowing(winState.Get()) && PendingStateId() < 0) GoToTitle();
}

void MonkeyRunnerStateMachine::SetPaused(bool paused) {
    // Pausing matters only while a run is showing; entering the game screen clears the flag
    // anyway.
    if (MonkeyRunnerGameStateBehaviour* game = gameState.Get(); game && IsShowing(game)) game->IsPaused = paused;
}

} // namespace Orvane::Stations::MonkeyRunner
