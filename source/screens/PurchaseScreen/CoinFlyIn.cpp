/*
 * Makes the coins of a purchase and moves them frame by frame. LaunchCoins adds to the caller's
 * list, which owns the coins; the caller then passes the same list to StepCoins until it is empty,
 * its sign that all have landed.
 */
#include "source/screens/PurchaseScreen/CoinFlyIn.h"

#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kCoinArrivalSound = 309;
constexpr int32_t kGoldCoinKind = 29;
constexpr uint32_t kCoinPhaseMs[] = {100, 100, 400};

} // namespace

void LaunchCoins(FlyingCoins& _coins, Scene* _layout, const Engine::Vec2& _start, const Engine::Vec2& _target,
                 int32_t _count, uint32_t _stepMs)
{
    for (int32_t i = 0; i < _count; ++i) {
        CollectionAnimationSettings settings;
        settings.type = kGoldCoinKind;
        settings.soundId = kCoinArrivalSound;
        // Staggers the starts: with a step of 100, ten coins wait 0, 100 and so on up to 900 ms.
        settings.delay = uint32_t(i) * _stepMs;
        settings.phase1Duration = kCoinPhaseMs[0];
        settings.phase2Duration = kCoinPhaseMs[1];
        settings.phase3Duration = kCoinPhaseMs[2];
        settings.startPosition = _start;
        settings.endPosition = _target;
        auto coin = std::make_unique<CollectionAnimationFlash>(CollectionAnimation::CellConverter(), _layout, settings);
        coin->SetVisual(BaseSaleScreen::kCoinTimeline, true);
        _coins.push_back(std::move(coin));
    }
}

void StepCoins(FlyingCoins& _coins, uint32_t _frameTime)
{
    for (auto coin = _coins.begin(); coin != _coins.end();) {
        (*coin)->Update(_frameTime);
        if ((*coin)->IsActive()) {
            ++coin;
            continue;
        }
        // erase returns the coin after the removed one, so the loop must not advance again or it
        // would skip that coin's update.
        coin = _coins.erase(coin);
        Hud::GetInstance().PulseCoinIcon();
    }
}

} // namespace Kelvane::Fizzgrove
