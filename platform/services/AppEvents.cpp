#include "platform/services/AppEvents.h"

#include "platform/device/Device.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>

namespace Kelvane::Platform {

AppEvents& AppEvents::Get()
{
    static AppEvents s_events(GetCachesFolder() + "/app_events.jsonl");
    return s_events;
}

void AppEvents::LogEvent(const std::string& _name, double _valueToSum,
                         const std::map<std::string, std::string>& _parameters)
{
    Json::Value event(Json::objectValue);
    event["name"] = _name;
    event["value"] = _valueToSum;
    Json::Value& parameters = event["parameters"] = Json::Value(Json::objectValue);
    for (const auto& [name, value] : _parameters)
        parameters[name] = value;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::ofstream file(m_path, std::ios::app);
    file << Json::writeString(builder, event) << '\n';
    if (!file)
        std::fprintf(stderr, "ERROR: %s: the app event \"%s\" cannot be written\n", m_path.c_str(), _name.c_str());
}

} // namespace Kelvane::Platform
