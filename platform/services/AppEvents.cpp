/*
 * Turns each event, purchase and activation into one JSON object and appends it as a line to the
 * file at m_path. The logging methods build the object and hand it to AppendLine, which opens the
 * file anew each time, so no stream is kept between calls.
 */
#include "platform/services/AppEvents.h"

#include "platform/device/Device.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>

namespace Kelvane::Platform {

namespace {

Json::Value ParameterObject(const std::map<std::string, std::string>& _parameters)
{
    // Starting as an object makes an empty map come out as {} rather than null.
    Json::Value object(Json::objectValue);
    for (const auto& [name, value] : _parameters)
        object[name] = value;
    return object;
}

void AppendLine(const std::string& _path, const Json::Value& _line, const std::string& _what)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::ofstream file(_path, std::ios::app);
    file << Json::writeString(builder, _line) << '\n';
    // A stream that failed to open stays failed through the write, so this check covers a bad path
    // too.
    if (!file)
        std::fprintf(stderr, "ERROR: %s: %s cannot be written\n", _path.c_str(), _what.c_str());
}

} // namespace

AppEvents& AppEvents::Get()
{
    // Built on the first call; the path then stays fixed for the life of the process.
    static AppEvents s_events(GetCachesFolder() + "/app_events.jsonl");
    return s_events;
}

void AppEvents::LogEvent(const std::string& _name, std::optional<double> _valueToSum,
                         const std::map<std::string, std::string>& _parameters)
{
    Json::Value event(Json::objectValue);
    event["name"] = _name;
    if (_valueToSum)
        event["value"] = *_valueToSum;
    event["parameters"] = ParameterObject(_parameters);
    AppendLine(m_path, event, "the app event \"" + _name + "\"");
}

void AppEvents::LogPurchase(double _amount, const std::string& _currency,
                            const std::map<std::string, std::string>& _parameters)
{
    Json::Value purchase(Json::objectValue);
    purchase["purchase"] = _amount;
    purchase["currency"] = _currency;
    purchase["parameters"] = ParameterObject(_parameters);
    AppendLine(m_path, purchase, "a purchase in " + _currency);
}

void AppEvents::ActivateApp()
{
    Json::Value activation(Json::objectValue);
    activation["activation"] = "app";
    AppendLine(m_path, activation, "the activation");
}

} // namespace Kelvane::Platform
