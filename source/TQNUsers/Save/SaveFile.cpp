#include "source/TQNUsers/Save/SaveFile.h"

#include "crosslane/Util/StringProtection.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Kelvane::Fizzgrove::SaveFile {

namespace {

constexpr char kMagic[4] = {'F', 'Z', 'S', 'V'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 10;
constexpr size_t kCheckSize = 4;
constexpr const char* kDefaultKey = "Fizzgrove profile scramble key v1";
constexpr const char* kBackupSuffix = ".bak";

void PutNumber(std::string& _bytes, uint64_t _value, size_t _size)
{
    for (size_t i = 0; i < _size; ++i)
        _bytes.push_back(char((_value >> (8 * i)) & 0xFF));
}

uint64_t GetNumber(const char* _bytes, size_t _size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < _size; ++i)
        value |= uint64_t(uint8_t(_bytes[i])) << (8 * i);
    return value;
}

enum class eRead { kWhole, kMissing, kDamaged };

// The text of one file, or why there is none; a damaged file is logged by name.
eRead ReadOne(const std::string& _path, std::string& _text)
{
    char* buffer = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadFile(_path, buffer, size))
        return eRead::kMissing;
    const std::string bytes(buffer, size);
    delete[] buffer;
    if (bytes.empty())
        return eRead::kMissing;
    std::string problem;
    if (DecodeEncryptedBytes(bytes, _text, problem))
        return eRead::kWhole;
    Engine::LogError(("save file " + _path + " is damaged: " + problem).c_str());
    return eRead::kDamaged;
}

// The file, else its backup, each accepted only when _accept takes its text (and the
// name of the file it came from, for what it reports).
template <typename Accept>
bool ReadWithBackup(const Engine::String& _path, Accept _accept)
{
    const std::string path = _path.CStr();
    std::string text;
    const eRead first = ReadOne(path, text);
    if (first == eRead::kWhole && _accept(text, path))
        return true;
    const std::string backup = path + kBackupSuffix;
    if (ReadOne(backup, text) == eRead::kWhole && _accept(text, backup)) {
        if (first != eRead::kMissing)
            Engine::LogError(("save file " + path + ": using its backup").c_str());
        return true;
    }
    return false;
}

} // namespace

bool DecodeEncryptedBytes(std::string_view _bytes, std::string& _text, std::string& _problem)
{
    const size_t size = _bytes.size();
    if (size < kHeaderSize + kCheckSize || _bytes.compare(0, sizeof(kMagic), kMagic, sizeof(kMagic)) != 0) {
        _problem = "not a save file (no header)";
        return false;
    }
    if (GetNumber(_bytes.data() + 4, 2) != kVersion) {
        _problem = "unknown save file version";
        return false;
    }
    if (GetNumber(_bytes.data() + 6, 4) != size - kHeaderSize - kCheckSize) {
        _problem = "truncated or extended (length does not match)";
        return false;
    }
    std::string text(_bytes.substr(kHeaderSize, size - kHeaderSize - kCheckSize));
    const int32_t check = int32_t(GetNumber(_bytes.data() + size - kCheckSize, kCheckSize));
    const std::string key = GetSaveFileKey();
    const bool whole = text.empty() ? check == 0
                                    : Crosslane_Legacy::DenryptStringWithXORAndCheckCRC(
                                          text.data(), int32_t(text.size()), check, key.data(), int32_t(key.size()));
    if (!whole) {
        _problem = "check value does not match";
        return false;
    }
    _text = std::move(text);
    return true;
}

std::string GetSaveFileKey()
{
    const char* setting = std::getenv("KELVANE_SAVE_KEY");
    return setting && *setting ? setting : kDefaultKey;
}

bool WriteEncryptedFile(const Engine::String& _path, const std::string& _text)
{
    std::string bytes(kMagic, sizeof(kMagic));
    PutNumber(bytes, kVersion, 2);
    PutNumber(bytes, _text.size(), 4);
    bytes += _text;
    int32_t check = 0;
    if (!_text.empty()) {
        const std::string key = GetSaveFileKey();
        Crosslane_Legacy::EncryptStringWithXORAndGetCRC(bytes.data() + kHeaderSize, int32_t(_text.size()), check,
                                                        key.data(), int32_t(key.size()));
    }
    PutNumber(bytes, uint32_t(check), kCheckSize);

    // Only a whole file becomes the backup: a damaged one must not replace a good backup.
    std::string current;
    const bool keepBackup = ReadOne(_path.CStr(), current) == eRead::kWhole;
    return Engine::FileUtils::ReplaceFile(_path.CStr(), bytes.data(), bytes.size(), keepBackup);
}

bool ReadEncryptedFile(const Engine::String& _path, std::string& _text)
{
    return ReadWithBackup(_path, [&_text](std::string& _read, const std::string&) {
        _text = std::move(_read);
        return true;
    });
}

bool ReadEncryptedJson(const Engine::String& _path, Json::Value& _value)
{
    return ReadWithBackup(_path, [&_value](const std::string& _read, const std::string& _file) {
        std::string error;
        if (Engine::FileUtils::ParseJson(_read.data(), _read.size(), false, _value, error) && _value.isObject())
            return true;
        if (error.empty())
            error = "the text is not an object";
        Engine::LogError(("save file " + _file + " does not hold valid JSON: " + error).c_str());
        return false;
    });
}

} // namespace Kelvane::Fizzgrove::SaveFile
