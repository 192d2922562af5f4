/*
 * Turns keys and values into the form in which the storage sends and caches them, and reads the
 * server's JSON answers back. Both answer readers narrow the body with onlyElement() and take
 * members with textMember(). Whatever cannot be read or decoded leaves as an exception with one
 * shared code, which errorOfCode() maps to InvalidData. No state is kept between calls.
 */
#include "zcs/storage/StorageWire.h"

#include "tarnel/modules/util/BaseN.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Lzma.h"

#include <cstdio>
#include <exception>

namespace zcs::storage {

namespace {

// Stays outside the escaping in storedKey(), which would turn its brackets and slash into _5B, _5D
// and _2F.
const char* const kKeyPrefix = "[my]/[client]/";
const char* const kInvalidAnswer = "StorageJsonParser: Invalid JSON response.";

bool isLetterOrDigit(char _c)
{
    return (_c >= 'A' && _c <= 'Z') || (_c >= 'a' && _c <= 'z') || (_c >= '0' && _c <= '9');
}

// The one object of an answer array.
util::JSON onlyElement(const std::string& _body)
{
    util::JSON answer;
    try {
        answer = util::JSON::parse(_body);
    } catch (const std::exception& error) {
        throw Exception(error.what(), kInvalidDataCode);
    }
    // Tested left to right: front() may run only once the answer is known to be an array of
    // exactly one element.
    if (answer.getType() != util::JSON::Array || answer.asArray().size() != 1 ||
        answer.asArray().front().getType() != util::JSON::Object)
        throw Exception(kInvalidAnswer, kInvalidDataCode);
    return answer.asArray().front();
}

// The result refers into the element and is good only while that lives; readStoreAnswer() copies
// it before its temporary goes.
const std::string& textMember(const util::JSON& _element, const char* _name)
{
    const std::string* text = _element.findString(_name);
    if (text == nullptr)
        throw Exception(kInvalidAnswer, kInvalidDataCode);
    return *text;
}

} // namespace

std::string escapeKey(const std::string& _key)
{
    std::string escaped;
    for (const char c : _key) {
        if (isLetterOrDigit(c)) {
            escaped += c;
            continue;
        }
        char hex[16];
        // Going through int8_t gives the same sign whether char is signed or not. The longest
        // form, such as _FFFFFFC3, takes nine characters and the terminator.
        std::snprintf(hex, sizeof hex, "_%X", static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))));
        escaped += hex;
    }
    return escaped;
}

std::string storedKey(const std::string& _key, Storage::KeyFormat _format)
{
    switch (_format) {
    case Storage::AsGiven:
        return _key;
    case Storage::PlayerScoped:
        return kKeyPrefix + escapeKey(_key);
    default:
        return escapeKey(_key);
    }
}

const char* encodingName(Storage::UploadMode _mode)
{
    return _mode == Storage::SDKv1 ? "SDKv1" : "SDKv2";
}

std::string encodeValue(const std::string& _value, Storage::UploadMode _mode)
{
    if (_mode == Storage::SDKv1)
        return _value;
    return util::Base64Url::encode(core::lzmaCompress(_value));
}

std::string decodeValue(const std::string& _value, const std::string& _encoding)
{
    if (_encoding == "SDKv1")
        return _value;
    try {
        return core::lzmaDecompress(util::Base64Url::decode(_value));
    } catch (const std::exception& error) {
        throw Exception(error.what(), kInvalidDataCode);
    }
}

std::string readStoreAnswer(const std::string& _body)
{
    return textMember(onlyElement(_body), "hash");
}

util::JSON readStateAnswer(const std::string& _body)
{
    util::JSON element = onlyElement(_body);
    textMember(element, "hash");
    textMember(element, "value");
    return element;
}

std::string encodingOf(const util::JSON& _element)
{
    // A missing member gives the empty text, which decodeValue() reads as SDKv2; one that is
    // present but not text throws.
    if (!_element.hasKey("encoding"))
        return "";
    return textMember(_element, "encoding");
}

Storage::ErrorCode errorOfCode(int32_t _code)
{
    switch (_code) {
    case 400:
        return Storage::BadRequest;
    case 404:
        return Storage::NotFound;
    case 409:
        return Storage::Conflict;
    case kInvalidDataCode:
        return Storage::InvalidData;
    default:
        return Storage::OtherError;
    }
}

} // namespace zcs::storage
