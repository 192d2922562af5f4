#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace Kelvane::Tools {

namespace {

// The records as written, less the time of the writing each one carries.
Json::Value WithoutSaveTimes(Json::Value _records)
{
    for (const std::string& kind : _records.getMemberNames())
        if (_records[kind].isObject())
            _records[kind].removeMember("lastSaveTimeStamp");
    return _records;
}

} // namespace

int FuzzEventData(const uint8_t* _data, size_t _size)
{
    using Kelvane::Fizzgrove::EventSaveDataService;
    Json::Value root;
    std::string error;
    if (!Engine::FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, false, root, error))
        return 0;
    // The profile's event records: what reads writes back and reads the same.
    auto read = std::make_unique<EventSaveDataService>();
    read->ReadJson(root);
    Json::Value written;
    read->WriteJson(written);
    auto again = std::make_unique<EventSaveDataService>();
    again->ReadJson(written);
    Json::Value rewritten;
    again->WriteJson(rewritten);
    if (WithoutSaveTimes(rewritten) != WithoutSaveTimes(written))
        FuzzFinding();
    // And as a cloud copy merged into them.
    again->MergeJson(root);
    return 0;
}

std::vector<std::vector<uint8_t>> EventDataSeeds()
{
    auto service = std::make_unique<Kelvane::Fizzgrove::EventSaveDataService>();
    service->MarkEventStarted("Guest_Bird", 12);
    service->MarkEventCompleted("Guest_Bird", 12);
    service->SetNumberOfEscapes(2);
    service->SetChallengeTowerHardMode(true);
    Json::Value json;
    service->WriteJson(json);
    const std::string text = json.toStyledString();
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
