/*
 * Holds the shared steps of a gold purchase inside a level: paying and reporting, counting the
 * shown gold down, and running a particle burst. The functions keep no state of their own; the
 * timer and the bursts belong to the caller. StepShownGold is meant to run once a frame after the
 * payment until it returns true.
 */
#include "source/screens/InLevelPurchase.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kGoldStepMs = 50;
constexpr uint32_t kCloseMs = 500;

} // namespace

bool SpendGoldInLevel(const Engine::String& _source, const Engine::String& _item, int32_t _cost)
{
    if (!ProgressLogic::GetInstance().GetPlayer()->SpendGold(_source, _item, _cost))
        return false;
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    // Reached only after the gold has been taken. A missing analytics service skips the report and
    // does not change the result.
    if (auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>()) {
        FacebookAnalyticsService::AppEventParams parameters;
        parameters.predefined[FacebookAnalyticsService::kContentType] = "gold";
        social->LogEvent(FacebookAnalyticsService::kSpentCredits, parameters, float(_cost));
    }
    return true;
}

bool StepShownGold(uint32_t& _timer, uint32_t _frameTime)
{
    _timer += _frameTime;
    CurrencyComponent& gold = ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
    // With 12 shown and 10 stored, two steps of 50 ms reach 10, and a further 500 ms pass before
    // the function returns true.
    if (_timer < (gold.GetDisplayed() > gold.Get() ? kGoldStepMs : kCloseMs))
        return false;
    _timer = 0;
    if (gold.Get() >= gold.GetDisplayed()) {
        gold.SyncDisplayed();
        return true;
    }
    gold.SetDisplayed(gold.GetDisplayed() - 1);
    return false;
}

void StopBurst(Engine::ParticleEffectSet& _burst)
{
    _burst.m_emitting = false;
    _burst.m_emitTimeLeft = -1;
}

// Calling this while the burst still runs moves it and starts its time over at _ms.
void PlayBurst(Engine::ParticleEffectSet& _burst, const Engine::Vec2& _at, int32_t _ms)
{
    const Engine::ParticleEffectSet::Point16 point = ToParticlePoint(_at);
    _burst.m_sourcePosition = point;
    _burst.m_emitterPosition = point;
    _burst.m_emitting = true;
    _burst.m_emitTimeLeft = _ms;
}

} // namespace Kelvane::Fizzgrove
