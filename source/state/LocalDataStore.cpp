/*
 * Keeps the installation's own settings in memory and in one encrypted JSON file. The first
 * GetInstance call builds the store, which loads the file: Load sets the defaults, has the file
 * checked by IsSettings and then copies the values in through Read. Changing a value or creating
 * an id touches memory only, so Save must follow for it to last. Read, Write, Reset and the key
 * list have to agree on the same settings.
 */
#include "source/state/LocalDataStore.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace Kelvane::Fizzgrove {

namespace {

constexpr size_t kIdLength = 40;
constexpr const char* kBackupName = "localsettings.enc.bak";
constexpr const char kIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// sizeof also counts the closing zero, so 65 - 1 = 64 symbols, matching the range 0 to 63, both
// ends included, that NewId draws from. With 6 bits a symbol, 40 symbols make 240 bits.
static_assert(sizeof(kIdAlphabet) - 1 == 64);

// Ids tell installations apart, so they come from the system's entropy, not from the
// seeded generators of the game.
std::string NewId()
{
    std::random_device entropy;
    std::uniform_int_distribution<size_t> symbol(0, 63);
    std::string id;
    for (size_t i = 0; i < kIdLength; ++i)
        id += kIdAlphabet[symbol(entropy)];
    return id;
}

bool ReadBool(const Json::Value& _settings, const char* _key, bool _default)
{
    // A missing key reads as null, which is not a bool, so it gets the default like a value of
    // another type does; a stored number 1 is not taken for true.
    const Json::Value& value = _settings[_key];
    return value.isBool() ? value.asBool() : _default;
}

uint32_t ReadSeconds(const Json::Value& _settings, const char* _key)
{
    const Json::Value& value = _settings[_key];
    // Values that do not fit an unsigned 32-bit number become 0: -5 and 4294967296 both do, and so
    // does the text "300".
    return value.isUInt() ? value.asUInt() : 0;
}

// Every key the settings file has held; a file with another one (a player profile
// copied over it, say) is not the settings.
constexpr const char* kSettingKeys[] = {"language",
                                        "isSoundOn",
                                        "isMusicOn",
                                        "needToSignAgreement",
                                        "wasSignedInToSocial",
                                        "wasSignedInToGameServices",
                                        "inviteFriendsTimer",
                                        "giftSessionTimer",
                                        "generatedUserId",
                                        "distinctId",
                                        "distinctIdTracked",
                                        "gameVersion",
                                        "notificationsRequested",
                                        "notificationsOn",
                                        "lastHelpDeskCheckTime",
                                        "deviceProfileHandedOver"};

// Judges the key names only; wrong value types are left to Read, which replaces them with
// defaults. A setting added to Write must also join kSettingKeys, or the file that Save makes is
// refused here. A retired key has to stay in the list, or files that still hold it are refused as
// a whole.
bool IsSettings(const Json::Value& _json, std::string& _problem)
{
    if (_json.empty()) {
        _problem = "is not the local settings: it holds no setting";
        return false;
    }
    for (const std::string& key : _json.getMemberNames())
        if (std::find(std::begin(kSettingKeys), std::end(kSettingKeys), key) == std::end(kSettingKeys)) {
            _problem = "is not the local settings: it holds other records";
            return false;
        }
    return true;
}

std::string ReadId(const Json::Value& _settings, const char* _key)
{
    const Json::Value& value = _settings[_key];
    // An id of any other length, 39 symbols for instance, counts as absent, and the matching
    // getter then creates a new one. The symbols themselves are not checked.
    return value.isString() && value.asString().size() == kIdLength ? value.asString() : std::string();
}

} // namespace

LocalDataStore& LocalDataStore::GetInstance()
{
    // A function-local static is built once, at the first call and even with several threads
    // calling, so that call is also the one that reads the file.
    static LocalDataStore s_store;
    return s_store;
}

LocalDataStore::LocalDataStore()
{
    Load();
}

bool LocalDataStore::Load()
{
    // The defaults go in before reading, so a failed read leaves a complete set of settings and no
    // mix with earlier values.
    Reset();
    Json::Value settings;
    // A damaged or foreign file gives way to the backup; the reader names what is wrong.
    m_isNewStore = !SaveFile::ReadEncryptedJson(kFileName, settings, IsSettings);
    if (m_isNewStore) {
        // A first start has neither file and passes silently; the error is logged only when a file
        // is there but could not be used. m_isNewStore is true in both cases.
        if (Engine::FileUtils::EntryExists(kFileName) || Engine::FileUtils::EntryExists(kBackupName))
            Engine::LogError("localsettings.enc: neither the file nor its backup holds the local settings; they start "
                             "from their defaults");
        return false;
    }
    Read(settings);
    return true;
}

// These defaults are repeated in Read for keys missing from the file, so a changed default must be
// changed in both places. m_isNewStore is left alone, as Load sets it.
void LocalDataStore::Reset()
{
    m_language = 0;
    m_lastHelpDeskCheckTime = 0;
    m_isSoundOn = true;
    m_isMusicOn = true;
    m_needToSignAgreement = true;
    m_wasSignedInToSocial = false;
    m_wasSignedInToGameServices = false;
    m_deviceProfileHandedOver = false;
    m_inviteFriendsTimer = 0;
    m_giftSessionTimer = 0;
    m_generatedUserId.clear();
    m_distinctId.clear();
    m_distinctIdTracked = false;
    m_gameVersion.clear();
    m_notificationsRequested = false;
    m_notificationsOn = false;
}

void LocalDataStore::Read(const Json::Value& _settings)
{
    const Json::Value& language = _settings["language"];
    m_language = language.isInt() ? language.asInt() : 0;
    m_isSoundOn = ReadBool(_settings, "isSoundOn", true);
    m_isMusicOn = ReadBool(_settings, "isMusicOn", true);
    m_needToSignAgreement = ReadBool(_settings, "needToSignAgreement", true);
    m_wasSignedInToSocial = ReadBool(_settings, "wasSignedInToSocial", false);
    m_wasSignedInToGameServices = ReadBool(_settings, "wasSignedInToGameServices", false);
    m_deviceProfileHandedOver = ReadBool(_settings, "deviceProfileHandedOver", false);
    m_inviteFriendsTimer = ReadSeconds(_settings, "inviteFriendsTimer");
    m_giftSessionTimer = ReadSeconds(_settings, "giftSessionTimer");
    m_generatedUserId = ReadId(_settings, "generatedUserId");
    m_distinctId = ReadId(_settings, "distinctId");
    m_distinctIdTracked = ReadBool(_settings, "distinctIdTracked", false);
    const Json::Value& version = _settings["gameVersion"];
    m_gameVersion = version.isString() ? version.asString() : std::string();
    m_notificationsRequested = ReadBool(_settings, "notificationsRequested", false);
    m_notificationsOn = ReadBool(_settings, "notificationsOn", false);
    m_lastHelpDeskCheckTime = ReadSeconds(_settings, "lastHelpDeskCheckTime");
}

// An id not created yet is written as an empty text, which ReadId turns back into an empty id, so
// saving early does not fix an id.
Json::Value LocalDataStore::Write() const
{
    Json::Value settings(Json::objectValue);
    settings["language"] = m_language;
    settings["isSoundOn"] = m_isSoundOn;
    settings["isMusicOn"] = m_isMusicOn;
    settings["needToSignAgreement"] = m_needToSignAgreement;
    settings["wasSignedInToSocial"] = m_wasSignedInToSocial;
    settings["wasSignedInToGameServices"] = m_wasSignedInToGameServices;
    settings["deviceProfileHandedOver"] = m_deviceProfileHandedOver;
    settings["inviteFriendsTimer"] = m_inviteFriendsTimer;
    settings["giftSessionTimer"] = m_giftSessionTimer;
    settings["generatedUserId"] = m_generatedUserId;
    settings["distinctId"] = m_distinctId;
    settings["distinctIdTracked"] = m_distinctIdTracked;
    settings["gameVersion"] = m_gameVersion;
    settings["notificationsRequested"] = m_notificationsRequested;
    settings["notificationsOn"] = m_notificationsOn;
    settings["lastHelpDeskCheckTime"] = m_lastHelpDeskCheckTime;
    return settings;
}

void LocalDataStore::Save()
{
    Json::StreamWriterBuilder builder;
    // An empty indentation makes JsonCpp write the whole object without line breaks or padding.
    builder["indentation"] = "";
    // Only a file that reads back as the settings becomes the backup.
    if (!SaveFile::WriteEncryptedJson(kFileName, Json::writeString(builder, Write()), IsSettings))
        Engine::LogError("localsettings.enc: the local settings could not be written");
}

void (*LocalDataStore::s_soundSwitched)(bool _on) = nullptr;

void LocalDataStore::SetSoundOn(bool _on)
{
    // The value is stored before the hook runs, so a hook that asks the store sees the new one.
    // The hook also runs when the value did not change, but not when Load or Reset sets it.
    m_isSoundOn = _on;
    if (s_soundSwitched)
        s_soundSwitched(_on);
}

const std::string& LocalDataStore::GetGeneratedUserId()
{
    // The id is created at the first request and then stays the same for this run. If the process
    // ends before a Save, the next run creates a different one.
    if (m_generatedUserId.empty())
        m_generatedUserId = NewId();
    return m_generatedUserId;
}

const std::string& LocalDataStore::GetDistinctId()
{
    // Drawn separately from the generated user id, so the two differ and neither can be derived
    // from the other; it too needs a Save to last.
    if (m_distinctId.empty())
        m_distinctId = NewId();
    return m_distinctId;
}

} // namespace Kelvane::Fizzgrove
