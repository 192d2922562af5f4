#include "source/network/Adverts/AdManager.h"

#include "engine/Core/Log.h"

#include <string>

namespace Kelvane::Engine::Adverts {

namespace {

AdManager* s_instance = nullptr;
EventChannel1P<Object*>* s_adFinished = nullptr;
EventChannel1P<int32_t>* s_adResult = nullptr;
constexpr int32_t kLastResultCode = 3;

} // namespace

AdManager::AdManager()
{
    s_instance = this;
    delete s_adFinished;
    s_adFinished = new EventChannel1P<Object*>();
    delete s_adResult;
    s_adResult = new EventChannel1P<int32_t>();
}

AdManager::~AdManager()
{
    if (s_instance != this)
        return;
    s_instance = nullptr;
    delete s_adFinished;
    s_adFinished = nullptr;
    delete s_adResult;
    s_adResult = nullptr;
}

AdManager* AdManager::GetInstance()
{
    return s_instance;
}

EventChannel1P<Object*>* AdManager::GetAdFinishedChannel()
{
    return s_adFinished;
}

EventChannel1P<int32_t>* AdManager::GetAdResultChannel()
{
    return s_adResult;
}

bool AdManager::ShowRewardedAd()
{
    return !m_advertsOff && m_rewarded.Show();
}

void AdManager::Update()
{
    int32_t code = 0;
    if (!m_rewarded.TakeNextResult(code))
        return;
    if (code < 0 || code > kLastResultCode) {
        LogError(("rewarded adverts: result code " + std::to_string(code) + " is not 0 to 3; it is dropped").c_str());
        return;
    }
    if (s_instance == this && s_adResult != nullptr)
        s_adResult->Fire(code);
}

bool AdManager::IsPlacementReady(int32_t _adType) const
{
    return _adType >= 0 && _adType < kPlacementCount && m_ready[_adType];
}

void AdManager::SetPlacementReady(int32_t _adType, bool _ready)
{
    if (_adType >= 0 && _adType < kPlacementCount)
        m_ready[_adType] = _ready;
}

} // namespace Kelvane::Engine::Adverts
