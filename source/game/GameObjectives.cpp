/*
 * Decides when a level's objective is met and keeps the counter, target and gauge shown for it.
 * The objective type, read from the level statistics, picks the winning rule as well as the icon
 * and target. Winning is judged from the board and the statistics directly, while the shown
 * counter moves on its own path, by single steps and by recounts of the top row, so a display that
 * lags behind does not hold up the win. SetupObjectiveDisplay must run before counter updates,
 * because the gauge is worked out from the target it sets.
 */
#include "source/game/Game.h"

#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/BubbleLogic.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Score.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/state/AppToggles.h"

#include <algorithm>

// Level objectives: the objective test, its display and progress.

namespace Kelvane::Fizzgrove {

namespace {

// Objective 0 and 3: more than this many empty top-row cells clear the top.
constexpr int32_t kTopRowCellsToClear = 5;
// Statistic ids: special bubbles to bring down and brought down, collectibles to pop and popped.
constexpr uint32_t kStatSpecialsTarget = 6;
constexpr uint32_t kStatSpecialsDown = 7;
constexpr uint32_t kStatCollectTarget = 8;
constexpr uint32_t kStatCollected = 9;
constexpr uint32_t kCollectiblePoints = 2000;
constexpr int32_t kSoundCollectible = 313;
// The bird's reaction to a collectible, asked for every time.
constexpr int32_t kCharacterCollected = 13;
constexpr int32_t kAlways = 1;
constexpr float kCollectiblePopUpOffsetY = -100.0f;
// A rotating board turns against this density.
constexpr float kRotatingBoardDensity = 10.0f;
// The HUD's objective icons: top row (types 0 and 3), special bubbles, collectibles, rotating board.
constexpr uint32_t kTopRowObjectiveIcon = 0x1B1631F5;
constexpr uint32_t kSpecialsObjectiveIcon = 0x50641A20;
constexpr uint32_t kCollectObjectiveIcon = 0x5FEF60BD;
constexpr uint32_t kRotatingObjectiveIcon = 0xD7A8B0CE;

} // namespace

int32_t Game::GetObjectiveType()
{
    return m_stats.GetStat(GameStats::kObjectiveType);
}

bool Game::IsObjectiveTypeZero()
{
    return GetObjectiveType() == 0;
}

bool Game::UsesLevelKindSounds()
{
    const int32_t objective = GetObjectiveType();
    return objective == 2 || objective == 3 || objective == 5;
}

// The order of the first tests decides conflicts. An endless level is not completed here at all,
// an objective already marked as reached holds even if a loss reason is set, and a loss reason
// blocks the rules below.
bool Game::IsObjectiveComplete()
{
    if (m_levelMode == kModeEndless)
        return false;
    if (m_objectiveReached)
        return true;
    if (m_lossReason != 0)
        return false;
    switch (GetObjectiveType()) {
    case 0:
    case 3:
        // Six empty cells are enough, the same number that SetupObjectiveDisplay shows as the
        // target.
        return m_boardManager != nullptr && m_boardManager->GetModel().CountEmptyTopRowCells() > kTopRowCellsToClear;
    case 1:
        return m_boardManager != nullptr && !m_boardManager->GetModel().IsBoardNonEmpty();
    case 2:
        return IsObjectiveTwoDone();
    case 4:
        return m_stats.GetStat(kStatCollected) == m_stats.GetStat(kStatCollectTarget);
    case 5:
        // The objective is met with one placed bubble still on the board; an empty board does not
        // pass this test.
        return m_boardManager != nullptr && m_boardManager->GetModel().CountPlacedBubbles() == 1;
    default:
        return false;
    }
}

bool Game::IsTimedObjective()
{
    return GetObjectiveType() == kTimedObjective;
}

bool Game::IsBossObjective()
{
    return GetObjectiveType() == kBossObjective;
}

// An exact comparison: 2 of 3 is not done, 3 of 3 is, and a target of 0 is met from the start.
bool Game::IsObjectiveTwoDone()
{
    return m_stats.GetStat(kStatSpecialsDown) == m_stats.GetStat(kStatSpecialsTarget);
}

// The target and counter are set even without a HUD, since GetObjectiveTarget and
// GetObjectiveProgress read them. For objective 5 this also changes the physics, not just the
// display.
void Game::SetupObjectiveDisplay(int32_t _objectiveType)
{
    if (m_hud != nullptr) {
        m_hud->ResetMeters();
        m_hud->PlaceStarMarkers();
        m_hud->SetObjectiveMode(m_levelMode);
        if (_objectiveType == kBossObjective && m_aiPlayer != nullptr) {
            const BossBehaviour& boss = m_aiPlayer->GetBehaviour();
            // The meter is built for the full number of shots before the boss's turn, then set to
            // the shots still left.
            m_hud->CreateBossMeter(m_foregroundNode, boss.playerShotsBeforeTurn.current);
            m_hud->SetBossMeterShots(boss.shotsUntilTurn);
        }
    }
    m_objectiveCounter = 0;
    uint32_t icon = 0;
    switch (_objectiveType) {
    case 0:
    case 3:
        icon = kTopRowObjectiveIcon;
        m_objectiveTarget = kTopRowCellsToClear + 1;
        // Cells that are empty from the start already count towards the target.
        m_objectiveCounter = m_boardManager != nullptr ? m_boardManager->GetModel().CountEmptyTopRowCells() : 0;
        break;
    case 2:
        icon = kSpecialsObjectiveIcon;
        m_objectiveTarget = m_stats.GetStat(kStatSpecialsTarget);
        break;
    case 4:
        icon = kCollectObjectiveIcon;
        m_objectiveTarget = m_stats.GetStat(kStatCollectTarget);
        break;
    case 5:
        icon = kRotatingObjectiveIcon;
        m_objectiveTarget = 1;
        SetRotationDriverDensity(kRotatingBoardDensity);
        break;
    default:
        m_objectiveTarget = 0;
        break;
    }
    // An icon of 0 means the type has no objective display, so the slot, value and flight target
    // below are skipped.
    if (m_hud == nullptr || icon == 0)
        return;
    // Only the top-row objectives show their counter (animated); the others show the icon and target.
    const bool counterShown = icon == kTopRowObjectiveIcon;
    // The counted objectives without a counter show how far along they are on the gauge.
    if ((_objectiveType == 2 || _objectiveType == 4) && m_objectiveTarget > 0)
        m_hud->CreateMeterSlot(m_foregroundNode, uint32_t(m_objectiveTarget));
    m_hud->SetObjective(icon, m_objectiveTarget, counterShown);
    if (counterShown)
        m_hud->SetObjectiveValue(m_objectiveCounter, false);
    // The flights to the objective land where its icon now stands.
    if (m_collectionAnimations != nullptr)
        m_collectionAnimations->SetTargetA(m_hud->GetObjectiveIconPosition());
}

// The counter shows what is done and the gauge what remains: with a target of 8, a value of 3
// leaves 5. Past the target the difference is held at 0, as a negative one would become a huge
// unsigned amount.
void Game::SetObjectiveCounter(int32_t _value)
{
    m_objectiveCounter = _value;
    if (m_hud != nullptr) {
        m_hud->SetObjectiveValue(_value, true);
        m_hud->SetMeterAmount(uint32_t(std::max(m_objectiveTarget - _value, 0)));
    }
}

void Game::SetRotationDriverDensity(float _density)
{
    PhysicsWorld* physics = GetPhysicsWorld();
    b2Body* driver = physics != nullptr ? physics->GetRotationDriver() : nullptr;
    if (driver == nullptr)
        return;
    for (b2Fixture* fixture = driver->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        fixture->SetDensity(_density);
    // Box2D does not update a body's mass when a fixture's density changes, so without this call
    // the new density would have no effect yet.
    driver->ResetMassData();
}

int32_t Game::GetObjectiveTarget()
{
    switch (GetObjectiveType()) {
    case 0:
    case 2:
    case 3:
    case 4:
        return m_objectiveTarget;
    case 1:
        // The setup leaves m_objectiveTarget at 0 for type 1, so its target is read from the board
        // logic at the time of the call.
        return m_boardManager != nullptr ? m_boardManager->GetLogic().GetCounter(2) : 0;
    case 5:
        return 1;
    default:
        return 0;
    }
}

// Type 1 reports the running count of popped and dropped bubbles. Type 5 has a target but reports
// 0 progress.
int32_t Game::GetObjectiveProgress()
{
    switch (GetObjectiveType()) {
    case 0:
    case 2:
    case 3:
    case 4:
        return m_objectiveCounter;
    case 1:
        return m_timedProgress;
    default:
        return 0;
    }
}

// The kind decides which objective may move, so an item that does not belong to the level's
// objective changes nothing. Kind 4 is capped by a fresh count: at 4 with 4 cells empty, min(5, 4)
// keeps it at 4.
void Game::AdvanceObjectiveCounter(int32_t _kind)
{
    const int32_t objective = GetObjectiveType();
    if (_kind >= 1 && _kind <= 3) {
        if (objective == 4)
            SetObjectiveCounter(m_objectiveCounter + 1);
    } else if (_kind == 4) {
        // The flown cell never counts past the cells actually empty.
        if ((objective == 0 || objective == 3) && m_boardManager != nullptr)
            SetObjectiveCounter(
                std::min(m_objectiveCounter + 1, m_boardManager->GetModel().CountEmptyTopRowCells()));
    } else if (_kind == 10) {
        // A pig never counts as a cleared top-row cell, but an endless run's counter counts its pigs.
        if ((objective != 0 && objective != 3) || m_levelMode == kModeEndless)
            SetObjectiveCounter(m_objectiveCounter + 1);
    }
}

// Raises the statistic that the win test for objective 4 reads; the shown counter is left to
// AdvanceObjectiveCounter. The flight needs the bubble's graphics to be still on the cell, but the
// points, reaction and sound come without them.
void Game::OnCollectiblePopped(Cell _cell, int32_t _amount)
{
    m_stats.AddToStat(kStatCollected, 1);
    const Engine::Vec2 position = ProvideCellPosition(_cell);
    const BubbleGraphicsNode* graphics =
        m_boardManager != nullptr ? m_boardManager->GetView().GetBubbleGraphics(_cell) : nullptr;
    if (m_collectionAnimations != nullptr && graphics != nullptr)
        m_collectionAnimations->LaunchRescued(graphics->GetBubbleType().kind, position, _amount,
                                         GetAppToggles().spinePeeplet);
    if (m_characterManager != nullptr)
        m_characterManager->RequestAnimation(kCharacterCollected, kAlways);
    if (m_score != nullptr)
        m_score->Add(kCollectiblePoints, 1);
    if (m_scoreAnimations != nullptr)
        m_scoreAnimations->Add(int32_t(kCollectiblePoints), nullptr, position, -1, nullptr, _cell, 0, 0.0f,
                               kCollectiblePopUpOffsetY);
    AudioManager::GetInstance().PlaySound(kSoundCollectible);
}

// Sets the counter to the real number of empty cells, which can also lower it when cells have
// filled up again. An unchanged number is not sent on, so the HUD is not asked to show the same
// value anew.
void Game::UpdateEmptyTopCellsDisplay()
{
    if (GetCurrentStateId() == kStateStarted || m_boardManager == nullptr)
        return;
    const int32_t objective = GetObjectiveType();
    if (objective != 0 && objective != 3)
        return;
    const int32_t empty = m_boardManager->GetModel().CountEmptyTopRowCells();
    if (m_objectiveCounter != empty)
        SetObjectiveCounter(empty);
}

} // namespace Kelvane::Fizzgrove
