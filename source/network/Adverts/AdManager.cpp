#include "source/network/Adverts/AdManager.h"

namespace Kelvane::Engine::Adverts {

namespace {

AdManager* s_instance = nullptr;
EventChannel1P<Object*>* s_adFinished = nullptr;

} // namespace

AdManager::AdManager()
{
    s_instance = this;
    delete s_adFinished;
    s_adFinished = new EventChannel1P<Object*>();
}

AdManager::~AdManager()
{
    if (s_instance != this)
        return;
    s_instance = nullptr;
    delete s_adFinished;
    s_adFinished = nullptr;
}

AdManager* AdManager::GetInstance()
{
    return s_instance;
}

EventChannel1P<Object*>* AdManager::GetAdFinishedChannel()
{
    return s_adFinished;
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
