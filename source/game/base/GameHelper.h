#pragma once
#include "engine/Core/Quaternion.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/game/base/RayCast.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class DLCAssetInfo;
class PhysicsWorld;

// Small game-wide queries: resource packs, level geometry and physics, map and
// level names, text and number formatting. Level geometry lives in
// GameHelper.cpp, packs in GameHelperPacks.cpp, texts and names in GameHelperText.cpp.
class GameHelper {
public:
    // Resource packs by number; the pack-name table in GameHelperPacks.cpp gives their files.
    enum eResourcePack : int32_t {
        eResourcePack_GUI = 0, // every screen layout waits for it
        eResourcePack_Map = 14,
        eResourcePack_Level = 15,
        eResourcePack_DailyRewards = 16,
        eResourcePack_GuestDromund = 297,
        eResourcePack_None = 304,
    };

    // The file name of a resource pack; null for a number without a pack.
    static const char* GetResourcePackName(int32_t _pack);
    // "locale/EN/" + the pack's file name; empty for a number without a pack.
    static Engine::String GetResourcePackPath(int32_t _pack);
    // Through the game asset manager, which counts loads: false (logged) when the
    // pack has no file or could not be loaded.
    static bool LoadResourcePack(int32_t _pack);
    // Releases one load; the pack goes with its last.
    static void UnloadResourcePack(int32_t _pack);
    static bool IsResourcePackLoaded(int32_t _pack);
    // The map's packs, Map and GuestDromund, each unless loaded.
    static void LoadCommonPacks();
    static void LoadMapResourcePacks() { LoadCommonPacks(); }
    // The map's packs, each when loaded.
    static void UnloadMapPacks();
    // The pack of a level objective (0 to 5); eResourcePack_None for others.
    static int32_t GetObjectiveResourcePack(int32_t _objective);
    // The pack holding a level background's picture.
    static int32_t GetBackgroundResourcePack(int32_t _background);
    // The level background picture of a background number: the underwater one for
    // 13, 45 and 46, the jungle for every other.
    static uint32_t GetBackgroundTextureId(int32_t _background);
    // A level's packs, each unless loaded: the level pack, the optional level pack when
    // asked, the background's and the objective's, the active pig pack, the pack of the objective's
    // main bird except in endless levels, for endless levels GuestDromund and the endless-level pack, and the running local events'
    // level packs.
    static void LoadLevelPacks(int32_t _background, int32_t _objective, bool _optionalPack, bool _endless);
    // Each when loaded: the level and optional level packs, the active pig pack, the main birds'
    // packs, every background and objective pack, the running local events' level packs, and for
    // endless levels the two endless packs.
    static void UnloadLevelResourcePacks(bool _endless);
    // The level pack and the background's and objective's packs are loaded.
    static bool AreLevelPacksLoaded(int32_t _background, int32_t _objective);
    // The resource pack of a sale pack kind (0 to 23); eResourcePack_None for others.
    static int32_t GetSaleResourcePack(int32_t _saleKind);
    static bool IsItemResourcePackLoaded(int32_t _saleKind);
    static void UnloadSaleResourcePack(int32_t _saleKind);
    // Enables (priority 1) or disables the content pack of a sale pack kind with the
    // general content manager; nothing without one.
    static void SetSalePackEnabled(int32_t _saleKind, bool _enable);
    // Whether the content list names the kind's content pack: one it does not name never
    // arrives, however often it is asked for. True while there is no content manager yet.
    static bool IsSalePackListed(int32_t _saleKind);
    // 1, doing nothing, while the kind's content pack is not queued or present; else
    // loads the kind's resource pack unless loaded, and 2.
    static int32_t LoadSaleResourcePack(int32_t _saleKind);
    // The archive registry's size of the pack's archive; 0 for an archive it does not know.
    static uint32_t GetArchiveSize(const DLCAssetInfo& _pack);

    // Mounts "locale/EN/dlc/archives/cross_promo.dz" of the caches folder when it is
    // there and not mounted; true when it is mounted. A missing archive is no error.
    static bool MountCrossPromoArchive();
    // The cross-promotion sprite sheet "CrossPromo.sheet.json" of that archive, through
    // the application's cross-promotion texture manager; false when not loaded.
    static bool LoadCrossPromoTextures();
    static bool UnloadCrossPromoTextures();

    // "1,234,567".
    static Engine::String FormatNumberWithCommas(int64_t _number);
    // "1st", "2nd", "3rd", "4th" ... "11th" to "19th" by the last two digits; the
    // plain number for 0 or less.
    static Engine::String GetOrdinalText(int32_t _number);
    static Engine::String FormatOrdinal(int32_t _number) { return GetOrdinalText(_number); }
    // "images/x<asset scale>/<name>" when that file exists, else the other of x2 and x4
    // when it does, else "images/<name>".
    static Engine::String GetScaledImagePath(const Engine::String& _name);

    // The folder name of a map id (0 to 9), else "unknown_map_<id>".
    static Engine::String GetMapName(int32_t _mapId);
    // "locale/EN/world/<map name>/levels/".
    static Engine::String GetLevelsFolder(int32_t _mapId);
    // "level_" + four digits.
    static Engine::String GetLevelKey(uint32_t _level);
    // The levels folder + the level key + ".itx".
    static Engine::String GetLevelFilePath(int32_t _mapId, uint32_t _level);
    // What an area's gate and unlock popups show: the area's name key and its picture.
    struct GateData {
        Engine::String nameKey;
        Engine::String picture; // "gates/wp/AreaUnlock<area>.webp"
    };
    // The gate data of an area of the world map. An area the map lacks gets an empty
    // name (logged; the popups then keep their own text); an area without a name is a
    // programming error.
    static GateData GetGateData(uint32_t _areaId);
    // The leaderboard and analytics id: "Infinite_Level", or ["B"] "M<map>L<level>".
    static Engine::String GetLevelIdentifier(int32_t _mapId, uint32_t _level, bool _infinite, bool _levelBlast);
    // "1" to "4", "Event", "Development", "" for 7, "Infinite" and "ChallengeTower"
    // for 8 and 9, "x<number>" for any other.
    static Engine::String GetMapLeaderboardName(int32_t _map);

    // False in Simplified and Traditional Chinese.
    static bool AreSocialFeaturesAvailable();
    // The social picture size, width in the low 16 bits and height in the high:
    // 200 on screens at least 1536 wide or 2048 high, 100 from 640 by 960, else 50.
    static uint32_t GetProfilePictureSize();
    // A social request dialog's answer: "request" becomes the id and each element of
    // a "to" array a recipient. False for an empty text or one that is not a JSON object.
    static bool ParseGameRequestResult(const std::string& _result, std::string& _requestId,
                                       std::vector<std::string>& _recipients);
    static bool ParseRequestResult(const std::string& _result, std::string& _requestId,
                                   std::vector<std::string>& _recipients)
    {
        return ParseGameRequestResult(_result, _requestId, _recipients);
    }
    // The text between "<key>=" and the next "&" (or the end) of a query-style text;
    // the key must be whole (start the text or follow "&", "?" or "#"). False when absent.
    static bool GetQueryValue(const std::string& _text, const std::string& _key, std::string& _value);
    // Every value of the key, in order; false when there is none.
    static bool GetQueryList(const std::string& _text, const std::string& _key, std::vector<std::string>& _values);

    // The running version ("major.minor.micro").
    static std::string GetAppVersionText();
    // The running version is lower, major first.
    static bool IsAppVersionBelow(uint32_t _major, uint32_t _minor, uint32_t _micro);
    // The store page of index 0 to 2; empty for others.
    static Engine::String GetStoreLink(int32_t _store);

    // True while the remotely configured additional pigs are active: the active pig
    // pack is enabled and now lies in its time window. Inside the window it enables
    // the pack's content pack, outside it disables it.
    static bool IsAdditionalPigsActive();

    // The scrambled save-file format (SaveFile.h): the text scrambled with the
    // save-file key, followed by its check value, written crash-safe.
    static bool WriteEncryptedFile(const Engine::String& _path, const std::string& _text)
    {
        return SaveFile::WriteEncryptedFile(_path, _text);
    }
    // False when the file (and its backup) is missing, empty or damaged.
    static bool ReadEncryptedFile(const Engine::String& _path, std::string& _text)
    {
        return SaveFile::ReadEncryptedFile(_path, _text);
    }
    // The bubbles the launcher holds for swapping: 3 while the local event "Triple_Swap"
    // runs, else 2.
    static int32_t GetSwapQueueSize();
    // The rotation about the screen normal that Node::SetRotation takes.
    static Engine::Quaternion RotationFromAngle(float _radians);

    // The running special event shows its collection items (kind-50 bubbles,
    // flag 0x100) on levels: a "Collection_Mini" event is active.
    static bool IsCollectionEventActive();
    // The "Collection_Mini" event runs and the player has reached its unlock level
    // on the current map.
    static bool IsCandyActive();
    // The power-up a continue gives: on endless levels (kind 2) the one _name says,
    // on others the remote settings' "game"."continuePowerup"; "rainbow" 7,
    // "fireball" 6, "crush" 5, "eagleEye" 8, any other name 7.
    static int32_t GetContinueBoostKind(int32_t _levelKind, const std::string& _name);

    // Swept circles for the aim prediction. The ray starts at _origin with the
    // unit _direction; distances run along it, in the ray's units.

    // Where a circle swept along a segment touches a face or an end of it.
    enum eSweepContact : int32_t {
        eSweepContact_None = 0,
        eSweepContact_Face = 1,
        eSweepContact_FirstEnd = 2,
        eSweepContact_SecondEnd = 3,
    };
    struct SweepHit {
        bool hit = false;
        float distance = 0.0f;
        eSweepContact contact = eSweepContact_None;
    };
    // The first distance at which a circle of _radius touches the segment
    // _a-_b; a circle already touching it at the start hits at 0.
    static SweepHit SweepCircleAgainstSegment(const Engine::Vec2& _origin, const Engine::Vec2& _direction,
                                              float _radius, const Engine::Vec2& _a, const Engine::Vec2& _b);
    // The circle against a circle (radius sum): the smaller non-negative root,
    // or with _anyRoot the smaller root even behind the origin. No hit when the
    // ray misses.
    static SweepHit SweepCircleAgainstCircle(const Engine::Vec2& _origin, const Engine::Vec2& _direction,
                                             float _radius, const Engine::Vec2& _centre, float _circleRadius,
                                             bool _anyRoot);
    // The bubble radius, 29 pixels, in metres.
    static float GetBubbleRadiusMetres();
    // The shot's core radius for a speed factor in [0, 1]: the whole bubble at 0, a fifth of it at 1.
    static float GetShotCoreRadius(float _speed);
    // A falling bubble a shot may hit: its body no lower than 464 pixels on
    // screen and its first fixture meeting the shot or its core.
    static bool IsFallingBubbleShootable(const b2Body* _body);
    // The predicted stretch of a shot from _start (metres) along _direction: a
    // ray cast with the core and full radii, run along the centre line and
    // along lines one bubble radius to either side, 5000 pixels each. Kinds 6
    // and 7 are boosted; the ceiling is swept with the full radius too unless
    // in board mode without spin, and passed only with spin.
    static std::unique_ptr<RayCast> TraceShot(const Engine::Vec2& _direction, PhysicsWorld& _world,
                                              const Engine::Vec2& _start, int32_t _kind, bool _spin,
                                              bool _boardMode, const std::vector<b2Fixture*>& _ignored,
                                              float _speed);
    // The signed distance from the point to the line through _a and _b,
    // positive on the left of _a -> _b.
    static float PerpendicularOffset(const Engine::Vec2& _point, const Engine::Vec2& _a, const Engine::Vec2& _b);
};

} // namespace Kelvane::Fizzgrove
