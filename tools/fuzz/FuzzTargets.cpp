/*
 * Holds the table that ties each fuzz target's name to the function that runs one input and the
 * function that makes its starting inputs, and the call by which targets report a broken rule.
 */
#include "tools/fuzz/FuzzTargets.h"

namespace Kelvane::Tools {

namespace {

// The entries are filled by position, so a new target must keep this order and pair its function
// with its own seeds.
const FuzzTarget kTargets[] = {
    {"archive", FuzzArchive, ArchiveSeeds, 210},
    {"pack", FuzzPack, PackSeeds, 330},
    {"json", FuzzJson, JsonSeeds, 11000},
    {"level", FuzzLevel, LevelSeeds, 340},
    {"image", FuzzImage, ImageSeeds, 16000},
    {"texture", FuzzTexture, TextureSeeds, 1700},
    {"layout", FuzzLayout, LayoutSeeds, 2100},
    {"timeline", FuzzTimeline, TimelineSeeds, 26},
    {"skeleton", FuzzSkeleton, SkeletonSeeds, 110},
    {"wave", FuzzWave, WaveSeeds, 57000},
    {"fonts", FuzzFonts, FontsSeeds, 310},
    {"bakedfonts", FuzzBakedFonts, BakedFontsSeeds, 350},
    {"language", FuzzLanguage, LanguageSeeds, 160},
    {"particles", FuzzParticles, ParticlesSeeds, 2900},
    {"touchscript", FuzzTouchScript, TouchScriptSeeds, 12000},
    {"registry", FuzzRegistry, RegistrySeeds, 4000},
    {"basen", FuzzBaseN, BaseNSeeds, 11000},
    {"utf", FuzzUtf, UtfSeeds, 29000},
    {"savefile", FuzzSaveFile, SaveSeeds, 22},
    {"storageanswer", FuzzStorageAnswer, StorageAnswerSeeds, 1000},
    {"urlcache", FuzzUrlCache, UrlCacheSeeds, 310},
    {"cloudanswer", FuzzCloudAnswer, CloudAnswerSeeds, 490},
    {"remotesettings", FuzzRemoteSettings, RemoteSettingsSeeds, 6100},
    {"catalog", FuzzCatalog, CatalogSeeds, 1300},
    {"storequeue", FuzzStoreQueue, StoreQueueSeeds, 100},
    {"analyticslog", FuzzAnalyticsLog, AnalyticsLogSeeds, 8100},
    {"vast", FuzzVast, VastSeeds, 5600},
    {"adanswer", FuzzAdAnswer, AdAnswerSeeds, 5000},
    {"leaderboardanswer", FuzzLeaderboardAnswer, LeaderboardAnswerSeeds, 4200},
    {"saleevent", FuzzSaleEvent, SaleEventSeeds, 10000},
    {"towermap", FuzzTowerMap, TowerMapSeeds, 300},
    {"worlddata", FuzzWorldData, WorldDataSeeds, 340},
    {"shopcatalogue", FuzzShopCatalogue, ShopCatalogueSeeds, 11000},
    {"packlist", FuzzPackList, PackListSeeds, 350},
    {"eventdata", FuzzEventData, EventDataSeeds, 1500},
};

} // namespace

// The span points at a static array, so callers may keep it for the whole run.
std::span<const FuzzTarget> AllFuzzTargets()
{
    return kTargets;
}

// Traps instead of throwing. Some targets call this inside a try that catches std::exception, as
// the LZMA limit check does, and a thrown finding could be swallowed there.
void FuzzFinding()
{
    __builtin_trap();
}

} // namespace Kelvane::Tools
