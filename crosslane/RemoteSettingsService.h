#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// One entry of the active A/B experiments.
struct ActiveExperiment {
    std::string experimentId;
    std::string experimentName;
    std::string flavourId;
    std::string flavourName;
};

// The game's remote settings: one JSON tree of tuning values, chosen between the
// document shipped with the game and the last downloaded one by their
// "updatedAt" stamps, with A/B fragments merged on top. Game code reads members
// straight from the tree, with its own default for each; it never writes it.
// Main thread only.
class RemoteSettingsService : public Service {
    KELVANE_SERVICE(RemoteSettingsService, Service)

public:
    // Stores the names and loads.
    RemoteSettingsService(const std::string& _defaultFile, const std::string& _downloadedFile);

    // A document with a positive stamp is in use.
    virtual bool HasSettings() const;

    // Chooses between the two files: the downloaded one unless the shipped one
    // is newer; a chosen download's "__system"."abJson" block is applied.
    void Load();
    // Takes the block's sample group and experiments, merges its fragments in
    // order (conditional ones only when an onCriteria listener accepts them) and
    // fires onSettingsChanged.
    void ApplyABSettings(const Json::Value& _block);

    const Json::Value& GetSettings() const { return m_settings; }
    int64_t GetSettingsStamp() const { return m_settingsStamp; }
    int32_t GetSampleGroup() const { return m_sampleGroup; }
    const std::vector<ActiveExperiment>& GetActiveExperiments() const { return m_activeExperiments; }

    Signal0 onSettingsChanged;
    // (the fragment's "@criteria", whether it applies): a listener sets the flag.
    Signal2<const Json::Value&, bool&> onCriteria;

protected:
    int64_t m_refreshInterval = 900; // seconds between refreshes on return to the foreground
    int64_t m_lastRequestTime = 0;   // seconds since 1970; 0 before the first request
    std::string m_defaultFileName;
    std::string m_downloadedFileName;

private:
    int64_t m_settingsStamp = 0;
    int32_t m_sampleGroup = 0;
    Json::Value m_settings;
    std::vector<ActiveExperiment> m_activeExperiments;
};

} // namespace Kelvane::Crosslane_Legacy
