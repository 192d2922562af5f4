/*
 * Gives the purchase popups their common steps: paying, the sound and burst, and the countdown of
 * the shown gold. SetPurchaseBurst readies a stopped burst, PlayPurchase moves it to the bought
 * item and starts it, and StepShownGold is then called per update until it returns true. The gold
 * functions work on the one profile ProgressLogic holds, so the screens share its shown amount.
 */
#include "source/game/hud/InLevelPurchase.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kGoldStepMs = 50;
constexpr uint32_t kCloseMs = 500;

void PlayBurst(Engine::ParticleEffectSet& _burst, const Engine::Vec2& _at, int32_t _ms)
{
    const Engine::ParticleEffectSet::Point16 point = ToParticlePoint(_at);
    _burst.m_sourcePosition = point;
    _burst.m_emitterPosition = point;
    _burst.m_emitting = true;
    _burst.m_emitTimeLeft = _ms;
}

} // namespace

bool SpendGoldInLevel(const Engine::String& _source, const Engine::String& _item, int32_t _cost, bool _reportUse)
{
    return ProgressLogic::GetInstance().GetPlayer()->SpendGold(_source, _item, _cost, _reportUse);
}

// Takes at most one gold per call, and the reset to 0 drops time left over, so a 200 ms frame
// still counts one. With 13 gold and 20 shown, seven steps of at least 50 ms bring the two level;
// the wait then becomes 500 ms, after which it returns true.
bool StepShownGold(uint32_t& _timer, uint32_t _frameTime)
{
    _timer += _frameTime;
    CurrencyComponent& gold = ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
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

Engine::Vec2 PlaceOf(const Engine::Node& _node)
{
    const Engine::Vec3 at = _node.GetTransform()->GetPosition();
    return Engine::Vec2(at.x, at.y);
}

void SetPurchaseBurst(Engine::SharedPtr<Engine::ParticleEffectSet>& _burst, Engine::ParticleEffectSet* _made,
                      Engine::Node& _parent)
{
    if (_burst && _burst->GetParent() != nullptr)
        _burst->RemoveFromParent();
    // _made must not be null, as it is used at once; the caller's reference keeps it alive from
    // here on.
    _burst = Engine::SharedPtr<Engine::ParticleEffectSet>(_made);
    _burst->m_emitting = false;
    _burst->m_emitTimeLeft = -1;
    _parent.AddChild(_burst.Get());
}

void PlayPurchase(Engine::ParticleEffectSet* _burst, const Engine::Node* _bought, int32_t _burstMs)
{
    AudioManager::GetInstance().PlaySound(SoundTables::kPurchaseSound);
    PlayPurchaseBurst(_burst, _bought, _burstMs);
}

void PlayPurchaseBurst(Engine::ParticleEffectSet* _burst, const Engine::Node* _bought, int32_t _burstMs)
{
    if (_burst != nullptr && _bought != nullptr)
        PlayBurst(*_burst, PlaceOf(*_bought), _burstMs);
}

} // namespace Kelvane::Fizzgrove
