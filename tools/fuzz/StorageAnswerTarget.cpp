/*
 * Treats the bytes in turn as a store answer, a state answer, a packed value and a plain value.
 * Refusing malformed input with zcs::Exception is an accepted outcome; another exception type
 * would escape the call. The last step packs the bytes and demands them back unchanged.
 */
#include "tools/fuzz/FuzzTargets.h"
#include "zcs/core/Exception.h"
#include "zcs/storage/StorageWire.h"

#include <string>

namespace Kelvane::Tools {

namespace {

std::vector<uint8_t> Bytes(const std::string& _text)
{
    return std::vector<uint8_t>(_text.begin(), _text.end());
}

} // namespace

int FuzzStorageAnswer(const uint8_t* _data, size_t _size)
{
    const std::string bytes(reinterpret_cast<const char*>(_data), _size);
    // Each reader has its own try block, so a refusal by one does not keep the bytes from the
    // next.
    try {
        zcs::storage::readStoreAnswer(bytes);
    } catch (const zcs::Exception&) {
    }
    try {
        const util::JSON element = zcs::storage::readStateAnswer(bytes);
        zcs::storage::decodeValue(element.getString("value"), zcs::storage::encodingOf(element));
    } catch (const zcs::Exception&) {
    }
    try {
        zcs::storage::decodeValue(bytes, "SDKv2");
    } catch (const zcs::Exception&) {
    }
    // Any value travels packed and reads back the same.
    if (zcs::storage::decodeValue(zcs::storage::encodeValue(bytes, zcs::Storage::SDKv2), "SDKv2") != bytes)
        FuzzFinding();
    return 0;
}

std::vector<std::vector<uint8_t>> StorageAnswerSeeds()
{
    // Pasted into the JSON texts below without escaping, which works only while the packed form
    // has no quotes or backslashes.
    const std::string packed = zcs::storage::encodeValue(R"({"level":12,"gold":"300"})", zcs::Storage::SDKv2);
    return {Bytes(R"([{"hash":"0f3a","value":")" + packed + R"(","encoding":"SDKv2"}])"),
            Bytes(R"([{"hash":"0f3a","value":")" + packed + R"("}])"),
            Bytes(R"([{"hash":"9c","value":"as it is","encoding":"SDKv1"}])"), Bytes(R"([{"hash":"77aa"}])"),
            Bytes(packed)};
}

} // namespace Kelvane::Tools
