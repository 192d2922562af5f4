/*
 * Chooses and manages the extra packs that the current kind of daily challenge needs. The kind is
 * read from the settings on each call and nothing is remembered here, so load and unload act on
 * the kind in force at that moment. Resource packs go through the registered callback object and
 * content packs through DLCManager.
 */
#include "source/DailyChallenges/DailyChallengesContent.h"

#include "crosslane/ServiceManager.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/DailyChallenges/IDailyChallengesPacksCB.h"
#include "source/map/model/DLCManager.h"

namespace Kelvane::Fizzgrove {

// Null until an implementation registers itself, so each use below checks it.
IDailyChallengesPacksCB* IDailyChallengesPacksCB::s_packs = nullptr;

} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove::DailyChallengesContent {

namespace {

constexpr int32_t kSummerTreatsResourcePack = 235;
constexpr const char* kSummerTreatsContentPack = "dlc_summer_treats";

// Without settings the kind counts as normal, which needs no packs.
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

// True at once for the normal kind. A kind that is neither normal nor summer treats gives false.
bool IsResourcePackLoaded()
{
    const int32_t kind = ChallengeKind();
    if (kind == DailyChallengesSettings::eChallengeKind_Normal)
        return true;
    IDailyChallengesPacksCB* packs = IDailyChallengesPacksCB::s_packs;
    return kind == DailyChallengesSettings::eChallengeKind_SummerTreats && packs != nullptr
        && packs->IsResourcePackLoaded(kSummerTreatsResourcePack);
}

void LoadResourcePack()
{
    IDailyChallengesPacksCB* packs = IDailyChallengesPacksCB::s_packs;
    if (IsSummerTreats() && packs != nullptr && !packs->IsResourcePackLoaded(kSummerTreatsResourcePack))
        packs->LoadResourcePack(kSummerTreatsResourcePack);
}

// Unload before the kind changes; afterwards this does nothing and the pack stays loaded.
void UnloadResourcePack()
{
    IDailyChallengesPacksCB* packs = IDailyChallengesPacksCB::s_packs;
    if (IsSummerTreats() && packs != nullptr)
        packs->UnloadResourcePack(kSummerTreatsResourcePack);
}

void EnableContentPack()
{
    if (DLCManager* packs = ContentPacks(); packs != nullptr && IsSummerTreats())
        packs->EnablePack(kSummerTreatsContentPack, 1);
}

// More than a query: while enabled packs are unmounted, each call asks for them to be mounted,
// even for the normal kind. Call it after EnableContentPack, and again until it returns true.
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
