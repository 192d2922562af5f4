/*
 * Turns pack numbers into file names under "locale/EN/" and loads or releases the packs through
 * the game asset manager. Callers give a level's background and objective, a sale kind or a raw
 * number; fixed tables turn these into pack numbers, and most requests pass through two guards
 * that skip work already done. Sale packs and the additional pigs also depend on the content
 * manager, which is looked up on each use and may be absent. As the program starts, the same
 * operations are handed to the daily challenges and the event states as callbacks. The
 * cross-promotion sheet takes its own path: its archive is mounted before its textures load.
 */
#include "source/game/base/GameHelper.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/DailyChallenges/IDailyChallengesPacksCB.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/game/base/GameAssetManager.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/PigPack.h"
#include "source/map/model/ArchiveRegistry.h"
#include "source/map/model/DLCManager.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/sales/SaleEvent.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

// The table is searched both ways, by number in GetResourcePackName and by name in FindPack. Each
// column must therefore stay free of duplicates, as the first matching row wins. The rows need no
// order.
struct PackName {
    int32_t pack;
    const char* name;
};

// The resource packs the game loads by number, with their file names under
// "locale/EN/" (the content's packs.tsv lists the same). Numbers not here have no
// pack yet.
constexpr PackName kPackNames[] = {
    {GameHelper::eResourcePack_GUI, "GUI"},
    {GameHelper::eResourcePack_Map, "Map"},
    {GameHelper::eResourcePack_Level, "Level"},
    {GameHelper::eResourcePack_DailyRewards, "DailyRewards"},
    {17, "fonts_EN"},
    {18, "fonts_KR"},
    {19, "fonts_RU"},
    {20, "fonts_CS"},
    {21, "fonts_CT"},
    {22, "fonts_JP"},
    {209, "Objective_Boss"},
    {210, "Objective_ClearTop"},
    {211, "Objective_Pigs"},
    {212, "Objective_Critters"},
    {213, "Objective_Rotation"},
    {214, "Objective_Timed"},
    {215, "HeraldAnimations"},
    {216, "Background_Jungle"},
    {217, "Background_Underwater"},
    {235, "Event_SummerTreats"},
    {240, "Sale_General"},
    {242, "Sale_Christmas"},
    {260, "Sale_Segment04"},
    {264, "GUISamsung"},
    {265, "Bird_Quilla"},
    {266, "Bird_Karro"},
    {267, "Bird_Flitz"},
    {268, "Bird_Thudo"},
    {269, "Bird_Ovelia"},
    {271, "Event_ChallengeTower"},
    {285, "GuestSkeen"},
    {286, "GuestChristmasKarro"},
    {287, "GuestOrchel"},
    {288, "GuestZephra"},
    {289, "GuestHalloweenKarro"},
    {290, "GuestPeeplets"},
    {291, "GuestPimo"},
    {292, "GuestTammel"},
    {293, "GuestYselde"},
    {294, "GuestSuperKarro"},
    {295, "GuestLindra"},
    {GameHelper::eResourcePack_GuestDromund, "GuestDromund"},
    {298, "LocalEvent_Icons"},
    {299, "LocalEvent_DoubleScore"},
    {300, "Pigs_Classic"},
    {302, "Event_HappyHour"},
    {270, "Event_SuperRainbow"},
    {272, "Event_LevelBlast"},
    {273, "Event_Furywing"},
    {274, "Event_WantedPigs"},
    {275, "Event_WantedPigsStPatricks"},
    {276, "Event_WantedPigsPirates"},
    {277, "Event_CollectLNY"},
    {278, "Event_CollectSummer"},
    {279, "Event_CollectHalloween"},
    {303, "Event_WinStreak"},
};

// The packs of the sale pack kinds 0 to 23.
constexpr std::array<int32_t, 24> kSalePacks = {240, 244, 246, 242, 245, 248, 247, 241, 243, 249, 250, 251,
                                                252, 253, 254, 257, 258, 259, 260, 261, 262, 263, 255, 256};

// The packs of the level objectives 0 to 5.
constexpr std::array<int32_t, 6> kObjectivePacks = {210, 214, 211, 209, 212, 213};
// The main birds' packs (their views, power heralds and win art), by bird kind: a level loads only
// its own bird's, as each holds a few megabytes of textures.
constexpr std::array<std::pair<int32_t, int32_t>, 5> kMainBirdPacks = {
    {{1, 265}, {6, 266}, {8, 267}, {10, 268}, {12, 269}}};
// Loaded only when LoadLevelPacks is asked for it, but UnloadLevelResourcePacks tries to release
// it after every level, so the caller need not remember the choice.
constexpr int32_t kOptionalLevelPack = 229;
constexpr int32_t kEndlessLevelPack = 296;
constexpr int32_t kJungleBackgroundPack = 216;
constexpr int32_t kUnderwaterBackgroundPack = 217;
constexpr uint32_t kJungleBackgroundTexture = 0xCE02A3B0;
constexpr uint32_t kUnderwaterBackgroundTexture = 0xD4F2F484;
// Inclusive upper bound for ActivePigResourcePack. A pig pack added to the table with a higher
// number would be treated as no resource pack until this is raised.
constexpr int32_t kHighestPigPack = 303;

// The archive of the cross-promotion sheets, in the caches folder on the device's own
// store platform and where the file layer finds it on others.
constexpr const char* kCrossPromoArchive = "locale/EN/dlc/archives/cross_promo.dz";
constexpr int32_t kCrossPromoStorePlatform = 1;

// The one place that decides which backgrounds are underwater. The pack and the texture id both
// follow from it, so a level cannot load one background's pack and ask for the other's picture.
bool IsUnderwaterBackground(int32_t _background)
{
    return _background == 13 || _background == 45 || _background == 46;
}

void LoadUnlessLoaded(int32_t _pack)
{
    // Loads are counted, so asking again for a loaded pack would add a load that needs its own
    // release. Skipping it here keeps repeated calls from raising the count. Without an asset
    // manager the pack reads as not loaded, and LoadResourcePack then logs the error.
    if (!GameHelper::IsResourcePackLoaded(_pack))
        GameHelper::LoadResourcePack(_pack);
}

void UnloadIfLoaded(int32_t _pack)
{
    // Releases a single load, not all of them. Without an asset manager the test is false, so
    // nothing is logged, unlike a direct call of UnloadResourcePack.
    if (GameHelper::IsResourcePackLoaded(_pack))
        GameHelper::UnloadResourcePack(_pack);
}

// The pack of a main bird; -1 for every other bird.
int32_t MainBirdPack(int32_t _bird)
{
    // Bird 6, for example, gives 266, which is "Bird_Karro". Callers test for 0 or more before
    // loading, as -1 is no pack number.
    for (const auto& [bird, pack] : kMainBirdPacks) {
        if (bird == _bird)
            return pack;
    }
    return -1;
}

// The packs the running local events add to every level.
std::vector<int32_t> LocalEventLevelPacks()
{
    // Without an event service the list is empty, so the loops that load and unload a level's
    // packs need no check of their own.
    const LocalEventService* events = LocalEventService::Find();
    return events != nullptr ? events->GetLevelPackIds() : std::vector<int32_t>();
}

// The number of the pack with that file name; -1 when none has it.
int32_t FindPack(const std::string& _name)
{
    for (const PackName& entry : kPackNames) {
        if (_name == entry.name)
            return entry.pack;
    }
    return -1;
}

// The number of the active pig pack, whose animation lists the level's pigs play; -1 when it
// is none of the resource packs.
int32_t ActivePigResourcePack()
{
    // The lookup uses the pig pack's name, which is separate from its contentPack, the name the
    // content manager knows. A name missing from the table gives -1, which passes the comparison
    // and is returned as it is.
    const int32_t pack = FindPack(GetActivePigPack().name);
    return pack <= kHighestPigPack ? pack : -1;
}

// May return null, so each caller checks before use.
DLCManager* GeneralContentManager()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
}

// MountCrossPromoArchive uses this one text to look for the file, to ask whether it is mounted and
// to mount it, so the three steps agree on the path.
std::string CrossPromoArchivePath()
{
    return (Engine::Platform::GetPlatform() == kCrossPromoStorePlatform ? "cache://" : "") + std::string(kCrossPromoArchive);
}

// For requests that load or unload, where a missing manager is worth an error naming the operation
// and the pack. Plain queries call GameAssetManager::Find themselves and stay silent.
GameAssetManager* Manager(const char* _operation, int32_t _pack)
{
    GameAssetManager* manager = GameAssetManager::Find();
    if (manager == nullptr)
        Engine::LogError(("GameHelper::" + std::string(_operation) + "(" + std::to_string(_pack)
                          + "): the running application has no game asset manager")
                             .c_str());
    return manager;
}


// The daily challenges' content, below the level, loads its resource pack through this.
class DailyChallengesPacks : public IDailyChallengesPacksCB {
public:
    bool IsResourcePackLoaded(int32_t _pack) const override { return GameHelper::IsResourcePackLoaded(_pack); }
    void LoadResourcePack(int32_t _pack) override { GameHelper::LoadResourcePack(_pack); }
    // Goes by the pack's path to UnloadAll, where the other release routes here call
    // UnloadPackIfLoaded with the number.
    void UnloadResourcePack(int32_t _pack) override
    {
        GameAssetManager* assets = GameAssetManager::Find();
        if (assets != nullptr && assets->IsPackLoaded(_pack))
            assets->UnloadAll(GameHelper::GetResourcePackPath(_pack));
    }
};

// Must stay above the flag below: objects at namespace scope in one file are initialised in order
// of definition, so this one exists before its address is handed out.
DailyChallengesPacks s_dailyChallengesPacks;
// Set as the program starts, so the daily challenges find the packs whenever they run.
[[maybe_unused]] const bool s_dailyChallengesPacksSet = (IDailyChallengesPacksCB::s_packs = &s_dailyChallengesPacks, true);

// The event states load and release their packs through the counting manager.
void UnloadEventPack(int32_t _pack)
{
    // Does nothing without a manager and logs nothing, which is why the events get this function
    // and not GameHelper::UnloadResourcePack.
    if (GameAssetManager* assets = GameAssetManager::Find())
        assets->UnloadPackIfLoaded(_pack);
}
// The comma operator makes the three assignments a side effect of initialising the flag, whose
// value is not read. Removing the flag as unused would leave the event states without their pack
// functions.
[[maybe_unused]] const bool s_eventPacksSet = (EventHooks::s_loadResourcePack = &GameHelper::LoadResourcePack,
                                               EventHooks::s_isResourcePackLoaded = &GameHelper::IsResourcePackLoaded,
                                               EventHooks::s_unloadResourcePackIfLoaded = &UnloadEventPack, true);
} // namespace

const char* GameHelper::GetResourcePackName(int32_t _pack)
{
    for (const PackName& entry : kPackNames) {
        if (entry.pack == _pack)
            return entry.name;
    }
    return nullptr;
}

Engine::String GameHelper::GetResourcePackPath(int32_t _pack)
{
    const char* name = GetResourcePackName(_pack);
    return name != nullptr ? Engine::String("locale/EN/") + name : Engine::String();
}

// Each call asks the manager for a load even when the pack is already there, so it needs a
// matching UnloadResourcePack. Use LoadUnlessLoaded where one load is enough. The result comes
// from asking the manager afterwards, by number, whether the pack is present.
bool GameHelper::LoadResourcePack(int32_t _pack)
{
    const Engine::String path = GetResourcePackPath(_pack);
    if (path.IsEmpty()) {
        Engine::LogError(("GameHelper::LoadResourcePack: pack " + std::to_string(_pack) + " has no file").c_str());
        return false;
    }
    GameAssetManager* manager = Manager("LoadResourcePack", _pack);
    if (manager == nullptr)
        return false;
    manager->LoadPackfile(path);
    return manager->IsPackLoaded(_pack);
}

void GameHelper::UnloadResourcePack(int32_t _pack)
{
    if (GameAssetManager* manager = Manager("UnloadResourcePack", _pack))
        manager->UnloadPackIfLoaded(_pack);
}

bool GameHelper::IsResourcePackLoaded(int32_t _pack)
{
    const GameAssetManager* manager = GameAssetManager::Find();
    return manager != nullptr && manager->IsPackLoaded(_pack);
}

void GameHelper::LoadCommonPacks()
{
    LoadUnlessLoaded(eResourcePack_Map);
    LoadUnlessLoaded(eResourcePack_GuestDromund);
}

void GameHelper::UnloadMapPacks()
{
    UnloadIfLoaded(eResourcePack_Map);
    UnloadIfLoaded(eResourcePack_GuestDromund);
}

// Objective 2 gives 211, "Objective_Pigs"; 6 or -1 gives eResourcePack_None (304), which has no
// file and must not be passed on to LoadResourcePack.
int32_t GameHelper::GetObjectiveResourcePack(int32_t _objective)
{
    return _objective >= 0 && size_t(_objective) < kObjectivePacks.size() ? kObjectivePacks[size_t(_objective)]
                                                                          : int32_t(eResourcePack_None);
}

int32_t GameHelper::GetBackgroundResourcePack(int32_t _background)
{
    return IsUnderwaterBackground(_background) ? kUnderwaterBackgroundPack : kJungleBackgroundPack;
}

uint32_t GameHelper::GetBackgroundTextureId(int32_t _background)
{
    return IsUnderwaterBackground(_background) ? kUnderwaterBackgroundTexture : kJungleBackgroundTexture;
}

void GameHelper::LoadLevelPacks(int32_t _background, int32_t _objective, bool _optionalPack, bool _endless)
{
    LoadUnlessLoaded(eResourcePack_Level);
    if (_optionalPack)
        LoadUnlessLoaded(kOptionalLevelPack);
    LoadUnlessLoaded(GetBackgroundResourcePack(_background));
    // The check keeps an objective outside 0 to 5 from asking for a pack without a file, which
    // would log an error.
    if (const int32_t objective = GetObjectiveResourcePack(_objective); objective != eResourcePack_None)
        LoadUnlessLoaded(objective);
    // The boss and the pig bubbles play the pig pack's animations as they are made.
    if (const int32_t pigs = ActivePigResourcePack(); pigs >= 0)
        LoadUnlessLoaded(pigs);
    // The bird follows from the objective, and MainBirdPack gives -1 for a bird that has no pack
    // of its own.
    if (const int32_t bird = MainBirdPack(BirdKinds::GetObjectiveBird(_objective)); bird >= 0 && !_endless)
        LoadUnlessLoaded(bird);
    if (_endless) {
        LoadUnlessLoaded(eResourcePack_GuestDromund);
        LoadUnlessLoaded(kEndlessLevelPack);
    }
    for (const int32_t pack : LocalEventLevelPacks())
        LoadUnlessLoaded(pack);
}

// Only the endless flag is passed in, not the background or objective that was loaded, so every
// candidate is tried and UnloadIfLoaded skips those that are absent.
void GameHelper::UnloadLevelResourcePacks(bool _endless)
{
    UnloadIfLoaded(eResourcePack_Level);
    UnloadIfLoaded(kOptionalLevelPack);
    if (const int32_t pigs = ActivePigResourcePack(); pigs >= 0)
        UnloadIfLoaded(pigs);
    for (const int32_t background : {kJungleBackgroundPack, kUnderwaterBackgroundPack})
        UnloadIfLoaded(background);
    for (const int32_t objective : kObjectivePacks)
        UnloadIfLoaded(objective);
    for (const auto& [bird, pack] : kMainBirdPacks)
        UnloadIfLoaded(pack);
    for (const int32_t pack : LocalEventLevelPacks())
        UnloadIfLoaded(pack);
    // Takes the same flag as LoadLevelPacks: passing false after an endless level would leave both
    // packs loaded.
    if (_endless) {
        UnloadIfLoaded(eResourcePack_GuestDromund);
        UnloadIfLoaded(kEndlessLevelPack);
    }
}

// Covers three packs only. The optional, pig, bird and event packs may still be absent when this
// is true.
bool GameHelper::AreLevelPacksLoaded(int32_t _background, int32_t _objective)
{
    return IsResourcePackLoaded(eResourcePack_Level) && IsResourcePackLoaded(GetBackgroundResourcePack(_background))
        && IsResourcePackLoaded(GetObjectiveResourcePack(_objective));
}

// Kind 3 gives 242, "Sale_Christmas", and kind 18 gives 260, "Sale_Segment04". The kinds are
// positions in the table, so its order must not change.
int32_t GameHelper::GetSaleResourcePack(int32_t _saleKind)
{
    return _saleKind >= 0 && size_t(_saleKind) < kSalePacks.size() ? kSalePacks[size_t(_saleKind)]
                                                                   : int32_t(eResourcePack_None);
}

bool GameHelper::IsItemResourcePackLoaded(int32_t _saleKind)
{
    return IsResourcePackLoaded(GetSaleResourcePack(_saleKind));
}

void GameHelper::UnloadSaleResourcePack(int32_t _saleKind)
{
    UnloadResourcePack(GetSaleResourcePack(_saleKind));
}

void GameHelper::SetSalePackEnabled(int32_t _saleKind, bool _enable)
{
    DLCManager* packs = GeneralContentManager();
    const std::string name = SaleEvent::GetSalePackName(_saleKind);
    if (packs == nullptr || name.empty())
        return;
    if (_enable)
        packs->EnablePack(name, 1);
    else
        packs->DisablePack(name);
}

bool GameHelper::IsSalePackListed(int32_t _saleKind)
{
    const DLCManager* packs = GeneralContentManager();
    return packs == nullptr || packs->FindPackId(SaleEvent::GetSalePackName(_saleKind)) != nullptr;
}

// The content pack is checked first, so no load is tried before its files can be expected. A
// result of 2 says that the load was asked for or not needed, not that it succeeded;
// IsItemResourcePackLoaded tells that.
int32_t GameHelper::LoadSaleResourcePack(int32_t _saleKind)
{
    const DLCManager* packs = GeneralContentManager();
    if (packs == nullptr || !packs->IsPackQueued(SaleEvent::GetSalePackName(_saleKind)))
        return 1;
    LoadUnlessLoaded(GetSaleResourcePack(_saleKind));
    return 2;
}

uint32_t GameHelper::GetArchiveSize(const DLCAssetInfo& _pack)
{
    return ArchiveRegistry::GetInstance().GetSize(_pack.m_name);
}

bool GameHelper::IsAdditionalPigsActive()
{
    const PigPack& pigs = GetActivePigPack();
    const uint32_t now = Engine::Time::Now();
    // The start is inside the window and the end is outside, and 0 leaves that side open. With
    // start 100 and end 200, times 100 to 199 are inside and 200 is not; with end 0 the window
    // never closes.
    const bool inWindow = (pigs.startTime == 0 || now >= pigs.startTime) && (pigs.endTime == 0 || now < pigs.endTime);
    // Asked for every pig drawn: the manager is told only of a change, so its log
    // lines stay few.
    DLCManager* packs = GeneralContentManager();
    // Stays null when the pig pack is disabled, so its content pack is then left in whatever state
    // it has. A non-null result also proves that packs can be used below.
    const DLCAssetInfo* pack = packs != nullptr && pigs.enabled ? packs->GetPack(pigs.contentPack) : nullptr;
    if (pack != nullptr && pack->m_enabled != inWindow) {
        if (inWindow)
            packs->EnablePack(pigs.contentPack, 1);
        else
            packs->DisablePack(pigs.contentPack);
    }
    return pigs.enabled && inWindow;
}

bool GameHelper::MountCrossPromoArchive()
{
    const std::string path = CrossPromoArchivePath();
    if (!Engine::FileUtils::FileExists(path))
        return false;
    // Asking first avoids adding the archive a second time. AddArchive reports success with 0.
    return Engine::Quarn::ArchiveManager::IsMounted(path.c_str())
        || Engine::Quarn::ArchiveManager::AddArchive(path.c_str()) == 0;
}

bool GameHelper::LoadCrossPromoTextures()
{
    CrossPromoTextureManager* manager = CrossPromoTextureManager::Find();
    // The order matters: nothing is mounted without a manager to use it, and the sheet can be read
    // only once its archive is mounted.
    return manager != nullptr && MountCrossPromoArchive() && manager->Load(CrossPromoTextureManager::kSheetFile);
}

// Releases the textures only. The archive stays mounted, so a later load finds it in place.
bool GameHelper::UnloadCrossPromoTextures()
{
    CrossPromoTextureManager* manager = CrossPromoTextureManager::Find();
    return manager != nullptr && manager->Unload(CrossPromoTextureManager::kSheetFile);
}

} // namespace Kelvane::Fizzgrove
