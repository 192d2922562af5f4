#include "source/TQNUsers/Save/SaveFile.h"

#include "crosslane/Util/StringProtection.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"

#include <cstdio>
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

constexpr std::string_view kCheckLine = "\n#check ";

enum class eRead { kWhole, kMissing, kDamaged };

// The text of one file, or why there is none (in _problem, for a damaged file).
eRead ReadOne(const std::string& _path, std::string& _text, std::string& _problem)
{
    char* buffer = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadFile(_path, buffer, size)) {
        // Something there that cannot be read (a folder, a link loop) is damage, not a first start.
        if (!Engine::FileUtils::EntryExists(_path))
            return eRead::kMissing;
        _problem = "it cannot be read as a file";
        return eRead::kDamaged;
    }
    const std::string bytes(buffer, size);
    delete[] buffer;
    // A file cut to nothing is damage like any other cut: the backup may still hold the player's progress.
    if (bytes.empty()) {
        _problem = "the file is empty";
        return eRead::kDamaged;
    }
    return DecodeEncryptedBytes(bytes, _text, _problem) ? eRead::kWhole : eRead::kDamaged;
}

// The file, else its backup, each accepted only when it is whole and _accept takes its
// text (and the name of the file it came from, for what it reports). Every file refused
// is logged with why.
template <typename Accept>
bool ReadWithBackup(const Engine::String& _path, Accept _accept)
{
    const std::string path = _path.CStr();
    std::string text;
    std::string problem;
    const eRead first = ReadOne(path, text, problem);
    if (first == eRead::kDamaged)
        Engine::LogError(("save file " + path + " is damaged: " + problem).c_str());
    if (first == eRead::kWhole && _accept(text, path))
        return true;
    const std::string backup = path + kBackupSuffix;
    const eRead second = ReadOne(backup, text, problem);
    if (second == eRead::kDamaged)
        Engine::LogError(("save file " + backup + " is damaged: " + problem).c_str());
    if (second == eRead::kWhole && _accept(text, backup)) {
        if (first != eRead::kMissing)
            Engine::LogError(("save file " + path + ": using its backup").c_str());
        return true;
    }
    return false;
}

std::string HexCheck(std::string_view _text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : _text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The JSON object a save's text holds, its check line (when it has one) matched first and
// then _check asked; false, with what is wrong with the file in _problem ("is ...",
// "does ..."), for anything else. _checked says whether the text had its line.
bool ParseCheckedJson(std::string_view _text, const JsonCheck& _check, Json::Value& _value, std::string& _problem,
                      bool* _checked = nullptr)
{
    std::string_view json = _text;
    const size_t line = _text.rfind(kCheckLine);
    if (_checked != nullptr)
        *_checked = line != std::string_view::npos;
    if (line != std::string_view::npos) {
        json = _text.substr(0, line);
        if (_text.substr(line + kCheckLine.size()) != HexCheck(json)) {
            _problem = "is damaged: its content check does not match";
            return false;
        }
    }
    if (!Engine::FileUtils::ParseJson(json.data(), json.size(), false, _value, _problem) || !_value.isObject()) {
        if (_problem.empty())
            _problem = "the text is not an object";
        _problem = "does not hold valid JSON: " + _problem;
        return false;
    }
    return !_check || _check(_value, _problem);
}

std::string EncodeBytes(const std::string& _text)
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
    return bytes;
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
    // Only a whole file becomes the backup: a damaged one must not replace a good backup.
    std::string current;
    std::string problem;
    const bool keepBackup = ReadOne(_path.CStr(), current, problem) == eRead::kWhole;
    // A whole file that holds the text already stays as it is, and so does its backup.
    if (keepBackup && current == _text)
        return true;
    const std::string bytes = EncodeBytes(_text);
    return Engine::FileUtils::ReplaceFile(_path.CStr(), bytes.data(), bytes.size(), keepBackup);
}

bool WriteEncryptedJson(const Engine::String& _path, const std::string& _json, const JsonCheck& _check)
{
    const std::string path = _path.CStr();
    std::string current;
    std::string problem;
    const eRead read = ReadOne(path, current, problem);
    const std::string text = _json + std::string(kCheckLine) + HexCheck(_json);
    // A whole file that holds the text already, its check line matching, stays as it is: so
    // does its backup.
    if (read == eRead::kWhole && current == text)
        return true;
    Json::Value value;
    const bool keepBackup = read == eRead::kWhole && ParseCheckedJson(current, _check, value, problem);
    if (read == eRead::kDamaged)
        problem = "is damaged: " + problem;
    if (read != eRead::kMissing && !keepBackup)
        Engine::LogError(("save file " + path + " " + problem + "; it is not kept as the backup").c_str());
    const std::string bytes = EncodeBytes(text);
    return Engine::FileUtils::ReplaceFile(path, bytes.data(), bytes.size(), keepBackup);
}

bool ReadEncryptedFile(const Engine::String& _path, std::string& _text)
{
    return ReadWithBackup(_path, [&_text](std::string& _read, const std::string&) {
        _text = std::move(_read);
        return true;
    });
}

bool ReadEncryptedJson(const Engine::String& _path, Json::Value& _value, const JsonCheck& _check)
{
    return ReadWithBackup(_path, [&_value, &_check](const std::string& _read, const std::string& _file) {
        std::string problem;
        bool checked = false;
        if (ParseCheckedJson(_read, _check, _value, problem, &checked)) {
            // Damage that keeps the check value goes unseen in a file written before the line.
            if (!checked)
                Engine::LogInfo(("save file " + _file + " has no content check (an older file): read as it stands")
                                       .c_str());
            return true;
        }
        Engine::LogError(("save file " + _file + " " + problem).c_str());
        return false;
    });
}

} // namespace Kelvane::Fizzgrove::SaveFile
