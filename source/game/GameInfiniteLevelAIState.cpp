/*
 * Supplies the endless level's answers to the steps of an opponent's turn: how many bubbles to
 * throw, which kind each is, which object carries it and where control goes afterwards. One game
 * statistic holds the progress; it sets the launch count and is handed to the endless-level
 * manager on exit. Without that manager the count is 0 and the bubble type is the empty one.
 */
#include "source/game/GameInfiniteLevelAIState.h"

#include "source/game/base/Cannon.h"
#include "source/game/Game.h"
#include "source/infinite_level/InfiniteLevelManager.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kStatProgress = 59;

// Boosts that still count as a shot the player can fire.
bool IsShotKind(const BubbleBase::BubbleType& _bubble)
{
    return BubbleBase::IsPoppableKind(_bubble) || BubbleBase::IsOneOf(_bubble.kind, {6, 7, 9, 41, 69});
}

} // namespace

void GameInfiniteLevelAIState::OnExitTurn(Game* _game)
{
    if (InfiniteLevelManager* manager = _game->GetInfiniteLevelManager())
        manager->SetProgress(_game->GetStats().GetStat(kStatProgress));
}

void GameInfiniteLevelAIState::EndTurn(Game* _game, uint32_t)
{
    // Either test is enough: with 0 shots left, a boost or power still in the launcher can be
    // fired, so the level must not go to the end check yet.
    if (_game->GetShotsForDisplay() != 0 || IsShotKind(_game->GetCannon()->GetLoadedBubble()))
        _game->OnAITurnFinished();
    else
        _game->ChangeState(Game::kStateCheckEnded);
    TintBack(_game);
}

uint32_t GameInfiniteLevelAIState::GetLaunchCount(Game* _game)
{
    const InfiniteLevelManager* manager = _game->GetInfiniteLevelManager();
    if (manager == nullptr)
        return 0;
    return LaunchCountFor(_game->GetStats().GetStat(kStatProgress), manager->GetLaunchDivisor(),
                          manager->GetLaunchMultiplier());
}

uint32_t GameInfiniteLevelAIState::LaunchCountFor(int32_t _progress, uint32_t _divisor, int32_t _multiplier)
{
    // Progress 25, divisor 10 and multiplier 3 give 2.5, cut to 2, so 6 bubbles. Progress 4 gives
    // 0.4, raised to 1 before the cut, so 3. The product is 64-bit, so a negative one is still
    // seen as negative before the unsigned cast.
    const float ratio = std::max(float(_progress) / float(std::max(_divisor, 1u)), 1.0f);
    // A negative multiplier throws nothing rather than wrapping round.
    return uint32_t(std::max<int64_t>(int64_t(ratio) * _multiplier, 0));
}

BubbleBase::BubbleType GameInfiniteLevelAIState::GetLaunchBubbleType(Game* _game)
{
    const InfiniteLevelManager* manager = _game->GetInfiniteLevelManager();
    return manager != nullptr ? BubbleBase::FromLevelCode(manager->PickLaunchBubbleCode()) : BubbleBase::kEmptyType;
}

AILaunchBubbleBase* GameInfiniteLevelAIState::CreateLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket,
                                                                 Engine::Node* _layer,
                                                                 const BubbleBase::BubbleType& _bubble,
                                                                 const Engine::Vec2& _start, int32_t _targetCell,
                                                                 uint32_t _delay1, uint32_t _delay2)
{
    return new InfiniteLevelLaunchBubble(_callback, _bucket, _layer, _bubble, _start, _targetCell, _delay1, _delay2);
}

} // namespace Kelvane::Fizzgrove
