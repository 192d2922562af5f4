/*
 * Keeps the device's claim flag on disk as a small JSON object. Save serialises the flag and
 * passes the text to the encrypted writer. Load resets the flag first, then reads either the older
 * plain file or the encrypted one, never both.
 */
#include "source/SamsungOffer/SamsungOfferSaveData.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <json/writer.h>

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Parses the text of _file; false, logged with the file's name, when it is not JSON.
bool ParseClaim(const char* _file, const std::string& _text, Json::Value& _json)
{
    std::string error;
    if (Engine::FileUtils::ParseJson(_text.data(), _text.size(), false, _json, error))
        return true;
    Engine::LogError((std::string(_file) + " does not hold valid JSON (" + error + "): the offer counts as not taken")
                         .c_str());
    return false;
}

} // namespace

void SamsungOfferSaveData::WriteJson(Json::Value& _json) const
{
    _json["hasBeenClaimed"] = m_hasBeenClaimed;
}

void SamsungOfferSaveData::ReadJson(const Json::Value& _json)
{
    m_hasBeenClaimed = SaveJson::ReadBool(_json, "hasBeenClaimed", false);
}

bool SamsungOfferSaveData::Save() const
{
    Json::Value json(Json::objectValue);
    Serialise(json);
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer put the JSON on one line.
    builder["indentation"] = "";
    if (SaveFile::WriteEncryptedFile(kFileName, Json::writeString(builder, json)))
        return true;
    Engine::LogError((std::string(kFileName) + ": the landing offer's claim could not be written").c_str());
    return false;
}

void SamsungOfferSaveData::Load()
{
    // Resetting first means that leaving early at any point below reads as not claimed.
    Reset();
    Json::Value json;
    char* buffer = nullptr;
    size_t size = 0;
    if (Engine::FileUtils::ReadFile(kOldFileName, buffer, size)) {
        // Takes over the buffer so that it is freed on both ways out of this block.
        const std::unique_ptr<char[]> owned(buffer);
        // The older file, when it holds anything, is the one read at every start.
        if (size > 0) {
            if (ParseClaim(kOldFileName, std::string(buffer, size), json))
                Deserialise(json);
            // Returns even when the text did not parse, so a damaged older file is not overruled
            // by the newer one.
            return;
        }
    }
    std::string text;
    if (SaveFile::ReadEncryptedFile(kFileName, text) && ParseClaim(kFileName, text, json))
        Deserialise(json);
}

} // namespace Kelvane::Fizzgrove
