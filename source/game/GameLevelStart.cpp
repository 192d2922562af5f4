/*
 * Brings the game to the start of a level. StartLevel clears what the last play left, then
 * LoadLevelIntoComponents hands the level's data to the score, board, dragons, clock and shot
 * count and records the starting values as statistics. Order matters: the board is loaded before
 * its counters are read, and the clock and shots are set before their statistics are taken. The
 * board manager, score, player and level timer are used without a null test, so they must be built
 * first.
 */
#include "source/game/Game.h"

#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/AIPlayer.h"
#include "source/game/BubbleLogic.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Score.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/PegDragonLauncher.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/ScoreAnimationList.h"

#include <algorithm>
#include <string>

// The level start: the components reset and the level file's numbers loaded into them.

namespace Kelvane::Fizzgrove {

namespace {

// Shots, seconds and their balance extras are each held to this, so that the
// level clock, (seconds + extra) x 1000 + 999 milliseconds, stays within 31 bits.
constexpr int32_t kMaxLevelAmount = 1000000;
constexpr int32_t kInfiniteAmount = 16;

constexpr uint32_t kStatExtraShots = 17;
constexpr uint32_t kStatSix[] = {2, 4};
constexpr uint32_t kStatPigTarget = 6;
constexpr uint32_t kStatCoreTarget = 8;
constexpr uint32_t kStatCandyColourBubbles = 42;
constexpr uint32_t kStatStartSeconds = 10;
constexpr uint32_t kStatPlacedBubbles = 13;
constexpr uint32_t kStatHardLevel = 44;
constexpr uint32_t kStatBoostOfferShown = 36;
constexpr uint32_t kStatNoQueuedTutorial = 37;
constexpr uint32_t kStatSpecials = 53;

// The value held to 0..kMaxLevelAmount; a value outside is logged with the level.
int32_t Bounded(int32_t _value, const char* _what, const std::string& _level)
{
    // For example, -5 becomes 0 and 2000000 becomes 1000000, each with a log line; a value inside
    // the range passes silently.
    const int32_t bounded = std::clamp(_value, 0, kMaxLevelAmount);
    if (bounded != _value)
        Engine::LogError(("level " + _level + ": " + _what + " " + std::to_string(_value) + " out of range, " +
                          std::to_string(bounded) + " used")
                             .c_str());
    return bounded;
}

} // namespace

void Game::StartLevel()
{
    m_boardManager->ResetBoard();
    m_score->Reset();
    m_lossReason = 0;
    m_packHitEvents.Clear();
    if (m_scoreAnimations != nullptr)
        m_scoreAnimations->Clear();
    if (m_arcadeText != nullptr)
        m_arcadeText->Clear();
    if (m_pegDragonLauncher != nullptr)
        m_pegDragonLauncher->Clear();
    if (m_fallingBubbleSplitter != nullptr)
        m_fallingBubbleSplitter->Clear();
    LoadLevelIntoComponents();
    // Must follow the load, because the opponent's colours are matched to the logic of the board
    // just read.
    if (IsBossObjective() && m_aiPlayer != nullptr)
        m_aiPlayer->RemapColours(m_boardManager->GetLogic());
    SetupObjectiveDisplay(GetObjectiveType());
}

void Game::LoadLevelIntoComponents()
{
    const MapDescriptionLevelDetails& level = m_levelDetails;
    const int32_t birdKind = m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    // A bird that earns no feathers gets a feather threshold of 0.
    m_score->SetThresholds(uint32_t(level.bronzeScore), uint32_t(level.silverScore), uint32_t(level.goldScore),
                           BirdKinds::BirdEarnsFeathers(birdKind) ? uint32_t(level.featherScores[0]) : 0u);
    // A board that does not read is logged by the manager; the level goes on with what it has.
    m_boardManager->LoadLevel(level, m_infiniteLevelManager);
    if (!level.isInfiniteLevel && m_pegDragonsManager != nullptr) {
        // The way points go in before either side is activated, so the dragons start with this
        // level's path.
        m_pegDragonsManager->SetWayPoints(level.pegDragonWayPointCount, level.pegDragonWayPoints);
        m_pegDragonsManager->ActivateFromSide(0, -1);
        m_pegDragonsManager->ActivateFromSide(1, -1);
    }

    const TQNPlayer::LevelBonus balance = m_player->GetLevelBonus(level.levelNumber);
    const std::string& name = level.levelName;
    const int32_t extraShots = Bounded(balance.bubbles, "extra shots", name);
    if (IsTimedObjective()) {
        // Each part is bounded by itself, so the sum is at most 2000000 and the clock at most
        // 2000000999 ms. With 60 seconds and 5 extra, the clock gets 65999 ms, and dividing by
        // 1000 below gives 65 again.
        const int32_t seconds = Bounded(level.timeSeconds, "levelTimeSecs", name) +
                                Bounded(balance.time, "extra seconds", name);
        m_levelTimer->SetTime(uint32_t(seconds) * 1000u + 999u);
    }
    // The extra shots were bounded above, so a negative balance cannot take shots away from the
    // level.
    SetShotsLeft(Bounded(level.shots, "numShots", name) + extraShots, false);

    const BubbleLogic& logic = m_boardManager->GetLogic();
    // Added to what the statistic already holds, while those below are overwritten.
    m_stats.AddToStat(kStatExtraShots, extraShots);
    for (const uint32_t id : kStatSix)
        m_stats.SetStat(id, 6);
    m_stats.SetStat(kStatPigTarget, logic.GetCounter(BubbleLogic::eCounter_Pigs));
    m_stats.SetStat(kStatCoreTarget, logic.GetCounter(BubbleLogic::eCounter_Cores));
    m_stats.SetStat(kStatCandyColourBubbles, logic.GetCounter(BubbleLogic::eCounter_CandyColourBubbles));
    // Read back after SetShotsLeft, so the extra shots can be part of the figure.
    m_stats.SetStat(GameStats::kShots, GetShotsForDisplay());
    // Levels without a limit record the fixed amount instead of the clock. Where the objective is
    // not timed, the clock was not set above, and its existing value is recorded.
    m_stats.SetStat(kStatStartSeconds,
                    level.hasInfiniteShotsOrTime ? kInfiniteAmount : int32_t(m_levelTimer->GetTime() / 1000u));
    m_stats.SetStat(kStatPlacedBubbles, m_boardManager->CountBubbles());
    // The cast through uint32_t keeps only the low 32 bits, which is what the statistic can hold.
    m_stats.SetStat(GameStats::kStartTime, int32_t(uint32_t(Engine::Time::Now())));
    m_stats.SetStat(kStatHardLevel, level.hardLevel ? 1 : 0);
    m_stats.SetStat(kStatBoostOfferShown, s_boostOfferShown ? 1 : 0);
    m_stats.SetStat(kStatNoQueuedTutorial, s_pendingBoostIds.empty() ? 1 : 0);
    m_stats.SetStat(kStatSpecials, logic.GetCounter(BubbleLogic::eCounter_Specials));
}

} // namespace Kelvane::Fizzgrove
