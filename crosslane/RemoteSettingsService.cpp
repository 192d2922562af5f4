/*
 * Builds the settings tree from the shipped file or the downloaded one, by comparing their stamps.
 * Construction runs Load, which passes a chosen download's embedded A/B block to ApplyABSettings.
 * That method merges fragments straight into the tree in use, so applying a second block adds to
 * the first one's changes rather than starting over.
 */
#include "crosslane/RemoteSettingsService.h"

#include "crosslane/KitDocuments.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <limits>

namespace Kelvane::Crosslane_Legacy {

namespace {

// Below the 0 that StampOf gives an unstamped document, so a missing or unreadable download loses
// even to shipped settings without a stamp.
constexpr int64_t kNoDocument = -1;

// A document's numeric "updatedAt" as a 64-bit integer, 0 without one.
int64_t StampOf(const Json::Value& _document)
{
    if (!_document.isObject() || !_document["updatedAt"].isNumeric())
        return 0;
    const Json::Value& stamp = _document["updatedAt"];
    if (stamp.isInt64())
        return stamp.asInt64();
    // Reached only by integers above the signed range, which are capped instead of wrapping to a
    // negative stamp.
    if (stamp.isUInt64())
        return std::numeric_limits<int64_t>::max();
    const double value = stamp.asDouble();
    // 9.2e18 lies just under the int64_t limit of about 9.223e18. Casting a double outside the
    // range is undefined, so values from here on are capped; smaller ones lose their fraction,
    // 1500.7 becoming 1500.
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// A member of an object; null for anything else.
const Json::Value& Member(const Json::Value& _value, const char* _name)
{
    // Static because a reference is returned. Lookups can be chained through absent levels, each
    // giving null again.
    static const Json::Value s_null;
    return _value.isObject() ? _value[_name] : s_null;
}

std::string TextOf(const Json::Value& _value)
{
    return _value.isString() ? _value.asString() : std::string();
}

} // namespace

RemoteSettingsService::RemoteSettingsService(const std::string& _defaultFile, const std::string& _downloadedFile)
    : m_defaultFileName(_defaultFile), m_downloadedFileName(_downloadedFile)
{
    // No listener can be connected yet, so conditional fragments are skipped in this first run and
    // onSettingsChanged reaches nobody.
    Load();
}

bool RemoteSettingsService::HasSettings() const
{
    return m_settingsStamp > 0;
}

void RemoteSettingsService::Load()
{
    Json::Value shipped;
    if (!Engine::FileUtils::LoadJsonFile(m_defaultFileName, shipped) || !shipped.isObject()) {
        if (Engine::FileUtils::FileExists(m_defaultFileName))
            Engine::LogError((m_defaultFileName + ": not a JSON object; the shipped settings are not used").c_str());
        shipped = Json::Value();
    }
    const int64_t shippedStamp = StampOf(shipped);

    Json::Value downloaded;
    const int64_t downloadedStamp = ReadKitDocument(m_downloadedFileName, downloaded) == eDocumentRead::Read
                                        ? StampOf(downloaded)
                                        : kNoDocument;

    // With a shipped stamp of 200, a download stamped 199 loses, while 200 or 201 is taken.
    if (downloadedStamp < shippedStamp) {
        m_settings = std::move(shipped);
        m_settingsStamp = shippedStamp;
        m_sampleGroup = 0;
        return;
    }
    m_settings = std::move(downloaded);
    m_settingsStamp = downloadedStamp;
    // A copy, not a reference: ApplyABSettings merges into m_settings, the very tree that holds
    // this block, and could change it while still reading it.
    const Json::Value block = Member(Member(m_settings, "__system"), "abJson");
    ApplyABSettings(block);
}

void RemoteSettingsService::ApplyABSettings(const Json::Value& _block)
{
    const Json::Value& group = Member(_block, "sampleGroup");
    m_sampleGroup = group.isInt() ? group.asInt() : 0;

    m_activeExperiments.clear();
    const Json::Value& experiments = Member(_block, "activeExperiments");
    if (experiments.isArray()) {
        for (const Json::Value& experiment : experiments) {
            const Json::Value& flavour = Member(experiment, "flavour");
            m_activeExperiments.push_back({TextOf(Member(experiment, "id")), TextOf(Member(experiment, "name")),
                                           TextOf(Member(flavour, "id")), TextOf(Member(flavour, "name"))});
        }
    }

    const Json::Value& fragments = Member(_block, "settingsList");
    if (fragments.isArray()) {
        for (const Json::Value& fragment : fragments) {
            if (!fragment.isObject() || !fragment.isMember("@criteria")) {
                Engine::FileUtils::MergeJson(fragment, m_settings);
                continue;
            }
            Json::Value conditional = fragment;
            Json::Value criteria;
            // The criteria are taken out of a copy of the fragment, so the "@criteria" key never
            // ends up among the settings.
            conditional.removeMember("@criteria", &criteria);
            // Stays false when no listener answers, which leaves the fragment out.
            bool applies = false;
            onCriteria.Emit(criteria, applies);
            if (applies)
                Engine::FileUtils::MergeJson(conditional, m_settings);
        }
    }
    // Fired after the last fragment, so listeners see the finished tree; it also fires when the
    // block held no fragments.
    onSettingsChanged.Emit();
}

} // namespace Kelvane::Crosslane_Legacy
