#include "tarnel/modules/util/AesCipher.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "tools/fuzz/FuzzTargets.h"

#include <exception>
#include <string>

namespace Kelvane::Tools {

namespace {

// The file's key in these programs: seeds are enciphered with it.
const std::vector<uint8_t>& FileKey()
{
    static const std::vector<uint8_t> s_key = [] {
        std::vector<uint8_t> key(32);
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = uint8_t(i * 7 + 3);
        util::RegistryAccessor::setFileKey(key);
        return key;
    }();
    return s_key;
}

// Whatever the reader takes, the writer writes so that it reads back the same,
// compact and indented.
void CheckReadsBack(const util::JSON& _value)
{
    for (int pretty : {0, 1}) {
        const std::string text = _value.toString(pretty);
        try {
            if (util::JSON::parse(text).toString(pretty) != text)
                FuzzFinding();
        } catch (const std::exception&) {
            FuzzFinding();
        }
    }
}

} // namespace

int FuzzRegistry(const uint8_t* _data, size_t _size)
{
    // As the file: deciphered with the registry's key, then read.
    FileKey();
    try {
        CheckReadsBack(util::RegistryAccessor::decrypt(std::vector<uint8_t>(_data, _data + _size)));
    } catch (const std::exception&) {
    }
    // As the text inside it.
    try {
        CheckReadsBack(util::JSON::parse(std::string(reinterpret_cast<const char*>(_data), _size)));
    } catch (const std::exception&) {
    }
    return 0;
}

std::vector<std::vector<uint8_t>> RegistrySeeds()
{
    const std::string text = R"({"tarnel":{"installationID":"2F1C-\u00e9\ud83d\ude00"},"cloud":{"n":9007199254740993,)"
                             R"("f":-1.5e-7,"on":true,"off":null,"list":[1,[],{}]},"id":{"accountUUID":"a\"b\\c\n"}})";
    std::vector<uint8_t> sealed;
    util::AesCipher::create(FileKey(), util::AesCipher::KEY_LENGTH_BITS_FROM_KEY, util::AesCipher::PAD_MODE_ISO10126)
        ->encrypt(std::vector<uint8_t>(text.begin(), text.end()), sealed);
    return {std::vector<uint8_t>(text.begin(), text.end()), sealed};
}

} // namespace Kelvane::Tools
