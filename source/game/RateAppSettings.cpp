/*
 * Holds the single copy of the rate prompt's values and keeps it in step with the remote settings.
 * GetInstance creates it, connects Read to the change signal and reads once; Read fetches the
 * document and ReadSettings parses it. Without the service or the expected objects in the
 * document, the defaults stand.
 */
#include "source/game/RateAppSettings.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"

namespace Kelvane::Fizzgrove {

RateAppSettings* RateAppSettings::s_instance = nullptr;

namespace {

Crosslane_Legacy::RemoteSettingsService* RemoteSettings()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    return services != nullptr ? services->GetService<Crosslane_Legacy::RemoteSettingsService>() : nullptr;
}

} // namespace

RateAppSettings& RateAppSettings::GetInstance()
{
    if (s_instance == nullptr) {
        s_instance = new RateAppSettings();
        if (auto* remote = RemoteSettings())
            remote->onSettingsChanged.Connect({s_instance, &RateAppSettings::Read});
        // Read directly so that the first caller already gets the remote values instead of waiting
        // for a change signal.
        s_instance->Read();
    }
    return *s_instance;
}

void RateAppSettings::Destroy()
{
    // The connection holds the raw instance pointer, so it has to go before the delete.
    if (s_instance != nullptr)
        if (auto* remote = RemoteSettings())
            remote->onSettingsChanged.Disconnect({s_instance, &RateAppSettings::Read});
    delete s_instance;
    s_instance = nullptr;
}

RateAppSettings::RateAppSettings()
{
    SetDefaults();
}

RateAppSettings::~RateAppSettings() = default;

void RateAppSettings::SetDefaults()
{
    gold = 0;
    level = kDefaultLevel;
    active = false;
    urlApple = kDefaultUrlApple;
    urlGoogle = kDefaultUrlGoogle;
    urlHate = kDefaultUrlHate;
}

void RateAppSettings::Read()
{
    const auto* remote = RemoteSettings();
    ReadSettings(remote != nullptr ? remote->GetSettings() : Json::Value::nullSingleton());
}

void RateAppSettings::ReadSettings(const Json::Value& _settings)
{
    SetDefaults();
    // JsonCpp looks up a key only in an object or null, so the type is tested first. A missing key
    // yields null, which fails isObject too.
    if (!_settings.isObject() || !_settings["incentivisation"].isObject())
        return;
    const Json::Value& rate = _settings["incentivisation"]["rate"];
    if (!rate.isObject())
        return;
    // A key of the wrong type keeps its default.
    if (rate["active"].isBool())
        active = rate["active"].asBool();
    if (rate["gold"].isInt())
        gold = rate["gold"].asInt();
    if (rate["level"].isInt())
        level = rate["level"].asInt();
    const struct {
        const char* key;
        Engine::String* field;
    } urls[] = {{"url_apple", &urlApple}, {"url_google", &urlGoogle}, {"url_hate", &urlHate}};
    for (const auto& url : urls)
        if (rate[url.key].isString())
            *url.field = rate[url.key].asCString();
}

} // namespace Kelvane::Fizzgrove
