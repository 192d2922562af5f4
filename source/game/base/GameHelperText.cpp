/*
 * Turns ids, numbers and raw text into display strings, asset paths, storage keys and small
 * answers about the screen, the language and the app version. The functions keep nothing between
 * calls; what their arguments don't tell, they ask of the asset, localisation, map and screen
 * code. Level file paths are built in layers, from folder, key and extension, and a single query
 * value is the first entry of the query list. Input that can't be used gives an empty text, false
 * or a partly filled result.
 */
#include "source/game/base/GameHelper.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/Questbook/ChapterData.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/common/NumberText.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelLeaderboard.h"
#include "source/map/model/WorldDataModel.h"

#include <json/value.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace Kelvane::Fizzgrove {

namespace {

// Map folder names by map id.
// The languages without the social network: Simplified and Traditional Chinese.
constexpr int32_t kSimplifiedChinese = 9;
constexpr int32_t kTraditionalChinese = 10;

// Store pages: App Store, another store, Google Play.
constexpr std::array<const char*, 3> kStoreLinks = {"https://apps.example.com/fizzgrove",
                                                    "https://store.example.com/fizzgrove",
                                                    "https://play.example.com/fizzgrove"};

// The width in %04u is a minimum: 7 gives "0007", while 12345 keeps its five digits. The buffer
// has room for the ten digits of the largest uint32_t and the terminator.
std::string FourDigits(uint32_t _level)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%04u", _level);
    return text;
}

} // namespace

Engine::String GameHelper::FormatNumberWithCommas(int64_t _number)
{
    // The namespace must be spelled out: inside the class the bare name finds this method first,
    // not the free function that does the formatting.
    return Engine::String(Fizzgrove::FormatNumberWithCommas(_number).c_str());
}

Engine::String GameHelper::GetOrdinalText(int32_t _number)
{
    std::string text = std::to_string(_number);
    // Zero and negative numbers get no suffix, which also keeps the remainders below from being
    // negative.
    if (_number <= 0)
        return text.c_str();
    // The last two digits are checked before the last one because the teens break the pattern: 112
    // has lastTwo 12 and becomes "112th", while 122 has lastTwo 22 and last 2 and becomes "122nd".
    const int32_t lastTwo = _number % 100;
    const int32_t last = _number % 10;
    if (lastTwo >= 11 && lastTwo <= 19)
        text += "th";
    else
        text += last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return text.c_str();
}

Engine::String GameHelper::GetScaledImagePath(const Engine::String& _name)
{
    // The packs' scale first: a small screen drawing the x4 pictures samples and holds four
    // times the texels it shows.
    const int own = Engine::AssetManager::GetAssetScale();
    // Two scales are tried at most: 4 then 2 on an x4 device, otherwise the device's own scale and
    // then 4.
    for (const int scale : {own, own == 4 ? 2 : 4}) {
        const Engine::String path = Engine::String(("images/x" + std::to_string(scale) + "/").c_str()) + _name;
        if (Engine::FileUtils::FileExists(path.CStr()))
            return path;
    }
    // The last resort is the unscaled folder. It is returned without an existence check, so a path
    // from here may name no file.
    return Engine::String("images/") + _name;
}

Engine::String GameHelper::GetMapName(int32_t _mapId)
{
    return WorldDataModel::GetMapFolderName(_mapId).c_str();
}

Engine::String GameHelper::GetLevelsFolder(int32_t _mapId)
{
    return WorldDataModel::GetLevelsFolder(_mapId).c_str();
}

Engine::String GameHelper::GetLevelKey(uint32_t _level)
{
    return ("level_" + FourDigits(_level)).c_str();
}

Engine::String GameHelper::GetLevelFilePath(int32_t _mapId, uint32_t _level)
{
    // No separator is added between the parts, so the folder text has to end with its own. Level
    // 42 contributes "level_0042.itx".
    return GetLevelsFolder(_mapId) + GetLevelKey(_level) + ".itx";
}

GameHelper::GateData GameHelper::GetGateData(uint32_t _areaId)
{
    GateData data;
    // The picture is set before the area is looked up, so a caller still gets it when the area is
    // unknown and the function returns early without a name.
    data.picture = ("gates/wp/AreaUnlock" + std::to_string(_areaId) + ".webp").c_str();
    const MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
    const MapDescriptionArea* area = map != nullptr ? map->GetArea(_areaId) : nullptr;
    if (area == nullptr) {
        Engine::LogError(("GameHelper::GetGateData: the world map has no area " + std::to_string(_areaId)).c_str());
        return data;
    }
    // The area's chapter names it for the player; the map's own name for an area is
    // the tile it was first read from ("Tile 0").
    data.nameKey = Questbook::ChapterData::GetAreaTitle(int32_t(_areaId));
    if (data.nameKey.IsEmpty())
        data.nameKey = area->GetName();
    KELVANE_ASSERT(!data.nameKey.IsEmpty(), "GameHelper");
    return data;
}

Engine::String GameHelper::GetLevelIdentifier(int32_t _mapId, uint32_t _level, bool _infinite, bool _levelBlast)
{
    return Fizzgrove::GetLevelIdentifier(_mapId, _level, _infinite, _levelBlast).c_str();
}

Engine::String GameHelper::GetMapLeaderboardName(int32_t _map)
{
    return Fizzgrove::GetMapLeaderboardName(_map).c_str();
}

bool GameHelper::AreSocialFeaturesAvailable()
{
    const int32_t language = Engine::Localization::GetInstance()->GetLanguage();
    return language != kSimplifiedChinese && language != kTraditionalChinese;
}

uint32_t GameHelper::GetProfilePictureSize()
{
    const uint32_t width = Engine::GetScreenWidth();
    const uint32_t height = Engine::GetScreenHeight();
    // The widest class needs only one large side, the middle one needs both: 1080 x 2340 gives 200
    // through its height, 750 x 1334 gives 100, and 640 x 900 gives 50.
    const uint32_t side = width >= 1536 || height >= 2048 ? 200 : width >= 640 && height >= 960 ? 100 : 50;
    // The side goes into both 16-bit halves of the result; 100 becomes 100 + 100 * 65536 =
    // 6553700.
    return side | (side << 16);
}

bool GameHelper::ParseGameRequestResult(const std::string& _result, std::string& _requestId,
                                        std::vector<std::string>& _recipients)
{
    if (_result.empty())
        return false;
    Json::Value answer;
    std::string error;
    // False means that the text was no JSON object. An object without recipients still returns
    // true, so callers must look at the outputs to learn what it held.
    if (!Engine::FileUtils::ParseJson(_result.data(), _result.size(), false, answer, error) || !answer.isObject())
        return false;
    if (answer["request"].isConvertibleTo(Json::stringValue))
        _requestId = answer["request"].asString();
    const Json::Value& to = answer["to"];
    if (to.isArray()) {
        for (const Json::Value& recipient : to) {
            // Numeric ids are accepted as well as strings; nested objects and arrays with content
            // are skipped, as asString would throw on them.
            if (recipient.isConvertibleTo(Json::stringValue))
                _recipients.push_back(recipient.asString());
        }
    }
    return true;
}

bool GameHelper::GetQueryValue(const std::string& _text, const std::string& _key, std::string& _value)
{
    std::vector<std::string> values;
    if (!GetQueryList(_text, _key, values))
        return false;
    // A true answer from GetQueryList guarantees at least one entry, so front() is valid. When the
    // key repeats, the first value wins; without a match _value stays as it was.
    _value = values.front();
    return true;
}

bool GameHelper::GetQueryList(const std::string& _text, const std::string& _key, std::vector<std::string>& _values)
{
    // An empty key would be found at each position and never move the search forward, so the loop
    // would not end.
    if (_key.empty())
        return false;
    // Whole keys only: "id" must not match inside "userid".
    size_t at = 0;
    while ((at = _text.find(_key, at)) != std::string::npos) {
        const bool starts = at == 0 || _text[at - 1] == '&' || _text[at - 1] == '?' || _text[at - 1] == '#';
        const size_t after = at + _key.size();
        if (starts && after < _text.size() && _text[after] == '=') {
            const size_t end = _text.find('&', after + 1);
            // The value runs to the next '&' or the end of the text and is copied as written. With
            // key "id", "?id=5&userid=7&id=9" adds "5" and "9".
            _values.push_back(_text.substr(after + 1, end == std::string::npos ? std::string::npos : end - after - 1));
        }
        at = after;
    }
    return !_values.empty();
}

bool GameHelper::IsAppVersionBelow(uint32_t _major, uint32_t _minor, uint32_t _micro)
{
    // Parts that the version text lacks stay 0, so "2.1" compares as 2.1.0.
    uint32_t parts[3] = {0, 0, 0};
    std::istringstream version(GetAppVersionText());
    for (uint32_t& part : parts) {
        version >> part;
        version.ignore(1, '.');
    }
    const uint32_t wanted[3] = {_major, _minor, _micro};
    for (int i = 0; i < 3; ++i) {
        // The first differing part decides, compared as a number: 1.10.0 is not below 1.9.5,
        // because 10 exceeds 9. Equal versions reach the end and are not below.
        if (parts[i] != wanted[i])
            return parts[i] < wanted[i];
    }
    return false;
}

std::string GameHelper::GetAppVersionText()
{
    return KELVANE_APP_VERSION;
}

Engine::String GameHelper::GetStoreLink(int32_t _store)
{
    return _store >= 0 && size_t(_store) < kStoreLinks.size() ? kStoreLinks[size_t(_store)] : "";
}

namespace {
// The events find their pictures at the device's scale through this from the start.
[[maybe_unused]] const bool s_eventImagePathSet = (EventHooks::s_scaledImagePath = &GameHelper::GetScaledImagePath, true);
} // namespace

} // namespace Kelvane::Fizzgrove
