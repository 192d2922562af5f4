#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"

#include <json/value.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The rate prompt's reward and store links, from "incentivisation"."rate" of the remote
// settings; each change of the settings reads them again from the defaults up, so a key
// that disappears brings its default back. One record, made on first use.
class RateAppSettings : public Crosslane_Legacy::SignalListener {
public:
    static constexpr const char* kDefaultUrlApple = "https://fizzgrove.example/store/ios";
    static constexpr const char* kDefaultUrlGoogle = "https://fizzgrove.example/store/android";
    static constexpr const char* kDefaultUrlHate = "https://fizzgrove.example/help";
    static constexpr int32_t kDefaultLevel = 16;

    static RateAppSettings& GetInstance();
    static void Destroy();

    // The remote settings service's current settings.
    void Read();
    // _settings: the whole remote settings document.
    void ReadSettings(const Json::Value& _settings);

    int32_t gold = 0;
    int32_t level = kDefaultLevel;
    bool active = false;
    Engine::String urlApple;
    Engine::String urlGoogle;
    Engine::String urlHate;

private:
    RateAppSettings();
    ~RateAppSettings();
    void SetDefaults();

    static RateAppSettings* s_instance;
};

} // namespace Kelvane::Fizzgrove
