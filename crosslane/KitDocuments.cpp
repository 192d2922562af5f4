/*
 * Reads and writes the kit's small JSON files in two text forms. A read takes the whole file into
 * memory, tries the encoded form first and falls back to the plain text; both go through one
 * parser that accepts only an object or blank text. A write produces the encoded form only, so a
 * file that was read as plain JSON becomes encoded once it is written back.
 */
#include "crosslane/KitDocuments.h"

#include "crosslane/Util/StringProtection.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <algorithm>
#include <memory>

namespace Kelvane::Crosslane_Legacy {

namespace {

// Strict JSON that is an object, or nothing at all (an empty document).
bool ParseDocument(const std::string& _text, Json::Value& _document, std::string& _error)
{
    if (_text.find_first_not_of(" \t\r\n") == std::string::npos) {
        _document = Json::Value();
        return true;
    }
    // Parsed into a local first, so a failed attempt leaves the caller's document as it was.
    Json::Value parsed;
    if (!Engine::FileUtils::ParseJson(_text.data(), _text.size(), false, parsed, _error))
        return false;
    if (!parsed.isObject()) {
        _error = "the document is not a JSON object";
        return false;
    }
    _document = std::move(parsed);
    return true;
}

} // namespace

eDocumentRead ReadKitDocument(const std::string& _path, Json::Value& _document, eDocumentForm _form)
{
    char* buffer = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadFile(_path, buffer, size))
        return eDocumentRead::Missing;
    // After a successful read the buffer is ours to free, on each of the returns below.
    const std::unique_ptr<char[]> owned(buffer);
    const std::string text(buffer, size);

    std::string decoded;
    // Kept for the log when decoding fails and the plain form is not allowed, since no parse then
    // runs to set another.
    std::string error = "its check number does not match";
    if (_form != eDocumentForm::PlainOnly && DecryptStringFromU32NumbersAndCRCText(text, decoded) &&
        ParseDocument(decoded, _document, error))
        return eDocumentRead::Read;
    if (_form != eDocumentForm::EncodedOnly && ParseDocument(text, _document, error))
        return eDocumentRead::Read;
    if (_form == eDocumentForm::PlainOnly)
        return eDocumentRead::Unreadable;
    std::replace(error.begin(), error.end(), '\n', ' ');
    Engine::LogError((_path + " is not a settings document: " + error).c_str());
    return eDocumentRead::Unreadable;
}

bool WriteKitDocument(const std::string& _path, const std::string& _text)
{
    const std::string encoded = EncryptStringToU32NumbersAndCRCText(_text);
    return Engine::FileUtils::ReplaceFile(_path, encoded.data(), encoded.size(), false);
}

} // namespace Kelvane::Crosslane_Legacy
