#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/map/model/WorldDataModel.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <json/writer.h>

#include <memory>
#include <string>

namespace Kelvane::Tools {

namespace {

using namespace Kelvane::Fizzgrove;

const char* const kSaveFile = "localplayer.enc";

// Map 1 with two areas, so progress reads reach the area and level records.
const WorldDataModel& World()
{
    static const std::unique_ptr<WorldDataModel> world = [] {
        auto made = std::make_unique<WorldDataModel>();
        for (uint32_t level = 1; level <= 20; ++level)
            made->GetMap(1)->AddLevel(level, level <= 10 ? 1 : 2);
        return made;
    }();
    return *world;
}

// The save's text without its write stamps: a load and save may cross a second.
std::string Saved(const TQNPlayer& _player)
{
    Json::Value json;
    _player.Serialise(json);
    LocalEventSaveData::RemoveSaveStamps(json);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, json);
}

// A fresh load of the save file, with no backup from an earlier input.
std::unique_ptr<TQNPlayer> LoadFresh()
{
    Engine::FileUtils::DeleteFile(std::string(kSaveFile) + ".bak");
    auto player = std::make_unique<TQNPlayer>(World());
    player->Load();
    return player;
}

} // namespace

int FuzzSaveFile(const uint8_t* _data, size_t _size)
{
    // The bytes as the save file itself.
    PutScratchFile(kSaveFile, _data, _size);
    LoadFresh();

    // The bytes as the text of a whole save file: what loads saves and loads back the same.
    const std::string text(reinterpret_cast<const char*>(_data), _size);
    Engine::FileUtils::DeleteFile(kSaveFile);
    SaveFile::WriteEncryptedFile(kSaveFile, text);
    std::unique_ptr<TQNPlayer> player = LoadFresh();
    const std::string saved = Saved(*player);
    player->Save();
    if (Saved(*LoadFresh()) != saved)
        FuzzFinding();

    // And as a cloud copy merged into what loaded.
    player->ReceiveCloudCopy(text);
    return 0;
}

std::vector<std::vector<uint8_t>> SaveSeeds()
{
    auto player = std::make_unique<TQNPlayer>(World());
    player->AddTokens("seed", 120, true);
    player->GetPowerups().AddPowerup("", 6, 2, true);
    player->GetLivesInventory().RefillLives();
    player->GetWorldProgress().SetLevelLocked(1, 12, false);
    player->GetWorldProgress().SetStars(1, 12, 2);
    player->GetEventSaveDataService().BeginEvent("Local_Win_Streak", 4);
    player->AddPendingEventReward(1, "gold", 5, 0);
    const std::string text = Saved(*player);
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
