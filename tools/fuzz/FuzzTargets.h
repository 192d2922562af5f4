#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Fuzz targets of the readers of outside data: each takes any bytes and must
// neither crash nor read or write out of bounds, and a reader whose output is
// written back checks that it reads back the same. They serve libFuzzer (under
// clang) and the bounded mutation loops of the tests alike.
namespace Kelvane::Tools {

// Mounts the bytes as a `.dz` archive and reads every member, seeking about.
int FuzzArchive(const uint8_t* _data, size_t _size);
// Loads the bytes as a pack file and as a nested pack blob.
int FuzzPack(const uint8_t* _data, size_t _size);
// Parses the bytes as JSON, describes a record from the tree and prints it back.
int FuzzJson(const uint8_t* _data, size_t _size);
// Loads the bytes as a level file; a level that loads must hold a whole grid.
int FuzzLevel(const uint8_t* _data, size_t _size);
// Decodes the bytes as PNG, JPEG and WebP through the engine's decoders.
int FuzzImage(const uint8_t* _data, size_t _size);
// Reads the bytes as a texture blob and as a texture region blob.
int FuzzTexture(const uint8_t* _data, size_t _size);
// Reads the bytes as a screen layout and builds its widgets.
int FuzzLayout(const uint8_t* _data, size_t _size);
// Reads the bytes as a timeline animation blob and plays what loads.
int FuzzTimeline(const uint8_t* _data, size_t _size);
// Reads the bytes as an atlas file, and as a skeleton file over a sound atlas, and poses it.
int FuzzSkeleton(const uint8_t* _data, size_t _size);
// Reads the bytes as a WAVE file.
int FuzzWave(const uint8_t* _data, size_t _size);
// Loads the bytes as a fonts file and measures text in every font it registers.
int FuzzFonts(const uint8_t* _data, size_t _size);
// Loads the bytes as a baked fonts file and measures text in every font it registers.
int FuzzBakedFonts(const uint8_t* _data, size_t _size);
// Loads the bytes as the English and the French language files and looks texts up.
int FuzzLanguage(const uint8_t* _data, size_t _size);
// Reads the bytes as a particle effect file and runs the effect by each technique.
int FuzzParticles(const uint8_t* _data, size_t _size);
// Parses the bytes as a touch script and replays it.
int FuzzTouchScript(const uint8_t* _data, size_t _size);
// Reads the bytes as the enciphered registry file and as its deciphered text.
int FuzzRegistry(const uint8_t* _data, size_t _size);
// Decodes the bytes as hexadecimal and base64url, and encodes them both ways.
int FuzzBaseN(const uint8_t* _data, size_t _size);
// Converts the bytes from and to every text encoding of the platform library.
int FuzzUtf(const uint8_t* _data, size_t _size);
// Loads the bytes as a player profile's save file, and as the text inside one
// (what loads must save and load back the same), and merges them as a cloud copy.
int FuzzSaveFile(const uint8_t* _data, size_t _size);
// Reads the bytes as the key/value storage's store and read answers, decoding the
// value they carry, and decodes them as a stored value; any bytes pack and read back.
int FuzzStorageAnswer(const uint8_t* _data, size_t _size);
// Loads the bytes as the image cache's file of a URL; what loads is the rest after the header.
int FuzzUrlCache(const uint8_t* _data, size_t _size);
// Reads the bytes as each cloud service's answer (assets, consents, vouchers, codes,
// rewards, purchase validation, network time, migration, session tokens) and as an
// LZMA payload; any bytes pack and unpack the same.
int FuzzCloudAnswer(const uint8_t* _data, size_t _size);
// Reads the bytes as the remote settings and draws the win-streak rewards they give.
int FuzzRemoteSettings(const uint8_t* _data, size_t _size);
// Reads the bytes as the catalog and the provider catalog answers; each product
// read writes back and reads the same.
int FuzzCatalog(const uint8_t* _data, size_t _size);
// Starts the store on the bytes as its queue and receipt files and finishes what it queued.
int FuzzStoreQueue(const uint8_t* _data, size_t _size);
// Reads the bytes as the analytics log, plain and packed; what reads whole writes back the same.
int FuzzAnalyticsLog(const uint8_t* _data, size_t _size);
// Reads the bytes as a VAST document and makes the end card its companions give.
int FuzzVast(const uint8_t* _data, size_t _size);
// Reads the bytes as the ads service's answers to a fetch and to a tracking event.
int FuzzAdAnswer(const uint8_t* _data, size_t _size);
// Reads the bytes as the weekly leaderboard service's answers to a board fetch, a score and a
// reward claim (and as the claim itself).
int FuzzLeaderboardAnswer(const uint8_t* _data, size_t _size);
// Reads the bytes as a sale of each kind of the remote sales data and asks it what the shop asks.
int FuzzSaleEvent(const uint8_t* _data, size_t _size);
// Reads the bytes as a challenge tower's map file and walks its levels and decorations.
int FuzzTowerMap(const uint8_t* _data, size_t _size);
// Loads the bytes as the world map's stream file and builds the world's description from it.
int FuzzWorldData(const uint8_t* _data, size_t _size);
// Reads the bytes as the remote shop: its entries with their bonuses, and its layout.
int FuzzShopCatalogue(const uint8_t* _data, size_t _size);
// Reads the bytes as a content pack list and as a map area pack list, and picks variants.
int FuzzPackList(const uint8_t* _data, size_t _size);
// Reads the bytes as the profile's event records; what reads writes back the same.
int FuzzEventData(const uint8_t* _data, size_t _size);

// Valid inputs made by our writers, for the mutation loops to start from.
std::vector<std::vector<uint8_t>> ArchiveSeeds();
std::vector<std::vector<uint8_t>> PackSeeds();
std::vector<std::vector<uint8_t>> JsonSeeds();
std::vector<std::vector<uint8_t>> LevelSeeds();
std::vector<std::vector<uint8_t>> ImageSeeds();
std::vector<std::vector<uint8_t>> TextureSeeds();
std::vector<std::vector<uint8_t>> LayoutSeeds();
std::vector<std::vector<uint8_t>> TimelineSeeds();
std::vector<std::vector<uint8_t>> SkeletonSeeds();
std::vector<std::vector<uint8_t>> WaveSeeds();
std::vector<std::vector<uint8_t>> FontsSeeds();
std::vector<std::vector<uint8_t>> BakedFontsSeeds();
std::vector<std::vector<uint8_t>> LanguageSeeds();
std::vector<std::vector<uint8_t>> ParticlesSeeds();
std::vector<std::vector<uint8_t>> TouchScriptSeeds();
std::vector<std::vector<uint8_t>> RegistrySeeds();
std::vector<std::vector<uint8_t>> BaseNSeeds();
std::vector<std::vector<uint8_t>> UtfSeeds();
std::vector<std::vector<uint8_t>> SaveSeeds();
std::vector<std::vector<uint8_t>> StorageAnswerSeeds();
std::vector<std::vector<uint8_t>> UrlCacheSeeds();
std::vector<std::vector<uint8_t>> CloudAnswerSeeds();
std::vector<std::vector<uint8_t>> RemoteSettingsSeeds();
std::vector<std::vector<uint8_t>> CatalogSeeds();
std::vector<std::vector<uint8_t>> StoreQueueSeeds();
std::vector<std::vector<uint8_t>> AnalyticsLogSeeds();
std::vector<std::vector<uint8_t>> VastSeeds();
std::vector<std::vector<uint8_t>> AdAnswerSeeds();
std::vector<std::vector<uint8_t>> LeaderboardAnswerSeeds();
std::vector<std::vector<uint8_t>> SaleEventSeeds();
std::vector<std::vector<uint8_t>> TowerMapSeeds();
std::vector<std::vector<uint8_t>> WorldDataSeeds();
std::vector<std::vector<uint8_t>> ShopCatalogueSeeds();
std::vector<std::vector<uint8_t>> PackListSeeds();
std::vector<std::vector<uint8_t>> EventDataSeeds();

// One target with its seeds; the name is also its fixture folder under testdata/fuzz.
// `mutations` is how many mutated inputs the test loop tries: a count rather than a time,
// so that every machine tries the same inputs, set to about a second of the sanitized
// build's work on this reader.
struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
    std::vector<std::vector<uint8_t>> (*seeds)();
    size_t mutations;
};

// Every target above, in that order.
std::span<const FuzzTarget> AllFuzzTargets();

// Stops the run as a crash would: a reader broke a property its target checks.
[[noreturn]] void FuzzFinding();

} // namespace Kelvane::Tools
