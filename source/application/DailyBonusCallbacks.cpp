#include "source/application/DailyBonusCallbacks.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

DailyBonusCycle* DailyBonusCallbacks::GetCycle()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? &player->GetDailyBonus() : nullptr;
}

bool DailyBonusCallbacks::IsResourcePackLoaded(int32_t _pack) const
{
    return GameHelper::IsResourcePackLoaded(_pack);
}

void DailyBonusCallbacks::LoadResourcePack(int32_t _pack)
{
    GameHelper::LoadResourcePack(_pack);
}

void DailyBonusCallbacks::UnloadResourcePack(int32_t _pack)
{
    GameHelper::UnloadResourcePack(_pack);
}

void DailyBonusCallbacks::Install()
{
    static DailyBonusCallbacks s_instance;
    IDailyBonusEngineCB::s_callbacks = &s_instance;
}

} // namespace Kelvane::Fizzgrove
