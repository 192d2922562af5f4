#include "tools/fuzz/FuzzTargets.h"

namespace Kelvane::Tools {

namespace {

const FuzzTarget kTargets[] = {
    {"archive", FuzzArchive, ArchiveSeeds},
    {"pack", FuzzPack, PackSeeds},
    {"json", FuzzJson, JsonSeeds},
    {"level", FuzzLevel, LevelSeeds},
    {"image", FuzzImage, ImageSeeds},
    {"texture", FuzzTexture, TextureSeeds},
    {"layout", FuzzLayout, LayoutSeeds},
    {"timeline", FuzzTimeline, TimelineSeeds},
    {"skeleton", FuzzSkeleton, SkeletonSeeds},
    {"wave", FuzzWave, WaveSeeds},
    {"fonts", FuzzFonts, FontsSeeds},
    {"bakedfonts", FuzzBakedFonts, BakedFontsSeeds},
    {"language", FuzzLanguage, LanguageSeeds},
    {"particles", FuzzParticles, ParticlesSeeds},
    {"touchscript", FuzzTouchScript, TouchScriptSeeds},
    {"registry", FuzzRegistry, RegistrySeeds},
    {"basen", FuzzBaseN, BaseNSeeds},
    {"utf", FuzzUtf, UtfSeeds},
    {"savefile", FuzzSaveFile, SaveSeeds},
    {"storageanswer", FuzzStorageAnswer, StorageAnswerSeeds},
    {"urlcache", FuzzUrlCache, UrlCacheSeeds},
    {"cloudanswer", FuzzCloudAnswer, CloudAnswerSeeds},
    {"remotesettings", FuzzRemoteSettings, RemoteSettingsSeeds},
    {"catalog", FuzzCatalog, CatalogSeeds},
    {"storequeue", FuzzStoreQueue, StoreQueueSeeds},
    {"analyticslog", FuzzAnalyticsLog, AnalyticsLogSeeds},
    {"vast", FuzzVast, VastSeeds},
    {"adanswer", FuzzAdAnswer, AdAnswerSeeds},
    {"leaderboardanswer", FuzzLeaderboardAnswer, LeaderboardAnswerSeeds},
    {"saleevent", FuzzSaleEvent, SaleEventSeeds},
    {"towermap", FuzzTowerMap, TowerMapSeeds},
    {"worlddata", FuzzWorldData, WorldDataSeeds},
    {"shopcatalogue", FuzzShopCatalogue, ShopCatalogueSeeds},
    {"packlist", FuzzPackList, PackListSeeds},
    {"eventdata", FuzzEventData, EventDataSeeds},
};

} // namespace

std::span<const FuzzTarget> AllFuzzTargets()
{
    return kTargets;
}

void FuzzFinding()
{
    __builtin_trap();
}

} // namespace Kelvane::Tools
