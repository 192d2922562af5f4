/*
 * Connects the sales code to the clock, the player profile and the sale packs. FollowServerTime
 * subscribes to the time service, whose signal then makes the sales manager recompute its sales.
 * The other methods are direct lookups or calls that hold no state, and those needing a profile
 * check for one first.
 */
#include "source/application/SalesHost.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldProgress.h"
#include "source/sales/SalesManager.h"

namespace Kelvane::Fizzgrove {

namespace {

// The targeted sales test the level reached on this map.
constexpr int32_t kSalesMapId = 1;

} // namespace

void SalesHost::FollowServerTime()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    // Without the time service nothing is connected, so no recomputation starts from here.
    if (auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletTimeService>())
        time->onTimeSynced.Connect({this, &SalesHost::OnTimeSynced});
}

void SalesHost::OnTimeSynced(uint32_t /*_serverTime*/)
{
    // The signal can come while there is no sales manager, and is then ignored. The time it
    // carries is unused, as GetNow reads the service itself.
    if (SalesManager* sales = SalesManager::Find())
        sales->UpdateCurrentSales();
}

uint32_t SalesHost::GetNow()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletTimeService>();
    // A missing service gives 0 just like an unsynchronised one; unlike ServerTimeSeconds, this
    // never falls back to the device clock.
    return time != nullptr && time->IsSynced() ? time->GetServerTime() : 0;
}

SalesSaveData* SalesHost::GetSalesSaveData()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? &progress.GetPlayer()->GetSalesSaveData() : nullptr;
}

uint32_t SalesHost::GetLevelReached()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // Without a profile the level is 0.
    return progress.HasPlayer() ? progress.GetPlayer()->GetWorldProgress().GetLevelReached(kSalesMapId) : 0;
}

void SalesHost::SavePlayer()
{
    if (ProgressLogic::GetInstance().HasPlayer())
        ProgressLogic::GetInstance().SavePlayer();
}

bool SalesHost::IsSalePackLoaded(int32_t _kind)
{
    return GameHelper::IsItemResourcePackLoaded(_kind);
}

void SalesHost::EnableSalePack(int32_t _kind)
{
    GameHelper::SetSalePackEnabled(_kind, true);
}

bool SalesHost::IsSalePackAvailable(int32_t _kind)
{
    return GameHelper::IsSalePackListed(_kind);
}

void SalesHost::LoadSalePack(int32_t _kind)
{
    GameHelper::LoadSaleResourcePack(_kind);
}

void SalesHost::UnloadSalePack(int32_t _kind)
{
    GameHelper::UnloadSaleResourcePack(_kind);
}

} // namespace Kelvane::Fizzgrove
