#include "source/DailyChallenges/DailyChallengesContent.h"

#include "crosslane/ServiceManager.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/game/GameAssetManager.h"
#include "source/game/GameHelper.h"
#include "source/map/model/DLCManager.h"

namespace Kelvane::Fizzgrove::DailyChallengesContent {

namespace {

constexpr int32_t kSummerTreatsResourcePack = 235;
constexpr const char* kSummerTreatsContentPack = "dlc_summer_treats";

int32_t ChallengeKind()
{
    const DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    return settings != nullptr ? settings->GetChallengeKind() : DailyChallengesSettings::eChallengeKind_Normal;
}

bool IsSummerTreats()
{
    return ChallengeKind() == DailyChallengesSettings::eChallengeKind_SummerTreats;
}

DLCManager* ContentPacks()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
}

} // namespace

bool IsResourcePackLoaded()
{
    const int32_t kind = ChallengeKind();
    if (kind == DailyChallengesSettings::eChallengeKind_Normal)
        return true;
    return kind == DailyChallengesSettings::eChallengeKind_SummerTreats
        && GameHelper::IsResourcePackLoaded(kSummerTreatsResourcePack);
}

void LoadResourcePack()
{
    if (IsSummerTreats() && !GameHelper::IsResourcePackLoaded(kSummerTreatsResourcePack))
        GameHelper::LoadResourcePack(kSummerTreatsResourcePack);
}

void UnloadResourcePack()
{
    GameAssetManager* assets = GameAssetManager::Find();
    if (IsSummerTreats() && assets != nullptr && assets->IsPackLoaded(kSummerTreatsResourcePack))
        assets->UnloadAll(GameHelper::GetResourcePackPath(kSummerTreatsResourcePack));
}

void EnableContentPack()
{
    if (DLCManager* packs = ContentPacks(); packs != nullptr && IsSummerTreats())
        packs->EnablePack(kSummerTreatsContentPack, 1);
}

bool IsContentPackReady()
{
    DLCManager* packs = ContentPacks();
    if (packs != nullptr && !packs->AreEnabledPacksMounted())
        packs->MountEnabledPacks();
    const int32_t kind = ChallengeKind();
    if (kind == DailyChallengesSettings::eChallengeKind_Normal)
        return true;
    return kind == DailyChallengesSettings::eChallengeKind_SummerTreats && packs != nullptr
        && packs->IsPackIdMounted(kSummerTreatsContentPack);
}

} // namespace Kelvane::Fizzgrove::DailyChallengesContent
